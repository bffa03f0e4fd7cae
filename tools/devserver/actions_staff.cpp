// The staff sign-up by SMS code, the login name check, the password retrieval and the agency
// check.
//
// Every one of them reads the one member table (State::members): the demo account, trainee, admin and
// zhangsan, and whoever signed up here (regist_user).
//
//   send_regist_verify_code?mobile=       a sign-up code (printed here, always "123456") and its
//                                         smsToken; a member's mobile is taken
//   check_regist_verify_code              phone, verifyCode "123456" and the smsToken of that
//                                         mobile's last code (or, for a certification, a valid
//                                         access token)
//   send_changePWD_verify_code/<mobile>   a retrieval code (printed here) for a member's mobile
//   change_password                       mobile, verifyCode "123456", newPWD (MD5, 32 hex digits):
//                                         the new password of the member with that mobile
//   user_systemName/<name>                free unless a member has it (any case)
//   validate/proxy/<entry>                agencies 3001, 8001 and 8002, and referrer 13700137000 of 8001
#include "DevServer.h"

#include <QRegularExpression>
#include <algorithm>
#include <cstdio>

namespace {

// The only code any check in this file accepts; the send actions print it rather than make one, so
// a tester always types these six digits.
const char *const DemoCode = "123456";
// Used only in the startup notes below; the demo member's phone is set to the same digits in
// State's constructor, so the note names a mobile that really is taken.
const char *const DemoMobile = "13800138000";

// Exact string comparison against each member's phone, under State's lock; the first match comes
// back as a copy, so a change to it must go through changeMember.
std::optional<dev::Member> memberWithPhone(const QString &mobile)
{
    return dev::State::instance().findMember([&](const dev::Member &m) { return m.phone == mobile; });
}

// Eleven digits with a leading 1; the static pattern is compiled once and shared by every call.
bool isMobile(const QString &m)
{
    static const QRegularExpression pattern(QStringLiteral("^1\\d{10}$"));
    return pattern.match(m).hasMatch();
}

// Goes to stderr next to the request log, so the tester reads the code from the server's console.
void printCode(const char *what, const QString &mobile)
{
    std::fprintf(stderr, "SMS %s code for %s: %s\n", what, qPrintable(mobile), DemoCode);
}

// One State::data key per mobile, e.g. "staff_smsToken_13800138099", so a newer sign-up code's
// token replaces the one before it.
QString smsTokenKey(const QString &mobile)
{
    return QStringLiteral("staff_smsToken_") + mobile;
}

} // namespace

// True only for the last token stored for that mobile; the empty check keeps an empty token from
// matching whatever text gives for a mobile that never had a code sent.
bool dev::isSignUpToken(const QString &mobile, const QString &token)
{
    return !token.isEmpty() && State::instance().text(smsTokenKey(mobile), {}) == token;
}

// The entry is trimmed first. 8001 is reached by its number or by referrer 13700137000, e.g. "
// 13700137000 " gives "8001"; 3001 and 8002 only by their own number; anything else gives an empty
// string, which validate refuses.
QString dev::agencyOf(const QString &entry)
{
    const QString e = entry.trimmed();
    if (e == QLatin1String("8001") || e == QLatin1String("13700137000"))
        return QStringLiteral("8001");
    if (e == QLatin1String("8002") || e == QLatin1String("3001"))
        return e;
    return {};
}

// Never empty: an agency outside the three gets a generic name followed by its id.
QString dev::agencyName(const QString &proxyId)
{
    if (proxyId == QLatin1String("3001"))
        return QStringLiteral("北京演示代理");
    if (proxyId == QLatin1String("8001"))
        return QStringLiteral("海淀展业代理");
    if (proxyId == QLatin1String("8002"))
        return QStringLiteral("朝阳展业代理");
    return QStringLiteral("代理机构 ") + proxyId;
}

DEV_ACTION("send_regist_verify_code", false)
{
    const QString mobile = call.param(QStringLiteral("mobile"));
    if (!isMobile(mobile))
        return dev::refusal(QStringLiteral("手机号格式不正确"), QStringLiteral("2201"));
    // A taken mobile is refused before any token is stored, so its earlier token, if any, stays
    // valid.
    if (memberWithPhone(mobile))
        return dev::refusal(QStringLiteral("该手机号已注册"), QStringLiteral("2202"));
    auto &state = dev::State::instance();
    // Shared by all mobiles and never reset, so two tokens for one mobile differ: the first call
    // ever, for 13800138099, gives "SMS138001380991", and any later call gives a higher suffix.
    static int issued = 0;
    QString token;
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        // Incremented inside the lock so two concurrent requests never take the same number.
        token = QStringLiteral("SMS%1%2").arg(mobile).arg(++issued);
        state.data.insert(smsTokenKey(mobile), token);
    }
    printCode("sign-up", mobile);
    return dev::ok(QJsonObject{{QStringLiteral("smsToken"), token}});
}

