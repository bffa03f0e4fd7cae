// The signature page through the real screen: the window turned to landscape, a signature drawn
// on the pad, the two confirmations with the countdown between them, the upload against
// FakeServer, a failed upload tried again, and the page turned back when it goes.
#include "../reader/OnboardingScreenFixture.h"
#include "onboarding/bank/CreateMerchantsSettlementInfoViewController.h"
#include "onboarding/sign/CreateMerchantsContractSignViewController.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <cmath>
#include <gtest/gtest.h>

using kit::TestSurface;
using namespace onboardingtest;

namespace {

// The signature is posted to this path as a multipart form.
const QString UploadPath = QStringLiteral("/Corvella-Miravo/upload_file");
// The server path the ok reply hands back; the record keeps it as the signature's uploaded path.
const QString ServerSignPath = QStringLiteral("/upload/2026/sign_13912345678.jpg");

class ContractSignTest : public OnboardingScreenTest {
protected:
    CreateMerchantsContractSignViewController *openPage()
    {
        // Held in a QPointer, so the page can be followed across pops and reopenings.
        page = new CreateMerchantsContractSignViewController;
        push(page);
        return page;
    }

    // A finger writes a name of three characters, four strokes each, across the pad.
    void sign()
    {
        // Drawn through the pad's touch handlers directly, so whatever the page derives from the
        // pad's strokes runs as it would for a real finger.
        SignatureView *pad = page->signatureView();
        // Character centres at x 100, 240 and 380, each at y 120.
        for (int ch = 0; ch < 3; ++ch) {
            const qreal cx = 100 + ch * 140, cy = 120;
            QList<QPointF> across, down, bowl, base;
            // Stepping 3 points from cx-40 to cx+40 gives 27 points, sloped 0.1 per point of x.
            for (qreal x = cx - 40; x <= cx + 40; x += 3)
                across.append(QPointF(x, cy - 30 + 0.1 * (x - cx)));
            // A vertical stroke from y 70 to 170 that wobbles 3 points either side.
            for (qreal y = cy - 50; y <= cy + 50; y += 3)
                down.append(QPointF(cx + 3 * std::sin(y / 10), y));
            // i from 0 to 40 sweeps angles 0 to 2π, closing an oval 30 wide and 20 high either
            // way, centred 20 below cy.
            for (int i = 0; i <= 40; ++i)
                bowl.append(QPointF(cx + 30 * std::cos(i * M_PI / 20), cy + 20 + 20 * std::sin(i * M_PI / 20)));
            // The base line drops 0.2 for each point of x, so it runs from y 179 to 161.
            for (qreal x = cx - 45; x <= cx + 45; x += 3)
                base.append(QPointF(x, cy + 50 - 0.2 * (x - cx)));
            // Each stroke begins at its first point, moves through every point and ends at its
            // last.
            for (const QList<QPointF> &stroke : {across, down, bowl, base}) {
                pad->touchesBegan(stroke.first());
                for (const QPointF &p : stroke)
                    pad->touchesMoved(p);
                pad->touchesEnded(stroke.last());
            }
        }
        settle();
    }

    kit::Button *confirm() const { return page->confirmSignatureButton(); }

    // The merchant's confirmation, the countdown, then the staff member's.
    void confirmTwice()
    {
        ASSERT_TRUE(TestSurface::tap(confirm()));
        // After the merchant's confirmation the button counts down from 3 before the staff member
        // may confirm.
        EXPECT_EQ(confirm()->titleForState(kit::ControlState::Normal), QStringLiteral("拓展员确认签名（3）"));
        // The tap is refused while the countdown runs.
        EXPECT_FALSE(TestSurface::tap(confirm())) << "the staff member waits for the countdown";
        // The title loses its number when the countdown ends.
        ASSERT_TRUE(test::waitUntil([&] { return confirm()->titleForState(kit::ControlState::Normal) == QStringLiteral("拓展员确认签名"); }));
        ASSERT_TRUE(TestSurface::tap(confirm()));
    }

    QPointer<CreateMerchantsContractSignViewController> page;
};

} // namespace

