#include "onboarding/photos/PhotoFiles.h"

#include "core/merchants/MerchantsInfo.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace PhotoFiles {

namespace {
QMutex &lock()
{
    static QMutex m;
    return m;
}
QHash<QString, quint64> &tickets()
{
    static QHash<QString, quint64> t;
    return t;
}
} // namespace

quint64 claim(const QString &path)
{
    QMutexLocker l(&lock());
    return ++tickets()[path];
}

Outcome write(const QString &path, quint64 ticket, const QImage &image)
{
    // The check and the write happen under one lock, so a newer claim that is written first is
    // never overtaken by this older one.
    QMutexLocker l(&lock());
    if (tickets().value(path) != ticket)
        return Outcome::Superseded;
    return MerchantsInfo::saveImage(image, path) ? Outcome::Written : Outcome::Failed;
}

bool remove(const QString &path, QString *errorText)
{
    QMutexLocker l(&lock());
    ++tickets()[path];
    QFile file(path);
    if (!file.exists()) {
        if (errorText)
            *errorText = QStringLiteral("文件不存在");
        return false;
    }
    if (!file.remove()) {
        if (errorText)
            *errorText = file.errorString();
        return false;
    }
    return true;
}

} // namespace PhotoFiles
