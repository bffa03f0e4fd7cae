// Replacing files: the new bytes or the old, never a mix, and personal data private to the user.
#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "support/Harness.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace kit;

namespace {

mode_t modeOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : mode_t(-1);
}

TEST(AtomicFile, WritesPrivateFilesInPrivateFoldersAndKeepsTheOldFileOnFailure)
{
    const QString root = QDir(Paths::documents()).filePath(QStringLiteral("atomic"));
    const QString path = QDir(root).filePath(QStringLiteral("a/b/record.bin"));
    // A file made readable to all before is private again after its next write.
    ASSERT_TRUE(writeFileAtomically(path, QByteArray("first")));
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::ReadGroup));
    ASSERT_TRUE(writeFileAtomically(path, QByteArray("second")));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("second"));
    f.close();
    EXPECT_EQ(modeOf(path), mode_t(0600));
    for (const QString &folder : {root, QDir(root).filePath(QStringLiteral("a")), QDir(root).filePath(QStringLiteral("a/b"))})
        EXPECT_EQ(modeOf(folder), mode_t(0700)) << folder.toStdString();

    // A writer that gives up leaves the old file as it was, with its reason.
    QString why;
    EXPECT_FALSE(writeFileAtomically(
        path,
        [](QIODevice &device, QString *failure) {
            device.write("half");
            *failure = QStringLiteral("encoder failed");
            return false;
        },
        &why));
    EXPECT_EQ(why, QStringLiteral("encoder failed"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("second"));
    EXPECT_EQ(QDir(QDir(root).filePath(QStringLiteral("a/b"))).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// A copy kept aside never replaces an earlier one, and at no moment is the file at neither name.
TEST(AtomicFile, CopiesKeptAsideAreNumberedAndNeverReplaced)
{
    const QString path = QDir(Paths::documents()).filePath(QStringLiteral("aside/draft.plist"));
    for (const bool moveAway : {false, true}) {
        SCOPED_TRACE(moveAway ? "moved away" : "kept in place");
        QDir(QFileInfo(path).absolutePath()).removeRecursively();
        QStringList names;
        for (int round = 0; round < 3; ++round) {
            ASSERT_TRUE(writeFileAtomically(path, QByteArray::number(round)));
            const std::optional<QString> aside = keepAside(path, QStringLiteral(".damaged"), moveAway);
            ASSERT_TRUE(aside);
            names << *aside;
            EXPECT_EQ(QFile::exists(path), !moveAway);
        }
        ASSERT_EQ(names, (QStringList{path + QStringLiteral(".damaged"), path + QStringLiteral(".damaged.1"),
                                      path + QStringLiteral(".damaged.2")}));
        for (int round = 0; round < 3; ++round) {
            QFile f(names.at(round));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), QByteArray::number(round));
        }
        // A copy kept in place is not changed by the next write of the file.
        if (!moveAway) {
            ASSERT_TRUE(writeFileAtomically(path, QByteArray("rebuilt")));
            QFile f(names.last());
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), QByteArray("2"));
        }
    }
    EXPECT_FALSE(keepAside(path + QStringLiteral(".missing"), QStringLiteral(".damaged"), true));
}

// Reference data copied from the package is the app's own: private, whatever the package's mode.
TEST(AtomicFile, CopiesArePrivate)
{
    const QString source = QDir(Paths::tmp()).filePath(QStringLiteral("package.bin"));
    ASSERT_TRUE(writeFileAtomically(source, QByteArray(200000, 'p')));
    ASSERT_TRUE(QFile::setPermissions(source, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    const QString copy = QDir(Paths::documents()).filePath(QStringLiteral("copies/package.bin"));
    ASSERT_TRUE(copyFileAtomically(source, copy));
    EXPECT_EQ(modeOf(copy), mode_t(0600));
    QFile f(copy);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray(200000, 'p'));
    QString why;
    EXPECT_FALSE(copyFileAtomically(source + QStringLiteral(".missing"), copy, &why));
    EXPECT_FALSE(why.isEmpty());
}

} // namespace
