/*
 * Collects log lines from any thread and hands them to the installed sinks in the order they were
 * logged. Non-error lines go through a queue that a worker thread, started by the first queued
 * line, empties in batches. Error lines and the flush and sink-changing calls first write whatever
 * is still queued, then act, all while holding sinkMutex. The level and the configured flag are
 * atomics read without a lock; settings are read lazily on the first level check, and a sandbox
 * reset hook puts everything back to the off state.
 */
#include "platform/Log.h"
#include "platform/Config.h"
#include "platform/Sandbox.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace kit {
namespace {

// Holds a LogLevel as int so that isEnabled can compare it without a lock.
std::atomic<int> currentLevel{int(LogLevel::Off)};
// False until settings have been read or a level set; the first level check reads the settings
// when it is false.
std::atomic<bool> configured{false};

// The sinks and the queue of lines waiting for the worker. Lock order: sinkMutex, then queueMutex.
// Whoever writes to the sinks holds sinkMutex while taking lines off the queue, so lines reach
// the sinks in the order they were logged, errors included.
struct Logger {
    std::mutex sinkMutex;
    std::vector<std::shared_ptr<LogSink>> sinks;
    std::shared_ptr<LogFormatter> formatter;   // given to every sink when set

    std::mutex queueMutex;
    std::condition_variable queued;    // a line was queued, or stop
    std::condition_variable drained;   // the queue became empty
    std::deque<LogMessage> queue;
    // Set nowhere in this file.
    bool busy = false;                 // the worker is writing lines it took
    bool stop = false;
    std::thread worker;

    // Process exit: the worker is stopped and joined first, then anything still queued is written
    // and every sink flushed.
    ~Logger()
    {
        {
            std::lock_guard<std::mutex> lock(queueMutex);
            stop = true;
        }
        queued.notify_all();
        if (worker.joinable())
            worker.join();
        std::lock_guard<std::mutex> lock(sinkMutex);
        writePendingLocked();
        for (auto &s : sinks)
            s->flush();
    }

    // Starts the worker on first use; checking under queueMutex means only one thread can create
    // it.
    void ensureWorker()   // queueMutex held
    {
        if (!worker.joinable())
            worker = std::thread([this] { run(); });
    }

    // Returns only when stop is set and the queue is empty, so lines queued before shutdown are
    // still written.
    void run()
    {
        for (;;) {
            std::unique_lock<std::mutex> qlock(queueMutex);
            queued.wait(qlock, [this] { return stop || !queue.empty(); });
            if (queue.empty() && stop)
                return;
            // queueMutex is released before taking sinkMutex, keeping the stated lock order and
            // letting loggers queue while this thread writes.
            qlock.unlock();
            std::lock_guard<std::mutex> slock(sinkMutex);
            writePendingLocked();
        }
    }

    // Writes every queued line; sinkMutex held.
    void writePendingLocked()
    {
        // Swapping the whole queue out under a short lock lets other threads keep queueing while
        // the batch is written; holding sinkMutex keeps batches from interleaving.
        std::deque<LogMessage> batch;
        {
            std::lock_guard<std::mutex> qlock(queueMutex);
            batch.swap(queue);
        }
        for (const LogMessage &m : batch)
            writeLocked(m);
        {
            std::lock_guard<std::mutex> qlock(queueMutex);
            if (queue.empty())
                drained.notify_all();
        }
    }

    // Installs a sink, with the common formatter when there is one; sinkMutex held.
    void attachLocked(std::shared_ptr<LogSink> sink)
    {
        if (formatter)
            sink->setLogFormatter(formatter);
        sinks.push_back(std::move(sink));
    }

    // A sink writes a line only when the line's level is at or below its own. Example: a sink at
    // Warn (2) skips an Info (3) line; the default Verbose (5) takes all.
    void writeLocked(const LogMessage &m)
    {
        for (auto &s : sinks)
            if (int(m.level) <= int(s->level()))
                s->logMessage(m);
    }

    // notify_one runs after the lock is released so the woken worker need not block on queueMutex.
    void enqueue(LogMessage m)
    {
        {
            std::lock_guard<std::mutex> lock(queueMutex);
            queue.push_back(std::move(m));
            ensureWorker();
        }
        queued.notify_one();
    }

    // Queued lines go out first, so an error never overtakes lines logged before it; the sinks are
    // then flushed.
    void writeNow(const LogMessage &m)
    {
        std::lock_guard<std::mutex> lock(sinkMutex);
        writePendingLocked();
        writeLocked(m);
        for (auto &s : sinks)
            s->flush();
    }