TEST_F(ContractSignTest, TheConfirmedSignatureIsStoredAndUploadedWithoutToken)
{
    // An ok reply carrying the server path; the page stores whatever imagePath it returns.
    server.on(UploadPath, test::Reply::ok(QJsonObject{{QStringLiteral("imagePath"), ServerSignPath}}));
    openPage();
    // Turned: the screen's height becomes the window's width.
    const qreal tall = kit::Window::screenBounds().height();
    EXPECT_EQ(window->orientation(), kit::Window::Orientation::Landscape);
    // In landscape the window is the screen turned sideways: the screen's height by 320.
    EXPECT_EQ(window->frame().size(), QSizeF(tall, 320));
    EXPECT_EQ(page->view()->frame().size(), QSizeF(tall, 320));
    // Confirm stays disabled until something has been drawn.
    EXPECT_FALSE(confirm()->isEnabled()) << "nothing signed yet";
    EXPECT_EQ(page->tipsLabel()->text(), QStringLiteral("商户请在此签名"));

    sign();
    EXPECT_TRUE(confirm()->isEnabled());
    test::saveScreenshot(window.get(), QStringLiteral("onboarding_signature_landscape"));
    confirmTwice();
    // Waits up to 8 s for the upload to finish and its path to be stored.
    ASSERT_TRUE(test::waitUntil([&] { return record()->backContractSignImagePath() == ServerSignPath; }, 8000));

    ASSERT_EQ(server.count(UploadPath), 1);
    const test::RecordedRequest sent = server.last(UploadPath);
    EXPECT_EQ(sent.field(QStringLiteral("imageName")), QStringLiteral("signContract"));
    EXPECT_EQ(sent.field(QStringLiteral("mobile")), kMobile);
    EXPECT_EQ(sent.field(QStringLiteral("imgType")), QStringLiteral("1"));
    // Unlike the serial check, the upload sends no access token.
    EXPECT_FALSE(sent.hasField(QStringLiteral("access_token")));
    const test::RecordedPart *image = sent.part(QStringLiteral("image"));
    ASSERT_TRUE(image);
    // The image part must decode as JPEG, no larger than 640 on its longer side.
    const QImage uploaded = QImage::fromData(image->content, "JPEG");
    ASSERT_FALSE(uploaded.isNull());
    EXPECT_LE(std::max(uploaded.width(), uploaded.height()), 640);

    // The signature is also kept as a local file, whose path the record holds.
    const QString file = record()->contractSignImagePath();
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(cachedRecord()->backContractSignImagePath(), ServerSignPath);
    EXPECT_EQ(TestSurface::visibleAlert(), nullptr);

    // The settlement page follows, upright: leaving the signature turns the window back.
    ASSERT_TRUE(test::waitUntil([&] { return qobject_cast<CreateMerchantsSettlementInfoViewController *>(
                                                 TestSurface::topViewController()) != nullptr; }));
    settle();
    // The window is upright again once the settlement page is on top.
    EXPECT_EQ(window->orientation(), kit::Window::Orientation::Portrait);
    nav->popToViewController(opener, false);
    settle();
    EXPECT_EQ(window->orientation(), kit::Window::Orientation::Portrait);
    // Back at the opener the window is the screen's own shape again, 320 by the screen's height.
    EXPECT_EQ(window->frame().size(), QSizeF(320, tall));
    EXPECT_EQ(opener->view()->frame().size(), QSizeF(320, tall));
}

// A failed upload, then the next staff confirmation: on the same page, or on the page opened again
// (where the signature file of the failed upload already exists).
struct RetryCase {
    const char *name;
    test::Reply failure;
    bool reopen;
};

void PrintTo(const RetryCase &c, std::ostream *os) { *os << c.name; }

class SignatureRetryTest : public ContractSignTest, public ::testing::WithParamInterface<RetryCase> {};

