// The runtime folder the app hands to Qt before the application is made.
#include "platform/Paths.h"
#include "support/Harness.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using kit::Paths;

namespace {

// Returns the permission bits, including setuid, setgid and sticky, or -1 if the path does not
// exist. lstat reports a link's own mode rather than its target's.
int modeOf(const QString &path)
{
    struct stat st {};
    return lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Keeps the variables the test changes and puts them back.
class EnvironmentGuard {
public:
    // Records whether each variable was set as well as its value, because a variable set to an
    // empty value is not the same as an unset one.
    EnvironmentGuard()
        : runtime_(qgetenv("XDG_RUNTIME_DIR")), temp_(qgetenv("TMPDIR")),
          hadRuntime_(qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")), hadTemp_(qEnvironmentVariableIsSet("TMPDIR"))
    {
    }
    ~EnvironmentGuard()
    {
        // Puts back each value, or unsets each variable that was unset before the test.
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
    // The effective user id is part of the name, so different users sharing one temporary folder
    // get different runtime folders.
    const QString fixedName = QStringLiteral("miravo-runtime-%1").arg(geteuid());
    // Kept: the XDG_RUNTIME_DIR given is used. FixedName: the folder is temp plus the uid-based
    // name. UniqueName: another name under temp with the same prefix.
    enum class Expect { Kept, FixedName, UniqueName };
    struct Case {
        const char *name;
        // Prepares the temporary folder and returns the XDG_RUNTIME_DIR to start with (null: unset).
        std::function<QString(const QString &temp)> prepare;
        Expect expect;
    };
    // Creates the folder, then sets its mode with chmod, because mkpath alone leaves the mode to
    // the umask.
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
             // An existing folder of the fixed name with mode 0777 still yields FixedName; the
             // mode check after the call shows it is tightened to 0700.
             folder(t + QLatin1Char('/') + fixedName, 0777);
             return QString();
         },
         Expect::FixedName},
        {"a link in place of the fixed name",
         [&](const QString &t) {
             const QString elsewhere = folder(t + QStringLiteral("/elsewhere"), 0700);
             // A link standing where the fixed name should be makes the code pick another name.
             // The check of "elsewhere" afterwards shows the link's target keeps its mode.
             QFile::link(elsewhere, t + QLatin1Char('/') + fixedName);
             return QString();
         },
         Expect::UniqueName},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own temporary folder, so a folder or link left by one case cannot
        // change the result of the next.
        const QString temp = test::sandboxHome() + QStringLiteral("/temp%1").arg(n++);
        ASSERT_TRUE(QDir().mkpath(temp));
        // Pointing TMPDIR at the case's folder makes any fallback runtime folder land inside it.
        qputenv("TMPDIR", QFile::encodeName(temp));
        const QString start = c.prepare(temp);
        start.isNull() ? qunsetenv("XDG_RUNTIME_DIR") : qputenv("XDG_RUNTIME_DIR", QFile::encodeName(start));
        // The starting mode is recorded here, so the check at the end can show that an unusable
        // folder was not modified.
        const int startMode = start.isNull() ? -1 : modeOf(start);

        const QString dir = Paths::ensureRuntimeDirectory();
        // The chosen folder is also exported through XDG_RUNTIME_DIR.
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
            // Only cases whose start folder was rejected reach this check; a kept folder may
            // legitimately have been used.
            EXPECT_EQ(modeOf(start), startMode);
        }
    }
}

// A home left readable by others (an earlier version, a restored backup) is closed at start:
// records and identity photos lie in it.
TEST(Paths, AnExistingHomeIsMadePrivateWithAllItHolds)
{
    // Saved so the real home can be set back at the end.
    const QString before = Paths::home();
    const QString home = test::sandboxHome() + QStringLiteral("/open-home");
    const QString outside = test::sandboxHome() + QStringLiteral("/outside");
    struct Item {
        const char *path;   // under the home; ending in '/' for a folder
        int mode;           // the loose mode it starts with
        int expected;
    };
    // The entry with the empty path is the home folder itself. The expected modes are 0700 for
    // every folder and 0600 for every file.
    const QList<Item> items = {
        {"", 0755, 0700},
        {"Documents/", 0755, 0700},
        {"Documents/staff/", 0775, 0700},
        {"Documents/staff/7_13800000001/", 0777, 0700},
        {"Documents/staff/7_13800000001/bankCard.jpg", 0644, 0600},
        {"Documents/list.plist", 0666, 0600},
        {"Library/", 0755, 0700},
        {"Library/Caches/", 0755, 0700},
        {"Library/Caches/ObjectCache/", 0711, 0700},
        {"Library/Caches/ObjectCache/entry.cache", 0604, 0600},
        {"Library/Preferences/", 0750, 0700},
        {"Library/Preferences/defaults.plist", 0640, 0600},
        {"tmp/", 0777, 0700},
        {"tmp/upload.jpg", 0755, 0600},
        {"miravo.ini", 0644, 0600},
    };
    // Folders are made with mkpath, and files are made by opening them for writing inside their
    // parent folder.
    for (const Item &item : items) {
        const QString path = home + QLatin1Char('/') + QLatin1String(item.path);
        if (path.endsWith(QLatin1Char('/'))) {
            ASSERT_TRUE(QDir().mkpath(path));
        } else {
            ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
    }
    // Modes set from the deepest up, so that every folder can still be entered while filling.
    for (auto it = items.crbegin(); it != items.crend(); ++it)
        ASSERT_EQ(chmod(QFile::encodeName(home + QLatin1Char('/') + QLatin1String(it->path)).constData(), mode_t(it->mode)), 0);
    // A link leads outside the home: what it points at is not the app's to change.
    ASSERT_TRUE(QDir().mkpath(outside));
    // The file and folder outside the home get 0644 and 0755 here, and the checks after setHome
    // show both stay that way.
    QFile target(outside + QStringLiteral("/shared.txt"));
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    target.close();
    chmod(QFile::encodeName(outside).constData(), 0755);
    chmod(QFile::encodeName(target.fileName()).constData(), 0644);
    ASSERT_TRUE(QFile::link(outside, home + QStringLiteral("/Documents/linked")));

    // setHome is the call that tightens the modes of the home and everything under it.
    Paths::setHome(home);

    for (const Item &item : items)
        EXPECT_EQ(modeOf(home + QLatin1Char('/') + QLatin1String(item.path)), item.expected) << item.path;
    // The link from Documents/linked was not followed, so the folder outside keeps 0755.
    EXPECT_EQ(modeOf(outside), 0755);
    EXPECT_EQ(modeOf(target.fileName()), 0644);
    Paths::setHome(before);
}
