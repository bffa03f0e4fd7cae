// The card-reader binding step through the real screen: typing the serial number, the sn_status
// check against FakeServer with the replies that matter, the record, alerts and the shell.
#include <QDir>
#include "OnboardingScreenFixture.h"
#include "core/Units.h"
#include "core/merchants/DraftModel.h"
#include "onboarding/CreateMerchantsJudicialInfoViewController.h"
#include "onboarding/drafts/DraftBoxViewController.h"
#include "onboarding/reader/CreateMerchantsAddSNNumberViewController.h"
#include "platform/AtomicFile.h"
#include "platform/Http.h"

#include <QFile>
#include <QScopeGuard>
#include <gtest/gtest.h>

using kit::TestSurface;
using namespace onboardingtest;

namespace {

// The checked serial becomes the last path segment after this prefix, so each reply is registered
// on the prefix plus the exact serial.
const QString SnPath = QStringLiteral("/Corvella-Miravo/sn_status/");
// Twelve digits, the length that enables Continue (see ContinueNeedsTwelveCharacters).
const QString FreeSerial = QStringLiteral("880000000001");

// Shared by the parameterised check cases below; each test opens its own step on top of the
// fixture's opener.
class AddSNNumberTest : public OnboardingScreenTest {
protected:
    // The step's own delays (the button following the field) run on the next loop turn.
    AddSNNumberTest() : OnboardingScreenTest(Pace::Instant) {}

    // The serial is handed over before the push, so the step has it when it loads;
    // ShowsTheRecordsSerialAndTheStepOfItsType shows the record's own serial wins over this one.
    CreateMerchantsAddSNNumberViewController *openStep(const QString &serial = {})
    {
        // Held in a QPointer, so once the step is popped and destroyed, step becomes null, which
        // AReplyAfterTheStepIsGoneTouchesNothing waits for.
        step = new CreateMerchantsAddSNNumberViewController;
        step->setSnNumberStr(serial);
        push(step);
        return step;
    }

    void type(const QString &text)
    {
        // Typed through the real field, so the step's own editing handlers run, as they would for
        // a user.
        TestSurface::typeText(step->merchantsSNNumberTextField(), text);
        // Lets the button update, which the step delays to the next loop turn, happen before the
        // caller checks it.
        settle();
    }

    QPointer<CreateMerchantsAddSNNumberViewController> step;
};

} // namespace

// What the staff member sees for each reply of the check.
struct CheckCase {
    // Used both as the generated test name and by PrintTo in failure messages.
    const char *name;
    test::Reply reply;
    enum Outcome { Confirmed, Refused, Login, CheckFailed } outcome;
    // Multiplies the HTTP client's request timeouts; only the TimeOut case lowers it, to 0.02.
    double timeoutScale = 1.0;
};

// Makes gtest print a failing parameter by its name instead of its raw bytes.
void PrintTo(const CheckCase &c, std::ostream *os) { *os << c.name; }

class SnCheckTest : public AddSNNumberTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(SnCheckTest, TellsTheOutcomeAndStoresOnlyAConfirmedSerial)
{
    const CheckCase c = GetParam();
    // Set before the step sends anything, so the check's own request takes the scaled timeout.
    kit::HttpClient::setTimeoutScale(c.timeoutScale);
    server.on(SnPath + FreeSerial, c.reply);
    // Cleared first, so a serial found afterwards can only have come from a confirmed check.
    record()->setSnNumber(QString());
    openStep();
    type(FreeSerial);
    // Twelve typed characters enable Continue; without this the tap below would prove nothing.
    ASSERT_TRUE(step->continuBtn()->isEnabled());
    ASSERT_TRUE(TestSurface::tap(step->continuBtn()));
    // A second tap while the check runs asks nothing more.
    TestSurface::tap(step->continuBtn());
    // Waits on the request itself rather than on the server, because in the TimeOut case the
    // request ends on the client's 0.4 s timeout while the server is still holding its reply for 3
    // s.
    ASSERT_TRUE(test::waitUntil([&] { return step->runningRequest() && step->runningRequest()->isFinished(); }, 8000));
    settle();

    // Exactly one request shows that the second tap sent no check of its own.
    ASSERT_EQ(server.count(SnPath + FreeSerial), 1);
    const test::RecordedRequest sent = server.last(SnPath + FreeSerial);
    EXPECT_EQ(sent.method, QStringLiteral("POST"));
    // The token given to the session in the fixture's SetUp must go with the check as a form
    // field.
    EXPECT_EQ(sent.field(QStringLiteral("access_token")), kToken);

