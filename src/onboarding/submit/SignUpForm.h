#pragma once
// What the sign-up pages share: the mobile field that formats itself 3-4-4 while typing and
// reports a malformed number in its row's error strip, the row helpers, and the acc_status check.
#include "core/LMRequest.h"
#include "core/ServerReply.h"
#include "platform/Error.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "ui/ImitateNavigationBarView.h"
#include "ui/RegisterFormRow.h"

#include <QJsonObject>
#include <QString>
#include <optional>

namespace SignUpForm {

inline const QColor ErrorRed{178, 56, 56};

// The digits of the field (blanks removed).
QString mobileOf(const kit::TextField *field);
// Re-formats the field 3-4-4 with blanks, keeping the caret after the same digit.
void reformatMobile(kit::TextField *field);
// Editing of the mobile ended: a malformed number shows "手机号格式不正确" and red text; a valid
// one is shown formatted. Returns whether it is valid.
bool checkMobileOnEnd(RegisterFormRow *row, kit::TextField *field);
// A row with a left label and a field.
RegisterFormLeftLabelRow *labelRow(const QRectF &frame, kit::View *parent, const QString &label,
                                   const QString &placeholder, kit::KeyboardType keyboard);
// The page's content view (a tap outside a control hides the keyboard) and its top bar with
// "返回" going back one screen, plus the look's right button. Returns the content view.
kit::View *buildPage(kit::ViewController *page, ImitateNavigationBarView *&bar, ScreenNavigationBar look);
// POST acc_status/<mobile> with access_token ("用户注册--验证账号是否可用").
LMRequest::Ptr accountStatusRequest(const QString &mobile);
// Reads an acc_status reply, once for every page that asks it. Whatever is no answer about the
// account (a failure, a reply without a readable code, an expired session: the page keeps the
// user where they are) shows the alert "验证账号出错" with "连接失败,请检查你的网络设置" and
// gives nothing; otherwise the read reply, a refusal or the account's acceptance.
std::optional<ServerReply> readAccountStatus(const QJsonObject &reply, const kit::Error &error);

} // namespace SignUpForm
