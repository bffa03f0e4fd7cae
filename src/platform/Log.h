#pragma once
// Leveled logging with the source file, function and line of each call.
//
//     KIT_LOG_ERROR("保存文件失败%1", path);
//     KIT_LOG_VERBOSE("responseDic %1", reply);
//
// The text is a QString with %1, %2, ... filled by the arguments (texts, numbers, QVariant,
// JSON values, ...). A call below the current level costs one comparison: its arguments are not
// even formatted.
//
// Logging is off by default (level Off, no sink): log lines go nowhere. The settings
// "log/level" (off, error, warn, info, debug, verbose) and "log/file" (a path; "-" or empty means
// standard error) switch it on at the first call; Log::setLevel and Log::addSink do so in code.
//
// Errors are written synchronously, in the calling thread, after every line queued before them.
// Other levels are queued and written by one worker thread, in order. Log::flush waits for the
// queue. Sinks are called one line at a time, never concurrently.
//
// Never log secrets: access tokens, passwords and their hashes, identity and card numbers. The
// formatter set by Log::setFormatter is the last guard: it serves every sink.
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <memory>
#include <string>
#include <type_traits>

namespace kit {

enum class LogLevel { Off = 0, Error = 1, Warn = 2, Info = 3, Debug = 4, Verbose = 5 };

QString logLevelName(LogLevel level);   // "ERROR", "WARN", ...

struct LogMessage {
    QDateTime timestamp;    // local time of the call
    LogLevel level = LogLevel::Info;
    QString file;           // source file name without its folders
    QString function;
    int line = 0;
    QString message;
    quint64 threadId = 0;
};

class LogSink;

// Turns a message into one line. A formatter may serve several sinks at once, and may then be
// called from several threads.
class LogFormatter {
public:
    virtual ~LogFormatter() = default;
    virtual QString formatLogMessage(const LogMessage &message) = 0;
    virtual void didAddToLogger(LogSink *sink) { (void)sink; }
    virtual void willRemoveFromLogger(LogSink *sink) { (void)sink; }
};

// The default line: "2026-01-31 12:00:00.123 ERROR [File.cpp function] [Line 57] text".
class DefaultLogFormatter : public LogFormatter {
public:
    QString formatLogMessage(const LogMessage &message) override;
};

// Where lines go. A sink with no formatter uses DefaultLogFormatter.
class LogSink {
public:
    virtual ~LogSink();
    // Replaces the formatter, telling the old one willRemoveFromLogger and the new one didAddToLogger.
    void setLogFormatter(std::shared_ptr<LogFormatter> formatter);
    std::shared_ptr<LogFormatter> logFormatter() const { return formatter_; }
    // Lowest level written by this sink (all that pass the global level by default).
    LogLevel level() const { return level_; }
    void setLevel(LogLevel level) { level_ = level; }

    // Called by the logger: formats and writes.
    void logMessage(const LogMessage &message);
    // Pushes buffered lines out (the logger calls it after errors and on flush).
    virtual void flush() {}

protected:
    virtual void writeLine(const LogMessage &message, const QString &line) = 0;

private:
    std::shared_ptr<LogFormatter> formatter_;
    LogLevel level_ = LogLevel::Verbose;
};

// Writes lines to standard error.
class StderrLogSink : public LogSink {
protected:
    void writeLine(const LogMessage &message, const QString &line) override;
};

// Appends lines to a file (UTF-8), creating it and its folder when missing.
class FileLogSink : public LogSink {
public:
    explicit FileLogSink(const QString &path);
    ~FileLogSink() override;
    QString path() const { return path_; }
    bool isOpen() const;

    void flush() override;

protected:
    void writeLine(const LogMessage &message, const QString &line) override;

private:
    struct File;
    QString path_;
    std::unique_ptr<File> file_;
};

// Keeps messages and lines in memory (tests, diagnostics).
class MemoryLogSink : public LogSink {
public:
    QStringList lines() const;
    QList<LogMessage> messages() const;
    void clear();

protected:
    void writeLine(const LogMessage &message, const QString &line) override;

private:
    struct Store;
    std::shared_ptr<Store> store_ = makeStore();
    static std::shared_ptr<Store> makeStore();
};

class Log {
public:
    static LogLevel level();
    static void setLevel(LogLevel level);
    static bool isEnabled(LogLevel level);

    // The formatter every sink writes its lines with: the sinks installed now and every sink added
    // later (by addSink or from the settings) take it in place of their own. The app installs its
    // masking line formatter here, so that no sink writes personal data, whoever added it. Null
    // leaves each sink the formatter it has.
    static void setFormatter(std::shared_ptr<LogFormatter> formatter);
    static std::shared_ptr<LogFormatter> formatter();

    static void addSink(std::shared_ptr<LogSink> sink);
    static void removeSink(const std::shared_ptr<LogSink> &sink);
    static void removeAllSinks();

    // Writes one message (the macros call this).
    static void write(LogLevel level, const char *file, const char *function, int line,
                      const QString &message);
    // Waits until every queued line has been written.
    static void flush();

    // Reads "log/level" and "log/file" again (done once by itself before the first line).
    static void configureFromSettings();
};

// Argument texts for log lines.
inline QString logArg(const QString &s) { return s; }
inline QString logArg(const char *s) { return QString::fromUtf8(s); }
inline QString logArg(const QByteArray &b) { return QString::fromUtf8(b); }
inline QString logArg(QChar c) { return QString(c); }
inline QString logArg(const std::string &s) { return QString::fromStdString(s); }
inline QString logArg(const QUrl &u) { return u.toString(); }
inline QString logArg(bool b) { return b ? QStringLiteral("YES") : QStringLiteral("NO"); }
inline QString logArg(const QJsonObject &o) { return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)); }
inline QString logArg(const QJsonArray &a) { return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact)); }
inline QString logArg(const QDateTime &d) { return d.toString(Qt::ISODateWithMs); }
inline QString logArg(const QStringList &l) { return QLatin1Char('(') + l.join(QStringLiteral(", ")) + QLatin1Char(')'); }
QString logArg(const QVariant &v);
inline QString logArg(const QJsonValue &v) { return logArg(v.toVariant()); }
template <class T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>, int> = 0>
QString logArg(T n) { return QString::number(n); }
template <class T, std::enable_if_t<std::is_enum_v<T>, int> = 0>
QString logArg(T e) { return QString::number(static_cast<long long>(e)); }

template <class... Args>
QString logText(const QString &format, const Args &...args)
{
    if constexpr (sizeof...(Args) == 0)
        return format;
    else
        return format.arg(logArg(args)...);
}

} // namespace kit

#define KIT_LOG_AT(lvl, ...)                                                                     \
    do {                                                                                         \
        if (::kit::Log::isEnabled(lvl))                                                          \
            ::kit::Log::write(lvl, __FILE__, __func__, __LINE__, ::kit::logText(__VA_ARGS__));   \
    } while (0)
#define KIT_LOG_ERROR(...) KIT_LOG_AT(::kit::LogLevel::Error, __VA_ARGS__)
#define KIT_LOG_WARN(...) KIT_LOG_AT(::kit::LogLevel::Warn, __VA_ARGS__)
#define KIT_LOG_INFO(...) KIT_LOG_AT(::kit::LogLevel::Info, __VA_ARGS__)
#define KIT_LOG_DEBUG(...) KIT_LOG_AT(::kit::LogLevel::Debug, __VA_ARGS__)
#define KIT_LOG_VERBOSE(...) KIT_LOG_AT(::kit::LogLevel::Verbose, __VA_ARGS__)
