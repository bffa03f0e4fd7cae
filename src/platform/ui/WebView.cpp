#include "platform/ui/WebView.h"

#include "platform/Config.h"
#include "platform/RunLoop.h"

#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>
#include <QWebChannel>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

namespace kit {

namespace {

const QString kErrorDomain = QStringLiteral("WebViewErrorDomain");

// The page side of the bridge. The channel's client library runs inside a closure, only when the
// page was given the channel transport, so pages of other hosts see nothing of it.
QString bridgeScript(const QString &token)
{
    QString channelJs;
    QFile f(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    if (f.open(QIODevice::ReadOnly))
        channelJs = QString::fromUtf8(f.readAll());
    else
        qWarning() << "kit: qwebchannel.js is missing from the Qt resources; pages get no bridge";
    return QStringLiteral(R"JS(
(function () {
  if (window.MiravoBridge || typeof qt === 'undefined' || !qt.webChannelTransport) return;
  var exports = {};
  (function (exports) { @CHANNEL@
    exports.QWebChannel = QWebChannel;
  })(exports);
  var QWebChannel = exports.QWebChannel || window.QWebChannel;
  if (!QWebChannel) return;
  new QWebChannel(qt.webChannelTransport, function (channel) {
    var app = channel.objects.MiravoBridgeHost;
    var callbacks = {}, handlers = {}, nextId = 1;
    var token = '@TOKEN@';
    function post(msg) { msg.token = token; app.postMessage(JSON.stringify(msg)); }
    app.messageToPage.connect(function (text) {
      var msg = JSON.parse(text);
      if (msg.responseId !== undefined) {
        var cb = callbacks[msg.responseId];
        delete callbacks[msg.responseId];
        if (cb) cb(msg.responseData);
        return;
      }
      var reply = function (data) {
        if (msg.callbackId !== undefined) post({responseId: msg.callbackId, responseData: data});
      };
      var h = msg.handlerName !== undefined ? handlers[msg.handlerName] : handlers[''];
      if (h) h(msg.data, reply);
    });
    function send(handlerName, data, callback) {
      var msg = {data: data === undefined ? null : data};
      if (handlerName !== null) msg.handlerName = handlerName;
      if (callback) { var id = 'cb_' + (nextId++); callbacks[id] = callback; msg.callbackId = id; }
      post(msg);
    }
    window.MiravoBridge = {
      callHandler: function (name, data, callback) { send(name, data, callback); },
      send: function (data, callback) { send(null, data, callback); },
      registerHandler: function (name, handler) { handlers[name] = handler; },
      init: function (handler) { handlers[''] = handler; }
    };
    document.dispatchEvent(new Event('MiravoBridgeReady'));
  });
})();
)JS").replace(QStringLiteral("@TOKEN@"), token).replace(QStringLiteral("@CHANNEL@"), channelJs);
}

class Page : public QWebEnginePage {
public:
    explicit Page(QObject *parent) : QWebEnginePage(parent) {}
    std::function<bool(const QUrl &, NavigationType, bool)> onNavigation;

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        return onNavigation ? onNavigation(url, type, isMainFrame) : true;
    }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &message, int line,
                                  const QString &source) override
    {
        qDebug().noquote() << "web page:" << message << "(" << source << line << ")";
    }
};

WebViewNavigationType navigationType(QWebEnginePage::NavigationType t)
{
    switch (t) {
    case QWebEnginePage::NavigationTypeLinkClicked: return WebViewNavigationType::LinkClicked;
    case QWebEnginePage::NavigationTypeFormSubmitted: return WebViewNavigationType::FormSubmitted;
    case QWebEnginePage::NavigationTypeBackForward: return WebViewNavigationType::BackForward;
    case QWebEnginePage::NavigationTypeReload: return WebViewNavigationType::Reload;
    default: return WebViewNavigationType::Other;
    }
}

} // namespace

struct WebView::Engine {
    QWebEngineView *view = nullptr;
    Page *page = nullptr;
    QWebChannel *channel = nullptr;
    bool channelExposed = false;
    int loadSerial = 0;
    QString token;
};

WebView::WebView(const QRectF &frame, View *parent) : View(frame, parent), engine_(std::make_unique<Engine>())
{
    engine_->view = new QWebEngineView(this);
    installPage(false);
    layoutSubviews();
}

