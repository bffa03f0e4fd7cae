#pragma once
// A message a web page sends through the page bridge, read from its JSON text. The text comes
// from the page, so nothing in it is trusted: anything but a JSON object reads as invalid, and a
// field of the wrong kind reads as absent.
#include <QJsonValue>
#include <QString>
#include <QVariant>

namespace kit {

struct WebBridgeMessage {
    bool valid = false;           // the text was a JSON object
    QString token;                // the page's token (empty when missing)
    bool isResponse = false;      // the page's answer to a call of the app
    QString responseId;
    QVariant responseData;
    bool hasHandlerName = false;  // a call of a named handler (else of the default handler)
    QString handlerName;
    QVariant data;
    QJsonValue callbackId = QJsonValue(QJsonValue::Undefined);   // undefined: the page wants no answer

    static WebBridgeMessage fromJson(const QString &json);
};

} // namespace kit
