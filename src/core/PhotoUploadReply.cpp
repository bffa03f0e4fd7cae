/*
 * Reads the envelope and, only on success, copies result.imagePath when it is a JSON string;
 * otherwise the path stays empty.
 */
#include "core/PhotoUploadReply.h"

PhotoUploadReply readPhotoUploadReply(const QJsonObject &reply, const kit::Error &error)
{
    PhotoUploadReply out{readServerReply(reply, error), QString()};
    if (out.read.succeeded()) {
        const QJsonValue path = out.read.resultObject().value(QStringLiteral("imagePath"));
        if (path.isString())
            out.imagePath = path.toString();
    }
    return out;
}