    kit::AlertView *alert = TestSurface::visibleAlert();
    switch (c.outcome) {
    case CheckCase::Confirmed:
        EXPECT_EQ(alert, nullptr);
        break;
    case CheckCase::Refused:
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), QStringLiteral("该刷卡器已绑定其他商户"));
        EXPECT_EQ(alert->message(), QStringLiteral("错误编码：2302"));
        break;
    case CheckCase::Login:
        EXPECT_EQ(alert, nullptr);
        break;
    case CheckCase::CheckFailed:
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), QStringLiteral("验证SN号出错"));
        EXPECT_EQ(alert->message(), QStringLiteral("连接失败,请检查你的网络设置"));
        break;
    }
    // Only a session-expired reply puts the login screen over the step, and it does so exactly
    // once.
    EXPECT_EQ(shell->loginPresentedOver(step), c.outcome == CheckCase::Login);
    EXPECT_EQ(shell->loginCount(), c.outcome == CheckCase::Login ? 1 : 0);
    // Checked in memory and reloaded from the cache, so a confirmed serial must be both set and
    // saved, and a refused one neither.
    EXPECT_EQ(record()->snNumber(), c.outcome == CheckCase::Confirmed ? FreeSerial : QString());
    EXPECT_EQ(cachedRecord()->snNumber(), c.outcome == CheckCase::Confirmed ? FreeSerial : QString());
    // A confirmed serial goes on to the legal person; any other outcome stays on the step.
    if (c.outcome == CheckCase::Confirmed)
        EXPECT_TRUE(qobject_cast<CreateMerchantsJudicialInfoViewController *>(TestSurface::topViewController()));
    else
        EXPECT_EQ(TestSurface::topViewController(), step.data());
}

// Each case names its test after CheckCase::name through the lambda at the end.
INSTANTIATE_TEST_SUITE_P(
    Replies, SnCheckTest,
    ::testing::Values(
        CheckCase{"Success", test::Reply::ok(), CheckCase::Confirmed},
        CheckCase{"Refusal", test::Reply::refusal(QStringLiteral("该刷卡器已绑定其他商户"), QStringLiteral("2302")),
                  CheckCase::Refused},
        CheckCase{"SessionExpired", test::Reply::sessionExpired(), CheckCase::Login},
        CheckCase{"ShortReply", test::Reply::raw("{}"), CheckCase::CheckFailed},
        CheckCase{"NotJson", test::Reply::raw("<html>502</html>", QStringLiteral("text/html")), CheckCase::CheckFailed},
        CheckCase{"NoReturnCode", test::Reply::json(QJsonObject{{QStringLiteral("result"), QStringLiteral("ok, bound")}}),
                  CheckCase::CheckFailed},
        // 20 s of the request scaled to 0.4 s against a server that takes 3 s.
        CheckCase{"TimeOut", test::Reply::ok().withDelay(3000), CheckCase::CheckFailed, 0.02}),
    [](const ::testing::TestParamInfo<CheckCase> &info) { return std::string(info.param.name); });

TEST_F(AddSNNumberTest, TheTypedSerialIsOnePathSegment)
{
    // Pasted text with the characters that would end the path or start a query.
    const QString typed = QStringLiteral("12345/78?a=b");
    // The route is the raw typed text, so a request reaches it only if the slash and the question
    // mark stay inside the serial's segment.
    server.on(SnPath + typed, test::Reply::ok());
    openStep();
    // Pasted as one piece, and exactly twelve characters long (5 digits, '/', 2 digits, '?', 'a',
    // '=', 'b'), so Continue enables even though not every character is a digit.
    ASSERT_TRUE(TestSurface::paste(step->merchantsSNNumberTextField(), typed));
    settle();
    ASSERT_TRUE(TestSurface::tap(step->continuBtn()));
    ASSERT_TRUE(test::waitUntil([&] { return server.count() == 1; }));
    const test::RecordedRequest sent = server.requests().first();
    EXPECT_EQ(sent.path, SnPath + typed);
    // An empty query and no field "a" show the '?' did not split the path and start a query.
    EXPECT_TRUE(sent.rawQuery.isEmpty());
    EXPECT_FALSE(sent.hasField(QStringLiteral("a")));
    // An ok reply stores the serial as it was typed, unchanged.
    ASSERT_TRUE(test::waitUntil([&] { return record()->snNumber() == typed; }));
}

