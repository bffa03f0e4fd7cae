#pragma once
// Texts for log lines and descriptions with the secrets and personal data taken out: access
// tokens, passwords and their hashes, identity and card numbers, mobile numbers and real names
// never reach a log line.
//
// Values of sensitive keys (in a URL query, a form text or a JSON reply) become "***"; so do any
// run of 12 or more digits (an identity or card number that sits under an unexpected key), such a
// number grouped by blanks or dashes, any mobile number (11 digits from 13 to 19, also written
// 3-4-4 with blanks or dashes) and any run of 32 or more hex digits (a device identifier or push
// token), wherever they stand: also inside a record key or a path. A real name is known only by
// its key (realName, userName, name, merchantName, shopName, ...).
#include <QJsonValue>
#include <QString>
#include <QStringView>
#include <QUrl>

namespace redact {

inline const QString Mask = QStringLiteral("***");

// True for keys whose values are secrets (access_token, systemPW, password, cardId, cardNo, ...)
// or a person's name (realName, userName, applierName, accountName, name, merchantName, ...).
bool isSensitiveKey(QStringView key);
// The address with the values of sensitive query items (and any user info) masked.
QString url(const QUrl &url);
// A reply or form text: JSON values of sensitive keys, key=value pairs of sensitive keys and long
// digit runs masked. The JSON form is kept compact when the text is JSON.
QString text(const QString &text);
// A JSON value with the values of sensitive keys masked, at any depth.
QJsonValue json(const QJsonValue &value);

} // namespace redact
