// The main of every test executable and a fresh sandbox per test. The tests of screens run a
// widget application offscreen with the app's fonts; the tests of the widget-free libraries a GUI
// application without widgets, so that they cannot lean on them.
#ifdef MIRAVO_TEST_WIDGETS
#include "platform/ui/Fonts.h"
#include "platform/ui/Label.h"

#include <QApplication>
#else
#include <QGuiApplication>
#endif
#include <gtest/gtest.h>

namespace test { void installSandboxListener(); }

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#ifdef MIRAVO_TEST_WIDGETS
    // The web engine, when a test opens a page, runs as root here; it makes its GL set-up then,
    // as in the app.
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    kit::useBundledFontConfiguration();   // the app's fonts, as the app has them
    QApplication::setFont(kit::systemFont(17));
#else
    QGuiApplication app(argc, argv);
#endif
    QCoreApplication::setApplicationName(QStringLiteral("Miravo"));
    ::testing::InitGoogleTest(&argc, argv);
    test::installSandboxListener();
    return RUN_ALL_TESTS();
}
