// The staff account's certification side: the identity-number check, the submissions of a new
// staff member (regist_user) and of a certification (modify_system_user_info), and the staff
// member's own bank card (system_user/bind_bank).
//
// Identity numbers: any number with a good check character passes, except those of other members
// (State::members: 110101198001010010 of zhangsan, the demo's own, and those who signed up here);
// the member asking (systemId) may give their own. A new member (regist_user, with the smsToken
// of a sign-up code sent to their mobile) joins that table as a staff member of the agency they
// named, waiting for the audit. A certification puts the member into the audit (auth_status 1,
// data_status 2). A member's state can be switched by hand with --set auth_status=N /
// data_status=N / user_status=N for the demo account, or --set auth_status.LOGIN=N (and so on) for
// the member with that login name (or /__control?set=...), e.g. auth_status=2 with data_status=3
// for an account whose certification data must be redone. A certification ends the switches of
// its member.
#include "DevServer.h"

#include <QRegularExpression>

namespace {


bool validIdNumber(const QString &number)
{
    static const QRegularExpression shape(QStringLiteral("^\\d{17}[\\dX]$"));
    if (!shape.match(number).hasMatch())
        return false;
    static const int weights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    int sum = 0;
    for (int i = 0; i < 17; ++i)
        sum += number.at(i).digitValue() * weights[i];
    return number.at(17) == QStringLiteral("10X98765432").at(sum % 11);
}

// The first key of keys that the call lacks, or empty.
QString missing(const dev::Call &call, const QStringList &keys)
{
    for (const QString &key : keys)
        if (call.param(key).isEmpty())
            return key;
    return {};
}

const bool notes = [] {
    dev::addStartupNote(QStringLiteral("identity numbers (user_cardId): any with a good check character passes; 110101198001010010 "
                                       "and those of members who signed up are taken"));
    dev::addStartupNote(QStringLiteral("certification state: --set auth_status=N, data_status=N, user_status=N for the demo "
                                       "account, --set auth_status.LOGIN=N (and the others) for the member LOGIN"));
    return true;
}();

QString switchKey(const QString &key, const QString &loginName) { return key + QLatin1Char('.') + loginName; }

} // namespace

QString dev::statusOf(const Member &member, const QString &key)
{
    auto &state = State::instance();
    const QString own = key == QLatin1String("auth_status") ? member.authStatus
                      : key == QLatin1String("data_status") ? member.dataStatus
                                                            : QStringLiteral("0");
    const QString named = state.text(switchKey(key, member.loginName), {});
    if (!named.isEmpty())
        return named;
    return member.systemId == state.demo.systemId ? state.text(key, own) : own;
}

DEV_ACTION("user_cardId", false)
{
    const QString number = call.pathValue;
    if (!validIdNumber(number))
        return dev::refusal(QStringLiteral("身份证号码格式不正确"), QStringLiteral("3001"));
    // The asking member's own number is theirs to give again ("0": nobody is logged in).
    const int asking = call.param(QStringLiteral("systemId")).toInt();
    if (dev::State::instance().findMember([&](const dev::Member &m) {
            return m.systemId != asking && m.cardId.compare(number, Qt::CaseInsensitive) == 0;
        }))
        return dev::refusal(QStringLiteral("该身份证号已被其他账号使用"), QStringLiteral("3002"));
    return dev::ok();
}

DEV_ACTION("regist_user", false)
{
    const QString lacking = missing(call, {QStringLiteral("userName"), QStringLiteral("systemName"), QStringLiteral("cardId"),
                                           QStringLiteral("phone"), QStringLiteral("password"), QStringLiteral("smsToken"),
                                           QStringLiteral("cardwhithManImg"), QStringLiteral("legalIdPositiveImg"),
                                           QStringLiteral("legalIdNegativeImg"), QStringLiteral("bankCardId"),
                                           QStringLiteral("bankId"), QStringLiteral("bankCardImg")});
    if (!lacking.isEmpty())
        return dev::refusal(QStringLiteral("缺少参数 %1").arg(lacking), QStringLiteral("1002"));
    if (!validIdNumber(call.param(QStringLiteral("cardId"))))
        return dev::refusal(QStringLiteral("身份证号码格式不正确"), QStringLiteral("3001"));
    // The code must have been sent to this mobile: a token of another mobile proves nothing.
    if (!dev::isSignUpToken(call.param(QStringLiteral("phone")), call.param(QStringLiteral("smsToken"))))
        return dev::refusal(QStringLiteral("请先获取验证码"), QStringLiteral("2203"));
    const QString proxyId = dev::agencyOf(call.param(QStringLiteral("proxyId")));
    if (proxyId.isEmpty())
        return dev::refusal(QStringLiteral("代理机构不存在"), QStringLiteral("2209"));
    dev::Member member;
    member.loginName = call.param(QStringLiteral("systemName"));
    member.passwordHash = call.param(QStringLiteral("password")).toUpper();
    member.userName = call.param(QStringLiteral("userName"));
    member.phone = call.param(QStringLiteral("phone"));
    member.cardId = call.param(QStringLiteral("cardId"));
    member.proxyId = proxyId;
    member.proxyAdminFlag = QStringLiteral("1");
    member.bank = QJsonObject{{QStringLiteral("id"), 0}};
    for (const auto &[from, to] : {std::pair{"bankCardId", "cardId"}, std::pair{"bankId", "bankId"}, std::pair{"bankName", "bankName"},
                                   std::pair{"branchId", "branchId"}, std::pair{"branchName", "branchName"}})
        member.bank.insert(QLatin1String(to), call.param(QLatin1String(from)));
    switch (dev::State::instance().addMember(member)) {
    case dev::State::Taken::Name:
        return dev::refusal(QStringLiteral("该登录账号已被注册"), QStringLiteral("3003"));
    case dev::State::Taken::Phone:
        return dev::refusal(QStringLiteral("该手机号已注册"), QStringLiteral("2202"));
    case dev::State::Taken::IdNumber:
        return dev::refusal(QStringLiteral("该身份证号已被其他账号使用"), QStringLiteral("3002"));
    case dev::State::Taken::None:
        break;
    }
    return dev::ok();
}

