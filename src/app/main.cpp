// Entry point: the Qt application, then the app's launch.
#include "platform/Paths.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLabel>

int main(int argc, char **argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Miravo"));
    QCoreApplication::setApplicationVersion(QStringLiteral(MIRAVO_VERSION));

    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addVersionOption();
    QCommandLineOption homeOption(QStringLiteral("home"), QStringLiteral("Sandbox home folder."), QStringLiteral("dir"));
    parser.addOption(homeOption);
    parser.process(app);
    if (parser.isSet(homeOption))
        kit::Paths::setHome(parser.value(homeOption));

    QLabel window(QStringLiteral("Miravo"));
    window.setAlignment(Qt::AlignCenter);
    window.resize(320, 568);
    window.show();
    return app.exec();
}
