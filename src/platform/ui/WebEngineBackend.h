#pragma once
// The seam between kit::WebView and the web engine. Qt WebEngine maps a few hundred megabytes of
// libraries and starts helper machinery as soon as it is linked, so kit does not link it: the
// engine adapter is a separate shared module (kit_webengine) that WebView loads the first time a
// web view is made. Only this header is shared by both sides; it must stay free of WebEngine
// types and of anything that needs kit's symbols, because the module does not link kit.
//
// Every decision about the bridge (which hosts get the channel, the page token, origin checks)
// stays in WebView; the module only drives the engine and reports what it sees.
#include <QString>
#include <QUrl>
#include <QVariant>
#include <functional>

class QObject;
class QWidget;

namespace kit {

// What the engine tells its web view. Events come only from the page currently installed.
class WebEngineEvents {
public:
    enum class Navigation { LinkClicked, FormSubmitted, BackForward, Reload, Other };
    enum class LoadStatus { Started, Succeeded, Stopped, Failed };

    virtual ~WebEngineEvents() = default;
    // Asked before every navigation; false stops it.
    virtual bool navigationRequested(const QUrl &url, Navigation type, bool isMainFrame) = 0;
    // errorCode and errorString are set for Failed only.
    virtual void loadingChanged(LoadStatus status, int errorCode, const QString &errorString) = 0;
};

// One engine view with its current page; made by the module, owned by the web view.
class WebEngineBackend {
public:
    virtual ~WebEngineBackend() = default;

    virtual QWidget *widget() const = 0;
    // Puts a fresh page in place of the current one, with userScript run in the main frame of
    // each document (at DocumentReady, main world). The bridge object is offered to the page's
    // documents only when withChannel is set and an object was registered.
    virtual void installPage(const QString &userScript, bool withChannel) = 0;
    // Stops reporting the current page's events: it is about to be replaced.
    virtual void detachPage() = 0;
    // Registers the object pages reach through the channel (once) under name.
    virtual void registerChannelObject(const QString &name, QObject *object) = 0;
    // Gives the current page the channel, for its next navigations.
    virtual void exposeChannelOnCurrentPage() = 0;

    virtual void load(const QUrl &url) = 0;
    virtual void setHtml(const QString &html, const QUrl &baseUrl) = 0;
    virtual void reload() = 0;
    virtual void stop() = 0;
    virtual void goBack() = 0;
    virtual void goForward() = 0;
    virtual bool canGoBack() const = 0;
    virtual bool canGoForward() const = 0;
    virtual QUrl url() const = 0;
    virtual QString title() const = 0;
    // result runs on the main thread with the script's value.
    virtual void runJavaScript(const QString &script, std::function<void(const QVariant &)> result) = 0;
};

// The module's entry points, looked up by name. The interface version guards against a module
// left over from an older build.
constexpr int kWebEngineInterfaceVersion = 1;
using WebEngineInterfaceVersionFn = int (*)();
using CreateWebEngineBackendFn = WebEngineBackend *(*)(QWidget *parent, WebEngineEvents *events);

} // namespace kit

#define KIT_WEBENGINE_VERSION_SYMBOL "kit_webengine_interface_version"
#define KIT_WEBENGINE_CREATE_SYMBOL "kit_webengine_create"