DEV_ACTION("check_regist_verify_code", false)
{
    const QString phone = call.param(QStringLiteral("phone"));
    const QString token = call.param(QStringLiteral("smsToken"));
    auto &state = dev::State::instance();
    // Either the sign-up token of that phone or any live access token passes (the certification
    // case); the token is checked before the code, so a right code without a token still gets
    // 2203.
    if (!dev::isSignUpToken(phone, token) && !state.validToken(token))
        return dev::refusal(QStringLiteral("请先获取验证码"), QStringLiteral("2203"));
    if (call.param(QStringLiteral("verifyCode")) != QLatin1String(DemoCode))
        return dev::refusal(QStringLiteral("验证码错误"), QStringLiteral("2204"));
    return dev::ok();
}

DEV_ACTION("send_changePWD_verify_code", false)
{
    // The mobile is the path segment after the action name, e.g.
    // send_changePWD_verify_code/13800138000.
    const QString mobile = call.pathValue;
    if (!isMobile(mobile))
        return dev::refusal(QStringLiteral("手机号格式不正确"), QStringLiteral("2201"));
    // The reverse of the sign-up rule: retrieval needs the mobile to belong to a member.
    if (!memberWithPhone(mobile))
        return dev::refusal(QStringLiteral("该手机号未注册"), QStringLiteral("2205"));
    printCode("password", mobile);
    return dev::ok();
}

DEV_ACTION("change_password", false)
{
    const std::optional<dev::Member> member = memberWithPhone(call.param(QStringLiteral("mobile")));
    if (!member)
        return dev::refusal(QStringLiteral("该手机号未注册"), QStringLiteral("2205"));
    if (call.param(QStringLiteral("verifyCode")) != QLatin1String(DemoCode))
        return dev::refusal(QStringLiteral("验证码错误"), QStringLiteral("2204"));
    // Either case of hex digit is accepted; the hash is stored upper-cased because login
    // upper-cases systemPW before comparing it.
    static const QRegularExpression md5(QStringLiteral("^[0-9A-Fa-f]{32}$"));
    const QString hash = call.param(QStringLiteral("newPWD"));
    if (!md5.match(hash).hasMatch())
        return dev::refusal(QStringLiteral("密码格式不正确"), QStringLiteral("2206"));
    dev::State::instance().changeMember(member->systemId, [&](dev::Member &m) { m.passwordHash = hash.toUpper(); });
    return dev::ok();
}

DEV_ACTION("user_systemName", false)
{
    const QString name = call.pathValue;
    if (name.isEmpty())
        return dev::refusal(QStringLiteral("用户名不能为空"), QStringLiteral("2207"));
    // Case-insensitive, as State::addMember compares names, so a name this check calls free is not
    // refused there for its case alone.
    if (dev::State::instance().findMember([&](const dev::Member &m) { return m.loginName.compare(name, Qt::CaseInsensitive) == 0; }))
        return dev::refusal(QStringLiteral("该用户名已被使用"), QStringLiteral("2208"));
    return dev::ok();
}

DEV_ACTION("validate", false)
{
    if (!call.pathValue.startsWith(QLatin1String("proxy/")))
        return dev::refusal(QStringLiteral("未知的接口 validate/%1").arg(call.pathValue), QStringLiteral("404"));
    // mid(6) drops "proxy/": validate/proxy/13700137000 answers proxyNo 8001.
    const QString proxyNo = dev::agencyOf(call.pathValue.mid(6));
    if (proxyNo.isEmpty())
        return dev::refusal(QStringLiteral("代理机构不存在"), QStringLiteral("2209"));
    return dev::ok(QJsonObject{{QStringLiteral("proxyNo"), proxyNo}});
}

// Runs during static initialization; main prints these notes only after the business server is
// bound.
[[maybe_unused]] static const bool staffNotes = [] {
    dev::addStartupNote(QStringLiteral("Staff sign-up: SMS codes are %1 (printed here); %2 and the mobiles of members who "
                                       "signed up are taken; names demo, trainee, admin, zhangsan and those signed up are taken; "
                                       "agencies 3001, 8001, 8002 and referrer 13700137000")
                            .arg(QLatin1String(DemoCode), QLatin1String(DemoMobile)));
    dev::addStartupNote(QStringLiteral("Password retrieval: the mobile of any member (the demo's %1), code %2")
                            .arg(QLatin1String(DemoMobile), QLatin1String(DemoCode)));
    return true;
}();
