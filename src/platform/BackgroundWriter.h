#pragma once
// A thread that writes files beside the main thread, one job after the other in the order they
// were given, so that the newest save of a file is the one written last.
//
// No write may still run when the process ends: exit takes apart what a write uses (the archive's
// class table, the heap itself) while it runs, and the write is lost. Nor when a sandbox is left:
// the write would land in (or make again) a home that is gone. finishBackgroundWrites() waits for
// the jobs of every writer alive, then for the folder syncs their writes asked for; it runs by
// itself when the application object ends, before anything static is destroyed, and
// Sandbox::reset runs it before it leaves the old home.
#include <QThreadPool>
#include <functional>

namespace kit {

class BackgroundWriter {
public:
    BackgroundWriter();
    ~BackgroundWriter();   // waits for its jobs
    BackgroundWriter(const BackgroundWriter &) = delete;
    BackgroundWriter &operator=(const BackgroundWriter &) = delete;

    void start(std::function<void()> job);
    // Waits until every job given so far has run.
    void waitForDone();
    // A job runs or waits.
    bool busy() const { return pool_.activeThreadCount() > 0; }

private:
    QThreadPool pool_;
};

// Waits for every job of every writer, and then for every folder sync asked for so far.
void finishBackgroundWrites();
// Makes finishBackgroundWrites() run when the current application object ends. Work that goes on
// beside the main thread calls it when it starts; calling it again costs a lock.
void finishBackgroundWritesAtApplicationEnd();

} // namespace kit
