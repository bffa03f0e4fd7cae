// Fuzzes the messages web pages send through the page bridge: whatever the text, it reads as an
// invalid message or as one of the two kinds, never as both, and its fields keep their kinds.
#include "platform/WebBridgeMessage.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    const kit::WebBridgeMessage m = kit::WebBridgeMessage::fromJson(text);
    if (m.valid != QJsonDocument::fromJson(text.toUtf8()).isObject())
        __builtin_trap();
    if (!m.valid && (m.isResponse || m.hasHandlerName || !m.token.isEmpty() || m.data.isValid()))
        __builtin_trap();   // nothing is read from a text that is not a message
    if (m.isResponse && (m.hasHandlerName || m.data.isValid() || !m.callbackId.isUndefined()))
        __builtin_trap();   // an answer calls no handler
    // The data goes to handlers as JSON values and comes back in answers the same way.
    const QJsonValue echoed = QJsonValue::fromVariant(m.isResponse ? m.responseData : m.data);
    (void)QJsonDocument(QJsonObject{{QStringLiteral("responseData"), echoed}, {QStringLiteral("responseId"), m.callbackId}})
        .toJson(QJsonDocument::Compact);
    return 0;
}
