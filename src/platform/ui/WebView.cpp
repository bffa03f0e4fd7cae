#include "platform/ui/WebView.h"

#include "platform/Config.h"
#include "platform/Http.h"
#include "platform/RunLoop.h"
#include "platform/WebBridgeMessage.h"
#include "platform/ui/WebEngineBackend.h"
#include "platform/ui/WebEngineSetup.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLibrary>
#include <QTimer>
#include <QUuid>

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

WebViewNavigationType navigationType(WebEngineEvents::Navigation t)
{
    switch (t) {
    case WebEngineEvents::Navigation::LinkClicked: return WebViewNavigationType::LinkClicked;
    case WebEngineEvents::Navigation::FormSubmitted: return WebViewNavigationType::FormSubmitted;
    case WebEngineEvents::Navigation::BackForward: return WebViewNavigationType::BackForward;
    case WebEngineEvents::Navigation::Reload: return WebViewNavigationType::Reload;
    default: return WebViewNavigationType::Other;
    }
}

// The engine module, loaded once per process on the first web view and never unloaded (the
// engine keeps threads and global state alive until exit). Where it is looked for, in order:
// $MIRAVO_WEBENGINE_MODULE, beside the executable (an installed app), then the build tree the
// program was built in.
struct EngineModule {
    CreateWebEngineBackendFn create = nullptr;
    QString failure;   // why it could not be loaded
};

QStringList moduleCandidates()
{
    QStringList paths;
    const QString overridden = qEnvironmentVariable("MIRAVO_WEBENGINE_MODULE");
    if (!overridden.isEmpty())
        return {overridden};   // an explicit choice is not second-guessed
    if (QCoreApplication::instance())
        paths << QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(KIT_WEBENGINE_MODULE_NAME));
#ifdef KIT_WEBENGINE_MODULE_BUILD_PATH
    paths << QStringLiteral(KIT_WEBENGINE_MODULE_BUILD_PATH);
#endif
    return paths;
}

EngineModule loadEngineModule()
{
    prepareWebEngineProcess();
    EngineModule module;
    QStringList reasons;
    for (const QString &path : moduleCandidates()) {
        if (!QFileInfo::exists(path)) {
            reasons << QStringLiteral("%1: not found").arg(path);
            continue;
        }
        // The module stays mapped after the handle goes: only unload() would drop it.
        QLibrary library(path);
        if (!library.load()) {
            reasons << QStringLiteral("%1: %2").arg(path, library.errorString());
            continue;
        }
        auto version = reinterpret_cast<WebEngineInterfaceVersionFn>(library.resolve(KIT_WEBENGINE_VERSION_SYMBOL));
        auto create = reinterpret_cast<CreateWebEngineBackendFn>(library.resolve(KIT_WEBENGINE_CREATE_SYMBOL));
        if (!version || !create || version() != kWebEngineInterfaceVersion) {
            // Left mapped: unloading would also drop the engine libraries it pulled in, whose
            // start-up hooks are already registered with the application.
            reasons << QStringLiteral("%1: not a compatible web engine module").arg(path);
            continue;
        }
        module.create = create;
        return module;
    }
    module.failure = reasons.isEmpty() ? QStringLiteral("no module path") : reasons.join(QStringLiteral("; "));
    qWarning().noquote() << "kit: the web engine module could not be loaded, web pages will fail:" << module.failure;
    return module;
}

const EngineModule &engineModule()
{
    static const EngineModule module = loadEngineModule();
    return module;
}

bool engineWarmUpEnabled = false;
bool webViewMade = false;
QPointer<QTimer> engineWarmUpTimer;

} // namespace

void WebView::setEngineWarmUpEnabled(bool on)
{
    engineWarmUpEnabled = on;
}

void WebView::cancelEngineWarmUp()
{
    if (engineWarmUpTimer) {
        engineWarmUpTimer->stop();
        engineWarmUpTimer->deleteLater();
    }
}