    void flush()
    {
        std::lock_guard<std::mutex> lock(sinkMutex);
        writePendingLocked();
        for (auto &s : sinks)
            s->flush();
    }
};

// Built on first use and destroyed at exit, when its destructor drains the queue.
Logger &logger()
{
    static Logger l;
    return l;
}

// Runs during static initialisation; the reset hook removes every sink and the formatter and puts
// the level back to Off with configured false, so the next check reads the settings again.
const bool hookInstalled = [] {
    Sandbox::addResetHook([] {
        Log::removeAllSinks();
        Log::setFormatter(nullptr);
        currentLevel.store(int(LogLevel::Off));
        configured.store(false);
    });
    return true;
}();

// Case and surrounding spaces are ignored. Example: " Warning " gives Warn, "3" gives Info, "7" or
// any unknown word gives Off.
LogLevel parseLevel(const QString &text)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("error")) return LogLevel::Error;
    if (t == QLatin1String("warn") || t == QLatin1String("warning")) return LogLevel::Warn;
    if (t == QLatin1String("info")) return LogLevel::Info;
    if (t == QLatin1String("debug")) return LogLevel::Debug;
    if (t == QLatin1String("verbose") || t == QLatin1String("all")) return LogLevel::Verbose;
    bool ok = false;
    const int n = t.toInt(&ok);
    if (ok && n >= 0 && n <= int(LogLevel::Verbose))
        return LogLevel(n);
    return LogLevel::Off;
}

// Keeps the text after the last forward slash: "/src/app/File.cpp" gives "File.cpp"; a name with
// no slash, or null as "", is returned as it is.
QString baseName(const char *file)
{
    const QString f = QString::fromUtf8(file ? file : "");
    const qsizetype slash = f.lastIndexOf(QLatin1Char('/'));
    return slash >= 0 ? f.mid(slash + 1) : f;
}
} // namespace

QString logLevelName(LogLevel level)
{
    switch (level) {
    case LogLevel::Error: return QStringLiteral("ERROR");
    case LogLevel::Warn: return QStringLiteral("WARN");
    case LogLevel::Info: return QStringLiteral("INFO");
    case LogLevel::Debug: return QStringLiteral("DEBUG");
    case LogLevel::Verbose: return QStringLiteral("VERBOSE");
    case LogLevel::Off: break;
    }
    return QStringLiteral("OFF");
}

// Maps and hashes become compact JSON objects, lists compact JSON arrays, dates ISO text and
// booleans YES/NO through the overloads; an empty QVariant gives "(null)" and anything else its
// toString text.
QString logArg(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash:
        return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(v.toMap())).toJson(QJsonDocument::Compact));
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        return QString::fromUtf8(QJsonDocument(QJsonArray::fromVariantList(v.toList())).toJson(QJsonDocument::Compact));
    case QMetaType::QJsonObject:
        return logArg(v.toJsonObject());
    case QMetaType::QJsonArray:
        return logArg(v.toJsonArray());
    case QMetaType::QDateTime:
        return logArg(v.toDateTime());
    case QMetaType::Bool:
        return logArg(v.toBool());
    case QMetaType::UnknownType:
        return QStringLiteral("(null)");
    default:
        return v.toString();
    }
}

// ---- formatters and sinks ----

QString DefaultLogFormatter::formatLogMessage(const LogMessage &m)
{
    return QStringLiteral("%1 %2 [%3 %4] [Line %5] %6")
        .arg(m.timestamp.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")), logLevelName(m.level),
             m.file, m.function, QString::number(m.line), m.message);
}

// The formatter is told it loses this sink, matching the didAddToLogger it got when set.
LogSink::~LogSink()
{
    if (formatter_)
        formatter_->willRemoveFromLogger(this);
}

void LogSink::setLogFormatter(std::shared_ptr<LogFormatter> formatter)
{
    // Setting the same formatter again sends no remove/add pair.
    if (formatter_ == formatter)
        return;
    if (formatter_)
        formatter_->willRemoveFromLogger(this);
    formatter_ = std::move(formatter);
    if (formatter_)
        formatter_->didAddToLogger(this);
}

void LogSink::logMessage(const LogMessage &message)
{
    // One default formatter shared by every sink that has none.
    static DefaultLogFormatter fallback;
    const QString line = formatter_ ? formatter_->formatLogMessage(message) : fallback.formatLogMessage(message);
    writeLine(message, line);
}

void StderrLogSink::writeLine(const LogMessage &, const QString &line)
{
    // Standard error is flushed after each line, so lines appear even if the process stops
    // abruptly.
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

struct FileLogSink::File {
    std::FILE *fp = nullptr;
};

FileLogSink::FileLogSink(const QString &path) : path_(path), file_(std::make_unique<File>())
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Opened in binary append mode; when the open fails fp stays null, isOpen reports false and
    // writeLine drops the lines.
    file_->fp = std::fopen(QFile::encodeName(path).constData(), "ab");
}

FileLogSink::~FileLogSink()
{
    if (file_->fp)
        std::fclose(file_->fp);
}

bool FileLogSink::isOpen() const { return file_->fp != nullptr; }

void FileLogSink::writeLine(const LogMessage &, const QString &line)
{
    if (!file_->fp)
        return;
    const QByteArray bytes = line.toUtf8() + '\n';
    // Not flushed per line; the logger's flush after errors and on Log::flush pushes the bytes
    // out.
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), file_->fp);
}

