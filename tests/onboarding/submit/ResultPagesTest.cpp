// The pages a submission ends on: their texts and buttons, the success page's way home, and what
// keeping a draft says for a new application and for a correction.
#include "core/AccountInfo.h"
#include "core/AppFlags.h"
#include "core/merchants/MerchantsInfo.h"
#include "onboarding/submit/CreateMerchantsSubmitResultViewControllers.h"
#include "platform/ui/TestSurface.h"
#include "support/Harness.h"
#include "support/RecordingShell.h"
#include "support/ScreenTest.h"

#include <QPointer>

using kit::TestSurface;

namespace {

// Pushes the submission result pages onto a navigation stack of a root page and one page under the
// result, then checks their texts, buttons and where each button leads. SetUp installs the
// recording shell, puts member 1001 into the shared session and builds the two-page stack; push
// adds a page and settles before returning it. The success test expects its back button to return
// to the root and set the main-view refresh flag. The failure test expects both of its buttons to
// return to the page under it. The keep-draft plan is checked first as a plain function of a
// record and a member id, then through the save-draft button for a correction.
const QString kMobile = QStringLiteral("13912345678");

// Fixture for the page tests; every test starts from the same stack of root plus the page under
// the result.
class ResultPagesTest : public test::ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        test::RecordingShell::install();
        const auto session = AccountInfo::sharedAccountInfo();
        session->setMemberId(1001);
        session->setAccountName(QStringLiteral("demo"));
        root = new kit::ViewController;
        submission = new kit::ViewController;   // stands where the submission page is
        nav = new kit::NavigationController(root);
        nav->setNavigationBarHidden(true);
        window->setRootViewController(nav);
        // Pushing above the root means popping one page from a result lands here, and popping to
        // the root removes this page too.
        nav->pushViewController(submission, false);
    }

    // Pushes a new page without animation and settles, so the page is on top and laid out before
    // the test reads its views.
    template <class Page>
    Page *push()
    {
        auto *page = new Page;
        nav->pushViewController(page, false);
        settle();
        return page;
    }

    kit::NavigationController *nav = nullptr;
    // QPointer fields read as null rather than dangle if the navigation stack deletes these pages,
    // so the comparisons below stay meaningful.
    QPointer<kit::ViewController> root;
    QPointer<kit::ViewController> submission;
};

TEST_F(ResultPagesTest, SuccessPageTellsTheLoginAndLeadsHome)
{
    // Cleared first, so the check at the end can show that the back button is what set the flag.
    AppFlags::shared().setIsMainviewRefresh(false);
    auto *page = push<CreateMerchantsSubmitSuccessViewController>();
    EXPECT_EQ(page->navigationBarView()->titleLabel()->text(), QStringLiteral("完成录入"));
    EXPECT_EQ(page->navigationBarView()->leftButton()->currentTitle(), QStringLiteral("返回"));
    EXPECT_EQ(page->navigationBarView()->rightButton(), nullptr);
    EXPECT_FALSE(page->codeImageView()->image().isNull());

    const kit::AttributedString tips = page->tipsLabel()->attributedText();
    EXPECT_EQ(tips.string(), QStringLiteral("我们已经为商户开通了服务，账号为商户手机号，密码为手机号后6位。请帮助商户在手机上下载LumioApp，或者直接扫描上面的二维码下载。"));
    // The highlighted span starts at the first character of "账号为商户手机号" and ends just past the
    // three characters of "后6位" (their index + 3).
    const int at = int(tips.string().indexOf(QStringLiteral("账号为商户手机号")));
    const int end = int(tips.string().indexOf(QStringLiteral("后6位"))) + 3;
    // The four probes sit one character either side of both edges: the default QColor outside the
    // span, (189, 144, 7) on its first and last characters.
    EXPECT_EQ(tips.colorAt(at - 1), QColor());
    EXPECT_EQ(tips.colorAt(at), QColor(189, 144, 7));
    EXPECT_EQ(tips.colorAt(end - 1), QColor(189, 144, 7));
    EXPECT_EQ(tips.colorAt(end), QColor());
    test::saveScreenshot(window.get(), QStringLiteral("submit_success"));

    ASSERT_TRUE(TestSurface::tap(page->explainButton()));
    // The explanation alert has an empty title and a single "了解" button.
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alertTitle(), QString());
    EXPECT_EQ(alertMessage(), QStringLiteral("若用户曾注册过Corvella个人端，请用原来的密码登陆Lumio。在审核通过前，商户可使用刷卡体验额度进行收款，款项将在审核通过后进行结算。"));
    EXPECT_EQ(TestSurface::alertButtonTitles(), QStringList{QStringLiteral("了解")});
    ASSERT_TRUE(TestSurface::tapAlertButton(QStringLiteral("了解")));

    ASSERT_TRUE(TestSurface::tap(page->navigationBarView()->leftButton()));
    settle();
    // The back button leaves only the root, so the page under the result is popped as well.
    EXPECT_EQ(nav->viewControllers(), QList<kit::ViewController *>{root.data()});
    EXPECT_TRUE(AppFlags::shared().isMainviewRefresh());
}

