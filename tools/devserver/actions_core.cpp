// Real-name information, photo uploads and the location report of the demo staff account.
#include "DevServer.h"

#include <QDate>
#include <QDateTime>
#include <algorithm>

DEV_ACTION("real_name_auth_info", true)
{
    // The member of the session, from the member table, with its state as the switches leave it
    // (dev::statusOf: the demo account is certified, "0", unless --set auth_status=N says otherwise;
    // 1: waiting for the audit, 2/4/6: certification to redo, 10-12/16-18: blocked). A member who
    // signed up here waits for the audit. A member without a bank card has no systemUserBank.
    auto &state = dev::State::instance();
    const std::optional<dev::Member> found = state.memberOfToken(call.param(QStringLiteral("access_token")));
    if (!found)
        return dev::envelope(1, QJsonValue(), QStringLiteral("登录超时,请重新登录"), QStringLiteral("1006"));
    const dev::Member &member = *found;
    const dev::Performance figures = dev::performanceOf(member.systemId, QDate::currentDate().toString(QStringLiteral("yyyyMM")));
    QJsonObject info{
        {QStringLiteral("realName"), member.userName},
        {QStringLiteral("auditStatus"), dev::statusOf(member, QStringLiteral("auth_status"))},
        {QStringLiteral("dataStatus"), dev::statusOf(member, QStringLiteral("data_status"))},
        {QStringLiteral("userStatus"), dev::statusOf(member, QStringLiteral("user_status"))},
        {QStringLiteral("remark"), QString()},
        {QStringLiteral("systemUser"), QJsonObject{{QStringLiteral("mobile"), member.phone}, {QStringLiteral("cardNo"), member.cardId}}},
        {QStringLiteral("proxy"), QJsonObject{{QStringLiteral("proxyNo"), member.proxyId.toInt()},
                                               {QStringLiteral("proxyName"), dev::agencyName(member.proxyId)}}},
        {QStringLiteral("performanceRank"), QJsonObject{
            {QStringLiteral("merchant"), figures.entries},
            {QStringLiteral("winPercent"), QStringLiteral("%1%").arg(figures.beatenPercent)},
        }},
    };
    if (!member.bank.isEmpty())
        info.insert(QStringLiteral("systemUserBank"), member.bank);
    return dev::ok(info);
}

// Photos of the merchant application (with access_token) and of the staff registration (before
// any login) come here, so a token is not required.
DEV_ACTION("upload_file", false)
{
    if (call.param(QStringLiteral("imageName")).isEmpty())
        return dev::refusal(QStringLiteral("缺少图片名称"), QStringLiteral("2001"));
    if (auto failed = dev::chosenUploadFailure(call))
        return *failed;
    return dev::storeImagePart(call);
}

dev::Answer dev::storeImagePart(const dev::Call &call)
{
    const httplib::MultipartFormData *image = call.file(QStringLiteral("image"));
    if (!image || image->content.empty())
        return dev::refusal(QStringLiteral("没有收到图片"), QStringLiteral("2002"));
    const QString path = dev::State::instance().storeUpload(*image);
    if (path.isEmpty())
        return dev::refusal(QStringLiteral("图片保存失败，请稍后重试"), QStringLiteral("2003"));
    return dev::ok(QJsonObject{{QStringLiteral("imagePath"), path}});
}

// The location report carries no token; its reply is only logged by the app.
DEV_ACTION("updateLocation.htm", false)
{
    bool okLat = false, okLon = false;
    call.param(QStringLiteral("latitude")).toDouble(&okLat);
    call.param(QStringLiteral("longitude")).toDouble(&okLon);
    if (!okLat || !okLon)
        return dev::refusal(QStringLiteral("位置参数错误"), QStringLiteral("2101"));
    return dev::ok();
}
