// Writes beside the main thread: the newest written last, and over before the sandbox is left.
#include "platform/AtomicFile.h"
#include "platform/BackgroundWriter.h"
#include "platform/Paths.h"
#include "platform/Sandbox.h"
#include "support/Harness.h"

#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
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

} // namespace
