// A stand-in of the company's Weibo page, so that the follow page's Weibo button shows a page when
// the app runs against this server (scripts/run points web/weiboPage here); the real site is not
// reachable from the machines the app is tried on.
#include "DevServer.h"

using namespace dev;

namespace {

const bool weiboPage = [] {
    registerPath(QStringLiteral("/weibo/corvellalumio"), [](const Call &) {
        return page(htmlPage(QStringLiteral("Lumio微博"),
                             QStringLiteral("<p><b>Lumio官方微博</b>（本地演示页）</p>"
                                            "<p>今天的展业小贴士：进件前请确认商户营业执照与门头照一致。</p>"
                                            "<p>新款刷卡器已在订购Lumio上架，欢迎选购。</p>")));
    });
    addStartupNote(QStringLiteral("web/weiboPage: a stand-in of the company's Weibo page at /weibo/corvellalumio"));
    return true;
}();

} // namespace
