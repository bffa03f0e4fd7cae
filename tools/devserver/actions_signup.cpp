// The merchant sign-up by SMS code and the service agreement page.
//
//   send_verify_code                  a code for the staff member's certification ("123456", printed
//                                     here as the other code actions print theirs)
//   /Corvella/sendSMS.htm             the SMS registration server's code request: status 1 sent;
//                                     13600136000 needs no code (371), 13900139000 is registered (372)
//   /Corvella/registerWithSms_v2.htm  registration: code "123456" and the password of the mobile's
//                                     last six digits register (status 1); 372 for a registered mobile
//   /3g/other/lm_agreement.html       the service agreement, with a sub-page
//
// The SMS registration server is a separate server in production; here it shares the program and
// answers under its own path, so that its address in the app's settings can point at this server.
#include "DevServer.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <algorithm>
#include <cstdio>

namespace {

const char *const NoCodeMobile = "13600136000";
const char *const RegisteredMobile = "13900139000";
const char *const DemoCode = "123456";

dev::Answer smsReply(int status, const QString &remark)
{
    return dev::json(QJsonObject{{QStringLiteral("status"), status}, {QStringLiteral("remark"), remark}});
}

bool isMobile(const QString &m)
{
    return m.size() == 11 && m.startsWith(QLatin1Char('1'))
        && std::all_of(m.cbegin(), m.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

DEV_ACTION("send_verify_code", true)
{
    const QString mobile = call.param(QStringLiteral("mobile"));
    if (!isMobile(mobile))
        return dev::refusal(QStringLiteral("手机号格式不正确"), QStringLiteral("2201"));
    std::fprintf(stderr, "SMS certification code for %s: %s\n", qPrintable(mobile), DemoCode);
    return dev::ok();
}

[[maybe_unused]] static const bool signupRegistered = [] {
    dev::addStartupNote(QStringLiteral("SMS sign-up (/Corvella/sendSMS.htm): code %1; %2 needs no code; %3 is registered")
                            .arg(QLatin1String(DemoCode), QLatin1String(NoCodeMobile), QLatin1String(RegisteredMobile)));
    dev::registerPath(QStringLiteral("/Corvella/sendSMS.htm"), [](const dev::Call &call) {
        const QString mobile = call.param(QStringLiteral("userMob"));
        if (!isMobile(mobile))
            return smsReply(0, QStringLiteral("手机号格式不正确"));
        if (call.param(QStringLiteral("messageTag")) != QLatin1String("REGISTER_LUMIO"))
            return smsReply(0, QStringLiteral("短信类型不正确"));
        if (mobile == QLatin1String(NoCodeMobile))
            return smsReply(371, QStringLiteral("该手机号无须验证"));
        if (mobile == QLatin1String(RegisteredMobile))
            return smsReply(372, QStringLiteral("该手机号已注册"));
        return smsReply(1, QStringLiteral("验证码已发送"));
    });
    dev::registerPath(QStringLiteral("/Corvella/registerWithSms_v2.htm"), [](const dev::Call &call) {
        const QString mobile = call.param(QStringLiteral("userMob"));
        if (!isMobile(mobile))
            return smsReply(0, QStringLiteral("手机号格式不正确"));
        if (mobile == QLatin1String(RegisteredMobile))
            return smsReply(372, QStringLiteral("该手机号已注册"));
        const QByteArray expected = QCryptographicHash::hash(mobile.mid(5).toUtf8(), QCryptographicHash::Md5).toHex();
        if (call.param(QStringLiteral("password")).toLatin1().toLower() != expected)
            return smsReply(0, QStringLiteral("密码不正确"));
        if (call.param(QStringLiteral("verify")) != QLatin1String(DemoCode))
            return smsReply(0, QStringLiteral("验证码错误"));
        if (call.param(QStringLiteral("userFlag")) != QLatin1String("MERCHANT"))
            return smsReply(0, QStringLiteral("用户类型不正确"));
        return smsReply(1, QStringLiteral("注册成功"));
    });
    dev::registerPath(QStringLiteral("/3g/other/lm_agreement.html"), [](const dev::Call &) {
        return dev::page(dev::htmlPage(QStringLiteral("Lumio服务协议"),
            QStringLiteral("<p>本协议是商户与Corvella之间就Lumio刷卡收款服务所订立的协议。</p>"
                           "<ol><li>商户应保证所提交的资料真实、完整、有效。</li>"
                           "<li>商户应妥善保管刷卡器，不得转借他人使用。</li>"
                           "<li>结算款项按商户选择的结算周期划入商户的结算账户。</li></ol>"
                           "<p><a id=\"fees\" href=\"/3g/other/lm_agreement_fees.html\">费率说明</a></p>")));
    });
    dev::registerPath(QStringLiteral("/3g/other/lm_agreement_fees.html"), [](const dev::Call &) {
        return dev::page(dev::htmlPage(QStringLiteral("费率说明"),
            QStringLiteral("<p>费率以商户选择的结算费率为准，详见开通时的确认页面。</p>")));
    });
    return true;
}();
