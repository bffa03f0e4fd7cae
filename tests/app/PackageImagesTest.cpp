// Every picture the code asks for by name is in the app package. The names are read from the
// sources: the string literals given to imageNamed, directly, as the branches of a choice, or
// through a plain variable set from a literal in the same file. Names built at run time
// (a stem plus "_press", "btn_%1_bg") are left out.
#include "platform/Image.h"

#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

const QRegularExpression Literal(QStringLiteral(R"re(QStringLiteral\("([^"]*)"\))re"));

// The text between the parentheses of each imageNamed( call.
QStringList callArguments(const QString &source)
{
    QStringList out;
    const QString call = QStringLiteral("imageNamed(");
    for (qsizetype at = source.indexOf(call); at >= 0; at = source.indexOf(call, at + 1)) {
        qsizetype i = at + call.size();
        int depth = 1;
        const qsizetype begin = i;
        for (; i < source.size() && depth > 0; ++i) {
            if (source.at(i) == QLatin1Char('('))
                ++depth;
            else if (source.at(i) == QLatin1Char(')'))
                --depth;
        }
        out << source.mid(begin, i - begin - 1);
    }
    return out;
}

// Literals of an argument that are whole names: not joined to other text with + or .arg().
QStringList wholeNames(const QString &argument)
{
    QStringList names;
    for (auto it = Literal.globalMatch(argument); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString before = argument.left(m.capturedStart()).trimmed();
        const QString after = argument.mid(m.capturedEnd()).trimmed();
        if (!before.endsWith(QLatin1Char('+')) && !after.startsWith(QLatin1Char('+')) && !after.startsWith(QLatin1Char('.')))
            names << m.captured(1);
    }
    return names;
}

// Name -> the first source file that asks for it.
QMap<QString, QString> namesAskedFor()
{
    QMap<QString, QString> asked;
    const QString root = QStringLiteral(MIRAVO_SOURCE_DIR "/src");
    QDirIterator files(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString source = QString::fromUtf8(f.readAll());
        const QString shown = path.mid(root.size() + 1);
        for (const QString &argument : callArguments(source)) {
            QStringList names = wholeNames(argument);
            // A plain variable: the literals it is set from in this file.
            const QRegularExpressionMatch var =
                QRegularExpression(QStringLiteral(R"(^\s*([A-Za-z_]\w*)\s*$)")).match(argument);
            if (var.hasMatch()) {
                const QRegularExpression set(QStringLiteral(R"re(\b%1\s*=\s*QStringLiteral\("([^"]*)"\))re")
                                                 .arg(var.captured(1)));
                for (auto it = set.globalMatch(source); it.hasNext();)
                    names << it.next().captured(1);
            }
            for (const QString &name : std::as_const(names))
                if (!asked.contains(name))
                    asked.insert(name, shown);
        }
    }
    return asked;
}

} // namespace

TEST(PackageImages, EveryImageTheCodeNamesIsInThePackage)
{
    const QMap<QString, QString> asked = namesAskedFor();
    // The scan itself finds each way a name is given: a literal, a choice, a variable.
    for (const char *known : {"login_user", "button_line.png", "1pxLine_304", "selectimage", "flashing_on.png"})
        EXPECT_TRUE(asked.contains(QString::fromLatin1(known))) << known << " not found by the scan";

    for (auto it = asked.cbegin(); it != asked.cend(); ++it)
        EXPECT_FALSE(kit::Image::imageNamed(it.key()).isNull())
            << "\"" << qPrintable(it.key()) << "\" (asked for in " << qPrintable(it.value()) << ") is not in the package";
}
