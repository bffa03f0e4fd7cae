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

    // A request that changes the server was sent whole and its answer never came (a time-out or a
    // connection closed after sending, or a redirect that says the server acted on it): the server
    // may have acted on it. Such a failure is told as an unknown outcome, never as a refusal.
    static QString outcomeUnknownKey() { return QStringLiteral("outcomeUnknown"); }
    bool outcomeUnknown() const { return userInfo.value(outcomeUnknownKey()).toBool(); }
    void setOutcomeUnknown(bool on = true) { userInfo.insert(outcomeUnknownKey(), on); }
};

} // namespace kit
