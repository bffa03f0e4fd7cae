// The unsupported-phone report: the confirm rule, what is sent, the success alert that returns to
// the home page, the failure tip for every kind of bad reply, and requests that die with the page.
#include "AppFixture.h"
#include "app/AdaptMobileViewController.h"
#include "app/AppDelegate.h"
#include "app/ReportNotAdaptMobileViewController.h"
#include "platform/Http.h"
#include "platform/RunLoop.h"
#include "platform/ui/TestSurface.h"
#include "support/FakeServer.h"
#include "support/Harness.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using test::FakeServer;
using test::Reply;

namespace {

// The path the report is posted to; tests register replies here and count requests against it.
const QString ReportPath = QStringLiteral("/Corvella-Miravo/modMch/uploadFile.htm");
// The tip every failing reply must show in the HUD, except an expired session.
const QString FailureTip = QStringLiteral("提交数据失败，请稍后重试");

// The report form on the home stack of the launched app, above the supported-phones page.
class ReportFormTest : public apptest::AppFixture {
protected:
    // Starts the full app through AppFixture and logs in, so the form sits on the real home stack.
    void SetUp() override
    {
        AppFixture::SetUp();
        // The supported-phones page pushed below the form loads this page, so the fake serves it.
        server.on(QStringLiteral("/Corvella-Miravo/3g/phones.html"),
                  Reply::raw("<html><body>phones</body></html>", QStringLiteral("text/html")));
        launch();
        loginAs();
        // Delays run at their real length here; one test stretches them and must be able to rely
        // on this starting value.
        kit::TimeScale::setFactor(1.0);
        // Login traffic is dropped so request counts in each test start at zero.
        server.clearRequests();
        nav = home()->navigationController();
        // The supported-phones page goes below the form so leaving the form returns there, as the
        // cancel test expects with two pages left.
        nav->pushViewController(new AdaptMobileViewController, false);
        form = new ReportNotAdaptMobileViewController;
        nav->pushViewController(form, false);
        kit::TestSurface::settle();
    }

    void fill(const QString &brand, const QString &type, const QString &system)
    {
        // Types into the three fields in order: brand, type, system.
        kit::TestSurface::typeText(form->mobileBrandTextField(), brand);
        kit::TestSurface::typeText(form->mobileTypeTextField(), type);
        kit::TestSurface::typeText(form->mobileSystemTextField(), system);
    }

    // The confirm button is updated only after a short delay, so its state is polled rather than
    // read at once.
    bool confirmEnabledSoon()
    {
        return test::waitUntil([&] { return form->confirmButton()->isEnabled(); });
    }

