#pragma once
// The reply codes every screen is fed: a code that reads as the integer 0, as a number or as a
// text, is a yes; a missing code, null, a text that is no integer, an object and a fraction are
// no answer at all, and must never count as a yes (nor as a refusal with garbage to show).
#include "support/FakeServer.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>

namespace test {

struct ReplyCodeCase {
    const char *name;
    QJsonValue code;   // undefined: the reply has no code
    bool accepted;
};

inline QList<ReplyCodeCase> replyCodeCases()
{
    return {
        {"Missing", QJsonValue(QJsonValue::Undefined), false},
        {"Null", QJsonValue(QJsonValue::Null), false},
        {"TextNoNumber", QJsonValue(QStringLiteral("E500")), false},
        {"Object", QJsonValue(QJsonObject()), false},
        {"Fraction", QJsonValue(0.5), false},
        {"NumberZero", QJsonValue(0), true},
        {"TextZero", QJsonValue(QStringLiteral("0")), true},
    };
}

// The envelope with the given code (left out when undefined), a server's message and the result.
inline Reply replyWithCode(const QJsonValue &code, const QJsonValue &result = QJsonValue())
{
    QJsonObject body{{QStringLiteral("errorInfo"), QStringLiteral("系统繁忙")},
                     {QStringLiteral("errorNo"), QStringLiteral("5000")},
                     {QStringLiteral("result"), result}};
    if (!code.isUndefined())
        body.insert(QStringLiteral("returnCode"), code);
    return Reply::json(body);
}

} // namespace test
