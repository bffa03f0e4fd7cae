// The legal person and reader step through its fields, against a real server on loopback: what
// it saves on each exit and after a restart, the typing rules of the name and identity number, the
// checks when editing ends, the serial-number check, and the correction of a rejected application.
#include "StepScreenFixture.h"
#include "onboarding/CreateMerchantsBusinessInfoViewController.h"
#include "onboarding/CreateMerchantsJudicialInfoViewController.h"
#include "platform/Vendor.h"
#include "ui/CheckConfirmImageViewController.h"
#include "ui/ImitateNavigationBarView.h"

using namespace stepstest;
using kit::TestSurface;

namespace {

const QString SnPathPrefix = QStringLiteral("/Corvella-Miravo/sn_status/");

class JudicialStepTest : public StepScreenTest {
protected:
    CreateMerchantsJudicialInfoViewController *open()
    {
        screen = show(new CreateMerchantsJudicialInfoViewController);
        return screen;
    }
    RegisterFormTextField *nameField() const { return screen->merchantsNameTextField(); }
    RegisterFormTextField *idField() const { return screen->merchantsIdTextField(); }
    RegisterFormTextField *snField() const { return screen->SNNumberTextField(); }
    void tapBack() { tap(screen->navigationBarView()->leftButton()); }
    // Twelve digits close the keyboard a moment later: a user types a longer number on after
    // another tap on the field. Each key leaves that check 0.1 s after it, and the first to see
    // twelve digits closes the keyboard; on a busy machine those of the last keys can still be
    // due then, and would close it again under the next tap, so they are waited for too.
    void typeSerial(const QString &serial)
    {
        TestSurface::typeText(snField(), serial.left(12));
        if (serial.size() <= 12)
            return;
        ASSERT_TRUE(test::waitUntil([this] { return !snField()->isEditing(); }));
        ASSERT_TRUE(test::waitForDelaysSetBefore(0.1));
        TestSurface::typeText(snField(), serial.mid(12));
    }

    QPointer<CreateMerchantsJudicialInfoViewController> screen;
};

} // namespace

// What a staff member types reaches the record on either exit and is there after a restart; the
// confirm button opens the business step, "返回" returns to the hub.
TEST_F(JudicialStepTest, TypedValuesAreSavedOnBothExitsAndSurviveARestart)
{
    for (const bool viaNext : {true, false}) {
        SCOPED_TRACE(viaNext ? "confirm button" : "back button");
        open();
        TestSurface::typeText(nameField(), QStringLiteral("张三"));
        TestSurface::typeText(idField(), QStringLiteral("11010519491231002x"));
        EXPECT_EQ(idField()->text(), QStringLiteral("110105 1949 1231 002x"));
        TestSurface::typeText(snField(), QStringLiteral("880000000001"));
        if (viaNext) {
            tap(screen->nextStepBtn());
            EXPECT_NE(qobject_cast<CreateMerchantsBusinessInfoViewController *>(top()), nullptr);
        } else {
            tapBack();
            EXPECT_EQ(top(), hub.data());
        }

        const MerchantsInfo::Ptr again = restart();
        EXPECT_EQ(again->applierName(), QStringLiteral("张三"));
        EXPECT_EQ(again->identifyID(), QStringLiteral("11010519491231002X"));
        EXPECT_EQ(again->snNumber(), QStringLiteral("880000000001"));

        // Opened again, the step shows what the record holds.
        nav->popToRootViewController(false);
        TestSurface::settle();
        open();
        EXPECT_EQ(nameField()->text(), QStringLiteral("张三"));
        EXPECT_EQ(idField()->text(), QStringLiteral("110105 1949 1231 002X"));
        EXPECT_EQ(snField()->text(), QStringLiteral("880000000001"));
        nav->popToRootViewController(false);
        TestSurface::settle();
        record()->setApplierName({});
        record()->setIdentifyID({});
        record()->setSnNumber({});
        record()->saveToCache();
    }
}

