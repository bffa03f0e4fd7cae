// The web engine adapter behind kit::WebView, built as its own shared module so that programs
// map Qt WebEngine only once a web page is opened (see platform/ui/WebEngineBackend.h). It holds
// no policy: the web view decides which page gets the channel and checks every message.
#include "platform/ui/WebEngineBackend.h"

#include <QDebug>
#include <QLoggingCategory>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QWebChannel>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QtGlobal>

namespace {

Q_LOGGING_CATEGORY(webPageLog, "kit.webpage")

using kit::WebEngineEvents;

class Page : public QWebEnginePage {
public:
    explicit Page(QObject *parent) : QWebEnginePage(parent) {}
    WebEngineEvents *events = nullptr;   // cleared when the page is replaced

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        return events ? events->navigationRequested(url, navigation(type), isMainFrame) : true;
    }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &message, int line,
                                  const QString &source) override
    {
        qCDebug(webPageLog).noquote() << "web page:" << message << "(" << source << line << ")";
    }

private:
    static WebEngineEvents::Navigation navigation(NavigationType t)
    {
        switch (t) {
        case NavigationTypeLinkClicked: return WebEngineEvents::Navigation::LinkClicked;
        case NavigationTypeFormSubmitted: return WebEngineEvents::Navigation::FormSubmitted;
        case NavigationTypeBackForward: return WebEngineEvents::Navigation::BackForward;
        case NavigationTypeReload: return WebEngineEvents::Navigation::Reload;
        default: return WebEngineEvents::Navigation::Other;
        }
    }
};

class Backend final : public kit::WebEngineBackend {
public:
    Backend(QWidget *parent, WebEngineEvents *events) : view_(new QWebEngineView(parent)), events_(events) {}

    ~Backend() override
    {
        if (page_)
            page_->events = nullptr;
        // The page must go before the profile and the view it belongs to; the channel after
        // the page that uses it.
        delete view_;
        delete channel_;
    }

    QWidget *widget() const override { return view_; }

    void installPage(const QString &userScript, bool withChannel) override
    {
        Page *old = page_;
        auto *page = new Page(view_);
        page_ = page;
        page->setBackgroundColor(Qt::white);
        // A page that fails to load shows nothing of the engine's own (no error page in English
        // with its error code): the screen that opened it tells the user.
        page->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);

        QWebEngineScript script;
        script.setName(QStringLiteral("MiravoBridge"));
        script.setSourceCode(userScript);
        script.setInjectionPoint(QWebEngineScript::DocumentReady);
        script.setWorldId(QWebEngineScript::MainWorld);
        script.setRunsOnSubFrames(false);
        page->scripts().insert(script);
        // The channel is given before the page's first navigation, so that its documents get it.
        if (withChannel && channel_)
            page->setWebChannel(channel_);

        page->events = events_;
        QObject::connect(page, &QWebEnginePage::loadingChanged, page, [page](const QWebEngineLoadingInfo &info) {
            if (!page->events)
                return;
            switch (info.status()) {
            case QWebEngineLoadingInfo::LoadStartedStatus:
                page->events->loadingChanged(WebEngineEvents::LoadStatus::Started, 0, {});
                break;
            case QWebEngineLoadingInfo::LoadSucceededStatus:
                page->events->loadingChanged(WebEngineEvents::LoadStatus::Succeeded, 0, {});
                break;
            case QWebEngineLoadingInfo::LoadStoppedStatus:
                page->events->loadingChanged(WebEngineEvents::LoadStatus::Stopped, 0, {});
                break;
            case QWebEngineLoadingInfo::LoadFailedStatus:
                page->events->loadingChanged(WebEngineEvents::LoadStatus::Failed, info.errorCode(), info.errorString());
                break;
            }
        });
        view_->setPage(page);
        if (old) {
            old->events = nullptr;
            old->deleteLater();
        }
    }

    void detachPage() override
    {
        if (page_)
            page_->events = nullptr;
    }

    void registerChannelObject(const QString &name, QObject *object) override
    {
        if (!channel_)
            channel_ = new QWebChannel;
        channel_->registerObject(name, object);
    }

    void exposeChannelOnCurrentPage() override
    {
        if (channel_ && page_)
            page_->setWebChannel(channel_);
    }

    void load(const QUrl &url) override { view_->load(url); }
    void setHtml(const QString &html, const QUrl &baseUrl) override { view_->setHtml(html, baseUrl); }
    void reload() override { view_->reload(); }
    void stop() override { page_->triggerAction(QWebEnginePage::Stop); }
    // Through the history: the view's Back action does nothing here while the page is offscreen.
    void goBack() override { view_->history()->back(); }
    void goForward() override { view_->history()->forward(); }
    bool canGoBack() const override { return view_->history()->canGoBack(); }
    bool canGoForward() const override { return view_->history()->canGoForward(); }
    QUrl url() const override { return page_->url(); }
    QString title() const override { return page_->title(); }

    void runJavaScript(const QString &script, std::function<void(const QVariant &)> result) override
    {
        page_->runJavaScript(script, [result = std::move(result)](const QVariant &v) {
            if (result)
                result(v);
        });
    }

private:
    QWebEngineView *view_;
    WebEngineEvents *events_;
    Page *page_ = nullptr;
    QWebChannel *channel_ = nullptr;
};

} // namespace

extern "C" Q_DECL_EXPORT int kit_webengine_interface_version()
{
    return kit::kWebEngineInterfaceVersion;
}

extern "C" Q_DECL_EXPORT kit::WebEngineBackend *kit_webengine_create(QWidget *parent, kit::WebEngineEvents *events)
{
    // The engine's view is a Qt Quick scene inside a widget. Drawn by the scene graph's default GL
    // back end, the view turns the window it joins into a GL window, and on X11 a shown window
    // becomes one only by being made anew: the window the user looks at leaves the screen and comes
    // back black at the first page of a session. Drawn by the software back end, the view paints
    // into the window's own raster backing store like every other widget. The choice is made here,
    // before the first view and the engine's start, and not through QT_QUICK_BACKEND in the
    // process environment: the programs the app opens (the dialer for a hotline, a browser for a
    // link) inherit that environment, and a Qt Quick program among them would lose its GL drawing.
    // A back end named in QT_QUICK_BACKEND still wins.
    static const bool backendChosen = [] {
        if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
            QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        return true;
    }();
    (void)backendChosen;
    return new Backend(parent, events);
}
