// Login and logout of the demo staff account.
#include "DevServer.h"

#include <QCryptographicHash>

namespace {
QString md5Upper(const QString &s)
{
    return QString::fromLatin1(QCryptographicHash::hash(s.toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
}
} // namespace

DEV_ACTION("login", false)
{
    auto &state = dev::State::instance();
    const auto &demo = state.demo;
    // A retrieved password replaces the demo's own.
    const QString passwordHash = state.text(QStringLiteral("demo_password_md5"), md5Upper(demo.password));
    if (call.param(QStringLiteral("systemName")) != demo.loginName
        || call.param(QStringLiteral("systemPW")).toUpper() != passwordHash)
        return dev::refusal(QStringLiteral("用户名或密码错误"), QStringLiteral("1001"));
    const QString token = state.issueToken(demo.systemId);
    return dev::ok(QJsonObject{
        {QStringLiteral("systemId"), demo.systemId},
        {QStringLiteral("userName"), QStringLiteral("演示员工")},
        {QStringLiteral("systemName"), demo.loginName},
        {QStringLiteral("adminFlag"), QStringLiteral("1")},
        {QStringLiteral("proxyAdminFlag"), QStringLiteral("0")},
        {QStringLiteral("proxyLevel"), 1},
        {QStringLiteral("proxyAreaId"), QStringLiteral("110000")},
        {QStringLiteral("mobile"), QStringLiteral("13800138000")},
        {QStringLiteral("cardId"), QStringLiteral("110101199003078515")},
        {QStringLiteral("authStatus"), state.text(QStringLiteral("auth_status"), QStringLiteral("0"))},
        {QStringLiteral("userStatus"), QStringLiteral("0")},
        {QStringLiteral("dataStatus"), QStringLiteral("2")},
        {QStringLiteral("access_token"), token},
    });
}

DEV_ACTION("logout", false)
{
    dev::State::instance().dropToken(call.param(QStringLiteral("access_token")));
    return dev::ok();
}
