#pragma once
// The staff sign-up screens on a real navigation stack in the offscreen window, against a
// FakeServer: pushing a page, the alert the user sees, and every kind of reply that matters.
#include "core/AccountInfo.h"
#include "platform/Http.h"
#include "platform/RunLoop.h"
#include "platform/ui/TestSurface.h"
#include "support/FakeServer.h"
#include "support/Harness.h"
#include "support/RecordingShell.h"
#include "support/ScreenTest.h"

#include <QString>
#include <algorithm>
#include <functional>

namespace signuptest {

inline const QString NetworkTip = QStringLiteral("网络连接异常,请稍后重试");

inline QString action(const char *name)
{
    return QStringLiteral("/Corvella-Miravo/") + QString::fromUtf8(name);
}

// A reply of each kind a screen must cope with.
struct ReplyCase {
    const char *name;
    test::Reply reply;
    bool timeOut = false;   // held back past a shortened time-out
};

inline QList<ReplyCase> failureReplies()
{
    using test::Reply;
    return {
        {"session expired", Reply::sessionExpired()},
        {"short reply", Reply::raw("")},
        {"non-JSON reply", Reply::raw("<html>busy</html>", QStringLiteral("text/html"))},
        {"reply without returnCode", Reply::json(QJsonObject{{QStringLiteral("result"), QJsonObject()}})},
        {"server error", Reply::raw("{}", QStringLiteral("application/json"), 500)},
        {"time-out", Reply::ok().heldBack(), true},
    };
}

class SignupScreenTest : public test::ScreenTest {
public:
    explicit SignupScreenTest(Pace pace = Pace::Instant) : ScreenTest(pace) {}

    // The sign-up pages update their buttons and strips 0.1 s after a change. `change` runs with
    // those updates due at once, and they have run when this returns: no wall-clock wait, which
    // a loaded machine can outlast.
    static void changeAndUpdate(const std::function<void()> &change)
    {
        const double pace = kit::TimeScale::factor();
        kit::TimeScale::setFactor(0);
        change();
        kit::TimeScale::setFactor(pace);
        settle();
    }

    // Ends editing as a user does: a finger on the page's background, which the page's form
    // takes to close the keyboard. The background is the innermost view with a tap recogniser
    // that spans most of the page (not a small view that does something of its own on a tap).
    static void tapBackground(kit::ViewController *page)
    {
        QList<kit::View *> backgrounds;
        QList<kit::View *> level{page->view()};
        const qreal pageArea = page->view()->width() * page->view()->height();
        while (!level.isEmpty()) {
            QList<kit::View *> next;
            for (kit::View *v : level) {
                const QList<kit::GestureRecognizer *> rs = v->gestureRecognizers();
                if (v->width() * v->height() >= pageArea / 2
                    && std::any_of(rs.begin(), rs.end(), [](kit::GestureRecognizer *g) {
                           return g->kind() == kit::GestureRecognizer::Kind::Tap && g->isEnabled();
                       }))
                    backgrounds.prepend(v);
                next += v->subviews();
            }
            level = next;
        }
        if (backgrounds.isEmpty()) {
            ADD_FAILURE() << "the page has no background that ends editing";
            return;
        }
        EXPECT_TRUE(kit::TestSurface::tapBackground(backgrounds.first()));
        settle();
    }

    // The alert the user sees now; closes it with its first button.
    static void expectAlert(const QString &title, const QString &message)
    {
        ASSERT_TRUE(waitForAlert());
        EXPECT_EQ(alertTitle(), title);
        EXPECT_EQ(alertMessage(), message);
        kit::TestSurface::tapAlertButton(0);
        settle();
    }

protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        server.useAsBusinessServer();
        shell = &test::RecordingShell::install();
        nav = new kit::NavigationController(new kit::ViewController);
        nav->setNavigationBarHidden(true);
        window->setRootViewController(nav);
    }
    void TearDown() override
    {
        kit::HttpClient::setTimeoutScale(1.0);
        ScreenTest::TearDown();
    }

    void logIn(const QString &token = QStringLiteral("tok-staff"))
    {
        const auto session = AccountInfo::sharedAccountInfo();
        session->setMemberId(1001);
        session->setAccessToken(token);
    }

    // Answers path with the case's reply, shortening the time-out when the case needs it.
    void answer(const QString &path, const ReplyCase &c)
    {
        server.on(path, c.reply);
        kit::HttpClient::setTimeoutScale(c.timeOut ? 0.005 : 1.0);   // 20 s become 0.1 s
    }

    template <class Page>
    Page *push(Page *page)
    {
        nav->pushViewController(page, false);
        settle();
        return page;
    }

    test::FakeServer server;
    test::RecordingShell *shell = nullptr;
    kit::NavigationController *nav = nullptr;
};

} // namespace signuptest
