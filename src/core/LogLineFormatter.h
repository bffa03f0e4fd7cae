#pragma once
// The app's log line: "<timestamp> [<file> <function>] [Line <n>] <text>", with the timestamp
// "yyyy-MM-dd HH:mm:ss:SSS" in the device's time zone. A formatter may serve several sinks, and
// then be called from several threads: each thread then formats dates with its own formatter.
#include "platform/Log.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <atomic>
#include <memory>
#include <mutex>

class LogLineFormatter : public kit::LogFormatter {
public:
    LogLineFormatter();

    QString formatLogMessage(const kit::LogMessage &message) override;
    QString stringFromDate(const QDateTime &date);
    void didAddToLogger(kit::LogSink *sink) override;
    void willRemoveFromLogger(kit::LogSink *sink) override;

    int loggerCount() const { return loggerCount_.load(); }
    QString dateFormatString() const { return dateFormatString_; }

private:
    // A date writer for the timestamp format (made once per owner and reused).
    struct DateFormatter {
        QLocale locale = QLocale::c();
        QString pattern;
        QString write(const QDateTime &d) const { return locale.toString(d, pattern); }
    };
    DateFormatter *threadFormatter();

    const QString dateFormatString_;
    const quint64 id_;   // names this formatter's writers in each thread's storage
    std::atomic<int> loggerCount_{0};
    std::once_flag sharedOnce_;
    std::unique_ptr<DateFormatter> shared_;
};

// The category that gives today's date with its weekday.
class WeeknameOfDateToday {
public:
    // "yyyy-MM-dd  星期N" (two blanks) of today.
    static QString CurrentOfDateTimeWeek();
    // The same for a given instant (the date in Asia/Shanghai, the weekday in the device's zone).
    static QString CurrentOfDateTimeWeek(const QDateTime &now);
};
