#include "platform/Config.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "support/Harness.h"
#include "QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>

using namespace kit;

namespace {
// Counts how many sinks use it, as the app's line formatter does.
class CountingFormatter : public LogFormatter {
public:
    QString formatLogMessage(const LogMessage &m) override
    {
        return QStringLiteral("%1|%2|%3|%4").arg(m.file, m.function, QString::number(m.line), m.message);
    }
    void didAddToLogger(LogSink *) override { ++sinks; }
    void willRemoveFromLogger(LogSink *) override { --sinks; }
    std::atomic<int> sinks{0};
};

int evaluations = 0;
QString expensive()
{
    ++evaluations;
    return QStringLiteral("value");
}
} // namespace

TEST(Log, OffByDefaultAndLevelsFilter)
{
    auto sink = std::make_shared<MemoryLogSink>();
    Log::addSink(sink);
    EXPECT_EQ(Log::level(), LogLevel::Off);   // the shipped program logs nowhere
    KIT_LOG_ERROR("not written %1", expensive());
    Log::flush();
    EXPECT_TRUE(sink->lines().isEmpty());
    EXPECT_EQ(evaluations, 0);   // arguments of a disabled line are not even formatted

    Log::setLevel(LogLevel::Info);
    KIT_LOG_VERBOSE("responseDic %1", expensive());
    KIT_LOG_DEBUG("debug");
    KIT_LOG_INFO("info %1 %2", 12, QStringLiteral("张三"));
    KIT_LOG_WARN("warn");
    KIT_LOG_ERROR("保存文件失败%1", QStringLiteral("/x/draft.plist"));
    Log::flush();
    EXPECT_EQ(evaluations, 0);
    const auto messages = sink->messages();
    ASSERT_EQ(messages.size(), 3);
    EXPECT_EQ(messages[0].message, QStringLiteral("info 12 张三"));
    EXPECT_EQ(messages[0].file, QStringLiteral("LogTest.cpp"));   // without its folders
    EXPECT_EQ(messages[0].function, QStringLiteral("TestBody"));
    EXPECT_GT(messages[0].line, 0);
    EXPECT_EQ(messages[2].level, LogLevel::Error);
    EXPECT_EQ(messages[2].message, QStringLiteral("保存文件失败/x/draft.plist"));
    // The default line carries time, level, place and text.
    EXPECT_TRUE(sink->lines()[2].contains(
        QStringLiteral(" ERROR [LogTest.cpp TestBody] [Line %1] 保存文件失败/x/draft.plist").arg(messages[2].line)))
        << sink->lines()[2].toStdString();
}

TEST(Log, ErrorsAreWrittenAtOnceAfterEverythingBeforeThem)
{
    Log::setLevel(LogLevel::Verbose);
    auto sink = std::make_shared<MemoryLogSink>();
    Log::addSink(sink);
    for (int i = 0; i < 200; ++i)
        KIT_LOG_VERBOSE("line %1", i);
    KIT_LOG_ERROR("failed");
    // No flush: the error is there when the call returns, after the 200 queued lines, in order.
    const QStringList lines = sink->lines();
    ASSERT_EQ(lines.size(), 201);
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(lines[i].endsWith(QStringLiteral("] line %1").arg(i))) << lines[i].toStdString();
    EXPECT_TRUE(lines[200].endsWith(QStringLiteral("] failed")));

    // Lines from several threads all arrive, each thread's in its own order.
    sink->clear();
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back(QThread::create([t] {
            for (int i = 0; i < 100; ++i)
                KIT_LOG_INFO("t%1 %2", t, i);
        }));
        threads.back()->start();
    }
    for (auto &t : threads)
        t->wait();
    Log::flush();
    const auto messages = sink->messages();
    ASSERT_EQ(messages.size(), 400);
    int next[4] = {0, 0, 0, 0};
    for (const LogMessage &m : messages) {
        const int t = m.message.mid(1, 1).toInt();
        EXPECT_EQ(m.message, QStringLiteral("t%1 %2").arg(t).arg(next[t]));
        ++next[t];
    }
}

