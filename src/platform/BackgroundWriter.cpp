#include "platform/BackgroundWriter.h"
#include "platform/AtomicFile.h"

#include <QCoreApplication>
#include <algorithm>
#include <mutex>
#include <vector>

namespace kit {
namespace {

struct Registry {
    std::mutex mutex;
    std::vector<BackgroundWriter *> writers;
    bool routineAdded = false;
};

// Made before the first writer, so it outlives the writers that are static too.
Registry &registry()
{
    static Registry r;
    return r;
}

void atApplicationEnd()
{
    {
        const std::lock_guard lock(registry().mutex);
        registry().routineAdded = false;   // a later application object gets its own
    }
    finishBackgroundWrites();
}

} // namespace

BackgroundWriter::BackgroundWriter()
{
    pool_.setMaxThreadCount(1);   // one job after the other
    pool_.setExpiryTimeout(-1);
    const std::lock_guard lock(registry().mutex);
    registry().writers.push_back(this);
}

BackgroundWriter::~BackgroundWriter()
{
    {
        const std::lock_guard lock(registry().mutex);
        auto &w = registry().writers;
        w.erase(std::remove(w.begin(), w.end(), this), w.end());
    }
    pool_.waitForDone();
}

void BackgroundWriter::start(std::function<void()> job)
{
    finishBackgroundWritesAtApplicationEnd();
    pool_.start(std::move(job));
}

void BackgroundWriter::waitForDone()
{
    pool_.waitForDone();
}

void finishBackgroundWrites()
{
    // A job may hand work to another writer, so the round is repeated until none is busy. The
    // lock is not held while waiting: a job that starts another takes it. Writers are made and
    // destroyed on the main thread, which is the one that waits here.
    for (;;) {
        std::vector<BackgroundWriter *> writers;
        {
            const std::lock_guard lock(registry().mutex);
            writers = registry().writers;
        }
        for (BackgroundWriter *w : writers)
            w->waitForDone();
        bool busy = false;
        {
            const std::lock_guard lock(registry().mutex);
            for (BackgroundWriter *w : registry().writers)
                busy = busy || w->busy();
        }
        if (!busy)
            break;
    }
    syncFolders();
}

void finishBackgroundWritesAtApplicationEnd()
{
    const std::lock_guard lock(registry().mutex);
    if (registry().routineAdded || !QCoreApplication::instance())
        return;
    registry().routineAdded = true;
    qAddPostRoutine(&atApplicationEnd);
}

} // namespace kit
