/*
 * Keeps a mutex-guarded list of observer entries, each holding a token, an optional owner tracked
 * by QPointer, a name filter, a sender filter and a callback. addObserver appends an entry and, on
 * an owner's first entry, connects its destroyed signal so that ownerDestroyed drops entries whose
 * owner reads null. postNotification moves a post from another thread onto the application's
 * thread with a queued call. deliver then snapshots the matching tokens and runs each callback
 * outside the lock. Observers are removed by owner, by owner and name, or by token.
 */
#include "platform/NotificationCenter.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>

namespace kit {

NotificationCenter &NotificationCenter::defaultCenter()
{
    // A function-local static is built on the first call, with thread-safe initialisation, and
    // lives until the program exits.
    static NotificationCenter center;
    return center;
}

int NotificationCenter::addObserver(QObject *owner, const QString &name, Callback callback,
                                    const void *sender)
{
    // Tokens start at 1, so the 0 returned here marks a callback that was refused.
    if (!callback)
        return 0;
    bool watchOwner = false;
    int token = 0;
    {
        QMutexLocker lock(&mutex_);
        token = nextToken_++;
        if (owner) {
            // Checked under the lock before the new entry is pushed, so only an owner with no
            // entries yet gets a connection: a second addObserver for the same owner finds the
            // first entry and skips connecting.
            watchOwner = std::none_of(entries_.begin(), entries_.end(),
                                      [owner](const Entry &e) { return e.hasOwner && e.owner == owner; });
        }
        entries_.push_back(Entry{token, QPointer<QObject>(owner), owner != nullptr, name, sender,
                                 std::move(callback)});
    }
    if (watchOwner) {
        // One connection per owner; it goes away with the owner. `destroyed` is emitted while the
        // owner is being destroyed, when QPointer already reads null, so the entries are found
        // by their cleared owner.
        QObject::connect(owner, &QObject::destroyed, owner, [this, owner] { ownerDestroyed(owner); },
                         Qt::DirectConnection);
    }
    return token;
}

void NotificationCenter::ownerDestroyed(QObject *)
{
    QMutexLocker lock(&mutex_);
    // The parameter is unused. Every entry whose owner has turned null is erased, including
    // entries of any other owner that is already gone.
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [](const Entry &e) { return e.hasOwner && e.owner.isNull(); }),
                   entries_.end());
}

void NotificationCenter::removeObserver(QObject *owner)
{
    if (!owner)
        return;
    QMutexLocker lock(&mutex_);
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [owner](const Entry &e) { return e.hasOwner && e.owner == owner; }),
                   entries_.end());
}

void NotificationCenter::removeObserver(QObject *owner, const QString &name)
{
    if (!owner)
        return;
    QMutexLocker lock(&mutex_);
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [owner, &name](const Entry &e) {
                                      return e.hasOwner && e.owner == owner && e.name == name;
                                  }),
                   entries_.end());
}

void NotificationCenter::removeObserver(int token)
{
    QMutexLocker lock(&mutex_);
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [token](const Entry &e) { return e.token == token; }),
                   entries_.end());
}

void NotificationCenter::postNotificationName(const QString &name, const void *sender,
                                              const QVariantMap &userInfo)
{
    postNotification(Notification{name, sender, userInfo});
}

void NotificationCenter::postNotification(const Notification &notification)
{
    QCoreApplication *app = QCoreApplication::instance();
    // With no application object, or when already on its thread, delivery is immediate. The queued
    // lambda holds its own copy of the notification, so it outlives the caller's.
    if (app && QThread::currentThread() != app->thread()) {
        QMetaObject::invokeMethod(app, [this, notification] { deliver(notification); },
                                  Qt::QueuedConnection);
        return;
    }
    deliver(notification);
}

void NotificationCenter::deliver(const Notification &n)
{
    // The observers that match now; each is looked up again before its turn, so one removed by
    // an earlier observer (or whose owner an earlier observer destroyed) is skipped.
    std::vector<int> tokens;
    {
        QMutexLocker lock(&mutex_);
        for (const Entry &e : entries_) {
            // An entry with an empty name or a null sender matches any name or any sender.
            if ((e.name.isEmpty() || e.name == n.name) && (!e.sender || e.sender == n.object)
                && (!e.hasOwner || !e.owner.isNull()))
                tokens.push_back(e.token);
        }
    }
    for (int token : tokens) {
        Callback cb;
        {
            QMutexLocker lock(&mutex_);
            auto it = std::find_if(entries_.begin(), entries_.end(),
                                   [token](const Entry &e) { return e.token == token; });
            if (it == entries_.end() || (it->hasOwner && it->owner.isNull()))
                continue;
            cb = it->callback;   // a copy: the observer may remove itself while it runs
        }
        // Runs with mutex_ released, so the callback can add or remove observers without locking
        // the non-recursive mutex twice. Entries added here are not in tokens and first hear the
        // next notification.
        cb(n);
    }
}

int NotificationCenter::observerCount(const QString &name) const
{
    QMutexLocker lock(&mutex_);
    // Here an empty name counts every live entry rather than only the wildcard entries.
    return int(std::count_if(entries_.begin(), entries_.end(), [&name](const Entry &e) {
        return (name.isEmpty() || e.name == name) && (!e.hasOwner || !e.owner.isNull());
    }));
}

} // namespace kit