TEST(Log, FormatterIsToldAboutTheSinksThatUseIt)
{
    Log::setLevel(LogLevel::Info);
    auto formatter = std::make_shared<CountingFormatter>();
    auto a = std::make_shared<MemoryLogSink>();
    {
        auto b = std::make_shared<MemoryLogSink>();
        a->setLogFormatter(formatter);
        b->setLogFormatter(formatter);
        EXPECT_EQ(formatter->sinks.load(), 2);
        Log::addSink(a);
        Log::addSink(b);
        KIT_LOG_INFO("hello");
        Log::flush();
        ASSERT_EQ(b->lines().size(), 1);
        EXPECT_TRUE(b->lines()[0].startsWith(QStringLiteral("LogTest.cpp|TestBody|")));
        EXPECT_TRUE(b->lines()[0].endsWith(QStringLiteral("|hello")));
        Log::removeSink(b);
    }   // b is gone
    EXPECT_EQ(formatter->sinks.load(), 1);
    a->setLogFormatter(nullptr);
    EXPECT_EQ(formatter->sinks.load(), 0);
    KIT_LOG_INFO("default again");
    Log::flush();
    EXPECT_TRUE(a->lines().last().contains(QStringLiteral(" INFO [LogTest.cpp TestBody] [Line ")));
}

// The common formatter is the one guard every sink goes through: a sink installed before it was set,
// a sink added after with a formatter of its own, and the sinks the settings make all write with
// it; and a formatter is told once per sink that uses it.
TEST(Log, TheCommonFormatterServesEverySink)
{
    const QString file = QDir(Paths::library()).filePath(QStringLiteral("Logs/common.log"));
    Config::setOverride(QStringLiteral("log/level"), QStringLiteral("verbose"));
    Config::setOverride(QStringLiteral("log/file"), file);
    Log::configureFromSettings();
    auto before = std::make_shared<MemoryLogSink>();
    Log::addSink(before);

    auto common = std::make_shared<CountingFormatter>();
    Log::setFormatter(common);
    EXPECT_EQ(Log::formatter(), common);
    auto own = std::make_shared<CountingFormatter>();
    auto after = std::make_shared<MemoryLogSink>();
    after->setLogFormatter(own);
    Log::addSink(after);
    EXPECT_EQ(own->sinks.load(), 0);
    EXPECT_EQ(common->sinks.load(), 3);   // the settings' file, before, after
    KIT_LOG_ERROR("written after");
    Log::flush();

    const QString commonLine = QStringLiteral("LogTest.cpp|TestBody|");
    ASSERT_EQ(before->lines().size(), 1);
    EXPECT_TRUE(before->lines()[0].startsWith(commonLine)) << before->lines()[0].toStdString();
    EXPECT_TRUE(before->lines()[0].endsWith(QStringLiteral("|written after")));
    ASSERT_EQ(after->lines().size(), 1);
    EXPECT_TRUE(after->lines()[0].startsWith(commonLine));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList fileLines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(fileLines.size(), 1);
    for (const QString &line : fileLines)
        EXPECT_TRUE(line.startsWith(commonLine)) << line.toStdString();

    // The settings read again make a new sink: it too takes the common formatter.
    f.close();
    Log::configureFromSettings();
    KIT_LOG_WARN("after the settings");
    Log::flush();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString last = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts).last();
    EXPECT_EQ(last.left(commonLine.size()), commonLine);
    EXPECT_TRUE(last.endsWith(QStringLiteral("|after the settings")));
    Log::removeAllSinks();
    Log::setFormatter(nullptr);
    EXPECT_EQ(Log::formatter(), nullptr);
}

TEST(Log, SettingsSendLinesToAFile)
{
    const QString file = QDir(Paths::library()).filePath(QStringLiteral("Logs/app.log"));
    Config::setOverride(QStringLiteral("log/level"), QStringLiteral("warn"));
    Config::setOverride(QStringLiteral("log/file"), file);
    Log::configureFromSettings();
    EXPECT_EQ(Log::level(), LogLevel::Warn);
    KIT_LOG_INFO("too detailed");
    KIT_LOG_WARN("disk %1% full", 93);
    KIT_LOG_ERROR("获取deviceToken失败,不能进行绑定");
    Log::flush();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("disk 93% full")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("获取deviceToken失败,不能进行绑定")));
}

TEST(Log, ArgumentsAreFilledOnceAndLiterally)
{
    // A value that itself looks like a placeholder is not filled again.
    EXPECT_EQ(logText(QStringLiteral("%1 and %2"), QStringLiteral("%2"), 5), QStringLiteral("%2 and 5"));
    EXPECT_EQ(logText(QStringLiteral("no arguments %1")), QStringLiteral("no arguments %1"));
    EXPECT_EQ(logText(QStringLiteral("%1"), QVariantMap{{QStringLiteral("returnCode"), 0}}),
              QStringLiteral("{\"returnCode\":0}"));
    EXPECT_EQ(logText(QStringLiteral("%1 %2"), true, 2.5), QStringLiteral("YES 2.5"));
}
