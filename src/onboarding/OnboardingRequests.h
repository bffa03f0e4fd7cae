#pragma once
// The business-server calls of the wizard start, the change of type and the data-entry hub.
// Each returns the request built, not started: the screen starts it as its running request.
#include "core/LMRequest.h"

#include <QJsonObject>
#include <QString>
#include <optional>

// merchent_config: GET with access_token; the result holds the limits of both merchant types in fen.
LMRequest::Ptr merchentConfigRequest();
// acc_status/<mobile>: POST with access_token; a success when the mobile may open an account.
LMRequest::Ptr accStatusRequest(const QString &mobile);
// sn_status/<serial number>: POST with access_token; a success when the card reader may be bound
// to a new merchant.
LMRequest::Ptr snStatusRequest(const QString &snNumber);

// POST <server>/Corvella-Miravo/<action>/<value> with the form field access_token. The value is
// percent-encoded as one path segment, so that whatever was typed cannot reach another action or
// add a query.
LMRequest::Ptr postWithPathValue(const QString &action, const QString &value);
