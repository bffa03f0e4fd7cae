#pragma once
// App-wide notifications by name. Observers belong to an owner QObject and are removed
// automatically when their owner is destroyed.
//
// Delivery is synchronous: postNotificationName returns after every matching observer has run,
// in the order they were added. A post made on another thread is delivered on the main thread
// (later, on the main loop). Observers may add or remove observers (themselves included) while
// a notification is delivered; a removed observer is not called any more.
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <vector>

namespace kit {

struct Notification {
    QString name;
    const void *object = nullptr;   // the sender (a QObject* or any other pointer), may be null
    QVariantMap userInfo;
};

class NotificationCenter {
public:
    using Callback = std::function<void(const Notification &)>;

    static NotificationCenter &defaultCenter();

    // Calls callback for every notification named name (every notification when name is empty)
    // whose sender is `sender` (any sender when sender is null). Senders are compared by address,
    // so observer and poster must pass the same pointer (e.g. both the QObject*). The observer lives until
    // owner is destroyed or removeObserver is called. Returns a token for removeObserver(token).
    // An owner may be null: such an observer lives until removed by its token.
    int addObserver(QObject *owner, const QString &name, Callback callback,
                    const void *sender = nullptr);

    // Removes every observer of owner, or only those for name.
    void removeObserver(QObject *owner);
    void removeObserver(QObject *owner, const QString &name);
    void removeObserver(int token);

    void postNotificationName(const QString &name, const void *sender = nullptr,
                              const QVariantMap &userInfo = {});
    void postNotification(const Notification &notification);

    // How many observers are registered for name (all names when empty); for tests.
    int observerCount(const QString &name = {}) const;

private:
    struct Entry {
        int token;
        QPointer<QObject> owner;
        bool hasOwner;
        QString name;
        const void *sender;
        Callback callback;
    };
    void deliver(const Notification &n);
    void ownerDestroyed(QObject *owner);

    mutable QMutex mutex_;
    std::vector<Entry> entries_;
    int nextToken_ = 1;
};

} // namespace kit
