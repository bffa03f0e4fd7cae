// The app shell's actions: the client-version check, the push-device binding and the
// identity-card recognition.
//
// check_client_version answers by the value "check_client_version" (--set or /__control?set=):
//   none (default) no upgrade; offer an optional upgrade; force a forced upgrade.
// The newest version is "9.9.0" unless "client_latest_version" says otherwise; the download address
// is the server's own page unless "client_file_url" gives another (e.g. one that is not http, to try
// how the app shows an address it cannot open).
#include "DevServer.h"
#include "KeptState.h"

namespace {
QString dataValue(const QString &key, const QString &fallback) { return dev::State::instance().text(key, fallback); }
} // namespace

DEV_ACTION("check_client_version", false)
{
    const QString mode = dataValue(QStringLiteral("check_client_version"), QStringLiteral("none"));
    const int status = mode == QLatin1String("force") ? 2 : mode == QLatin1String("offer") ? 1 : 0;
    const QString latest = dataValue(QStringLiteral("client_latest_version"), QStringLiteral("9.9.0"));
    const QString host = QString::fromStdString(call.raw.get_header_value("Host"));
    const QString ownPage = QStringLiteral("http://%1/download/miravo.html").arg(host.isEmpty() ? QStringLiteral("127.0.0.1:8808") : host);
    return dev::ok(QJsonObject{
        {QStringLiteral("status"), status},
        {QStringLiteral("lastestVersion"), latest},
        {QStringLiteral("content"), QStringLiteral("新版本 %1：修复了已知问题，提升了稳定性。").arg(latest)},
        {QStringLiteral("fileURL"), dataValue(QStringLiteral("client_file_url"), ownPage)},
    });
}

DEV_ACTION("enter_mobile_devices", true)
{
    for (const char *key : {"registerId", "channelId", "deviceId"})
        if (call.param(QString::fromLatin1(key)).isEmpty())
            return dev::refusal(QStringLiteral("缺少参数 %1").arg(QString::fromLatin1(key)), QStringLiteral("1002"));
    auto &state = dev::State::instance();
    std::lock_guard<std::mutex> lock(state.mutex);
    QJsonObject devices = state.data.value(QStringLiteral("devices")).toObject();
    devices.insert(call.param(QStringLiteral("deviceId")), QJsonObject{
        {QStringLiteral("registerId"), call.param(QStringLiteral("registerId"))},
        {QStringLiteral("channelId"), call.param(QStringLiteral("channelId"))},
        {QStringLiteral("model"), call.param(QStringLiteral("model"))},
        {QStringLiteral("osVersion"), call.param(QStringLiteral("osVersion"))},
        {QStringLiteral("appVersion"), call.param(QStringLiteral("appVersion"))},
    });
    state.data.insert(QStringLiteral("devices"), devices);
    return dev::ok();
}

DEV_ACTION("identification", false)
{
    if (!call.file(QStringLiteral("image")))
        return dev::refusal(QStringLiteral("请上传身份证照片"), QStringLiteral("1003"));
    return dev::ok(QJsonObject{
        {QStringLiteral("name"), QStringLiteral("张三")},
        {QStringLiteral("sex"), QStringLiteral("男")},
        {QStringLiteral("nation"), QStringLiteral("汉")},
        {QStringLiteral("birthday"), QStringLiteral("1990-03-07")},
        {QStringLiteral("address"), QStringLiteral("北京市东城区演示路1号")},
        {QStringLiteral("cardId"), QStringLiteral("110101199003078515")},
    });
}

namespace {
const bool downloadPage = [] {
    dev::registerPath(QStringLiteral("/download/miravo.html"), [](const dev::Call &) {
        return dev::page(QStringLiteral("<html><head><meta charset=\"utf-8\"><title>Miravo</title></head>"
                                        "<body><h1>Miravo 下载</h1><p>这是本地演示服务器的下载页。</p></body></html>"));
    });
    return true;
}();
} // namespace

// The devices reported are kept with the server's state (--state).
[[maybe_unused]] static const bool keptDevices = [] {
    dev::keepDataKey(QStringLiteral("devices"), QJsonValue::Object);
    return true;
}();
