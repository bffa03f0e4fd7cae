// Writes beside the main thread: the newest written last, and over before the sandbox is left.
#include "platform/AtomicFile.h"
#include "platform/BackgroundWriter.h"
#include "platform/Paths.h"
#include "platform/Sandbox.h"
#include "support/Harness.h"
#include "ChildProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>

namespace {

QByteArray contentsOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

// Saves still queued on a slow disk when the sandbox is left are written before the reset
// returns, in their order: none lands in the old home (nor makes it again) once it is removed.
TEST(BackgroundWriter, TheSandboxIsLeftOnlyOnceItsWritesAreOver)
{
    const QString oldHome = test::sandboxHome();
    const QString path = kit::Paths::documents() + QStringLiteral("/saves/state.bin");
    std::atomic<int> written{0};
    {
        kit::BackgroundWriter writer;
        for (const QByteArray &bytes : {QByteArray("first"), QByteArray("last")})
            writer.start([&written, path, bytes] {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));   // a slow disk
                kit::writeFileAtomically(path, bytes);
                ++written;
            });
        QTemporaryDir next;
        kit::Sandbox::reset(next.path());
        EXPECT_EQ(written.load(), 2) << "the sandbox was left with saves still on their way";
        EXPECT_EQ(contentsOf(path), QByteArray("last"));
        kit::Sandbox::reset(oldHome);
    }
}

// A sandbox left while its disk fails (a test that stopped half-way, before it made the disk
// writable again): the failing save still ends before the reset returns, and the next sandbox
// starts on a disk that writes.
TEST(BackgroundWriter, ASandboxLeftWhileItsWritesFailStartsTheNextOneOnADiskThatWrites)
{
    const QString oldHome = test::sandboxHome();
    const QString failing = kit::Paths::documents() + QStringLiteral("/saves/state.bin");
    kit::setWriteFailureForTests([](const QString &) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));   // a slow disk that then fails
        return true;
    });
    std::atomic<int> tried{0};
    std::atomic<bool> failed{false};
    kit::BackgroundWriter writer;
    writer.start([&] {
        failed = !kit::writeFileAtomically(failing, QByteArray("lost"));
        ++tried;
    });
    QTemporaryDir next;
    kit::Sandbox::reset(next.path());
    EXPECT_EQ(tried.load(), 1) << "the sandbox was left with a save still on its way";
    EXPECT_TRUE(failed.load());
    const QString path = kit::Paths::documents() + QStringLiteral("/saves/state.bin");
    ASSERT_NE(path, failing);
    QString why;
    EXPECT_TRUE(kit::writeFileAtomically(path, QByteArray("kept"), &why)) << why.toStdString();
    EXPECT_EQ(contentsOf(path), QByteArray("kept"));
    kit::setWriteFailureForTests(nullptr);
    kit::Sandbox::reset(oldHome);
}

// Two writers of the app, made as the app makes its own: once, on first use, alive until the
// statics go.
kit::BackgroundWriter &firstWriter()
{
    static kit::BackgroundWriter w;
    return w;
}

kit::BackgroundWriter &secondWriter()
{
    static kit::BackgroundWriter w;
    return w;
}

QString childFolder() { return qEnvironmentVariable("MIRAVO_TEST_CHILD_HOME"); }

// A slow disk's write of `name` in the child's folder.
void slowWrite(const char *name)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kit::writeFileAtomically(childFolder() + QLatin1Char('/') + QLatin1String(name), QByteArray(name));
}

// Which of the child's files are on disk, in the order they were asked for.
QString writtenFiles()
{
    QStringList found;
    for (const char *name : {"first", "second", "third", "asked-at-the-end"})
        if (contentsOf(childFolder() + QLatin1Char('/') + QLatin1String(name)) == QByteArray(name))
            found << QLatin1String(name);
    return found.join(QLatin1Char(','));
}

// Runs only as the child of BackgroundWriter.WritesThatAskForOthersAndOnesAskedAtTheEndAreAllWritten:
// a write that asks another writer for one, which asks the first again, all still under way when
// the test (then the application object) ends; and a save asked for by an end routine of the
// application that runs after the writers' own.
TEST(BackgroundWriterChild, QuitsWithWritesThatAskForOthers)
{
    if (test::childMode() != QLatin1String("chain"))
        GTEST_SKIP() << "runs only as the child of BackgroundWriter.WritesThatAskForOthersAndOnesAskedAtTheEndAreAllWritten";
    // Added before any write starts, so it runs after the writers' own end routine.
    qAddPostRoutine([] { firstWriter().start([] { slowWrite("asked-at-the-end"); }); });
    firstWriter();
    secondWriter();
    // Registered after the writers came to be, so it runs before they are destroyed: every write
    // must be on disk by then.
    std::atexit([] {
        std::printf("written-before-exit-handlers=%s\n", qPrintable(writtenFiles()));
        std::fflush(stdout);
    });
    firstWriter().start([] {
        slowWrite("first");
        secondWriter().start([] {
            slowWrite("second");
            firstWriter().start([] { slowWrite("third"); });
        });
    });
    std::printf("started=1\n");
    std::fflush(stdout);
}

TEST(BackgroundWriter, WritesThatAskForOthersAndOnesAskedAtTheEndAreAllWritten)
{
    QTemporaryDir folder;
    QProcessEnvironment env;
    env.insert(QStringLiteral("MIRAVO_TEST_CHILD_HOME"), folder.path());
    const auto r = test::runChildTest(QStringLiteral("BackgroundWriterChild.QuitsWithWritesThatAskForOthers"), QStringLiteral("chain"),
                                      env, 60000);
    ASSERT_TRUE(r.finished) << r.out.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString();
    test::expectChildValues(r, {{"started", "1"}, {"written-before-exit-handlers", "first,second,third,asked-at-the-end"}});
}

} // namespace