TEST_F(AddSNNumberTest, AReplyAfterTheStepIsGoneTouchesNothing)
{
    // The reply is held back, so the step can be popped while its request is still pending.
    server.on(SnPath + FreeSerial, test::Reply::refusal().heldBack());
    record()->setSnNumber(QString());
    openStep(FreeSerial);
    ASSERT_TRUE(TestSurface::tap(step->continuBtn()));
    ASSERT_TRUE(test::waitUntil([&] { return server.count(SnPath + FreeSerial) == 1; }));
    // Kept as a shared pointer, so the request can still be checked after the step that owned it
    // is destroyed.
    LMRequest::Ptr request = step->runningRequest();

    nav->popViewController(false);
    ASSERT_TRUE(test::waitUntil([&] { return step.isNull(); }));
    // Destroying the step cancels its pending request.
    EXPECT_TRUE(request->isCancelled());
    server.releaseHeldReplies();
    // Gives a late reply 300 ms to arrive; after that no alert, no login and no serial may appear.
    test::spin(300);
    EXPECT_EQ(TestSurface::visibleAlert(), nullptr);
    EXPECT_EQ(shell->loginCount(), 0);
    EXPECT_TRUE(record()->snNumber().isEmpty());
}

TEST_F(AddSNNumberTest, ContinueNeedsTwelveCharacters)
{
    openStep();
    // An empty field takes the keyboard as soon as the step appears.
    RegisterFormTextField *field = step->merchantsSNNumberTextField();
    EXPECT_TRUE(field->isFirstResponder()) << "an empty field takes the keyboard";
    // Eleven characters, one short of the twelve Continue needs.
    type(QStringLiteral("88000000000"));
    EXPECT_FALSE(step->continuBtn()->isEnabled());
    // Tapping the background ends editing, and ending editing runs the length check that shows the
    // error state below.
    ASSERT_TRUE(TestSurface::tapBackground(step->view()));
    settle();
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_EQ(field->textColor(), QColor(178, 56, 56));
    EXPECT_TRUE(step->merchantsSNNumberRow()->showingErrorView());
    EXPECT_EQ(step->merchantsSNNumberRow()->errorReasonLabel()->text(), QStringLiteral("请输入POS机的SN号：12位数字"));

    // The twelfth character clears the error colour and the error row, and enables Continue at
    // once.
    type(QStringLiteral("1"));
    EXPECT_EQ(field->textColor(), QColor(Qt::black));
    EXPECT_FALSE(step->merchantsSNNumberRow()->showingErrorView());
    EXPECT_TRUE(step->continuBtn()->isEnabled());
    EXPECT_FALSE(field->isFirstResponder()) << "the twelfth digit closes the keyboard";
    test::saveScreenshot(window.get(), QStringLiteral("onboarding_reader_binding"));
}

TEST_F(AddSNNumberTest, ShowsTheRecordsSerialAndTheStepOfItsType)
{
    struct TypeCase { int merchantType; QString title; };
    // The title's total depends on the merchant type: type 1 gives 5/7, type 2 gives 5/9.
    for (const TypeCase &c : {TypeCase{1, QStringLiteral("绑定刷卡器(5/7)")}, TypeCase{2, QStringLiteral("绑定刷卡器(5/9)")}}) {
        record()->setMerchantType(c.merchantType);
        // The record's serial differs from the one passed to openStep, and the field must show the
        // record's.
        record()->setSnNumber(QStringLiteral("880000000003"));
        openStep(QStringLiteral("880000000009"));
        EXPECT_EQ(step->navigationBar()->titleLabel()->text(), c.title);
        EXPECT_EQ(step->merchantsSNNumberTextField()->text(), QStringLiteral("880000000003"));
        EXPECT_TRUE(step->continuBtn()->isEnabled());
        // Popped at the end of each pass, so the next pass opens a fresh step.
        nav->popViewController(false);
        settle();
    }
}