void WebView::installPage(bool withChannel)
{
    Page *old = engine_->page;
    auto *page = new Page(engine_->view);
    engine_->page = page;
    page->setBackgroundColor(Qt::white);

    QWebEngineScript script;
    script.setName(QStringLiteral("MiravoBridge"));
    // Messages must carry this page's token: only the main frame's bridge script knows it, so
    // a frame of another origin inside an allowed page cannot speak for the page.
    engine_->token = QString::fromLatin1(QUuid::createUuid().toRfc4122().toHex());
    script.setSourceCode(bridgeScript(engine_->token));
    script.setInjectionPoint(QWebEngineScript::DocumentReady);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    page->scripts().insert(script);
    // The channel is given before the page's first navigation, so that its documents get it.
    if (withChannel && engine_->channel)
        page->setWebChannel(engine_->channel);
    engine_->channelExposed = withChannel && engine_->channel;

    page->onNavigation = [this, page](const QUrl &url, QWebEnginePage::NavigationType type, bool mainFrame) {
        if (!mainFrame || page != engine_->page)
            return true;
        if (auto *d = delegate_.get(); d && !d->shouldStartLoadWithRequest(this, url, navigationType(type)))
            return false;
        // A document gets the channel only when its host may use the bridge. The engine applies
        // a channel to documents of navigations that start after it is set, so a navigation
        // that crosses the line continues in a fresh page made with (or without) the channel.
        if (bridge_ && hostMayUseBridge(url) != engine_->channelExposed) {
            const bool allowed = hostMayUseBridge(url);
            QObject::disconnect(page, nullptr, this, nullptr);
            page->onNavigation = nullptr;
            QPointer<WebView> self(this);
            onMainThread([self, url, allowed] {
                if (!self)
                    return;
                self->installPage(allowed);
                self->engine_->view->load(url);
            });
            return false;
        }
        return true;
    };
    connect(page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo &info) {
        switch (info.status()) {
        case QWebEngineLoadingInfo::LoadStartedStatus:
            if (!loading_) {
                loading_ = true;
                if (auto *d = delegate_.get())
                    d->webViewDidStartLoad(this);
                if (onStart_)
                    onStart_();
            }
            break;
        case QWebEngineLoadingInfo::LoadSucceededStatus:
            finishLoad(true);
            break;
        case QWebEngineLoadingInfo::LoadStoppedStatus:
            failLoad(Error(kErrorDomain, -999, QStringLiteral("cancelled")));
            break;
        case QWebEngineLoadingInfo::LoadFailedStatus:
            failLoad(Error(kErrorDomain, info.errorCode() ? info.errorCode() : -1, info.errorString()));
            break;
        }
    });
    engine_->view->setPage(page);
    if (old) {
        old->onNavigation = nullptr;
        QObject::disconnect(old, nullptr, this, nullptr);
        old->deleteLater();
    }
}

WebView::~WebView()
{
    if (timeout_)
        delete timeout_.data();
    if (engine_->page)
        engine_->page->onNavigation = nullptr;
    // The page must go before the profile and the view it belongs to.
    delete engine_->view;
}

QWidget *WebView::engineView() const { return engine_->view; }

void WebView::layoutSubviews()
{
    engine_->view->setGeometry(QRect(0, 0, int(width()), int(height())));
}

void WebView::loadRequest(const QUrl &url, double timeoutSeconds)
{
    if (timeout_)
        delete timeout_.data();
    const int serial = ++engine_->loadSerial;
    if (timeoutSeconds > 0)
        timeout_ = after(timeoutSeconds, [this, serial] {
            if (loading_ && serial == engine_->loadSerial) {
                engine_->page->triggerAction(QWebEnginePage::Stop);
                failLoad(Error(kErrorDomain, -1001, QStringLiteral("请求超时")));
            }
        }, this);
    engine_->view->load(url);
}

void WebView::loadHTMLString(const QString &html, const QUrl &baseUrl)
{
    ++engine_->loadSerial;
    // setHtml does not ask the navigation hook for its base URL; decide the bridge here.
    if (bridge_ && hostMayUseBridge(baseUrl) != engine_->channelExposed)
        installPage(hostMayUseBridge(baseUrl));
    engine_->view->setHtml(html, baseUrl);
}

void WebView::reload() { engine_->view->reload(); }

void WebView::stopLoading() { engine_->view->stop(); }

// Through the history: the view's Back action does nothing here while the page is offscreen.
void WebView::goBack() { engine_->view->history()->back(); }

void WebView::goForward() { engine_->view->history()->forward(); }

bool WebView::canGoBack() const { return engine_->view->history()->canGoBack(); }

bool WebView::canGoForward() const { return engine_->view->history()->canGoForward(); }

QUrl WebView::url() const { return engine_->page->url(); }

QString WebView::pageTitle() const { return engine_->page->title(); }

void WebView::evaluateJavaScript(const QString &script, std::function<void(const QVariant &)> result)
{
    QPointer<WebView> self(this);
    engine_->page->runJavaScript(script, [self, result](const QVariant &v) {
        if (self && result)
            result(v);
    });
}

void WebView::finishLoad(bool)
{
    if (!loading_)
        return;
    loading_ = false;
    if (timeout_)
        delete timeout_.data();
    QPointer<WebView> self(this);
    if (auto *d = delegate_.get())
        d->webViewDidFinishLoad(this);
    if (self && onFinish_)
        onFinish_();
}