TEST_F(ResultPagesTest, FailurePageGoesBackToTheSubmissionByBothButtons)
{
    // way 0 leaves through the page's submit button and way 1 through the bar's back button; each
    // pass pushes a fresh failure page above the same page.
    for (int way = 0; way < 2; ++way) {
        auto *page = push<CreateMerchantsSubmitFailureViewController>();
        EXPECT_EQ(page->navigationBarView()->titleLabel()->text(), QStringLiteral("提交结果"));
        EXPECT_EQ(page->navigationBarView()->leftButton()->currentTitle(), QStringLiteral("返回"));
        if (way == 0)
            test::saveScreenshot(window.get(), QStringLiteral("submit_failure"));
        ASSERT_TRUE(TestSurface::tap(way == 0 ? page->submitButton() : page->navigationBarView()->leftButton()));
        settle();
        // Streaming way into the failure message shows which button broke.
        EXPECT_EQ(nav->topViewController(), submission.data()) << way;
    }
}

// What keeping the draft means: only a new application's entry can be listed by the draft box.
TEST(KeepDraftPlan, ANewApplicationIsKeptAndACorrectionIsNeverClaimedKept)
{
    // A record with only an account set stands for a new application, since no audit status has
    // been given.
    MerchantsInfo fresh;
    fresh.setAccount(kMobile);
    const KeepDraftPlan kept = CreateMerchantsSubmitFailureViewController::keepDraftPlan(fresh, 1001);
    EXPECT_TRUE(kept.writesEntry);
    // The key joins the member id and the account with an underscore: 1001 and 13912345678 give
    // "1001_13912345678".
    EXPECT_EQ(kept.key, QStringLiteral("1001_13912345678"));
    EXPECT_EQ(kept.title, QStringLiteral("温馨提示"));
    EXPECT_EQ(kept.message, QStringLiteral("资料已经保存到资料柜，请进入资料柜"));
    EXPECT_TRUE(kept.opensDraftBox);

    MerchantsInfo correction;
    correction.setAccount(kMobile);
    // An audit status of false makes this record a correction.
    correction.setAuditStatus(false);
    const KeepDraftPlan notKept = CreateMerchantsSubmitFailureViewController::keepDraftPlan(correction, 1001);
    EXPECT_FALSE(notKept.writesEntry);
    EXPECT_TRUE(notKept.key.isEmpty());
    // The correction's message must not tell the user to open the draft box, because nothing is
    // written for it.
    EXPECT_FALSE(notKept.message.contains(QStringLiteral("资料柜，请进入")));
    EXPECT_FALSE(notKept.opensDraftBox);
}

TEST_F(ResultPagesTest, KeepingACorrectionSaysSoAndOpensNoDraftBox)
{
    // The shared record is keyed by the mobile alone, as a correction's record is.
    MerchantsInfo::setupSharedMerchantsInfoWithMemberId(kMobile);
    MerchantsInfo::sharedMerchantsInfo()->setAccount(kMobile);
    MerchantsInfo::sharedMerchantsInfo()->setAuditStatus(false);
    auto *page = push<CreateMerchantsSubmitFailureViewController>();
    ASSERT_TRUE(TestSurface::tap(page->saveDraftButton()));
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alertTitle(), QStringLiteral("温馨提示"));
    EXPECT_EQ(alertMessage(), QStringLiteral("修改的资料不能保存到资料柜，请返回重新提交"));
    ASSERT_TRUE(TestSurface::tapAlertButton(QStringLiteral("确定")));
    settle();
    // After the alert is closed the failure page stays on top; no draft box is opened.
    EXPECT_EQ(nav->topViewController(), page);
}

} // namespace