TEST_F(AddSNNumberTest, ACorrectionChangesTheSerialOnlyWhenItWasRejected)
{
    // A rejected application: mark 28 (the serial) passed or rejected.
    for (const bool passed : {true, false}) {
        // Requests are cleared on each pass, so the counts below cover that pass only.
        server.clearRequests();
        server.on(SnPath + FreeSerial, test::Reply::ok());
        // A rejected application; then key "28" in the audit marks says whether the serial itself
        // passed.
        record()->setAuditStatus(false);
        record()->setAuditStatusDic(QVariantMap{{QStringLiteral("28"), passed}, {QStringLiteral("1"), false}});
        record()->setSnNumber(FreeSerial);
        openStep();
        // The field can be edited only when the serial was rejected.
        EXPECT_EQ(step->merchantsSNNumberTextField()->isEnabled(), !passed);
        ASSERT_TRUE(TestSurface::tap(step->continuBtn()));
        if (passed) {
            settle();
            // A serial that passed goes on without sending a check.
            EXPECT_EQ(server.count(), 0) << "an accepted serial is not checked again";
        } else {
            EXPECT_TRUE(test::waitUntil([&] { return server.count(SnPath + FreeSerial) == 1; }));
        }
        nav->popViewController(false);
        settle();
    }
}

TEST_F(AddSNNumberTest, SavingForTheDraftBoxKeepsTheTypedSerial)
{
    record()->setSnNumber(QString());
    openStep();
    type(QStringLiteral("880000000002"));
    // The navigation bar's right button saves the application to the draft box instead of checking
    // the serial.
    ASSERT_TRUE(TestSurface::tap(step->navigationBar()->rightButton()));
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alertTitle(), QStringLiteral("温馨提示"));
    EXPECT_EQ(alertMessage(), QStringLiteral("资料已经保存到资料柜，请进入资料柜"));
    // The typed serial reaches the cache even though no check has confirmed it.
    EXPECT_EQ(cachedRecord()->snNumber(), QStringLiteral("880000000002"));
    // Saving sends nothing to the server.
    EXPECT_EQ(server.count(), 0);
    EXPECT_TRUE(TestSurface::tapAlertButton(QStringLiteral("确定")));
    settle();
    EXPECT_TRUE(qobject_cast<DraftBoxViewController *>(TestSurface::topViewController()));
    nav->popViewController(false);
    settle();

    // One entry in the draft index for the record, however often the application is kept.
    ASSERT_TRUE(TestSurface::tap(step->navigationBar()->rightButton()));
    ASSERT_TRUE(waitForAlert());
    EXPECT_TRUE(TestSurface::tapAlertButton(QStringLiteral("确定")));
    // The index is read back from disk after the second save.
    const auto index = DraftModel::loadDraftIndex();
    ASSERT_TRUE(index);
    ASSERT_EQ(index->size(), 1);
    EXPECT_EQ(index->first()->account(), record()->memberId());
    EXPECT_EQ(index->first()->status(), uint(DraftModel::WaitingToBeModified));
    EXPECT_EQ(index->first()->operatorAccount(), AccountInfo::sharedAccountInfo()->account());
}

TEST_F(AddSNNumberTest, KeepingForTheDraftBoxSaysSoOnlyWhenTheEntryIsWritten)
{
    // An index this app cannot read, whose rebuilt replacement cannot be written (a full disk),
    // stays as it is, so the entry cannot be added to it.
    QFile index(Units::saveDraftDataToLocalPlistPath());
    // Replaces the draft index with content that cannot be read as an index.
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write("written by a newer app");
    index.close();
    const QString indexPath = Units::saveDraftDataToLocalPlistPath();
    // Only writes to the index path fail; the record's own cache files can still be written.
    kit::setWriteFailureForTests([indexPath](const QString &path) { return path == indexPath; });
    // Removes the write-failure hook on every exit from the test, including a failed ASSERT.
    const auto writable = qScopeGuard([] { kit::setWriteFailureForTests(nullptr); });
    openStep();
    type(QStringLiteral("880000000002"));
    ASSERT_TRUE(TestSurface::tap(step->navigationBar()->rightButton()));
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alertTitle(), QStringLiteral("温馨提示"));
    EXPECT_EQ(alertMessage(), QStringLiteral("资料保存失败，请重试"));
    EXPECT_TRUE(TestSurface::tapAlertButton(QStringLiteral("确定")));
    settle();
    // After a failed save, confirming the alert leaves the step in place.
    EXPECT_EQ(TestSurface::topViewController(), step.data()) << "no draft box without the entry";
    ASSERT_TRUE(index.open(QIODevice::ReadOnly));
    // The unreadable index must not be overwritten or truncated by the failed save.
    EXPECT_EQ(index.readAll(), QByteArray("written by a newer app"));
}