void WebView::warmUpEngineWhenIdle(View *host, double seconds, std::function<bool()> stillIdle)
{
    cancelEngineWarmUp();
    if (!engineWarmUpEnabled || webViewMade || !host)
        return;
    // Real time: the user's rest, not an app delay the test time scale shortens.
    auto *timer = new QTimer(host);
    timer->setSingleShot(true);
    QPointer<View> guard(host);
    QObject::connect(timer, &QTimer::timeout, host, [guard, timer, stillIdle = std::move(stillIdle)] {
        timer->deleteLater();
        if (!guard || webViewMade || (stillIdle && !stillIdle()))
            return;
        // The warm-up happens in a window of its own that never reaches the screen, so that the
        // app's window keeps drawing as it did whatever draws the engine's view: a window that
        // takes in a view drawn through GL switches to GL drawing by being made anew, and on X11
        // the shown window vanishes and comes back black for a moment.
        auto *stage = new View(QRectF(QPointF(), guard->frame().size()));
        stage->setAttribute(Qt::WA_DontShowOnScreen);
        QPointer<View> stageGuard(stage);
        auto dropStage = [stageGuard] {
            if (stageGuard)
                stageGuard->deleteLater();
        };
        // The engine's page must go before the application does.
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, stage, [stage] { delete stage; });
        auto *view = new WebView(QRectF(QPointF(), stage->frame().size()), stage);
        view->setOnFinish(dropStage);
        view->setOnFail([dropStage](const Error &) { dropStage(); });
        // Shown with the engine's view in it, so that its native window is made once, for the
        // drawing the view needs.
        stage->show();
        view->loadRequest(QUrl(QStringLiteral("about:blank")), 30);
    });
    engineWarmUpTimer = timer;
    timer->start(std::max(0, int(seconds * 1000)));
}

struct WebView::Engine final : WebEngineEvents {
    explicit Engine(WebView *owner) : view(owner) {}
    WebView *view;
    std::unique_ptr<WebEngineBackend> backend;   // null when the module could not be loaded
    QWidget *placeholder = nullptr;              // stands in for the engine's widget then
    QString unavailable;                         // why there is no backend
    bool channelObjectRegistered = false;
    bool channelExposed = false;
    int loadSerial = 0;
    // A load given up on by its time-out: what the engine still reports of it is not passed on,
    // up to its end or the next load.
    bool abandoned = false;
    QString token;

    bool navigationRequested(const QUrl &url, Navigation type, bool isMainFrame) override;
    void loadingChanged(LoadStatus status, int errorCode, const QString &errorString) override;
    // A load asked for while there is no engine fails like any other, on the next loop turn.
    void failWithoutEngine();
};

WebView::WebView(const QRectF &frame, View *parent) : View(frame, parent), engine_(std::make_unique<Engine>(this))
{
    webViewMade = true;
    cancelEngineWarmUp();
    const EngineModule &module = engineModule();
    if (module.create)
        engine_->backend.reset(module.create(this, engine_.get()));
    if (engine_->backend) {
        installPage(false);
    } else {
        engine_->unavailable = module.failure.isEmpty() ? QStringLiteral("the web engine could not be made") : module.failure;
        engine_->placeholder = new QWidget(this);
    }
    // Made after this view joined its superview: a child widget of a shown widget stays hidden
    // until it is shown itself.
    engineView()->show();
    layoutSubviews();
}

void WebView::installPage(bool withChannel)
{
    // Messages must carry this page's token: only the main frame's bridge script knows it, so
    // a frame of another origin inside an allowed page cannot speak for the page.
    engine_->token = QString::fromLatin1(QUuid::createUuid().toRfc4122().toHex());
    const bool exposed = withChannel && engine_->channelObjectRegistered;
    engine_->backend->installPage(bridgeScript(engine_->token), exposed);
    engine_->channelExposed = exposed;
}

bool WebView::Engine::navigationRequested(const QUrl &url, Navigation type, bool isMainFrame)
{
    if (!isMainFrame)
        return true;
    if (type != Navigation::Other)
        abandoned = false;   // a link, a form, back or forward: a new load the user started
    if (auto *d = view->delegate_.get(); d && !d->shouldStartLoadWithRequest(view, url, navigationType(type)))
        return false;
    // A document gets the channel only when its host may use the bridge. The engine applies
    // a channel to documents of navigations that start after it is set, so a navigation
    // that crosses the line continues in a fresh page made with (or without) the channel.
    if (view->bridge_ && WebView::originMayUseBridge(url) != channelExposed) {
        const bool allowed = WebView::originMayUseBridge(url);
        backend->detachPage();
        QPointer<WebView> self(view);
        onMainThread([self, url, allowed] {
            if (!self)
                return;
            self->installPage(allowed);
            self->engine_->backend->load(url);
        });
        return false;
    }
    return true;
}