void FileLogSink::flush()
{
    if (file_->fp)
        std::fflush(file_->fp);
}

// Shared storage behind a mutex, so lines() and messages() can be read on other threads while the
// logger appends.
struct MemoryLogSink::Store {
    QMutex mutex;
    QStringList lines;
    QList<LogMessage> messages;
};

std::shared_ptr<MemoryLogSink::Store> MemoryLogSink::makeStore() { return std::make_shared<Store>(); }

QStringList MemoryLogSink::lines() const
{
    QMutexLocker lock(&store_->mutex);
    return store_->lines;
}

QList<LogMessage> MemoryLogSink::messages() const
{
    QMutexLocker lock(&store_->mutex);
    return store_->messages;
}

void MemoryLogSink::clear()
{
    QMutexLocker lock(&store_->mutex);
    store_->lines.clear();
    store_->messages.clear();
}

void MemoryLogSink::writeLine(const LogMessage &message, const QString &line)
{
    QMutexLocker lock(&store_->mutex);
    store_->lines.append(line);
    store_->messages.append(message);
}

// ---- Log ----

void Log::configureFromSettings()
{
    (void)hookInstalled;
    // Set before the settings are read, so a level check made during this call does not configure
    // again.
    configured.store(true);
    const LogLevel level = parseLevel(Config::string(QStringLiteral("log/level")));
    currentLevel.store(int(level));
    if (level == LogLevel::Off)
        return;
    const QString file = Config::string(QStringLiteral("log/file")).trimmed();
    std::shared_ptr<LogSink> sink;
    if (file.isEmpty() || file == QLatin1String("-"))
        sink = std::make_shared<StderrLogSink>();
    else
        sink = std::make_shared<FileLogSink>(file);
    Logger &l = logger();
    std::lock_guard<std::mutex> lock(l.sinkMutex);
    l.writePendingLocked();
    // Every installed sink, including those added by addSink, is replaced by the one sink chosen
    // from the settings, after queued lines reach the old sinks.
    l.sinks.clear();
    l.attachLocked(std::move(sink));
}

LogLevel Log::level()
{
    if (!configured.load())
        configureFromSettings();
    return LogLevel(currentLevel.load());
}

void Log::setLevel(LogLevel level)
{
    // Marks the logger configured, so the settings are no longer read by themselves.
    configured.store(true);
    currentLevel.store(int(level));
}

bool Log::isEnabled(LogLevel level)
{
    if (level == LogLevel::Off)
        return false;
    if (!configured.load())
        configureFromSettings();
    return int(level) <= currentLevel.load();
}

void Log::addSink(std::shared_ptr<LogSink> sink)
{
    if (!sink)
        return;
    if (!configured.load())
        configureFromSettings();
    Logger &l = logger();
    std::lock_guard<std::mutex> lock(l.sinkMutex);
    l.writePendingLocked();   // lines logged before the sink came do not reach it
    l.attachLocked(std::move(sink));
}

void Log::setFormatter(std::shared_ptr<LogFormatter> formatter)
{
    Logger &l = logger();
    // Lines the worker has not taken yet are written with the new formatter as well.
    std::lock_guard<std::mutex> lock(l.sinkMutex);
    l.formatter = std::move(formatter);
    // A null formatter is stored but leaves each sink's own formatter in place.
    if (l.formatter)
        for (auto &s : l.sinks)
            s->setLogFormatter(l.formatter);
}

std::shared_ptr<LogFormatter> Log::formatter()
{
    Logger &l = logger();
    std::lock_guard<std::mutex> lock(l.sinkMutex);
    return l.formatter;
}

void Log::removeSink(const std::shared_ptr<LogSink> &sink)
{
    Logger &l = logger();
    std::lock_guard<std::mutex> lock(l.sinkMutex);
    l.writePendingLocked();   // the sink still gets the lines logged while it was installed
    sink->flush();
    // Removes every entry equal to this pointer.
    std::erase(l.sinks, sink);
}

void Log::removeAllSinks()
{
    Logger &l = logger();
    std::lock_guard<std::mutex> lock(l.sinkMutex);
    l.writePendingLocked();
    for (auto &s : l.sinks)
        s->flush();
    // Queued lines are written and every sink flushed before the sinks are dropped.
    l.sinks.clear();
}

void Log::write(LogLevel level, const char *file, const char *function, int line, const QString &message)
{
    // Checked again here because write may be called directly, not only through the macros.
    if (!isEnabled(level))
        return;
    LogMessage m;
    m.timestamp = QDateTime::currentDateTime();
    m.level = level;
    m.file = baseName(file);
    m.function = QString::fromUtf8(function ? function : "");
    m.line = line;
    m.message = message;
    // The native thread handle is kept as a number for formatters.
    m.threadId = quint64(reinterpret_cast<quintptr>(QThread::currentThreadId()));
    if (level == LogLevel::Error)
        logger().writeNow(m);
    else
        logger().enqueue(std::move(m));
}

void Log::flush() { logger().flush(); }

} // namespace kit
