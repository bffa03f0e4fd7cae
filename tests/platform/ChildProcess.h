#pragma once
// Runs one test of this executable in a child process with a changed environment, for behaviour
// that depends on the process (its D-Bus session, a fresh start). The child test finds its mode
// in MIRAVO_TEST_CHILD and prints its findings on standard output.
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <gtest/gtest.h>
#include <initializer_list>
#include <utility>

namespace test {

struct ChildResult {
    int exitCode = -1;
    bool finished = false;
    QString out;
};

inline QString childMode() { return qEnvironmentVariable("MIRAVO_TEST_CHILD"); }

// The child's own waits (a web page's load and first frame among them) run up to a minute on a
// busy machine before it reports; it is given well over that, within the test's own time-out.
inline ChildResult runChildTest(const QString &testName, const QString &mode,
                                const QProcessEnvironment &extra = {}, int timeoutMs = 150000)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MIRAVO_TEST_CHILD"), mode);
    for (const QString &k : extra.keys())
        env.insert(k, extra.value(k));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + testName});
    ChildResult r;
    if (!p.waitForStarted(10000))
        return r;
    r.finished = p.waitForFinished(timeoutMs);
    if (!r.finished)
        p.kill(), p.waitForFinished(5000);
    r.exitCode = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    return r;
}

// The value printed by the child as "key=value" on a line of its own.
inline QString childValue(const ChildResult &r, const QString &key)
{
    for (const QString &line : r.out.split(QLatin1Char('\n'))) {
        if (line.startsWith(key + QLatin1Char('=')))
            return line.mid(key.size() + 1).trimmed();
    }
    return {};
}

// Expects each key's value as the child printed it; a failure shows the child's whole output.
inline void expectChildValues(const ChildResult &r, std::initializer_list<std::pair<const char *, const char *>> expected)
{
    for (const auto &[key, value] : expected)
        EXPECT_EQ(childValue(r, QString::fromLatin1(key)), QString::fromLatin1(value)) << key << "\n" << r.out.toStdString();
}

} // namespace test