void WebView::Engine::loadingChanged(LoadStatus status, int errorCode, const QString &errorString)
{
    if (abandoned) {
        if (status != LoadStatus::Started)
            abandoned = false;
        return;
    }
    switch (status) {
    case LoadStatus::Started:
        if (!view->loading_) {
            view->loading_ = true;
            if (auto *d = view->delegate_.get())
                d->webViewDidStartLoad(view);
            if (view->onStart_)
                view->onStart_();
        }
        break;
    case LoadStatus::Succeeded:
        view->finishLoad(true);
        break;
    case LoadStatus::Stopped:
        view->failLoad(Error(kErrorDomain, -999, QStringLiteral("cancelled")));
        break;
    case LoadStatus::Failed:
        view->failLoad(Error(kErrorDomain, errorCode ? errorCode : -1, errorString));
        break;
    }
}

void WebView::Engine::failWithoutEngine()
{
    QPointer<WebView> self(view);
    onMainThread([self] {
        if (!self)
            return;
        self->loading_ = true;
        self->failLoad(Error(kErrorDomain, -1, QStringLiteral("web engine unavailable: %1").arg(self->engine_->unavailable)));
    });
}

WebView::~WebView()
{
    if (timeout_)
        delete timeout_.data();
    // The engine's page and view go before this view's children (the bridge among them).
    engine_->backend.reset();
}

QWidget *WebView::engineView() const
{
    return engine_->backend ? engine_->backend->widget() : engine_->placeholder;
}

void WebView::layoutSubviews()
{
    if (QWidget *w = engineView())
        w->setGeometry(QRect(0, 0, int(width()), int(height())));
}

void WebView::loadRequest(const QUrl &url, double timeoutSeconds)
{
    if (timeout_)
        delete timeout_.data();
    const int serial = ++engine_->loadSerial;
    engine_->abandoned = false;
    if (!engine_->backend) {
        engine_->failWithoutEngine();
        return;
    }
    if (timeoutSeconds > 0) {
        // A page load waits on the server and on the engine's own start, so its time-out follows
        // the scale of network time-outs, never the time scale of the app's delays.
        auto *timer = new QTimer(this);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, [this, timer, serial] {
            timeout_.clear();
            timer->deleteLater();
            if (serial != engine_->loadSerial)
                return;
            // Overdue whether or not the engine has reported the start yet (a busy engine may not
            // have): the load fails now, and the engine's late news of it is dropped.
            engine_->abandoned = true;
            loading_ = true;
            QPointer<WebView> self(this);
            failLoad(Error(kErrorDomain, -1001, QStringLiteral("请求超时")));
            if (self)
                engine_->backend->stop();
        });
        timer->start(HttpClient::timeoutMilliseconds(timeoutSeconds));
        timeout_ = timer;
    }
    engine_->backend->load(url);
}

void WebView::loadHTMLString(const QString &html, const QUrl &baseUrl)
{
    ++engine_->loadSerial;
    engine_->abandoned = false;
    if (!engine_->backend) {
        engine_->failWithoutEngine();
        return;
    }
    // setHtml does not ask the navigation hook for its base URL; decide the bridge here.
    if (bridge_ && originMayUseBridge(baseUrl) != engine_->channelExposed)
        installPage(originMayUseBridge(baseUrl));
    engine_->backend->setHtml(html, baseUrl);
}

void WebView::reload()
{
    engine_->abandoned = false;
    if (engine_->backend)
        engine_->backend->reload();
}

void WebView::stopLoading()
{
    if (engine_->backend)
        engine_->backend->stop();
}

void WebView::goBack()
{
    engine_->abandoned = false;
    if (engine_->backend)
        engine_->backend->goBack();
}

void WebView::goForward()
{
    engine_->abandoned = false;
    if (engine_->backend)
        engine_->backend->goForward();
}

bool WebView::canGoBack() const { return engine_->backend && engine_->backend->canGoBack(); }

bool WebView::canGoForward() const { return engine_->backend && engine_->backend->canGoForward(); }

QUrl WebView::url() const { return engine_->backend ? engine_->backend->url() : QUrl(); }

QString WebView::pageTitle() const { return engine_->backend ? engine_->backend->title() : QString(); }

