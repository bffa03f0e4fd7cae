#pragma once
// Writes and removals of the photo files of the record's slots, from any thread.
//
// A photo is written off the main thread while the user may already shoot the same slot again,
// so two writes of one file can finish in either order. Each write claims a ticket first, on the
// main thread, in the order the photos were taken; a write whose ticket is no longer the file's
// newest is dropped, so an older photo never lands over a newer one (and a removal claims a
// ticket too, so a write still running cannot bring a removed photo back).
#include <QImage>
#include <QString>

namespace PhotoFiles {

enum class Outcome { Written, Superseded, Failed };

// The ticket of the next change of path.
quint64 claim(const QString &path);
// Writes image as a JPEG (MerchantsInfo::saveImage) when ticket is still the newest claim of path.
Outcome write(const QString &path, quint64 ticket, const QImage &image);
// Removes path (claiming a ticket first). False when the file does not exist or cannot be removed.
bool remove(const QString &path, QString *errorText = nullptr);

} // namespace PhotoFiles
