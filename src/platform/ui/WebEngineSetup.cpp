#include "platform/ui/WebEngineSetup.h"

#include "platform/Log.h"

#include <QCoreApplication>
#include <QFile>
#include <QList>
#include <QLoggingCategory>
#include <QtGui/qtguiglobal.h>

#if QT_CONFIG(opengl)
#include <QOpenGLContext>
#include <QSurfaceFormat>

// Qt's global share context: what Qt::AA_ShareOpenGLContexts makes at start-up, and what the
// web engine itself sets when it is initialised before the application.
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);
Q_GUI_EXPORT QOpenGLContext *qt_gl_global_share_context();
QT_END_NAMESPACE
#endif

namespace kit {

namespace {

#if QT_CONFIG(opengl)
QOpenGLContext *ownShareContext = nullptr;

// Runs as the application goes, after the engine (whose clean-up was registered later) is down.
void releaseShareContext()
{
    if (qt_gl_global_share_context() == ownShareContext)
        qt_gl_set_global_share_context(nullptr);
    delete ownShareContext;
    ownShareContext = nullptr;
}

QtMessageHandler handlerBeforeAttribute = nullptr;

void makeShareContext()
{
    if (qt_gl_global_share_context())
        return;   // the program asked for one at start-up
    ownShareContext = new QOpenGLContext;
    ownShareContext->setFormat(QSurfaceFormat::defaultFormat());
    ownShareContext->create();   // stays invalid where the platform has no GL
    qt_gl_set_global_share_context(ownShareContext);
    qAddPostRoutine(releaseShareContext);

    // Widgets that render with GL (the engine's view among them) keep their scene across
    // windows only with this attribute. Qt warns that it belongs before the application is made:
    // that is about the context above, which is in place now, so the warning is dropped.
    handlerBeforeAttribute = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &text) {
        if (type == QtWarningMsg && text.contains(QLatin1String("AA_ShareOpenGLContexts")))
            return;
        handlerBeforeAttribute(type, context, text);
    });
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    qInstallMessageHandler(handlerBeforeAttribute);
}
#endif

bool hasSwitch(const QList<QByteArray> &switches, const QByteArray &name)
{
    for (const QByteArray &s : switches)
        if (s == name || s.startsWith(name + '='))
            return true;
    return false;
}

// Adds feature to the switch's list (--enable-features=a,b), making the switch when missing.
void addFeature(QList<QByteArray> &switches, const QByteArray &feature)
{
    const QByteArray enable = "--enable-features=", disable = "--disable-features=";
    for (const QByteArray &s : switches)
        if (s.startsWith(disable) && s.mid(disable.size()).split(',').contains(feature))
            return;   // switched off on purpose
    for (QByteArray &s : switches) {
        if (!s.startsWith(enable))
            continue;
        const QList<QByteArray> features = s.mid(enable.size()).split(',');
        if (!features.contains(feature))
            s += (features.value(0).isEmpty() ? "" : ",") + feature;
        return;
    }
    switches.append(enable + feature);
}

} // namespace

QByteArray webEngineSwitches(const QByteArray &current, bool diagnostics)
{
    QList<QByteArray> switches = current.simplified().split(' ');
    switches.removeAll(QByteArray());
    // Scroll bars that float over the page and fade, as on a phone, instead of a desktop's bars
    // with arrows that take room from the page.
    addFeature(switches, "OverlayScrollbar");
    if (!diagnostics && !hasSwitch(switches, "--log-level") && !hasSwitch(switches, "--enable-logging"))
        switches.append("--log-level=3");
    return switches.join(' ');
}

bool glDriverMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = maps.readAll();
    return text.contains("_dri.so") || text.contains("libLLVM");
}

void prepareWebEngineProcess()
{
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;

    const bool diagnostics = Log::isEnabled(LogLevel::Debug);
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", webEngineSwitches(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"), diagnostics));
    if (!diagnostics) {
        // The engine's report of its graphics set-up, its notices (such as the sandbox being off)
        // and the pages' console messages are for developers. The app itself writes to the
        // console through its log, never through Qt's info messages. QT_LOGGING_RULES still wins.
        QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false\n"
                                                        "qt.webenginecontext.debug=false\n"
                                                        "default.info=false\n"
                                                        "kit.webpage.debug=false"));
    }
    // The engine's view draws with Qt Quick's software scene graph (chosen by the engine module
    // when it makes its first view, see kit_webengine_create), not through GL. The engine still
    // looks for the shared GL context below when it starts (without it, it warns and finds no
    // graphics back end), so it is made either way.
#if QT_CONFIG(opengl)
    makeShareContext();
#endif
}

} // namespace kit