// A stored identity number is shown and kept whatever its length; fields left alone keep the
// record's values, while what is typed is stored as the step's rules say.
TEST_F(JudicialStepTest, StoredValuesAreShownAndKeptUnlessEdited)
{
    struct Case {
        const char *name;
        QString stored;
        QString shown;
    } cases[] = {
        {"full number", QStringLiteral("11010519491231002X"), QStringLiteral("110105 1949 1231 002X")},
        {"old 15-digit number", QStringLiteral("110105491231002"), QStringLiteral("110105 4912 3100 2")},
        {"shorter than the form expects", QStringLiteral("1101051949"), QStringLiteral("110105 1949")},
        {"one character", QStringLiteral("1"), QStringLiteral("1")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        record()->setApplierName(QStringLiteral("李四"));
        record()->setIdentifyID(c.stored);
        record()->setSnNumber(QStringLiteral("8800000001"));   // not 12 digits, as a server may hold it
        record()->saveToCache();
        open();
        EXPECT_EQ(idField()->text(), c.shown);
        EXPECT_EQ(snField()->text(), QStringLiteral("8800000001"));
        tapBack();
        const MerchantsInfo::Ptr again = restart();
        EXPECT_EQ(again->identifyID(), c.stored);
        EXPECT_EQ(again->applierName(), QStringLiteral("李四"));
        EXPECT_EQ(again->snNumber(), QStringLiteral("8800000001"));
    }
}

// The identity number as typed and as stored: upper case, no blanks, "*" read as "X"; a serial
// number is stored only at exactly 12 characters (an earlier one is cleared).
TEST_F(JudicialStepTest, TypedValuesAreNormalisedWhenStored)
{
    struct Case {
        QString identity;
        QString serial;
        QString storedIdentity;
        QString storedSerial;
    } cases[] = {
        {QStringLiteral("11010519491231002x"), QStringLiteral("880000000002"), QStringLiteral("11010519491231002X"),
         QStringLiteral("880000000002")},
        {QStringLiteral("11010519491231002*"), QStringLiteral("88000000000"), QStringLiteral("11010519491231002X"), QString()},
        {QStringLiteral("1101051949123100**"), QStringLiteral("8800000000011"), QStringLiteral("1101051949123100XX"), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.identity.toStdString());
        record()->setSnNumber(QStringLiteral("880000000003"));
        open();
        TestSurface::typeText(idField(), c.identity);
        ASSERT_TRUE(TestSurface::deleteAll(snField()));
        typeSerial(c.serial);
        tapBack();
        EXPECT_EQ(record()->identifyID(), c.storedIdentity);
        EXPECT_EQ(record()->snNumber(), c.storedSerial);
        EXPECT_EQ(record()->snNumber().isNull(), c.storedSerial.isNull());
        record()->setIdentifyID({});
    }
}

// The identity field groups as it is typed (6, 4, 4, rest), drops blanks, and puts the caret
// where the staff member expects it around the blanks.
TEST_F(JudicialStepTest, IdentityFieldGroupsAndPlacesTheCaret)
{
    open();
    TestSurface::typeText(idField(), QStringLiteral("110105194912310021"));
    EXPECT_EQ(idField()->text(), QStringLiteral("110105 1949 1231 0021"));

    struct Case {
        const char *name;
        QString before;
        int caret;
        QString typed;   // empty: delete backward
        QString after;
        int caretAfter;
    } cases[] = {
        {"blank at the end is dropped", QStringLiteral("110105"), 6, QStringLiteral(" "), QStringLiteral("110105"), 6},
        {"blank in the middle is dropped", QStringLiteral("110105 19"), 3, QStringLiteral(" "), QStringLiteral("110105 19"), 3},
        {"digit where a blank comes", QStringLiteral("110105"), 6, QStringLiteral("1"), QStringLiteral("110105 1"), 8},
        {"digit inside a group", QStringLiteral("110105 1949"), 2, QStringLiteral("9"), QStringLiteral("119010 5194 9"), 3},
        {"deleting the character behind a blank", QStringLiteral("110105 1949"), 8, QString(), QStringLiteral("110105 949"), 6},
        {"deleting behind the second blank", QStringLiteral("110105 1949 1231"), 13, QString(), QStringLiteral("110105 1949 231"), 11},
        {"deleting a plain digit", QStringLiteral("110105 1949"), 10, QString(), QStringLiteral("110105 199"), 9},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(TestSurface::deleteAll(idField()));
        TestSurface::typeText(idField(), QString(c.before).remove(QLatin1Char(' ')));
        ASSERT_EQ(idField()->text(), c.before);
        idField()->setCaretPosition(c.caret);
        if (c.typed.isEmpty())
            TestSurface::deleteBackward(idField());
        else
            TestSurface::typeCharacter(idField(), c.typed);
        EXPECT_EQ(idField()->text(), c.after);
        EXPECT_EQ(idField()->caretPosition(), c.caretAfter);
    }
}

// A separator typed into the name becomes the middle dot, always at the end of the name.
TEST_F(JudicialStepTest, NameSeparatorsBecomeTheMiddleDotAtTheEnd)
{
    open();
    for (const QString &separator : {QStringLiteral("，"), QStringLiteral(","), QStringLiteral("。"), QStringLiteral("."),
                                    QStringLiteral("、"), QStringLiteral("•")}) {
        SCOPED_TRACE(separator.toStdString());
        ASSERT_TRUE(TestSurface::deleteAll(nameField()));
        TestSurface::typeText(nameField(), QStringLiteral("阿依"));
        nameField()->setCaretPosition(1);
        TestSurface::typeCharacter(nameField(), separator);
        EXPECT_EQ(nameField()->text(), QStringLiteral("阿依·"));
    }
    ASSERT_TRUE(TestSurface::deleteAll(nameField()));
    TestSurface::typeText(nameField(), QStringLiteral("张"));
    TestSurface::typeCharacter(nameField(), QStringLiteral("，"));
    EXPECT_EQ(nameField()->text(), QStringLiteral("张·"));
}

// Each check runs when editing ends: the text turns red and the reason slides out under the row;
// typing again closes the strip. Nothing is said for an empty field.
TEST_F(JudicialStepTest, ChecksWhenEditingEndsShowRedTextAndTheReason)
{
    open();
    struct Case {
        const char *name;
        RegisterFormTextField *field;
        RegisterFormRow *row;
        QString typed;
        QString reason;   // empty: valid
    } cases[] = {
        {"empty name", nameField(), screen->merchantsNameRowView(), QString(), QString()},
        {"latin name", nameField(), screen->merchantsNameRowView(), QStringLiteral("Zhang"), QStringLiteral("请输入中文")},
        {"one-character name", nameField(), screen->merchantsNameRowView(), QStringLiteral("张"), QStringLiteral("请输入中文")},
        {"good name", nameField(), screen->merchantsNameRowView(), QStringLiteral("张三"), QString()},
        {"short identity", idField(), screen->merchantsIdRowView(), QStringLiteral("110105"), QStringLiteral("请输入真实有效的身份证号")},
        {"wrong check character", idField(), screen->merchantsIdRowView(), QStringLiteral("110105194912310021"),
         QStringLiteral("请输入真实有效的身份证号")},
        {"lower-case x", idField(), screen->merchantsIdRowView(), QStringLiteral("11010519491231002x"), QString()},
        {"11 digits", snField(), screen->merchantsSNNumberRow(), QStringLiteral("88000000000"),
         QStringLiteral("请输入POS机的SN号：12位数字")},
        {"13 digits", snField(), screen->merchantsSNNumberRow(), QStringLiteral("8800000000011"),
         QStringLiteral("请输入POS机的SN号：12位数字")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(TestSurface::deleteAll(c.field));
        if (c.field == snField())
            typeSerial(c.typed);
        else
            TestSurface::typeText(c.field, c.typed);
        EXPECT_TRUE(test::waitUntil([&c] { return !c.row->showingErrorView(); }));
        endEditing(c.field);
        EXPECT_EQ(stripText(c.row), c.reason);
        EXPECT_EQ(c.field->textColor(), c.reason.isEmpty() ? QColor(Qt::black) : ErrorRed);
    }

    // The strips move what lies below them; typing closes the strip again.
    ASSERT_TRUE(TestSurface::deleteAll(nameField()));
    TestSurface::typeText(nameField(), QStringLiteral("Zhang"));
    endEditing(nameField());
    ASSERT_TRUE(screen->merchantsNameRowView()->showingErrorView());
    const qreal nextY = screen->nextStepBtn()->y();
    TestSurface::typeText(nameField(), QStringLiteral("x"));
    EXPECT_TRUE(test::waitUntil([this] { return !screen->merchantsNameRowView()->showingErrorView(); }));
    EXPECT_EQ(screen->nextStepBtn()->y(), nextY - 44);
    EXPECT_EQ(nameField()->textColor(), QColor(Qt::black));
}

// Twelve digits close the keyboard about 0.1 s later; the field has no length limit.
TEST_F(JudicialStepTest, TwelveSerialDigitsCloseTheKeyboard)
{
    open();
    TestSurface::typeText(snField(), QStringLiteral("88000000000"));
    test::spin(50);
    EXPECT_TRUE(snField()->isEditing());
    TestSurface::typeCharacter(snField(), QStringLiteral("1"));
    EXPECT_TRUE(test::waitUntil([this] { return !snField()->isEditing(); }));
    EXPECT_FALSE(screen->merchantsSNNumberRow()->showingErrorView());
    TestSurface::typeText(snField(), QStringLiteral("23"));
    EXPECT_EQ(snField()->text(), QStringLiteral("88000000000123"));
}

// The serial-number check against each reply that matters.
TEST_F(JudicialStepTest, SerialCheckRepliesAsTheStaffMemberSeesThem)
{
    const QString json = QStringLiteral("application/json");
    struct Case {
        const char *name;
        test::Reply reply;
        QString title;     // the alert's; empty: none
        QString message;
        bool login;
    } cases[] = {
        {"free", test::Reply::ok(), QString(), QString(), false},
        {"bound elsewhere", test::Reply::refusal(QStringLiteral("SN号已被绑定"), QStringLiteral("2002")),
         QStringLiteral("SN号已被绑定"), QStringLiteral("错误编码：2002"), false},
        {"session expired", test::Reply::sessionExpired(), QString(), QString(), true},
        {"short", test::Reply::raw("{}", json), QStringLiteral("验证SN号出错"), QStringLiteral("连接失败,请检查你的网络设置"), false},
        {"not JSON", test::Reply::raw("<html>502 Bad Gateway</html>", QStringLiteral("text/html")),
         QStringLiteral("验证SN号出错"), QStringLiteral("连接失败,请检查你的网络设置"), false},
        {"cut off", test::Reply::raw("{\"returnCode\":0,\"result\":{\"sn\":", json), QStringLiteral("验证SN号出错"),
         QStringLiteral("连接失败,请检查你的网络设置"), false},
        {"server error", test::Reply::raw("Internal Server Error", QStringLiteral("text/plain"), 500),
         QStringLiteral("验证SN号出错"), QStringLiteral("连接失败,请检查你的网络设置"), false},
    };
    open();
    typeSerial(QStringLiteral("880000000001"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        shell->clear();
        server.clearRequests();
        server.on(SnPathPrefix + QStringLiteral("880000000001"), c.reply);
        screen->validationSNNumberAvailable();
        ASSERT_TRUE(test::waitUntil([this] { return !screen->runningRequest().isRunning(); }));
        TestSurface::settle();
        const test::RecordedRequest sent = server.last();
        EXPECT_EQ(sent.method, QStringLiteral("POST"));
        EXPECT_EQ(sent.field(QStringLiteral("access_token")), QStringLiteral("TOK-token-1"));
        EXPECT_EQ(alertTitle(), c.title);
        EXPECT_EQ(alertMessage(), c.message);
        EXPECT_EQ(shell->loginPresentedOver(screen), c.login);
        if (TestSurface::visibleAlert())
            TestSurface::tapAlertButton(0);
        TestSurface::settle();
    }
}

// Whatever lands in the serial field stays one path segment of the check's address.
TEST_F(JudicialStepTest, SerialIsOnePercentEncodedPathSegment)
{
    server.on(SnPathPrefix + QStringLiteral("12/../logout?x=1#a"), test::Reply::ok());
    open();
    // A text no number pad types: a user pastes it.
    TestSurface::paste(snField(), QStringLiteral("12/../logout?x=1#a"));
    ASSERT_EQ(snField()->text(), QStringLiteral("12/../logout?x=1#a"));
    screen->validationSNNumberAvailable();
    ASSERT_TRUE(test::waitUntil([this] { return server.count() == 1 && !screen->runningRequest().isRunning(); }));
    const test::RecordedRequest sent = server.last();
    EXPECT_EQ(sent.path, SnPathPrefix + QStringLiteral("12/../logout?x=1#a"));
    EXPECT_TRUE(sent.rawQuery.isEmpty());
    EXPECT_EQ(TestSurface::visibleAlert(), nullptr);
}

// A second check while one runs sends nothing; a reply that comes after the step is gone
// touches nothing.
TEST_F(JudicialStepTest, LateReplyAfterLeavingTouchesNothing)
{
    for (const test::Reply &reply : {test::Reply::refusal(), test::Reply::sessionExpired(),
                                     test::Reply::raw("oops", QStringLiteral("text/plain"))}) {
        server.clearRequests();
        shell->clear();
        server.on(SnPathPrefix + QStringLiteral("880000000001"), reply.heldBack());
        open();
        ASSERT_TRUE(TestSurface::deleteAll(snField()));   // the serial the last round left in the record
        typeSerial(QStringLiteral("880000000001"));
        screen->validationSNNumberAvailable();
        screen->validationSNNumberAvailable();
        ASSERT_TRUE(test::waitUntil([this] { return server.count() >= 1; }));
        tapBack();
        EXPECT_EQ(top(), hub.data());
        server.releaseHeldReplies();   // the answer comes after the step is gone
        test::spin(300);
        TestSurface::settle();
        EXPECT_EQ(server.count(), 1);
        EXPECT_EQ(TestSurface::visibleAlert(), nullptr);
        EXPECT_EQ(shell->loginCount(), 0);
        EXPECT_TRUE(screen.isNull());
    }
}

// In a correction with only the identity number rejected, the name and reader are locked and the
// identity number is flagged until its mark is opened elsewhere.
TEST_F(JudicialStepTest, CorrectionFlagsTheRejectedIdentityNumber)
{
    record()->setAuditStatus(false);
    record()->setAuditStatusDic(QVariantMap{{QStringLiteral("3"), false}});
    record()->setApplierName(QStringLiteral("张三"));
    record()->setIdentifyID(QStringLiteral("110105194912310021"));
    record()->setSnNumber(QStringLiteral("880000000001"));
    open();
    EXPECT_FALSE(nameField()->isEnabled());
    EXPECT_FALSE(snField()->isEnabled());
    EXPECT_TRUE(idField()->isEnabled());
    EXPECT_EQ(idField()->textColor(), ErrorRed);
    EXPECT_EQ(stripText(screen->merchantsIdRowView()), QStringLiteral("身份证号有误"));
    EXPECT_EQ(stripText(screen->merchantsNameRowView()), QString());
    EXPECT_FALSE(record()->errorClickedForKey(MerchantAuditKeyCardId));
    tapBack();

    // Once opened (acknowledged), the number is no longer flagged.
    record()->setErrorClickedForKey(MerchantAuditKeyCardId);
    open();
    EXPECT_FALSE(screen->merchantsIdRowView()->showingErrorView());
    EXPECT_EQ(idField()->textColor(), QColor(Qt::black));
}

// Without a hub in the stack, "返回" only saves.
TEST_F(JudicialStepTest, BackWithoutAHubOnlySaves)
{
    auto *alone = new CreateMerchantsJudicialInfoViewController;
    nav->setViewControllers({alone}, false);
    TestSurface::settle();
    TestSurface::typeText(alone->merchantsNameTextField(), QStringLiteral("王五"));
    tap(alone->navigationBarView()->leftButton());
    EXPECT_EQ(top(), alone);
    EXPECT_EQ(restart()->applierName(), QStringLiteral("王五"));
}

// The identity card's photo beside the form: shown when taken, asked for when not.
TEST_F(JudicialStepTest, IdentityPhotoIsShownOrAskedFor)
{
    open();
    tap(screen->checkIdentifyImageButton());
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alertMessage(), QStringLiteral("请先在“照片资料”中上传身份证照片"));
    EXPECT_EQ(TestSurface::alertButtonTitles(), QStringList{QStringLiteral("了解")});
    TestSurface::tapAlertButton(0);
    EXPECT_EQ(top(), screen.data());

    ASSERT_TRUE(takePhoto(MerchantsImageIdentifyFace));
    tap(screen->checkIdentifyImageButton());
    auto *page = qobject_cast<CheckConfirmImageViewController *>(top());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->selectingImage(), 0);
    EXPECT_EQ(page->photoPathForSelectingImage(0), record()->identifyFaceImagePath());
    EXPECT_EQ(kit::Analytics::events().count(QStringLiteral("checkIdentifyImageAction")), 2);
}

TEST_F(JudicialStepTest, Screenshot)
{
    record()->setApplierName(QStringLiteral("张三"));
    open();
    TestSurface::typeText(idField(), QStringLiteral("11010519491231002"));
    TestSurface::typeText(snField(), QStringLiteral("88000000"));
    endEditing(snField());
    test::saveScreenshot(window.get(), QStringLiteral("onboarding_judicial_step"));
    EXPECT_TRUE(screen->merchantsSNNumberRow()->showingErrorView());
    // The strip grows the reader block; the confirm button moves below it.
    EXPECT_GE(screen->nextStepBtn()->y(), screen->merchantsSNNumberView()->maxY());
}