void WebView::evaluateJavaScript(const QString &script, std::function<void(const QVariant &)> result)
{
    if (!engine_->backend)
        return;
    QPointer<WebView> self(this);
    engine_->backend->runJavaScript(script, [self, result](const QVariant &v) {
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

namespace {
// "scheme://host:port" of an http or https address (the scheme's port when none is given), or ""
// for anything else.
QString originOf(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {};
    const int port = url.port(scheme == QLatin1String("https") ? 443 : 80);
    const QString host = url.host().toLower();
    // An IPv6 address is written in brackets, as in an address, so that its colons are not taken
    // for the port's. Joined piece by piece: a zone id ("fe80::1%2") holds a '%' and a digit, which
    // a further arg() would take for its place and fill with the port.
    const QString shownHost = host.contains(QLatin1Char(':')) ? u'[' + host + u']' : host;
    return scheme + QStringLiteral("://") + shownHost + u':' + QString::number(port);
}

// The host an entry of web/bridgeHosts names when it is a host alone: a name, an IPv4 address, or
// an IPv6 address written bare ("::1") or in brackets ("[::1]"); "" for an entry that is no host
// alone (one with a port or a path).
QString hostAlone(const QString &entry)
{
    if (entry.contains(QLatin1Char('/')))
        return {};
    if (!entry.contains(QLatin1Char(':')))
        return entry;
    const bool bracketed = entry.startsWith(QLatin1Char('[')) && entry.endsWith(QLatin1Char(']'));
    const QString address = bracketed ? entry.mid(1, entry.size() - 2) : entry;
    return QHostAddress(address).protocol() == QAbstractSocket::IPv6Protocol ? address : QString();
}
} // namespace

QStringList WebView::bridgeOrigins()
{
    const QUrl server(Config::serverBaseUrl());
    QString configured = Config::string(QStringLiteral("web/bridgeHosts"));
    if (configured.trimmed().isEmpty())
        configured = server.host();
    QStringList origins;
    for (const QString &entry : configured.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString e = entry.trimmed();
        if (e.isEmpty())
            continue;
        QUrl url;
        if (e.contains(QLatin1String("://"))) {
            url = QUrl(e);
        } else if (const QString host = hostAlone(e); !host.isEmpty()) {
            // A host alone: that host as the business server is reached (its scheme and port).
            url = server;
            url.setHost(host);
        }
        const QString origin = originOf(url);
        if (!origin.isEmpty())
            origins.append(origin);
    }
    return origins;
}

bool WebView::originMayUseBridge(const QUrl &url)
{
    const QString origin = originOf(url);
    return !origin.isEmpty() && bridgeOrigins().contains(origin);
}

WebBridge *WebView::bridge()
{
    if (!bridge_) {
        bridge_ = new WebBridge(this);
        engine_->channelExposed = false;
        if (engine_->backend) {
            engine_->backend->registerChannelObject(QStringLiteral("MiravoBridgeHost"), bridge_);
            engine_->channelObjectRegistered = true;
            // A page already showing a document of an allowed host gets the channel from its
            // next navigation on.
            if (originMayUseBridge(url())) {
                engine_->backend->exposeChannelOnCurrentPage();
                engine_->channelExposed = true;
            }
        }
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
    if (!WebView::originMayUseBridge(view_->url()))
        return;
    emit messageToPage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
}

void WebBridge::postMessage(const QString &json)
{
    // Second guard: the page now shown must come from an allowed host, whatever reached us.
    if (!WebView::originMayUseBridge(view_->url())) {
        qWarning() << "kit: a bridge message from" << view_->url().host() << "was refused";
        return;
    }
    const WebBridgeMessage msg = WebBridgeMessage::fromJson(json);
    if (msg.token != view_->engine_->token || view_->engine_->token.isEmpty()) {
        qWarning() << "kit: a bridge message without the page's token was refused";
        return;
    }
    if (msg.isResponse) {
        if (Reply r = pendingReplies_.take(msg.responseId))
            r(msg.responseData);
        return;
    }
    const QJsonValue callbackId = msg.callbackId;
    QPointer<WebBridge> self(this);
    Reply reply = [self, callbackId](const QVariant &answer) {
        if (!self || callbackId.isUndefined())
            return;
        QJsonObject r;
        r.insert(QStringLiteral("responseId"), callbackId);
        r.insert(QStringLiteral("responseData"), QJsonValue::fromVariant(answer));
        self->deliver(r);
    };
    if (msg.hasHandlerName) {
        auto it = handlers_.find(msg.handlerName);
        if (it == handlers_.end()) {
            qWarning() << "kit: no bridge handler named" << msg.handlerName;
            return;
        }
        (*it)(msg.data, reply);
    } else if (defaultHandler_) {
        defaultHandler_(msg.data, reply);
    }
}

} // namespace kit
