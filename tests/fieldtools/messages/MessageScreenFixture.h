#pragma once
// The stage of the message centre and bulletin tests: a window whose main stack (bar hidden, as in
// the app) holds a home stand-in, the business server on loopback, a recording shell in place of
// the app and a logged-in staff member.
#include "core/AccountInfo.h"
#include "core/messages/MemberMessageCache.h"
#include "fieldtools/messages/MessagePagesScreen.h"
#include "platform/Config.h"
#include "platform/UserDefaults.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TestSurface.h"
#include "support/FakeServer.h"
#include "support/Harness.h"
#include "support/RecordingShell.h"
#include "support/ScreenTest.h"
#include "support/TipRecorder.h"
#include "support/WheelPaging.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <gtest/gtest.h>

namespace messagestest {

inline const QString NetworkTip = QStringLiteral("网络连接异常,请稍后重试");
inline const QString MessagePath = QStringLiteral("/Corvella-Miravo/message_list");
inline constexpr int Member = 4711;

class MessageScreenFixture : public test::ScreenTest {
protected:
    MessageScreenFixture() : ScreenTest(Pace::Fast) {}
    void SetUp() override
    {
        ScreenTest::SetUp();
        server.useAsBusinessServer();
        shell = &test::RecordingShell::install(false);
        AccountInfo::sharedAccountInfo()->setMemberId(Member);
        AccountInfo::sharedAccountInfo()->setAccessToken(QStringLiteral("MRV-token-1"));
        home = new kit::ViewController;
        nav = new kit::NavigationController(home);
        nav->setNavigationBarHidden(true);
        window->setRootViewController(nav);
        kit::TestSurface::settle();
    }
    void TearDown() override
    {
        messagecache::waitForPendingSaves();
        ScreenTest::TearDown();
        kit::Config::clearOverrides();
    }

    void push(kit::ViewController *screen)
    {
        nav->pushViewController(screen, true);
        kit::TestSurface::settle();
    }
    void pop()
    {
        nav->popViewController(true);
        kit::TestSurface::settle();
    }
    static void setFirstAccess(const QString &key, const QDateTime &when)
    {
        kit::UserDefaults::standardUserDefaults().setObject(when, key);
    }
    // A user's wheel over the list, turned on down until the screen asks `service` at `path` for
    // another page (past the last row the footer asks for it).
    static ::testing::AssertionResult wheelToNextPage(MessagePagesScreen *screen, const test::FakeServer &service,
                                                      const QString &path)
    {
        return test::wheelToNextPage(screen->tableView(), service, path, [screen] { return screen->loading(); });
    }
    // The visible cells of a table, top to bottom.
    template <class Cell>
    static QList<Cell *> cells(kit::TableView *table)
    {
        QList<Cell *> out;
        for (const kit::IndexPath &p : table->indexPathsForVisibleRows())
            if (auto *c = qobject_cast<Cell *>(table->cellForRowAtIndexPath(p)))
                out << c;
        return out;
    }

    test::FakeServer server;
    test::RecordingShell *shell = nullptr;
    QPointer<kit::ViewController> home;
    kit::NavigationController *nav = nullptr;
};

} // namespace messagestest
