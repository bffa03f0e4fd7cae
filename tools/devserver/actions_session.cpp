// Login and logout of the demo staff account and of the members registered here.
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
    const QString name = call.param(QStringLiteral("systemName"));
    const QString hash = call.param(QStringLiteral("systemPW")).toUpper();
    if (name != demo.loginName) {
        // A member registered on this server (regist_user), waiting for the audit.
        const QJsonObject member = [&] {
            std::lock_guard<std::mutex> lock(state.mutex);
            return state.data.value(QStringLiteral("registered_users")).toObject().value(name).toObject();
        }();
        if (member.isEmpty() || member.value(QStringLiteral("password")).toString().toUpper() != hash)
            return dev::refusal(QStringLiteral("用户名或密码错误"), QStringLiteral("1001"));
        const int systemId = member.value(QStringLiteral("systemId")).toInt();
        const QString token = state.issueToken(systemId);
        {
            std::lock_guard<std::mutex> lock(state.mutex);
            QJsonObject owners = state.data.value(QStringLiteral("token_members")).toObject();
            owners.insert(token, name);
            state.data.insert(QStringLiteral("token_members"), owners);
        }
        return dev::ok(QJsonObject{
            {QStringLiteral("systemId"), systemId},
            {QStringLiteral("userName"), member.value(QStringLiteral("userName"))},
            {QStringLiteral("systemName"), name},
            {QStringLiteral("adminFlag"), QStringLiteral("0")},
            {QStringLiteral("proxyAdminFlag"), QStringLiteral("0")},
            {QStringLiteral("proxyLevel"), 1},
            {QStringLiteral("proxyAreaId"), QStringLiteral("110000")},
            {QStringLiteral("mobile"), member.value(QStringLiteral("phone"))},
            {QStringLiteral("cardId"), member.value(QStringLiteral("cardId"))},
            {QStringLiteral("authStatus"), QStringLiteral("1")},
            {QStringLiteral("userStatus"), QStringLiteral("0")},
            {QStringLiteral("dataStatus"), QStringLiteral("2")},
            {QStringLiteral("access_token"), token},
        });
    }
    if (hash != passwordHash)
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