    kit::NavigationController *nav = nullptr;
    // A QPointer turns null when the form is deleted, which the cancel test waits for after the
    // back tap.
    QPointer<ReportNotAdaptMobileViewController> form;
};

TEST_F(ReportFormTest, RowsAndTheirLook)
{
    EXPECT_EQ(form->mobileBrandTextField()->placeholder(), QStringLiteral("请输入手机品牌"));
    EXPECT_EQ(form->mobileTypeTextField()->placeholder(), QStringLiteral("请输入手机型号"));
    EXPECT_EQ(form->mobileSystemTextField()->placeholder(), QStringLiteral("请输入手机系统版本号"));
    const QStringList texts = kit::TestSurface::visibleTexts(form->view());
    for (const char *label : {"移动设备品牌", "详细型号", "操作系统版本"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(label))) << label;
    EXPECT_EQ(form->confirmButton()->currentTitle(), QStringLiteral("确定"));
    EXPECT_FALSE(form->confirmButton()->isEnabled());
    EXPECT_TRUE(form->mobileBrandRowView()->isFirstRow());
    EXPECT_TRUE(form->mobileSystemRowView()->isLastRow());
    test::saveScreenshot(app()->window(), QStringLiteral("report-phone"));
}

TEST_F(ReportFormTest, ConfirmIsEnabledOnlyWhileAllThreeFieldsHoldText)
{
    kit::TestSurface::typeText(form->mobileBrandTextField(), QStringLiteral("小米"));
    kit::TestSurface::typeText(form->mobileTypeTextField(), QStringLiteral("MI 4"));
    // Lets the updates queued by the keys so far run; with only two fields filled the button must
    // stay off.
    ASSERT_TRUE(test::waitForDelaysSetBefore(0.1));   // each key updates the button 0.1 s later
    EXPECT_FALSE(form->confirmButton()->isEnabled());

    // The button follows a moment (0.1 s) after the change that completes the form, not at once.
    // The moment is drawn out here to 10 s, which no busy machine spends on a key (the test runs
    // the loop while it presses one) ...
    kit::TimeScale::setFactor(100);
    // With delays stretched 100 times, the update this key schedules is 10 s away, so the button
    // is still off right after typing.
    kit::TestSurface::typeText(form->mobileSystemTextField(), QStringLiteral("4"));
    EXPECT_FALSE(form->confirmButton()->isEnabled());
    // ... and at its own length the next change is followed.
    kit::TimeScale::setFactor(1.0);
    // Typed at normal speed, this makes the system field "4.4" and the button turns on shortly
    // after.
    kit::TestSurface::typeText(form->mobileSystemTextField(), QStringLiteral(".4"));
    EXPECT_TRUE(confirmEnabledSoon());

    // Four deletes empty "MI 4"; the first is asserted to prove the field accepted the key.
    ASSERT_TRUE(kit::TestSurface::deleteBackward(form->mobileTypeTextField()));
    kit::TestSurface::deleteBackward(form->mobileTypeTextField());
    kit::TestSurface::deleteBackward(form->mobileTypeTextField());
    kit::TestSurface::deleteBackward(form->mobileTypeTextField());
    ASSERT_TRUE(form->mobileTypeTextField()->text().isEmpty());
    // Emptying any one field turns the button off again, also after the delay.
    EXPECT_TRUE(test::waitUntil([&] { return !form->confirmButton()->isEnabled(); }));
}

TEST_F(ReportFormTest, ReturnKeyWalksThroughTheFields)
{
    kit::TestSurface::typeText(form->mobileBrandTextField(), QStringLiteral("a"));
    // Return on each field hands focus to the next, and on the last field leaves no first
    // responder at all.
    ASSERT_TRUE(kit::TestSurface::pressReturn(form->mobileBrandTextField()));
    EXPECT_TRUE(form->mobileTypeTextField()->isFirstResponder());
    ASSERT_TRUE(kit::TestSurface::pressReturn(form->mobileTypeTextField()));
    EXPECT_TRUE(form->mobileSystemTextField()->isFirstResponder());
    ASSERT_TRUE(kit::TestSurface::pressReturn(form->mobileSystemTextField()));
    EXPECT_EQ(form->view()->findFirstResponder(), nullptr);
}

TEST_F(ReportFormTest, AcceptedReportReturnsToTheHomePage)
{
    // A reply with status 1 is the only reply here that counts as accepted.
    server.on(ReportPath, Reply::json(QJsonObject{{QStringLiteral("status"), 1}}));
    // Blanks count as text and go as typed.
    fill(QStringLiteral(" "), QStringLiteral("Mate 7 "), QStringLiteral("Android 4.4"));
    ASSERT_TRUE(confirmEnabledSoon());
    ASSERT_TRUE(kit::TestSurface::tap(form->confirmButton()));
    ASSERT_TRUE(test::waitUntil([] { return kit::TestSurface::visibleAlert() != nullptr; }));

    // The report is a POST carrying the three fields exactly as typed, blanks included, and no
    // access token.
    const test::RecordedRequest req = server.last(ReportPath);
    EXPECT_EQ(req.method, QStringLiteral("POST"));
    EXPECT_EQ(req.field(QStringLiteral("mobileBrand")), QStringLiteral(" "));
    EXPECT_EQ(req.field(QStringLiteral("mobileType")), QStringLiteral("Mate 7 "));
    EXPECT_EQ(req.field(QStringLiteral("mobileSystem")), QStringLiteral("Android 4.4"));
    EXPECT_FALSE(req.hasField(QStringLiteral("access_token")));

    kit::AlertView *alert = kit::TestSurface::visibleAlert();
    EXPECT_EQ(alert->title(), QString());
    EXPECT_EQ(alert->message(), QStringLiteral("提交无法适配的手机型号数据成功，请返回主页。"));
    EXPECT_EQ(kit::TestSurface::alertButtonTitles(), QStringList{QStringLiteral("确定")});
    // Tapping the only alert button pops past the supported-phones page, leaving the home page
    // alone on the stack.
    ASSERT_TRUE(kit::TestSurface::tapAlertButton(0));
    kit::TestSurface::settle();
    EXPECT_EQ(nav->viewControllers(), QList<kit::ViewController *>{home()});
}

struct FailureCase {
    const char *name;
    Reply reply;
    // With tip false, the HUD must stay empty too.
    bool tip;   // false: nothing at all is shown
};

class ReportFailure : public ReportFormTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ReportFailure, ShowsTheFailureTipAndStays)
{
    const FailureCase &c = GetParam();
    server.on(ReportPath, c.reply);
    // A held reply never arrives, so the client's timeout ends the request; scaling it keeps the
    // test short.
    if (c.reply.held)
        kit::HttpClient::setTimeoutScale(0.01);   // 60 s become 0.6 s
    fill(QStringLiteral("华为"), QStringLiteral("Mate 7"), QStringLiteral("4.4"));
    ASSERT_TRUE(confirmEnabledSoon());
    ASSERT_TRUE(kit::TestSurface::tap(form->confirmButton()));
    // Waits up to 10 s for the form's single request to finish before reading what it showed.
    ASSERT_TRUE(test::waitUntil([&] { return form->requests().size() == 1 && form->requests().first()->isFinished(); }, 10000));
    kit::TestSurface::settle();

