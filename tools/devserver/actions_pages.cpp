// The small pages of the app shell and the in-app web pages: the supported phones and the report of
// a phone that does not work, the tutorial, qualification and product pages, the device mall with
// its order list, the transactions summary, the maker's help and video pages, and a page that tries
// the page bridge by hand (at a path of its own, /__dev/bridge-test.html).
#include "DevServer.h"
#include "KeptState.h"

#include <QDateTime>
#include <QJsonArray>

namespace {

QString escaped(const QString &text) { return text.toHtmlEscaped(); }

const QString BridgeTestPath = QStringLiteral("/__dev/bridge-test.html");

// A phone-sized page with a heading, a body and the bridge helper that the pages share.
QString shell(const QString &title, const QString &body, const QString &script = {})
{
    // The title is HTML-escaped here, but the body and script are inserted as given, so callers
    // escape any text they put in the body. All three go in through one multi-argument arg() call,
    // so a "%2" inside the title is not replaced with the body. Both "%1" markers, the <title> and
    // the <h1>, get the same escaped title. withBridge runs its callback at once if
    // window.MiravoBridge already exists; otherwise it waits for the MiravoBridgeReady event.
    return QStringLiteral(
               "<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
               "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">"
               "<title>%1</title><style>"
               "body{font-family:sans-serif;margin:0;padding:12px;background:#f4f4f8;color:#222;font-size:15px}"
               "h1{font-size:19px;margin:4px 0 12px}li{margin:6px 0}table{border-collapse:collapse;width:100%}"
               "td,th{border-bottom:1px solid #ddd;padding:6px 4px;text-align:left}"
               "button{font-size:15px;padding:8px 12px;margin:4px 0}#answer{white-space:pre-wrap;color:#1eb9f3}"
               "</style></head><body><h1>%1</h1>%2"
               "<script>"
               "function withBridge(fn){if(window.MiravoBridge){fn(window.MiravoBridge);return;}"
               "document.addEventListener('MiravoBridgeReady',function(){fn(window.MiravoBridge);});}"
               "%3</script></body></html>")
        .arg(escaped(title), body, script);
}

QString tokenOf(const dev::Call &call, const QString &key)
{
    return call.param(key);
}

// An invalid token still answers with a page under the same title, showing a re-login notice
// instead of the body, rather than an error status. The key names the query parameter that holds
// the token, because the pages do not agree on its name.
dev::Answer sessionPage(const dev::Call &call, const QString &key, const QString &title, const QString &body)
{
    if (!dev::State::instance().validToken(tokenOf(call, key)))
        return dev::page(shell(title, QStringLiteral("<p>登录已失效，请重新登录后再打开本页。</p>")));
    return dev::page(shell(title, body));
}

// Runs once during static initialisation of this file, so every path below is registered before
// the server handles a request. The bool exists only to trigger the lambda.
[[maybe_unused]] const bool registered = [] {
    using dev::registerPath;
    registerPath(QStringLiteral("/Corvella-Miravo/3g/phones.html"), [](const dev::Call &) {
        const QStringList phones = {QStringLiteral("iPhone 4S"), QStringLiteral("iPhone 5"), QStringLiteral("iPhone 5c"),
                                    QStringLiteral("iPhone 5s"), QStringLiteral("iPhone 6"), QStringLiteral("iPhone 6 Plus"),
                                    QStringLiteral("iPad mini"), QStringLiteral("iPod touch 5")};
        // The rows are rebuilt on each request from the fixed list, and each model name is escaped
        // before it goes into a cell.
        QString rows;
        for (const QString &p : phones)
            rows += QStringLiteral("<tr><td>%1</td><td>iOS 7.0 及以上</td></tr>").arg(escaped(p));
        return dev::page(shell(QStringLiteral("适配机型"),
                               QStringLiteral("<p>以下机型已通过刷卡器适配测试：</p><table><tr><th>机型</th><th>系统</th></tr>%1</table>"
                                              "<p>不在列表中的机型，可在本页下方提交机型信息。</p>")
                                   .arg(rows)));
    });

    // The tutorial behind the home's guide tile and the help page: a list of topics, each a page.
    struct Topic {
        const char *file;
        QString title;
        QString body;
    };
    // The handlers below capture these topics by value, so each handler owns its own copy.
    static const QList<Topic> topics = {
        {"open", QStringLiteral("如何开通商户"),
         QStringLiteral("<ol><li>在首页点击“快速开通”，输入商户的手机号码，选择商户类型（个人或企业）。</li>"
                        "<li>依次填写四个部分：商户信息、证件照片、刷卡器序列号、结算账户。每部分保存后方可进入下一部分。</li>"
                        "<li>全部填写完成后，请商户本人核对信息，输入收到的短信验证码后提交。</li>"
                        "<li>提交后可在“我的商户”中查看审核进度，审核一般在两个工作日内完成。</li></ol>")},
        {"photos", QStringLiteral("如何拍摄资料照片"),
         QStringLiteral("<ul><li>证件请放在深色平整的桌面上，四角完整入镜，不要用手遮挡。</li>"
                        "<li>保持光线均匀，避免闪光灯直射造成反光，文字须清晰可读。</li>"
                        "<li>身份证需拍摄正反两面；手持身份证照片须露出本人正脸。</li>"
                        "<li>营业执照、门头照和店内照请横向拍摄，门头照需能看清店名。</li></ul>")},
        {"reader", QStringLiteral("刷卡器的绑定与使用"),
         QStringLiteral("<ol><li>刷卡器背面的条码即序列号，可在开通时扫描录入，也可手动输入。</li>"
                        "<li>每台刷卡器只能绑定一个商户；已绑定的刷卡器会提示“序列号已被使用”。</li>"
                        "<li>商户首次收款前，请确认手机音量已调到最大并已连接刷卡器。</li></ol>")},
        {"audit", QStringLiteral("审核未通过怎么办"),
         QStringLiteral("<p>在“我的商户”中打开审核未通过的商户，页面上方会列出驳回原因，标红的项目即需要修改的内容。</p>"
                        "<p>修改后重新提交即可再次进入审核，无需重新录入其他资料。</p>")},
        {"faq", QStringLiteral("常见问题"),
         QStringLiteral("<dl><dt>收不到短信验证码？</dt><dd>请确认手机号码正确，60秒后可重新获取；仍收不到请联系客服。</dd>"
                        "<dt>提示“登录超时”？</dt><dd>长时间未操作后需要重新登录，已填写的资料会保留在草稿中。</dd>"
                        "<dt>结算账户可以用他人的银行卡吗？</dt><dd>个人商户须使用本人名下的借记卡。</dd></dl>")},
    };
    // The index markup is built once at start-up and captured by value, not rebuilt per request.
    QString list;
    for (const Topic &t : topics)
        list += QStringLiteral("<li><a href=\"tutorial/%1.html\">%2</a></li>").arg(QLatin1String(t.file), escaped(t.title));
    registerPath(QStringLiteral("/Corvella-Miravo/3g/tutorial.html"), [list](const dev::Call &) {
        return dev::page(shell(QStringLiteral("使用指南"),
                               QStringLiteral("<p>开通和维护商户时最常用的几项操作：</p><ol>%1</ol>"
                                              "<p>以上内容未能解决您的问题时，请拨打客服热线。</p>").arg(list)));
    });
    for (const Topic &t : topics) {
        // Each topic gets its own path from its file name, for example "photos" →
        // /Corvella-Miravo/3g/tutorial/photos.html; a file name shared by two topics would
        // register the same path twice.
        registerPath(QStringLiteral("/Corvella-Miravo/3g/tutorial/%1.html").arg(QLatin1String(t.file)), [t](const dev::Call &) {
            // The topic body is markup and is passed unescaped. "../tutorial.html" leads from
            // /3g/tutorial/x.html back to the index.
            return dev::page(shell(t.title, t.body + QStringLiteral("<p><a href=\"../tutorial.html\">返回使用指南</a></p>")));
        });
    }
    registerPath(QStringLiteral("/Corvella-Miravo/3g/qualification.html"), [](const dev::Call &) {
        return dev::page(shell(QStringLiteral("安全资质"),
                               QStringLiteral("<p>Corvella 持有中国人民银行颁发的支付业务许可证，刷卡器通过银联安全认证。</p>")));
    });
    // 603 links on to 604 by a relative link, so both must stay in the same folder.
    registerPath(QStringLiteral("/Corvella-Miravo/3g/other/603.html"), [](const dev::Call &) {
        return dev::page(shell(QStringLiteral("产品展示"),
                               QStringLiteral("<p>Lumio 音频刷卡器：小巧便携，插入耳机孔即可收款。</p>"
                                              "<p><a href=\"604.html\">查看下一款产品</a></p>")));
    });
    registerPath(QStringLiteral("/Corvella-Miravo/3g/other/604.html"), [](const dev::Call &) {
        return dev::page(shell(QStringLiteral("产品展示"), QStringLiteral("<p>Lumio 蓝牙刷卡器：支持 IC 卡与磁条卡。</p>")));
    });

    // Tries the page bridge by hand: sends "openAddressHandler" or a title, and shows the region
    // the app sends back. A page of the developers only, linked from nowhere.
    registerPath(BridgeTestPath, [](const dev::Call &) {
        // The page's handler writes the region it receives into #answer and replies "ok" to the
        // app. The pick button sends "openAddressHandler" and shows the app's reply in #state. The
        // "\\n" in the C++ source becomes "\n" in the JavaScript, and the pre-wrap style on
        // #answer shows it as a line break.
        return dev::page(shell(
            QStringLiteral("页面桥测试"),
            QStringLiteral("<p id=\"state\">等待页面桥……</p>"
                           "<button id=\"pick\">选择地区</button><br><button id=\"title\">把标题改为“页面标题”</button>"
                           "<p>应用答复：</p><p id=\"answer\">（无）</p>"),
            QStringLiteral("withBridge(function(b){"
                           "document.getElementById('state').textContent='页面桥已连接';"
                           "b.registerHandler('openAddressHandler',function(data,reply){"
                           "document.getElementById('answer').textContent='addressCode: '+data.addressCode+'\\naddressName: '+data.addressName;"
                           "reply('ok');});"
                           "document.getElementById('pick').onclick=function(){b.send('openAddressHandler',function(r){"
                           "document.getElementById('state').textContent='应用已收到：'+r;});};"
                           "document.getElementById('title').onclick=function(){b.send('页面标题');};"
                           "});")));
    });

    // The device mall and its order list take the access token as "tikct".
    registerPath(QStringLiteral("/Corvella-Miravo/mall/redirectToGoodsList"), [](const dev::Call &call) {
        // The "购买" links resolve relative to /Corvella-Miravo/mall/, reaching goods.html, which
        // asks for no token.
        return sessionPage(call, QStringLiteral("tikct"), QStringLiteral("订购Lumio"),
                           QStringLiteral("<ul><li>Lumio 音频刷卡器 ¥99 <a href=\"goods.html?id=1\">购买</a></li>"
                                          "<li>Lumio 蓝牙刷卡器 ¥199 <a href=\"goods.html?id=2\">购买</a></li></ul>"));
    });
    registerPath(QStringLiteral("/Corvella-Miravo/mall/goods.html"), [](const dev::Call &call) {
        // Only id "2" selects the Bluetooth reader; any other id, or none, gives the audio reader.
        const QString name = call.param(QStringLiteral("id")) == QLatin1String("2") ? QStringLiteral("Lumio 蓝牙刷卡器")
                                                                                    : QStringLiteral("Lumio 音频刷卡器");
        // The name appears twice: shell escapes it as the title, and it is escaped again here for
        // the body.
        return dev::page(shell(name, QStringLiteral("<p>%1，现货，下单后两个工作日内发货。</p>").arg(escaped(name))));
    });
    registerPath(QStringLiteral("/Corvella-Miravo/mall/findOrderList"), [](const dev::Call &call) {
        return sessionPage(call, QStringLiteral("tikct"), QStringLiteral("我的订单"),
                           QStringLiteral("<table><tr><th>订单号</th><th>商品</th><th>状态</th></tr>"
                                          "<tr><td>20141120001</td><td>Lumio 音频刷卡器 ×2</td><td>已发货</td></tr></table>"));
    });

    // The transactions summary: its page names itself through the bridge.
    registerPath(QStringLiteral("/Miravo/gather_trade/index.html"), [](const dev::Call &call) {
        // This is the same check sessionPage makes, written out because this page also needs a
        // script, which sessionPage cannot pass. Here the token comes as "access_token".
        if (!dev::State::instance().validToken(call.param(QStringLiteral("access_token"))))
            return dev::page(shell(QStringLiteral("交易汇总"), QStringLiteral("<p>登录已失效，请重新登录后再打开本页。</p>")));
        // The script sends the page's title to the app once the bridge is ready.
        return dev::page(shell(QStringLiteral("交易汇总"),
                               QStringLiteral("<p>本月交易笔数：128，交易总额：56,320.00元</p>"
                                              "<p><a href=\"detail.html\">按商户查看</a></p>"),
                               QStringLiteral("withBridge(function(b){b.send('本月交易汇总');});")));
    });
    // The detail page checks no token, so it opens even after the summary's session has expired.
    registerPath(QStringLiteral("/Miravo/gather_trade/detail.html"), [](const dev::Call &) {
        return dev::page(shell(QStringLiteral("按商户查看"),
                               QStringLiteral("<table><tr><th>商户</th><th>金额</th></tr><tr><td>演示小店</td><td>1,200.00元</td></tr></table>"),
                               QStringLiteral("withBridge(function(b){b.send('按商户查看');});")));
    });

    // Pages of the maker's web and mobile sites (settings site/web and site/mobile may point here);
    // the bank-information help is served with the bank actions.
    registerPath(QStringLiteral("/other/lumio-videos/"), [](const dev::Call &) {
        return dev::page(shell(QStringLiteral("视频介绍"),
                               QStringLiteral("<ul><li>Lumio 刷卡器开箱（3分20秒）</li><li>如何完成第一笔收款（2分05秒）</li></ul>")));
    });
    // The returned value is never read; only the side effects of the lambda matter.
    return true;
}();

} // namespace

