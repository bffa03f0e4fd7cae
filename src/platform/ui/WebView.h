#pragma once
// An in-app web page (UIWebView) over Qt WebEngine, and the message bridge between pages and
// the app.
//
// The web engine is started only when the first WebView is made: nothing here touches it before.
//
// The bridge: the app registers handlers by name (and one default handler); a page calls them
// with data (JSON values) and receives the reply through a callback; the app can call handlers
// the page registers. Pages use it as
//     window.MiravoBridge.callHandler("name", {k: 1}, function (reply) { ... });
//     window.MiravoBridge.send("text", function (reply) { ... });          // the default handler
//     window.MiravoBridge.registerHandler("name", function (data, reply) { reply(answer); });
// after the event "MiravoBridgeReady" on document (or at once when window.MiravoBridge is set).
// Only pages whose origin (scheme, host and port) is listed in kit::Config "web/bridgeHosts" get
// the bridge: others are given no channel at all, and each message's origin is checked again
// before a handler runs. The setting is comma-separated; an entry is an origin
// ("https://host:8443", the scheme's port when none is given) or a host alone (a name or an
// address; an IPv6 one bare or in brackets: "::1", "[::1]"), which stands for that host with the
// scheme and port of kit::Config::serverBaseUrl(); by default the business
// server's own origin. A page of a listed host on another port or scheme is another site.
#include "platform/Error.h"
#include "platform/ui/View.h"
#include <QJsonValue>
#include <QUrl>
#include <QVariant>

namespace kit {

class WebView;
class WebBridge;

enum class WebViewNavigationType { LinkClicked, FormSubmitted, BackForward, Reload, FormResubmitted, Other };

class WebViewDelegate : public Protocol {
public:
    // Asked before every navigation of the main frame; false stops it.
    virtual bool shouldStartLoadWithRequest(WebView *, const QUrl &, WebViewNavigationType) { return true; }
    virtual void webViewDidStartLoad(WebView *) {}
    virtual void webViewDidFinishLoad(WebView *) {}
    // domain "WebViewErrorDomain"; code -1001 for a time-out, -999 when stopped, else the engine's.
    virtual void didFailLoadWithError(WebView *, const Error &) {}
};

class WebView : public View {
    Q_OBJECT
public:
    explicit WebView(const QRectF &frame = QRectF(), View *parent = nullptr);
    ~WebView() override;

    WebViewDelegate *delegate() const { return delegate_.get(); }
    void setDelegate(WebViewDelegate *d) { delegate_.reset(d); }
    // Callbacks besides the delegate (either or both).
    void setOnStart(std::function<void()> fn) { onStart_ = std::move(fn); }
    void setOnFinish(std::function<void()> fn) { onFinish_ = std::move(fn); }
    void setOnFail(std::function<void(const Error &)> fn) { onFail_ = std::move(fn); }

    // Loads url; a load that has not finished after timeoutSeconds (scaled like network time-outs,
    // kit::HttpClient::setTimeoutScale) fails with -1001.
    void loadRequest(const QUrl &url, double timeoutSeconds = 60);
    void loadHTMLString(const QString &html, const QUrl &baseUrl);
    void reload();
    void stopLoading();
    void goBack();
    void goForward();
    bool canGoBack() const;
    bool canGoForward() const;
    bool isLoading() const { return loading_; }
    QUrl url() const;
    // The title of the page shown (document.title).
    QString pageTitle() const;
    // Runs script in the page; result gets its value (numbers, strings, lists, maps) when given.
    void evaluateJavaScript(const QString &script, std::function<void(const QVariant &)> result = {});
    bool scalesPageToFit() const { return true; }
    void setScalesPageToFit(bool) {}
    // Bouncing of the page's scrolling (kept for screens that switch it off).
    void setBounces(bool on) { bounces_ = on; }

    // The bridge of this web view, made on first use.
    WebBridge *bridge();
    // The origins ("scheme://host:port") whose pages may use the bridge (from the settings).
    static QStringList bridgeOrigins();

    // Starting the engine (its libraries, GL, its helper processes) takes a second or more, which
    // the first page of a session would wait for. A screen the user rests on may have it started in
    // the background instead: once `seconds` have passed with the screen still idle (stillIdle,
    // asked then), a web view of host's size loads an empty page and goes. It does so in a window of
    // its own that is never shown, so that host's window is left as it is (where the engine's view
    // draws with GL, a window that takes it in is made anew, which shows as a black flash; see
    // the engine module). A later call or cancelEngineWarmUp drops the wait. Nothing happens
    // unless the program turned warming up on (the app's entry does; tests do not) or once any web
    // view has been made.
    static void setEngineWarmUpEnabled(bool on);
    static void warmUpEngineWhenIdle(View *host, double seconds, std::function<bool()> stillIdle = {});
    static void cancelEngineWarmUp();
    static bool originMayUseBridge(const QUrl &url);

    // The engine's widget (for tests: screenshots, focus).
    QWidget *engineView() const;
    void layoutSubviews() override;

private:
    friend class WebBridge;
    struct Engine;
    void finishLoad(bool ok);
    void failLoad(const Error &error);
    void updateBridgeExposure();
    void installPage(bool withChannel);

    std::unique_ptr<Engine> engine_;
    WeakDelegate<WebViewDelegate> delegate_;
    std::function<void()> onStart_, onFinish_;
    std::function<void(const Error &)> onFail_;
    QPointer<QTimer> timeout_;
    bool loading_ = false;
    bool bounces_ = true;
    WebBridge *bridge_ = nullptr;
};

// The app's side of the bridge (WebViewJavascriptBridge-like).
class WebBridge : public QObject {
    Q_OBJECT
public:
    using Reply = std::function<void(const QVariant &)>;
    using Handler = std::function<void(const QVariant &data, Reply reply)>;

    void registerHandler(const QString &name, Handler handler);
    void setDefaultHandler(Handler handler) { defaultHandler_ = std::move(handler); }
    // Calls a handler the page registered; reply gets its answer (if the page answers).
    void callHandler(const QString &name, const QVariant &data = {}, Reply reply = {});
    // Sends data to the page's default handler.
    void send(const QVariant &data, Reply reply = {});

    // Called by pages through the channel (not for app code).
    Q_INVOKABLE void postMessage(const QString &json);

signals:
    // Messages to the page (JSON text); the page script listens to it.
    void messageToPage(const QString &json);

private:
    friend class WebView;
    explicit WebBridge(WebView *view);
    void deliver(const QJsonObject &message);
    WebView *view_;
    QHash<QString, Handler> handlers_;
    Handler defaultHandler_;
    QHash<QString, Reply> pendingReplies_;
    int nextCallback_ = 1;
};

} // namespace kit
