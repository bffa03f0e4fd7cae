// The runtime folder the app hands to Qt before the application is made.
#include "platform/Paths.h"
#include "support/Harness.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using kit::Paths;

namespace {

int modeOf(const QString &path)
{
    struct stat st {};
    return lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Keeps the variables the test changes and puts them back.
class EnvironmentGuard {
public:
    EnvironmentGuard()
        : runtime_(qgetenv("XDG_RUNTIME_DIR")), temp_(qgetenv("TMPDIR")),
          hadRuntime_(qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")), hadTemp_(qEnvironmentVariableIsSet("TMPDIR"))
    {
    }
    ~EnvironmentGuard()
    {
        hadRuntime_ ? qputenv("XDG_RUNTIME_DIR", runtime_) : qunsetenv("XDG_RUNTIME_DIR");
        hadTemp_ ? qputenv("TMPDIR", temp_) : qunsetenv("TMPDIR");
    }

private:
    QByteArray runtime_, temp_;
    bool hadRuntime_, hadTemp_;
};

} // namespace

TEST(Paths, RuntimeDirectoryIsAlwaysPrivate)
{
    EnvironmentGuard guard;
    const QString fixedName = QStringLiteral("miravo-runtime-%1").arg(geteuid());
    enum class Expect { Kept, FixedName, UniqueName };
    struct Case {
        const char *name;
        // Prepares the temporary folder and returns the XDG_RUNTIME_DIR to start with (null: unset).
        std::function<QString(const QString &temp)> prepare;
        Expect expect;
    };
    const auto folder = [](const QString &path, int mode) {
        QDir().mkpath(path);
        chmod(QFile::encodeName(path).constData(), mode_t(mode));
        return path;
    };
    const QList<Case> cases = {
        {"unset", [](const QString &) { return QString(); }, Expect::FixedName},
        {"a private folder", [&](const QString &t) { return folder(t + QStringLiteral("/run-user"), 0700); }, Expect::Kept},
        {"missing", [](const QString &t) { return t + QStringLiteral("/gone"); }, Expect::FixedName},
        {"a file",
         [](const QString &t) {
             QFile f(t + QStringLiteral("/file"));
             f.open(QIODevice::WriteOnly);
             return f.fileName();
         },
         Expect::FixedName},
        {"readable by others", [&](const QString &t) { return folder(t + QStringLiteral("/open"), 0755); }, Expect::FixedName},
        {"own folder of the fixed name with a loose mode",
         [&](const QString &t) {
             folder(t + QLatin1Char('/') + fixedName, 0777);
             return QString();
         },
         Expect::FixedName},
        {"a link in place of the fixed name",
         [&](const QString &t) {
             const QString elsewhere = folder(t + QStringLiteral("/elsewhere"), 0700);
             QFile::link(elsewhere, t + QLatin1Char('/') + fixedName);
             return QString();
         },
         Expect::UniqueName},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString temp = test::sandboxHome() + QStringLiteral("/temp%1").arg(n++);
        ASSERT_TRUE(QDir().mkpath(temp));
        qputenv("TMPDIR", QFile::encodeName(temp));
        const QString start = c.prepare(temp);
        start.isNull() ? qunsetenv("XDG_RUNTIME_DIR") : qputenv("XDG_RUNTIME_DIR", QFile::encodeName(start));
        const int startMode = start.isNull() ? -1 : modeOf(start);

        const QString dir = Paths::ensureRuntimeDirectory();
        EXPECT_EQ(qEnvironmentVariable("XDG_RUNTIME_DIR"), dir);
        EXPECT_EQ(modeOf(dir), 0700);
        switch (c.expect) {
        case Expect::Kept:
            EXPECT_EQ(dir, start);
            break;
        case Expect::FixedName:
            EXPECT_EQ(dir, temp + QLatin1Char('/') + fixedName);
            break;
        case Expect::UniqueName:
            EXPECT_TRUE(dir.startsWith(temp + QStringLiteral("/miravo-runtime-"))) << dir.toStdString();
            EXPECT_NE(dir, temp + QLatin1Char('/') + fixedName);
            EXPECT_EQ(modeOf(temp + QStringLiteral("/elsewhere")), 0700);
            break;
        }
        // A folder that was not usable is left as it was.
        if (c.expect != Expect::Kept && !start.isNull()) {
            EXPECT_EQ(modeOf(start), startMode);
        }
    }
}