DEV_ACTION("modify_system_user_info", true)
{
    const QString lacking = missing(call, {QStringLiteral("realName"), QStringLiteral("cardNo"), QStringLiteral("mobile"),
                                           QStringLiteral("cardwhithManImg"), QStringLiteral("legalIdPositiveImg"),
                                           QStringLiteral("legalIdNegativeImg"), QStringLiteral("bankCardImg"),
                                           QStringLiteral("cardId"), QStringLiteral("bankId")});
    if (!lacking.isEmpty())
        return dev::refusal(QStringLiteral("缺少参数 %1").arg(lacking), QStringLiteral("1002"));
    if (!validIdNumber(call.param(QStringLiteral("cardNo"))))
        return dev::refusal(QStringLiteral("身份证号码格式不正确"), QStringLiteral("3001"));
    auto &state = dev::State::instance();
    const std::optional<dev::Member> member = state.memberOfToken(call.param(QStringLiteral("access_token")));
    if (!member)
        return dev::envelope(1, QJsonValue(), QStringLiteral("登录超时,请重新登录"), QStringLiteral("1006"));
    state.changeMember(member->systemId, [](dev::Member &m) {
        m.authStatus = QStringLiteral("1");
        m.dataStatus = QStringLiteral("2");
    });
    // The member now waits for the audit, whatever a switch said before.
    std::lock_guard<std::mutex> lock(state.mutex);
    for (const QString &key : {QStringLiteral("auth_status"), QStringLiteral("data_status")}) {
        state.data.remove(switchKey(key, member->loginName));
        if (member->systemId == state.demo.systemId)
            state.data.remove(key);
    }
    return dev::ok();
}

DEV_ACTION("system_user/bind_bank", true)
{
    const QString lacking = missing(call, {QStringLiteral("cardId"), QStringLiteral("bankName"), QStringLiteral("bankId"),
                                           QStringLiteral("bankCardImg")});
    if (!lacking.isEmpty())
        return dev::refusal(QStringLiteral("缺少参数 %1").arg(lacking), QStringLiteral("1002"));
    static const QRegularExpression digits(QStringLiteral("^\\d{9,30}$"));
    if (!digits.match(call.param(QStringLiteral("cardId"))).hasMatch())
        return dev::refusal(QStringLiteral("银行卡号格式不正确"), QStringLiteral("3004"));
    if (call.param(QStringLiteral("branchId")).isEmpty() && call.param(QStringLiteral("branchName")).isEmpty())
        return dev::refusal(QStringLiteral("请选择开户支行"), QStringLiteral("3005"));
    auto &state = dev::State::instance();
    const int systemId = state.memberIdOfToken(call.param(QStringLiteral("access_token")));
    const bool demo = systemId == state.demo.systemId;
    const QJsonObject bank{
        {QStringLiteral("id"), demo ? 501 : 0},
        {QStringLiteral("cardId"), call.param(QStringLiteral("cardId"))},
        {QStringLiteral("bankId"), call.param(QStringLiteral("bankId"))},
        {QStringLiteral("bankName"), call.param(QStringLiteral("bankName"))},
        {QStringLiteral("branchName"), call.param(QStringLiteral("branchName"))},
        {QStringLiteral("branchId"), call.param(QStringLiteral("branchId"))},
    };
    state.changeMember(systemId, [&](dev::Member &m) { m.bank = bank; });
    return dev::ok();
}