// This exposes shell to other files, so their pages share the same styling and the withBridge
// helper.
QString dev::htmlPage(const QString &title, const QString &body, const QString &script) { return shell(title, body, script); }

// The report of a phone on which the card reader does not work. This action answers with a
// top-level status (1 accepted) and no envelope.
DEV_ACTION("modMch/uploadFile.htm", false)
{
    const QString brand = call.param(QStringLiteral("mobileBrand"));
    const QString type = call.param(QStringLiteral("mobileType"));
    const QString system = call.param(QStringLiteral("mobileSystem"));
    // All three fields are required. A missing one gets status 0 with a message, in the same bare
    // format as success.
    if (brand.isEmpty() || type.isEmpty() || system.isEmpty())
        return dev::json(QJsonObject{{QStringLiteral("status"), 0}, {QStringLiteral("message"), QStringLiteral("机型信息不完整")}});
    // The lock is held across the whole read, append and write-back, so two reports arriving
    // together cannot overwrite each other; it is released when the function returns.
    auto &state = dev::State::instance();
    std::lock_guard<std::mutex> lock(state.mutex);
    // A missing key converts to an empty array, so the first report starts the list.
    QJsonArray reports = state.data.value(QStringLiteral("phoneReports")).toArray();
    reports.append(QJsonObject{{QStringLiteral("mobileBrand"), brand},
                               {QStringLiteral("mobileType"), type},
                               {QStringLiteral("mobileSystem"), system},
                               {QStringLiteral("time"), QDateTime::currentDateTime().toString(Qt::ISODate)}});
    // The array is a value copy, so appending to it alone leaves the state unchanged; the
    // write-back is required.
    state.data.insert(QStringLiteral("phoneReports"), reports);
    return dev::json(QJsonObject{{QStringLiteral("status"), 1}});
}

// The phone reports are kept with the server's state (--state).
[[maybe_unused]] static const bool keptReports = [] {
    // The key must match, character for character, the one the report action reads and writes; the
    // Array type is given alongside it.
    dev::keepDataKey(QStringLiteral("phoneReports"), QJsonValue::Array);
    return true;
}();
