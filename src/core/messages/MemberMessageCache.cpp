#include "core/messages/MemberMessageCache.h"
#include "platform/BackgroundWriter.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFileInfo>

namespace messagecache {
namespace {

// The saves of every member's lists, in the order they were asked for.
kit::BackgroundWriter &writer()
{
    static kit::BackgroundWriter w;
    return w;
}

} // namespace

QString memberFolder(int memberId)
{
    return kit::Paths::documents() + QStringLiteral("/%1").arg(memberId);
}

QDateTime firstAccessDate(const QString &key)
{
    return kit::UserDefaults::standardUserDefaults().dateForKey(key);
}

void setFirstAccessDateIfNecessary(const QString &key)
{
    auto &defaults = kit::UserDefaults::standardUserDefaults();
    if (defaults.contains(key))
        return;
    defaults.setObject(QDateTime::currentDateTime(), key);
    defaults.synchronize();
}

bool shouldMarkAsRead(const QDateTime &firstAccess, const QDateTime &createTime)
{
    if (!firstAccess.isValid() || !createTime.isValid())
        return true;
    return !(firstAccess < createTime);
}

kit::ModelList load(const QString &path, const kit::KeyedArchiver::ModelListProgress *progress)
{
    const auto root = kit::KeyedArchiver::unarchiveObjectWithFile(path, nullptr, progress);
    if (!root || !root->canConvert<kit::ModelList>())
        return {};
    return root->value<kit::ModelList>();
}

void save(const kit::ModelList &items, const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    QDir().mkpath(folder);
    // Copies, so that read flags changed on the main thread meanwhile are never read half-way.
    kit::ModelList copies;
    copies.reserve(items.size());
    for (const auto &m : items)
        if (m)
            copies.append(m->copy());
    writer().start([copies = std::move(copies), path, folder] {
        // A folder removed meanwhile belongs to a sandbox that is gone: it is not made again.
        if (!QFileInfo(folder).isDir())
            return;
        kit::Error error;
        if (!kit::KeyedArchiver::archiveRootObject(copies, path, &error))
            KIT_LOG_ERROR("保存消息缓存失败 %1: %2", path, error.description());
    });
}

void waitForPendingSaves()
{
    writer().waitForDone();
}

} // namespace messagecache
