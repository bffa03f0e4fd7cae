#pragma once
// What the message list and the bulletin list share: a member's cached items, newest first, kept
// as a keyed archive in the member's folder of the documents folder, with an unread clock (the
// date of the member's first access, written once) that decides which arriving items are unread.
//
// Items are merged on the main thread; the archive is written on one background writer thread,
// one job after another, from a copy taken when the save was asked for, so the newest save wins.
// The saves asked for are written before the application ends (kit::BackgroundWriter).
#include "platform/KeyedArchive.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QSet>
#include <QString>
#include <algorithm>
#include <memory>

namespace messagecache {

// The error of a page fetch that the server refused (its code or status not 0, as the error's code): a
// refusal is a failed fetch, never an empty page, so paging can go on once the server answers.
inline const QString RefusedPageErrorDomain = QStringLiteral("RefusedPageErrorDomain");

// The member's folder: <Documents>/<memberId>.
QString memberFolder(int memberId);
// The stored first-access date under key (invalid when none).
QDateTime firstAccessDate(const QString &key);
// Stores the current date under key unless a value is there; written to disk at once.
void setFirstAccessDateIfNecessary(const QString &key);
// Read rule: read unless the first-access date is earlier than the item's time. No stored date,
// or an item without a time, counts as read.
bool shouldMarkAsRead(const QDateTime &firstAccess, const QDateTime &createTime);
// Reads a list of models from path; empty when the file is missing or unreadable. `progress`, when
// given, is told of the models while they are read (see KeyedArchiver::ModelListProgress).
kit::ModelList load(const QString &path, const kit::KeyedArchiver::ModelListProgress *progress = nullptr);
// Queues the archiving of copies of the items to path (folder created first).
void save(const kit::ModelList &items, const QString &path);
// Waits until every queued save has been written.
void waitForPendingSaves();

// The items of a page's rows: one unread model per dictionary of `rows` (other elements are
// skipped), in order, each filled from its dictionary by `fill(T &, const QJsonObject &)`.
template <class T, class Fill>
QList<std::shared_ptr<T>> parseRows(const QJsonArray &rows, Fill fill)
{
    QList<std::shared_ptr<T>> out;
    out.reserve(rows.size());
    for (const QJsonValue &row : rows) {
        if (!row.isObject())
            continue;
        auto m = std::make_shared<T>();
        fill(*m, row.toObject());
        m->setHasBeenRead(false);
        out.append(std::move(m));
    }
    return out;
}

// Merge of arriving items into cached ones (items with messageId(), createTime(), setHasBeenRead()):
// arriving items whose id is not cached are marked by the read rule and placed ahead of the cached
// ones (two arriving items with the same new id are both kept), then everything is sorted newest
// first with a stable sort; items without a time go last.
template <class T>
QList<std::shared_ptr<T>> merge(const QList<std::shared_ptr<T>> &cached, const QList<std::shared_ptr<T>> &arriving,
                                const QDateTime &firstAccess)
{
    QSet<int> ids;
    for (const auto &m : cached)
        if (m)
            ids.insert(m->messageId());
    QList<std::shared_ptr<T>> joined;
    joined.reserve(cached.size() + arriving.size());
    for (const auto &m : arriving) {
        if (!m || ids.contains(m->messageId()))
            continue;
        m->setHasBeenRead(shouldMarkAsRead(firstAccess, m->createTime()));
        joined.append(m);
    }
    for (const auto &m : cached)
        if (m)
            joined.append(m);
    std::stable_sort(joined.begin(), joined.end(), [](const auto &a, const auto &b) {
        const QDateTime ta = a->createTime();
        const QDateTime tb = b->createTime();
        if (!ta.isValid())
            return false;
        return !tb.isValid() || ta > tb;
    });
    return joined;
}

template <class T>
QList<std::shared_ptr<T>> typed(const kit::ModelList &list)
{
    QList<std::shared_ptr<T>> out;
    out.reserve(list.size());
    for (const auto &m : list)
        if (auto t = std::dynamic_pointer_cast<T>(m))
            out.append(t);
    return out;
}

} // namespace messagecache
