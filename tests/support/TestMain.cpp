// The main of every test executable: an offscreen Qt application and a fresh sandbox per test.
#include "platform/ui/Fonts.h"
#include "platform/ui/Label.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace test { void installSandboxListener(); }

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The web engine, when a test opens a page, runs as root here; it makes its GL set-up then,
    // as in the app.
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    kit::useBundledFontConfiguration();   // the app's fonts, as the app has them
    QApplication::setFont(kit::systemFont(17));
    QCoreApplication::setApplicationName(QStringLiteral("Miravo"));
    ::testing::InitGoogleTest(&argc, argv);
    test::installSandboxListener();
    return RUN_ALL_TESTS();
}
