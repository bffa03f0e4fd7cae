#pragma once
// A failure value: a domain, a code and user info, the way callers report and test failures.
#include <QString>
#include <QVariantMap>

namespace kit {

struct Error {
    QString domain;
    int code = 0;
    QVariantMap userInfo;   // "description" holds the readable text when there is one

    Error() = default;
    Error(QString d, int c, QString description = {}, QVariantMap info = {})
        : domain(std::move(d)), code(c), userInfo(std::move(info))
    {
        if (!description.isEmpty())
            userInfo.insert(QStringLiteral("description"), description);
    }

    bool isNull() const { return domain.isEmpty() && code == 0; }
    QString description() const { return userInfo.value(QStringLiteral("description")).toString(); }
    bool is(const QString &d, int c) const { return domain == d && code == c; }
};

} // namespace kit