void WebView::failLoad(const Error &error)
{
    if (!loading_)
        return;
    loading_ = false;
    if (timeout_)
        delete timeout_.data();
    QPointer<WebView> self(this);
    if (auto *d = delegate_.get())
        d->didFailLoadWithError(this, error);
    if (self && onFail_)
        onFail_(error);
}

QStringList WebView::bridgeHosts()
{
    QString configured = Config::string(QStringLiteral("web/bridgeHosts"));
    if (configured.trimmed().isEmpty())
        configured = QUrl(Config::serverBaseUrl()).host();
    QStringList hosts;
    for (const QString &h : configured.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!h.trimmed().isEmpty())
            hosts.append(h.trimmed().toLower());
    return hosts;
}

bool WebView::hostMayUseBridge(const QUrl &url)
{
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return false;
    return bridgeHosts().contains(url.host().toLower());
}

WebBridge *WebView::bridge()
{
    if (!bridge_) {
        bridge_ = new WebBridge(this);
        engine_->channel = new QWebChannel(this);
        engine_->channel->registerObject(QStringLiteral("MiravoBridgeHost"), bridge_);
        // A page already showing a document of an allowed host gets the channel from its
        // next navigation on.
        engine_->channelExposed = false;
        if (hostMayUseBridge(url()))
            engine_->page->setWebChannel(engine_->channel), engine_->channelExposed = true;
    }
    return bridge_;
}

// --- WebBridge --------------------------------------------------------------------------------

WebBridge::WebBridge(WebView *view) : QObject(view), view_(view) {}

void WebBridge::registerHandler(const QString &name, Handler handler)
{
    handlers_.insert(name, std::move(handler));
}

void WebBridge::callHandler(const QString &name, const QVariant &data, Reply reply)
{
    QJsonObject msg;
    msg.insert(QStringLiteral("handlerName"), name);
    msg.insert(QStringLiteral("data"), QJsonValue::fromVariant(data));
    if (reply) {
        const QString id = QStringLiteral("app_%1").arg(nextCallback_++);
        pendingReplies_.insert(id, std::move(reply));
        msg.insert(QStringLiteral("callbackId"), id);
    }
    deliver(msg);
}

void WebBridge::send(const QVariant &data, Reply reply)
{
    QJsonObject msg;
    msg.insert(QStringLiteral("data"), QJsonValue::fromVariant(data));
    if (reply) {
        const QString id = QStringLiteral("app_%1").arg(nextCallback_++);
        pendingReplies_.insert(id, std::move(reply));
        msg.insert(QStringLiteral("callbackId"), id);
    }
    deliver(msg);
}

void WebBridge::deliver(const QJsonObject &message)
{
    // Nothing goes to a page that may not use the bridge.
    if (!WebView::hostMayUseBridge(view_->url()))
        return;
    emit messageToPage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
}

void WebBridge::postMessage(const QString &json)
{
    // Second guard: the page now shown must come from an allowed host, whatever reached us.
    if (!WebView::hostMayUseBridge(view_->url())) {
        qWarning() << "kit: a bridge message from" << view_->url().host() << "was refused";
        return;
    }
    const QJsonObject msg = QJsonDocument::fromJson(json.toUtf8()).object();
    if (msg.value(QStringLiteral("token")).toString() != view_->engine_->token || view_->engine_->token.isEmpty()) {
        qWarning() << "kit: a bridge message without the page's token was refused";
        return;
    }
    if (msg.contains(QStringLiteral("responseId"))) {
        const QString id = msg.value(QStringLiteral("responseId")).toString();
        if (Reply r = pendingReplies_.take(id))
            r(msg.value(QStringLiteral("responseData")).toVariant());
        return;
    }
    const QVariant data = msg.value(QStringLiteral("data")).toVariant();
    const QJsonValue callbackId = msg.value(QStringLiteral("callbackId"));
    QPointer<WebBridge> self(this);
    Reply reply = [self, callbackId](const QVariant &answer) {
        if (!self || callbackId.isUndefined())
            return;
        QJsonObject r;
        r.insert(QStringLiteral("responseId"), callbackId);
        r.insert(QStringLiteral("responseData"), QJsonValue::fromVariant(answer));
        self->deliver(r);
    };
    if (msg.contains(QStringLiteral("handlerName"))) {
        const QString name = msg.value(QStringLiteral("handlerName")).toString();
        auto it = handlers_.find(name);
        if (it == handlers_.end()) {
            qWarning() << "kit: no bridge handler named" << name;
            return;
        }
        (*it)(data, reply);
    } else if (defaultHandler_) {
        defaultHandler_(data, reply);
    }
}

} // namespace kit
