/*
 * Parses the page's text with QJsonDocument; anything but a top-level object returns the default
 * message with valid false. A responseId key marks an answer and ends parsing, leaving the call
 * fields empty. Otherwise data, the raw callbackId value and the handler name are read.
 */
#include "platform/WebBridgeMessage.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace kit {

WebBridgeMessage WebBridgeMessage::fromJson(const QString &json)
{
    WebBridgeMessage m;
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8());
    if (!doc.isObject())
        return m;
    const QJsonObject o = doc.object();
    m.valid = true;
    m.token = o.value(QStringLiteral("token")).toString();
    if (o.contains(QStringLiteral("responseId"))) {
        m.isResponse = true;
        m.responseId = o.value(QStringLiteral("responseId")).toString();
        m.responseData = o.value(QStringLiteral("responseData")).toVariant();
        return m;
    }
    m.data = o.value(QStringLiteral("data")).toVariant();
    m.callbackId = o.value(QStringLiteral("callbackId"));
    m.hasHandlerName = o.contains(QStringLiteral("handlerName"));
    m.handlerName = o.value(QStringLiteral("handlerName")).toString();
    return m;
}

} // namespace kit
