#pragma once
// The one way files are replaced: a reader sees the old file or the new one, never a mix, and the
// new one survives a power cut. The bytes go to a temporary file in the same folder, which is
// flushed to disk and renamed over the old file; then the folder itself is synced, since the
// rename lives in the folder and an unsynced folder can lose it. Files are private to the user
// (0600), and missing folders are created private (0700): they hold personal data.
#include <QByteArray>
#include <QString>
#include <functional>

class QIODevice;

namespace kit {

// Writes data to path. False (and the reason in why) when it failed; the old file is then kept.
bool writeFileAtomically(const QString &path, const QByteArray &data, QString *why = nullptr);
// The same with the bytes written by fill into the device (the temporary file); fill returns
// false with a reason to give up.
bool writeFileAtomically(const QString &path, const std::function<bool(QIODevice &, QString *)> &fill,
                         QString *why = nullptr);
// Creates the folder with its missing parents, each created private (0700). True when it exists.
bool makePrivateFolder(const QString &path);

} // namespace kit
