// Login and logout of the staff members (the demo account and those who signed up here).
//
//   --set proxy_admin_flag=N   the demo account's proxyAdminFlag: 0 (the default) a manager of its
//                              agency, any other value a staff member who sees only their own
//                              sign-in records (1 a staff member, 3 a direct agent)
//   --set token_kind=XYZ       the channel code that starts every access token ("MRV" by default;
//                              e.g. DPT for the MCC lists and the transactions summary)
// A member who signed up here is a staff member (proxyAdminFlag 1) of the agency they named,
// waiting for the audit.
#include "DevServer.h"

#include <QDateTime>

QString dev::proxyAdminFlagOf(const Member &member)
{
    auto &state = State::instance();
    return member.systemId == state.demo.systemId ? state.text(QStringLiteral("proxy_admin_flag"), member.proxyAdminFlag)
                                                  : member.proxyAdminFlag;
}

bool dev::isManager(const QString &token)
{
    const std::optional<Member> member = State::instance().memberOfToken(token);
    return member && proxyAdminFlagOf(*member) == QLatin1String("0");
}

DEV_ACTION("login", false)
{
    auto &state = dev::State::instance();
    const QString name = call.param(QStringLiteral("systemName"));
    const QString hash = call.param(QStringLiteral("systemPW")).toUpper();
    const std::optional<dev::Member> member = state.findMember([&](const dev::Member &m) {
        return m.loginName == name;
    });
    if (!member || name.isEmpty() || member->passwordHash != hash)
        return dev::refusal(QStringLiteral("用户名或密码错误"), QStringLiteral("1001"));
    const bool demo = member->systemId == state.demo.systemId;
    const QString token = state.issueToken(member->systemId);
    {
        // The first login of the run starts the bulletins published afterwards.
        std::lock_guard<std::mutex> lock(state.mutex);
        if (!state.data.contains(QStringLiteral("first_login_ms")))
            state.data.insert(QStringLiteral("first_login_ms"), QString::number(QDateTime::currentMSecsSinceEpoch()));
    }
    return dev::ok(QJsonObject{
        {QStringLiteral("systemId"), member->systemId},
        {QStringLiteral("userName"), member->userName},
        {QStringLiteral("systemName"), member->loginName},
        {QStringLiteral("adminFlag"), demo ? QStringLiteral("1") : QStringLiteral("0")},
        {QStringLiteral("proxyAdminFlag"), dev::proxyAdminFlagOf(*member)},
        {QStringLiteral("proxyLevel"), 1},
        {QStringLiteral("proxyAreaId"), QStringLiteral("110000")},
        {QStringLiteral("mobile"), member->phone},
        {QStringLiteral("cardId"), member->cardId},
        {QStringLiteral("authStatus"), dev::statusOf(*member, QStringLiteral("auth_status"))},
        {QStringLiteral("userStatus"), dev::statusOf(*member, QStringLiteral("user_status"))},
        {QStringLiteral("dataStatus"), dev::statusOf(*member, QStringLiteral("data_status"))},
        {QStringLiteral("access_token"), token},
    });
}

DEV_ACTION("logout", false)
{
    dev::State::instance().dropToken(call.param(QStringLiteral("access_token")));
    return dev::ok();
}

[[maybe_unused]] static const bool sessionNotes = [] {
    dev::addStartupNote(QStringLiteral("sessions: --set proxy_admin_flag=1 makes the demo account a staff member (not a manager: "
                                       "own sign-in records); --set token_kind=DPT gives tokens of another channel than MRV "
                                       "(MCC lists, special instructions)"));
    return true;
}();
