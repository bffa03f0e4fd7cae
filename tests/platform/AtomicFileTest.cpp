// Replacing files: the new bytes or the old, never a mix, and personal data private to the user.
#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "support/Harness.h"

#include <QDir>
#include <QFile>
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

} // namespace
