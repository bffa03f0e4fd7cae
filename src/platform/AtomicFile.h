#pragma once
// The one way files are replaced: a reader sees the old file or the new one, never a mix, and the
// new one survives a power cut. The bytes go to a temporary file in the same folder, which is
// flushed to disk and renamed over the old file; then the folder itself is synced, since the
// rename lives in the folder and an unsynced folder can lose it. Files are private to the user
// (0600), and missing folders are created private (0700): they hold personal data.
//
// The folder sync runs beside the caller: writes that come while one runs share the next one (a
// step of the wizard saves the record and the index together), and syncFolders() waits for every
// sync asked for so far (it runs when the application object ends and before a sandbox is left:
// see BackgroundWriter.h). Until its folder is synced a write can only be lost whole to a power
// cut, leaving the file before it.
#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

class QIODevice;

namespace kit {

// Writes data to path. False (and the reason in why) when it failed; the old file is then kept.
bool writeFileAtomically(const QString &path, const QByteArray &data, QString *why = nullptr);
// The same with the bytes written by fill into the device (the temporary file); fill returns
// false with a reason to give up.
bool writeFileAtomically(const QString &path, const std::function<bool(QIODevice &, QString *)> &fill,
                         QString *why = nullptr);
// Copies the file at source to path as writeFileAtomically writes (private, synced), so that a
// copy cut short leaves no half file and a copy of a world-readable file is the app's own.
bool copyFileAtomically(const QString &source, const QString &path, QString *why = nullptr);
// Creates the folder with its missing parents, each created private (0700) and made durable in
// its parent. True when it exists.
bool makePrivateFolder(const QString &path);
// Removes the file at path and syncs its folder before it returns, so that the removal is on disk
// before anything written after it.
// True when no file is left at path (also when there was none); false (and the reason in why)
// when the file is still there.
bool removeFile(const QString &path, QString *why = nullptr);
// Syncs the folder that holds a file just made or renamed by other means (QSaveFile).
void syncFolderOf(const QString &filePath);
// Waits until every folder sync asked for so far has run.
void syncFolders();

// Keeps the file at path under the first free name among path + suffix, path + suffix + ".1",
// ".2", ...: an earlier copy is never replaced. With moveAway the file leaves path; otherwise it
// stays and the copy is kept beside it (the file is replaced later by an atomic write, so the path
// never stands empty). The name of the copy, or nullopt when nothing could be kept.
std::optional<QString> keepAside(const QString &path, const QString &suffix, bool moveAway);

// Removes the temporary files that saves of the file at path left when the program was killed
// before it renamed them (path + "." + six letters or digits). Only at start, before any save.
void removeLeftoverSaves(const QString &path);
// The same for every file of the folder whose name ends with suffix.
void removeLeftoverSavesIn(const QString &folder, const QString &suffix);

// A write or a removal (removeFile) of a path that passes the filter fails, as a full disk or a
// busy file would; tests only. Null clears it.
void setWriteFailureForTests(std::function<bool(const QString &path)> filter);

} // namespace kit
