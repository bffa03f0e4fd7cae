/*
 * Checks LogLineFormatter's line layout, its date text with milliseconds after a colon, its count
 * of the sinks using it, and its date formatting from several threads at once. It also sends a
 * real KIT_LOG_ERROR through kit::Log into a MemoryLogSink to see the same line shape end to end.
 * It finishes with WeeknameOfDateToday's date-and-weekday text.
 */
#include "core/LogLineFormatter.h"
#include "support/Harness.h"
#include "platform/Log.h"

#include <QRegularExpression>
#include <QThread>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Builds a message with a fixed file, function and text. Only the time and line vary, with the
// line defaulting to 57.
kit::LogMessage messageAt(const QDateTime &when, int line = 57)
{
    kit::LogMessage m;
    m.timestamp = when;
    m.file = QStringLiteral("LMRequest.cpp");
    m.function = QStringLiteral("requestFinished");
    m.line = line;
    m.message = QStringLiteral("返回的数据不是JSON数据");
    return m;
}

TEST(LogLineFormatter, LineShape)
{
    LogLineFormatter f;
    const QDateTime when(QDate(2026, 12, 12), QTime(9, 5, 7, 42));
    EXPECT_EQ(f.formatLogMessage(messageAt(when)),
              QStringLiteral("2026-12-12 09:05:07:042 [LMRequest.cpp requestFinished] [Line 57] 返回的数据不是JSON数据"));
    // zzz pads milliseconds to three digits, so 42 ms is written "042".
    EXPECT_EQ(f.stringFromDate(when), QStringLiteral("2026-12-12 09:05:07:042"));
    EXPECT_EQ(f.dateFormatString(), QStringLiteral("yyyy-MM-dd HH:mm:ss:zzz"));
}

TEST(LogLineFormatter, CountsSinksAndFormatsFromSeveralThreads)
{
    auto f = std::make_shared<LogLineFormatter>();
    auto a = std::make_shared<kit::MemoryLogSink>();
    auto b = std::make_shared<kit::MemoryLogSink>();
    a->setLogFormatter(f);
    EXPECT_EQ(f->loggerCount(), 1);
    b->setLogFormatter(f);
    EXPECT_EQ(f->loggerCount(), 2);

    // Two sinks: each thread formats with its own date writer.
    const QDateTime when(QDate(2026, 1, 2), QTime(3, 4, 5, 6));
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    // Four threads each format 500 instants, 1 ms apart, and compare them with Qt's own
    // formatting. Any mismatch is counted atomically.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 500; ++i)
                if (f->stringFromDate(when.addMSecs(i)) != when.addMSecs(i).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss:zzz")))
                    ++wrong;
        });
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(wrong.load(), 0);

    b->setLogFormatter(nullptr);
    EXPECT_EQ(f->loggerCount(), 1);

    kit::Log::addSink(a);
    // Level Error lets the one error line through. Off is restored afterwards, and flush runs
    // before the sink is removed so the line reaches it.
    kit::Log::setLevel(kit::LogLevel::Error);
    KIT_LOG_ERROR("保存失败 %1", 3);
    kit::Log::flush();
    kit::Log::removeSink(a);
    kit::Log::setLevel(kit::LogLevel::Off);
    ASSERT_EQ(a->lines().size(), 1);
    static const QRegularExpression shape(
        QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d:\d{3} \[LogLineFormatterTest\.cpp \S+\] \[Line \d+\] 保存失败 3$)"));
    EXPECT_TRUE(shape.match(a->lines().first()).hasMatch()) << a->lines().first().toStdString();
}

TEST(WeeknameOfDateToday, DateAndWeekdayWithTwoBlanks)
{
    const QDateTime sunday(QDate(2026, 12, 13), QTime(12, 0));
    const QString text = WeeknameOfDateToday::CurrentOfDateTimeWeek(sunday);
    EXPECT_TRUE(text.endsWith(QStringLiteral("星期日")));
    // The expected date is that of the instant in the Asia/Shanghai zone, followed by two spaces
    // and the weekday.
    EXPECT_EQ(text, QStringLiteral("%1  星期日").arg(sunday.toTimeZone(QTimeZone(QByteArrayLiteral("Asia/Shanghai")))
                                                      .toString(QStringLiteral("yyyy-MM-dd"))));
    const QString today = WeeknameOfDateToday::CurrentOfDateTimeWeek();
    // The no-argument form uses the current time, so only its shape is checked.
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^\d{4}-\d\d-\d\d  星期[日一二三四五六]$)")).match(today).hasMatch());
}

} // namespace
