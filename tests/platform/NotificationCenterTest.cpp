/*
 * Checks the notification center shared through defaultCenter: observers are registered with an
 * owning QObject, a name and optionally a sender, and posts reach them by name and sender.
 * Delivery on the posting thread is synchronous and follows registration order, with name-specific
 * and all-names observers interleaved as they were added. Destroying an owner drops its observers.
 * Observers may add or remove observers, or destroy other owners, in the middle of a delivery. A
 * post from a worker thread is handed to the main thread.
 */
#include "platform/NotificationCenter.h"
#include "support/Harness.h"
#include "QtPrinters.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>
#include <atomic>
#include <memory>

using namespace kit;

namespace {
// Every test uses this one shared center, so each test gives its observers owners that die when
// the test ends and leave nothing behind for the next test.
NotificationCenter &center() { return NotificationCenter::defaultCenter(); }
} // namespace

TEST(NotificationCenter, ObserverIsRemovedWhenItsOwnerIsDestroyed)
{
    int calls = 0;
    QString seenInfo;
    auto screen = std::make_unique<QObject>();
    center().addObserver(screen.get(), QStringLiteral("RefreshunReadMessagesCount"),
                         [&](const Notification &n) {
                             ++calls;
                             // The count was posted as the int 3 and is read back through QVariant
                             // as the string "3".
                             seenInfo = n.userInfo.value(QStringLiteral("count")).toString();
                         });
    center().postNotificationName(QStringLiteral("RefreshunReadMessagesCount"), nullptr,
                                  {{QStringLiteral("count"), 3}});
    EXPECT_EQ(calls, 1);   // synchronous
    EXPECT_EQ(seenInfo, QStringLiteral("3"));

    screen.reset();   // the screen goes away without removing itself
    // Destroying the owner removed its observer with no removeObserver call, so the next post
    // reaches nobody and calls stays at 1.
    EXPECT_EQ(center().observerCount(QStringLiteral("RefreshunReadMessagesCount")), 0);
    center().postNotificationName(QStringLiteral("RefreshunReadMessagesCount"));
    EXPECT_EQ(calls, 1);
}

TEST(NotificationCenter, NamesSendersAndExplicitRemoval)
{
    QObject owner, a, b;
    QStringList seen;
    center().addObserver(&owner, QStringLiteral("ModifySNNumber"), [&](const Notification &) { seen << QStringLiteral("any"); });
    center().addObserver(&owner, QStringLiteral("ModifySNNumber"), [&](const Notification &) { seen << QStringLiteral("fromA"); }, &a);
    // An empty name observes every notification; the expected lists show it running in its place
    // among observers added by name.
    center().addObserver(&owner, QString(), [&](const Notification &n) { seen << QStringLiteral("all:") + n.name; });
    center().addObserver(&owner, QStringLiteral("firstDraft"), [&](const Notification &) { seen << QStringLiteral("draft"); });

    // b is not a, so the observer filtered on sender a stays silent, while the one without a
    // sender runs.
    center().postNotificationName(QStringLiteral("ModifySNNumber"), &b);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("any"), QStringLiteral("all:ModifySNNumber")}));
    seen.clear();
    center().postNotificationName(QStringLiteral("ModifySNNumber"), &a);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("any"), QStringLiteral("fromA"), QStringLiteral("all:ModifySNNumber")}));

    seen.clear();
    // Removing by owner and name leaves that owner's all-names and firstDraft observers in place.
    center().removeObserver(&owner, QStringLiteral("ModifySNNumber"));
    center().postNotificationName(QStringLiteral("ModifySNNumber"), &a);
    center().postNotificationName(QStringLiteral("firstDraft"));
    EXPECT_EQ(seen, (QStringList{QStringLiteral("all:ModifySNNumber"), QStringLiteral("all:firstDraft"), QStringLiteral("draft")}));

    seen.clear();
    // With no name given, every observer of this owner goes.
    center().removeObserver(&owner);
    center().postNotificationName(QStringLiteral("firstDraft"));
    EXPECT_TRUE(seen.isEmpty());
}

TEST(NotificationCenter, ObserversMayRemoveObserversWhileANotificationIsDelivered)
{
    // The first observer closes the second screen (destroying it) and removes itself.
    auto first = std::make_unique<QObject>();
    auto second = std::make_unique<QObject>();
    int firstCalls = 0, secondCalls = 0;
    center().addObserver(first.get(), QStringLiteral("clearPassWord"), [&](const Notification &) {
        ++firstCalls;
        // The second owner dies mid-delivery; secondCalls staying 0 shows the center skips
        // observers removed during the current post.
        second.reset();
        center().removeObserver(first.get());
    });
    center().addObserver(second.get(), QStringLiteral("clearPassWord"), [&](const Notification &) { ++secondCalls; });

    center().postNotificationName(QStringLiteral("clearPassWord"));
    center().postNotificationName(QStringLiteral("clearPassWord"));
    EXPECT_EQ(firstCalls, 1);
    EXPECT_EQ(secondCalls, 0);

    // An observer added during delivery takes part from the next post on.
    QObject owner;
    int late = 0;
    center().addObserver(&owner, QStringLiteral("registerSucceedAndLogin"), [&](const Notification &) {
        // The observer added here misses the post that is in progress, so late stays 0.
        center().addObserver(&owner, QStringLiteral("registerSucceedAndLogin"), [&](const Notification &) { ++late; });
    });
    center().postNotificationName(QStringLiteral("registerSucceedAndLogin"));
    EXPECT_EQ(late, 0);
}

TEST(NotificationCenter, PostFromAWorkerThreadIsDeliveredOnTheMainThread)
{
    QObject owner;
    std::atomic<QThread *> deliveredOn{nullptr};
    center().addObserver(&owner, QStringLiteral("NeedGetMerchantsAuditStatus"),
                         [&](const Notification &) { deliveredOn = QThread::currentThread(); });
    std::unique_ptr<QThread> worker(QThread::create(
        [] { NotificationCenter::defaultCenter().postNotificationName(QStringLiteral("NeedGetMerchantsAuditStatus")); }));
    worker->start();
    worker->wait();
    // Delivery happens later on the main thread, so the test waits for it rather than checking
    // right after the worker ends.
    ASSERT_TRUE(test::waitUntil([&] { return deliveredOn.load() != nullptr; }));
    EXPECT_EQ(deliveredOn.load(), QCoreApplication::instance()->thread());
}
