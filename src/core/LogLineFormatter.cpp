/*
 * Formats each log record as one line, with only the message text passed through redaction, and
 * writes its timestamp in local time with a fixed C-locale pattern. The sink callbacks keep a
 * count of attached sinks. With one sink or none, stringFromDate uses a single writer built once.
 * With more, each thread gets its own writer from a thread-local map keyed by this formatter's id.
 * WeeknameOfDateToday joins a date string with a weekday name.
 */
#include "core/LogLineFormatter.h"
#include "core/LogRedaction.h"
#include "core/Validators.h"

#include <unordered_map>

namespace {
// Starts at 1 and only increases, so no two formatters share a key in a thread's map.
std::atomic<quint64> nextFormatterId{1};
} // namespace

LogLineFormatter::LogLineFormatter()
    : dateFormatString_(QStringLiteral("yyyy-MM-dd HH:mm:ss:zzz")), id_(nextFormatterId.fetch_add(1))
{
}

QString LogLineFormatter::formatLogMessage(const kit::LogMessage &message)
{
    // The last guard: whatever a call site let through, no secret or personal data reaches the line.
    return QStringLiteral("%1 [%2 %3] [Line %4] %5")
        .arg(stringFromDate(message.timestamp), message.file, message.function, QString::number(message.line),
             redact::text(message.message));
}

LogLineFormatter::DateFormatter *LogLineFormatter::threadFormatter()
{
    // Each thread keeps its own writers, made on its first use and dropped when it ends.
    thread_local std::unordered_map<quint64, std::unique_ptr<DateFormatter>> writers;
    auto &slot = writers[id_];
    if (!slot) {
        slot = std::make_unique<DateFormatter>();
        slot->pattern = dateFormatString_;
    }
    return slot.get();
}

QString LogLineFormatter::stringFromDate(const QDateTime &date)
{
    const QDateTime local = date.toLocalTime();
    if (loggerCount_.load() > 1)
        return threadFormatter()->write(local);
    std::call_once(sharedOnce_, [this] {
        shared_ = std::make_unique<DateFormatter>();
        shared_->pattern = dateFormatString_;
    });
    return shared_->write(local);
}

void LogLineFormatter::didAddToLogger(kit::LogSink *)
{
    loggerCount_.fetch_add(1);
}

void LogLineFormatter::willRemoveFromLogger(kit::LogSink *)
{
    loggerCount_.fetch_sub(1);
}

QString WeeknameOfDateToday::CurrentOfDateTimeWeek()
{
    return CurrentOfDateTimeWeek(QDateTime::currentDateTime());
}

QString WeeknameOfDateToday::CurrentOfDateTimeWeek(const QDateTime &now)
{
    return QStringLiteral("%1  %2").arg(dateStringInShanghai(now), weekdayName(now.toLocalTime().date()));
}
