#pragma once
// The reply of a photo upload (upload_file, upload_merchant_file): the server's answer and, on
// success, the path under which it stored the photo, `result.imagePath`. Only a non-empty text is
// a path: a success that names no stored photo (missing, empty, a number, ...) has stored nothing
// that a later request could name, and counts as not sent.
#include "core/ServerReply.h"

struct PhotoUploadReply {
    ServerReply read;
    QString imagePath;   // set only on a success that names the stored photo
    bool stored() const { return !imagePath.isEmpty(); }
};

PhotoUploadReply readPhotoUploadReply(const QJsonObject &reply, const kit::Error &error);
