// Real-name information, photo uploads and the location report of the demo staff account.
#include "DevServer.h"

#include <QDateTime>
#include <algorithm>

DEV_ACTION("real_name_auth_info", true)
{
    // The demo account is certified ("0") unless --set auth_status=N says otherwise (1: waiting for
    // the audit, 2/4/6: certification to redo, 10-12/16-18: blocked).
    // data_status and user_status switch likewise; a card bound by system_user/bind_bank replaces
    // the demo card.
    auto &state = dev::State::instance();
    const QJsonObject member = [&] {
        std::lock_guard<std::mutex> lock(state.mutex);
        const QString name = state.data.value(QStringLiteral("token_members")).toObject()
                                 .value(call.param(QStringLiteral("access_token"))).toString();
        return state.data.value(QStringLiteral("registered_users")).toObject().value(name).toObject();
    }();
    if (!member.isEmpty()) {
        // A member registered here: their own data, waiting for the audit.
        const auto text = [&member](const char *key) { return member.value(QLatin1String(key)).toString(); };
        return dev::ok(QJsonObject{
            {QStringLiteral("realName"), text("userName")},
            {QStringLiteral("auditStatus"), QStringLiteral("1")},
            {QStringLiteral("dataStatus"), QStringLiteral("2")},
            {QStringLiteral("userStatus"), QStringLiteral("0")},
            {QStringLiteral("remark"), QString()},
            {QStringLiteral("systemUser"), QJsonObject{{QStringLiteral("mobile"), text("phone")}, {QStringLiteral("cardNo"), text("cardId")}}},
            {QStringLiteral("proxy"), QJsonObject{{QStringLiteral("proxyNo"), text("proxyId")},
                                                   {QStringLiteral("proxyName"), QStringLiteral("代理机构 ") + text("proxyId")}}},
            {QStringLiteral("systemUserBank"), QJsonObject{
                {QStringLiteral("id"), 0},
                {QStringLiteral("cardId"), text("bankCardId")},
                {QStringLiteral("bankId"), text("bankId")},
                {QStringLiteral("bankName"), text("bankName")},
                {QStringLiteral("branchName"), text("branchName")},
                {QStringLiteral("branchId"), text("branchId")},
            }},
            {QStringLiteral("performanceRank"), QJsonObject{{QStringLiteral("merchant"), 0}, {QStringLiteral("winPercent"), QStringLiteral("0%")}}},
        });
    }
    QJsonObject bank = [&state] {
        std::lock_guard<std::mutex> lock(state.mutex);
        return state.data.value(QStringLiteral("staff_bank")).toObject();
    }();
    if (bank.isEmpty())
        bank = QJsonObject{
            {QStringLiteral("id"), 501},
            {QStringLiteral("cardId"), QStringLiteral("6222020200112233445")},
            {QStringLiteral("bankId"), QStringLiteral("102")},
            {QStringLiteral("bankName"), QStringLiteral("中国工商银行")},
            {QStringLiteral("branchName"), QStringLiteral("中国工商银行北京西单支行")},
            {QStringLiteral("branchId"), QStringLiteral("102100000458")},
        };
    return dev::ok(QJsonObject{
        {QStringLiteral("realName"), QStringLiteral("演示员工")},
        {QStringLiteral("auditStatus"), state.text(QStringLiteral("auth_status"), QStringLiteral("0"))},
        {QStringLiteral("dataStatus"), state.text(QStringLiteral("data_status"), QStringLiteral("2"))},
        {QStringLiteral("userStatus"), state.text(QStringLiteral("user_status"), QStringLiteral("0"))},
        {QStringLiteral("remark"), QString()},
        {QStringLiteral("systemUser"), QJsonObject{
            {QStringLiteral("mobile"), QStringLiteral("13800138000")},
            {QStringLiteral("cardNo"), QStringLiteral("110101199003078515")},
        }},
        {QStringLiteral("proxy"), QJsonObject{
            {QStringLiteral("proxyNo"), 3001},
            {QStringLiteral("proxyName"), QStringLiteral("北京演示代理")},
        }},
        {QStringLiteral("systemUserBank"), bank},
        {QStringLiteral("performanceRank"), QJsonObject{
            {QStringLiteral("merchant"), 12},
            {QStringLiteral("winPercent"), QStringLiteral("85%")},
        }},
    });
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
