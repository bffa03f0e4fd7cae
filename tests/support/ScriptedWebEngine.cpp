// A web engine module for tests. It loads nothing: the engine reports only what the test tells it
// to, through its view's invokable methods, so that the orders of events a real engine shows only
// under load (a time-out that comes before the load has even started) are tried on purpose.
// kit::WebView loads it in place of the real module when MIRAVO_WEBENGINE_MODULE names it.
#include "platform/ui/WebEngineBackend.h"

#include <QWidget>

namespace {

using Status = kit::WebEngineEvents::LoadStatus;

class ScriptedView : public QWidget {
    Q_OBJECT
public:
    ScriptedView(QWidget *parent, kit::WebEngineEvents *events) : QWidget(parent), events_(events) {}

    Q_INVOKABLE void reportStarted() { events_->loadingChanged(Status::Started, 0, {}); }
    Q_INVOKABLE void reportSucceeded() { events_->loadingChanged(Status::Succeeded, 0, {}); }
    Q_INVOKABLE void reportStopped() { events_->loadingChanged(Status::Stopped, 0, {}); }
    Q_INVOKABLE int loads() const { return loads_; }
    Q_INVOKABLE int stops() const { return stops_; }

    void load(const QUrl &url)
    {
        ++loads_;
        url_ = url;
    }
    void stop() { ++stops_; }
    QUrl url() const { return url_; }

private:
    kit::WebEngineEvents *events_;
    int loads_ = 0;
    int stops_ = 0;
    QUrl url_;
};

class ScriptedBackend final : public kit::WebEngineBackend {
public:
    ScriptedBackend(QWidget *parent, kit::WebEngineEvents *events) : view_(new ScriptedView(parent, events)) {}

    QWidget *widget() const override { return view_; }
    void installPage(const QString &, bool) override {}
    void detachPage() override {}
    void registerChannelObject(const QString &, QObject *) override {}
    void exposeChannelOnCurrentPage() override {}
    void load(const QUrl &url) override { view_->load(url); }
    void setHtml(const QString &, const QUrl &baseUrl) override { view_->load(baseUrl); }
    void reload() override {}
    void stop() override { view_->stop(); }
    void goBack() override {}
    void goForward() override {}
    bool canGoBack() const override { return false; }
    bool canGoForward() const override { return false; }
    QUrl url() const override { return view_->url(); }
    QString title() const override { return {}; }
    void runJavaScript(const QString &, std::function<void(const QVariant &)> result) override
    {
        if (result)
            result(QVariant());
    }

private:
    ScriptedView *view_;   // owned by the web view it sits in
};

} // namespace

extern "C" Q_DECL_EXPORT int kit_webengine_interface_version()
{
    return kit::kWebEngineInterfaceVersion;
}

extern "C" Q_DECL_EXPORT kit::WebEngineBackend *kit_webengine_create(QWidget *parent, kit::WebEngineEvents *events)
{
    return new ScriptedBackend(parent, events);
}

#include "ScriptedWebEngine.moc"
