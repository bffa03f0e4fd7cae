#pragma once
// Collects the log lines written while it lives, at the verbose level; the level and the sinks
// are put back as they were when it goes.
#include "platform/Log.h"

#include <QString>
#include <memory>

namespace test {

class LogCapture {
public:
    LogCapture() : previous_(kit::Log::level())
    {
        kit::Log::setLevel(kit::LogLevel::Verbose);
        kit::Log::addSink(sink_);
    }
    ~LogCapture()
    {
        kit::Log::removeSink(sink_);
        kit::Log::setLevel(previous_);
    }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    // Every line written so far (queued lines too), one per line.
    QString text()
    {
        kit::Log::flush();
        return sink_->lines().join(QLatin1Char('\n'));
    }

private:
    std::shared_ptr<kit::MemoryLogSink> sink_ = std::make_shared<kit::MemoryLogSink>();
    kit::LogLevel previous_;
};

} // namespace test