    // Every failure shows the same tip, except an expired session, which shows nothing.
    EXPECT_EQ(hudText(), c.tip ? FailureTip : QString());
    EXPECT_EQ(kit::TestSurface::visibleAlert(), nullptr);
    EXPECT_EQ(nav->topViewController(), form.data());
    // The form stays on top with confirm still enabled, so the report can be sent again.
    EXPECT_TRUE(form->confirmButton()->isEnabled());
}

// Bad replies covered: status 0, no status, refusal, non-JSON text, an HTML error, truncated JSON,
// a timeout and an expired session.
INSTANTIATE_TEST_SUITE_P(
    Replies, ReportFailure,
    ::testing::Values(
        FailureCase{"StatusZero", Reply::json(QJsonObject{{QStringLiteral("status"), 0}}), true},
        FailureCase{"EnvelopeWithoutStatus", Reply::ok(), true},
        FailureCase{"Refusal", Reply::refusal(), true},
        FailureCase{"Short", Reply::raw("ok", QStringLiteral("text/plain")), true},
        FailureCase{"NotJson", Reply::raw("<html><body>Service Unavailable</body></html>", QStringLiteral("text/html")), true},
        FailureCase{"Malformed", Reply::raw("{\"status\":1,", QStringLiteral("application/json")), true},
        FailureCase{"TimedOut", Reply::json(QJsonObject{{QStringLiteral("status"), 1}}).heldBack(), true},
        FailureCase{"SessionExpired", Reply::sessionExpired(), false}),
    [](const ::testing::TestParamInfo<FailureCase> &info) { return std::string(info.param.name); });

TEST_F(ReportFormTest, EachTapSendsOneReportAndLeavingCancelsThem)
{
    // The server answers only once the page is gone.
    server.on(ReportPath, Reply::json(QJsonObject{{QStringLiteral("status"), 1}}).heldBack());
    fill(QStringLiteral("OPPO"), QStringLiteral("R7"), QStringLiteral("5.1"));
    ASSERT_TRUE(confirmEnabledSoon());
    // Two taps give two separate requests, both kept in the form's list.
    ASSERT_TRUE(kit::TestSurface::tap(form->confirmButton()));
    ASSERT_TRUE(kit::TestSurface::tap(form->confirmButton()));
    ASSERT_EQ(form->requests().size(), 2);
    // The list is copied now because the form, and its list, are deleted once the page is left.
    const QList<LMRequest::Ptr> requests = form->requests();
    ASSERT_TRUE(test::waitUntil([&] { return server.count(ReportPath) == 2; }));

    // The back button pops the form, and the QPointer going null shows it was deleted.
    ASSERT_TRUE(kit::TestSurface::tap(form->navigationBarView()->leftButton()));
    ASSERT_TRUE(test::waitUntil([&] { return form.isNull(); }));
    // Every request the form sent must be cancelled by its deletion, not merely left unanswered.
    for (const LMRequest::Ptr &r : requests)
        EXPECT_TRUE(r->isCancelled());
    // The held replies are released only after the form is gone; they must show no alert and no
    // tip and leave the stack as home plus supported phones.
    server.releaseHeldReplies();
    test::spin(300);
    EXPECT_EQ(kit::TestSurface::visibleAlert(), nullptr);
    EXPECT_EQ(hudText(), QString());
    EXPECT_EQ(nav->viewControllers().size(), 2);
    EXPECT_NE(qobject_cast<AdaptMobileViewController *>(nav->topViewController()), nullptr);
}

} // namespace