TEST_P(SignatureRetryTest, AFailedUploadGoesUpAgainOnTheNextConfirmation)
{
    const RetryCase c = GetParam();
    // Captured by reference in the handler, so the same route fails first and succeeds once this
    // is cleared.
    bool fail = true;
    server.on(UploadPath, [&](const test::RecordedRequest &) {
        return fail ? c.failure : test::Reply::ok(QJsonObject{{QStringLiteral("imagePath"), ServerSignPath}});
    });
    openPage();
    sign();
    confirmTwice();
    // Waits until the failed request has finished, not merely until it was received.
    ASSERT_TRUE(test::waitUntil([&] { return server.count(UploadPath) == 1 && !page->uploadRequest()->isExecuting(); }, 8000));
    settle();
    // A failed upload leaves no server path, but keeps the local signature file.
    EXPECT_TRUE(record()->backContractSignImagePath().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(record()->contractSignImagePath()));
    // Closes the alert a failure may show, so the next taps reach the page.
    if (TestSurface::visibleAlert())
        TestSurface::tapAlertButton(0);

    fail = false;
    if (c.reopen) {
        nav->popViewController(false);
        settle();
        openPage();
        // On the reopened page a stored file without a server path does not count as signed.
        EXPECT_FALSE(page->isHasContractSign()) << "a signature the server has not taken is not done";
        EXPECT_TRUE(confirm()->isEnabled()) << "the stored signature can be confirmed";
        confirmTwice();
    } else {
        // On the same page the merchant's confirmation still holds, so one tap is the staff
        // member's.
        EXPECT_TRUE(page->signatureExpandUserConfirmed());
        ASSERT_TRUE(TestSurface::tap(confirm()));
    }
    ASSERT_TRUE(test::waitUntil([&] { return server.count(UploadPath) == 2; }, 8000));
    ASSERT_TRUE(test::waitUntil([&] { return record()->backContractSignImagePath() == ServerSignPath; }, 8000));
    // The retried upload carries a non-empty image.
    EXPECT_FALSE(server.last(UploadPath).part(QStringLiteral("image"))->content.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Failures, SignatureRetryTest,
    ::testing::Values(
        RetryCase{"RefusedSamePage", test::Reply::refusal(QStringLiteral("图片保存失败，请稍后重试"), QStringLiteral("2003")), false},
        RetryCase{"RefusedPageOpenedAgain", test::Reply::refusal(QStringLiteral("图片保存失败，请稍后重试"), QStringLiteral("2003")), true},
        RetryCase{"NotJsonPageOpenedAgain", test::Reply::raw("<html>502</html>", QStringLiteral("text/html")), true}),
    [](const ::testing::TestParamInfo<RetryCase> &info) { return std::string(info.param.name); });

TEST_F(ContractSignTest, TheReplyTellsTheUserWhatWentWrong)
{
    // Each case gives the reply, the alert message expected (empty for no alert) and whether login
    // should open.
    struct ReplyCase { test::Reply reply; QString alertMessage; bool login; };
    const ReplyCase cases[] = {
        {test::Reply::refusal(QStringLiteral("图片保存失败，请稍后重试"), QStringLiteral("2003")), QStringLiteral("错误编码：2003"), false},
        {test::Reply::sessionExpired(), QString(), true},
        {test::Reply::raw("{}"), QString(), false},
    };
    for (const ReplyCase &c : cases) {
        server.clearRequests();
        // Clears the shell's login records, so each case counts only its own.
        shell->clear();
        server.on(UploadPath, c.reply);
        openPage();
        sign();
        confirmTwice();
        ASSERT_TRUE(test::waitUntil([&] { return server.count(UploadPath) == 1 && !page->uploadRequest()->isExecuting(); }, 8000));
        settle();
        kit::AlertView *alert = TestSurface::visibleAlert();
        // Only the refusal shows an alert; the expired session opens login instead, and the empty
        // JSON reply shows neither.
        EXPECT_EQ(alert != nullptr, !c.alertMessage.isEmpty());
        if (alert) {
            EXPECT_EQ(alert->message(), c.alertMessage);
            TestSurface::tapAlertButton(0);
        }
        EXPECT_EQ(shell->loginPresentedOver(page), c.login);
        // Whatever the reply, the page is neither closed nor replaced.
        EXPECT_EQ(TestSurface::topViewController(), page.data()) << "the page stays";
        EXPECT_TRUE(record()->backContractSignImagePath().isEmpty());
        nav->popViewController(false);
        settle();
        // Each case starts from an empty pad.
        QFile::remove(record()->contractSignImagePath());
    }
}

TEST_F(ContractSignTest, AnUploadedSignatureGoesOnWithoutUploadingAgain)
{
    server.on(UploadPath, test::Reply::ok(QJsonObject{{QStringLiteral("imagePath"), ServerSignPath}}));
    openPage();
    sign();
    confirmTwice();
    ASSERT_TRUE(test::waitUntil([&] { return record()->backContractSignImagePath() == ServerSignPath; }, 8000));
    settle();
    // Back to the opener, so the page below is a new one.
    nav->popToViewController(opener, false);
    settle();

    // In a correction the page hands YES to its opener on the staff confirmation.
    bool finished = false;
    page = new CreateMerchantsContractSignViewController;
    // Correction mode hands its result to the opener instead of moving on.
    page->setIsmodifyMerchants(true);
    page->setModifySignPictureDidFinished([&](bool ok) { finished = ok; });
    push(page);
    // The stored server path counts as an existing signature, so Confirm is enabled without
    // drawing.
    EXPECT_TRUE(page->isHasContractSign());
    EXPECT_TRUE(confirm()->isEnabled());
    confirmTwice();
    settle();
    EXPECT_TRUE(finished);
    // Still one upload: the signature the server already holds is not sent again.
    EXPECT_EQ(server.count(UploadPath), 1);
}

TEST_F(ContractSignTest, ResigningAndTouchingThePadStartTheConfirmationsAgain)
{
    openPage();
    sign();
    ASSERT_TRUE(TestSurface::tap(confirm()));
    EXPECT_TRUE(page->signatureExpandUserConfirmed());
    // A touch on the pad cancels the merchant's confirmation.
    page->signatureManager(page->signatureView(), true);
    EXPECT_FALSE(page->signatureExpandUserConfirmed());
    EXPECT_EQ(confirm()->titleForState(kit::ControlState::Normal), QStringLiteral("确认签名"));

    // Clearing empties the pad, disables Confirm and puts back the first hint.
    ASSERT_TRUE(TestSurface::tap(page->clearButton()));
    settle();
    EXPECT_FALSE(confirm()->isEnabled());
    EXPECT_FALSE(page->isHasContractSign());
    // A null stroke image means the pad holds no strokes.
    EXPECT_TRUE(page->signatureView()->strokeImage().isNull()) << "a fresh pad";
    EXPECT_EQ(page->tipsLabel()->text(), QStringLiteral("商户请在此签名"));
    EXPECT_EQ(page->userFontTipsLabel()->text(), QStringLiteral("使用正楷更容易通过审核"));
}
