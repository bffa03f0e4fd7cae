// The add form against the business server on loopback: the "完成" rule, the mobile's grouping,
// the field checks, the shop photo (upload first, its path in the save), the fields of the save and
// what refusals and failures leave.
#include "ProspectFixture.h"

#include "core/Units.h"
#include "platform/Image.h"
#include "platform/ui/ProgressHUD.h"
#include "portfolio/prospects/AddMyBusinessViewController.h"

#include <QFile>
#include <algorithm>
#include <QPointer>
#include "support/FormDrag.h"
#include "support/InSight.h"
#include "support/TipRecorder.h"

using kit::TestSurface;
using test::Reply;
using namespace prospecttest;

namespace {

class AddProspectTest : public ProspectTest {
protected:
    AddMyBusinessViewController *openForm() { return show(new AddMyBusinessViewController); }
    static bool doneEnabled(AddMyBusinessViewController *form) { return form->navigationBarView()->rightButton()->isEnabled(); }
    static void fill(AddMyBusinessViewController *form, const QString &name, const QString &mobile)
    {
        TestSurface::typeText(form->merchantsNameTextField(), name);
        TestSurface::typeText(form->merchantsMobileTextField(), mobile);
        // A tap on the form's background ends the editing, as a user closes the keyboard.
        EXPECT_TRUE(TestSurface::tapBackground(form->view()));
        TestSurface::settle();
    }
    // A saved form pops itself and is deleted: the wait looks at it only while it is there.
    bool save(AddMyBusinessViewController *form)
    {
        const int before = server.count(EnterPath);
        const QPointer<AddMyBusinessViewController> guard(form);
        if (!TestSurface::tap(form->navigationBarView()->rightButton()))
            return false;
        return test::waitUntil(
            [&] { return server.count(EnterPath) == before + 1 && (!guard || !guard->runningRequest().isRunning()); });
    }
};

TEST_F(AddProspectTest, DoneNeedsAChineseNameAndAMobileAndTheChecksMarkTheFields)
{
    AddMyBusinessViewController *form = openForm();
    EXPECT_EQ(form->navigationBarView()->titleLabel()->text(), QStringLiteral("添加商机"));
    EXPECT_FALSE(doneEnabled(form));
    struct Case { const char *name; const char *mobile; bool enabled; };
    for (const Case &c : {Case{"张", "13800138000", false}, Case{"张a", "13800138000", false},
                          Case{"张三", "1380013800", false}, Case{"张三", "13800138000", true}}) {
        ASSERT_TRUE(TestSurface::deleteAll(form->merchantsNameTextField()));
        ASSERT_TRUE(TestSurface::deleteAll(form->merchantsMobileTextField()));
        fill(form, QString::fromUtf8(c.name), QString::fromUtf8(c.mobile));
        ASSERT_TRUE(test::waitUntil([&] { return doneEnabled(form) == c.enabled; })) << c.name << " " << c.mobile;
    }

    ASSERT_TRUE(TestSurface::deleteAll(form->merchantsNameTextField()));
    TestSurface::typeText(form->merchantsNameTextField(), QStringLiteral("张a"));
    ASSERT_TRUE(TestSurface::tapBackground(form->view()));
    TestSurface::settle();
    EXPECT_TRUE(form->merchantsNameRow()->showingErrorView());
    EXPECT_EQ(form->merchantsNameTextField()->textColor(), QColor(178, 56, 56));
    EXPECT_TRUE(TestSurface::visibleTexts(form->view()).contains(QStringLiteral("请输入中文")));
    TestSurface::typeText(form->merchantsRemarkTextField(), QStringLiteral("好"));
    ASSERT_TRUE(TestSurface::tapBackground(form->view()));
    TestSurface::settle();
    EXPECT_TRUE(form->merchantsRemarkRow()->showingErrorView());
}

// Each error strip pushes the rows below it down, past the window's foot on the short screen: the
// form grows with the strips out, so that the last row is still reached and typed into, and its own
// strip scrolled into sight; it shrinks again as they go. (The suite runs at both screen heights.)
TEST_F(AddProspectTest, WithTheStripsOutTheRemarkRowAndItsStripCanBeReached)
{
    AddMyBusinessViewController *form = openForm();
    kit::ScrollView *scroll = form->wrapContentScrollView();
    const qreal restingHeight = scroll->contentSize().height();
    // Each field left for the next by a tap on it, the last by a tap beside it.
    TestSurface::typeText(form->merchantsNameTextField(), QStringLiteral("a"));
    TestSurface::typeText(form->merchantsMobileTextField(), QStringLiteral("1"));
    TestSurface::typeText(form->merchantsShopNameTextField(), QStringLiteral("a"));
    ASSERT_TRUE(TestSurface::tapBackground(form->view()));
    TestSurface::settle();
    for (RegisterFormRow *row : {form->merchantsNameRow(), form->merchantsMobileRow(), form->merchantsShopNameRow()})
        ASSERT_TRUE(row->showingErrorView());

    // A tap on the remark row where a finger reaches it (typeText fails the test when none can).
    kit::TextField *remark = form->merchantsRemarkTextField();
    TestSurface::typeText(remark, QStringLiteral("好"));
    EXPECT_EQ(remark->text(), QStringLiteral("好"));
    EXPECT_TRUE(test::wholeInSight(remark)) << "form at " << scroll->contentOffset().y();
    ASSERT_TRUE(TestSurface::tapBackground(form->view()));
    TestSurface::settle();
    ASSERT_TRUE(form->merchantsRemarkRow()->showingErrorView());
    ASSERT_TRUE(test::dragToTheFoot(scroll));
    EXPECT_TRUE(test::wholeInSight(form->merchantsRemarkRow()->errorView())) << "form at " << scroll->contentOffset().y();
    EXPECT_TRUE(test::wholeInSight(remark));
    test::saveScreenshot(window.get(), QStringLiteral("prospect_add_every_strip_out"));

    // Corrected, the fields lose their strips, and the form is as long as at the start again.
    ASSERT_TRUE(TestSurface::deleteAll(form->merchantsNameTextField()));
    TestSurface::typeText(form->merchantsNameTextField(), QStringLiteral("张三"));
    ASSERT_TRUE(TestSurface::deleteAll(form->merchantsMobileTextField()));
    TestSurface::typeText(form->merchantsMobileTextField(), QStringLiteral("13800138000"));
    TestSurface::typeText(form->merchantsShopNameTextField(), QStringLiteral("店"));
    TestSurface::typeText(remark, QStringLiteral("店"));
    ASSERT_TRUE(TestSurface::tapBackground(form->view()));
    TestSurface::settle();
    ASSERT_TRUE(test::waitUntil([&] { return scroll->contentSize().height() == restingHeight; }))
        << scroll->contentSize().height() << " against " << restingHeight;
}

// However the strips come and go (each way a field's editing ends, a strip hidden while its field
// still edits, a failing field typed into and left at once, which hides its strip and shows it
// again in one go), the form is as long as its rows with the strips out now: never longer (a strip
// counted twice) nor shorter (one taken off twice), its foot the last row's, or its strip's, with
// the margin below. (The suite runs at both screen heights.)
TEST_F(AddProspectTest, TheFormIsAsLongAsItsRowsWithTheStripsOutNowWhateverTheirOrder)
{
    AddMyBusinessViewController *form = openForm();
    kit::ScrollView *scroll = form->wrapContentScrollView();
    const qreal resting = scroll->contentSize().height();
    kit::TextField *name = form->merchantsNameTextField();
    kit::TextField *mobile = form->merchantsMobileTextField();
    kit::TextField *shop = form->merchantsShopNameTextField();
    kit::TextField *address = form->merchantsShopAddressTextField();
    kit::TextField *remark = form->merchantsRemarkTextField();
    RegisterFormRow *last = form->merchantsRemarkRow();
    const QList<RegisterFormRow *> rows{form->merchantsNameRow(), form->merchantsMobileRow(), form->merchantsShopNameRow(),
                                        form->merchantsCityAddressRow(), last};
    auto tapBeside = [&] { ASSERT_TRUE(TestSurface::tapBackground(form->view())); };
    auto stripHidesWhileEditing = [&](kit::TextField *field, RegisterFormRow *row) {
        ASSERT_TRUE(test::waitUntil([&] { return !row->showingErrorView(); }));
        ASSERT_TRUE(field->isEditing());
    };

    const struct {
        const char *name;
        std::function<void()> act;
        int stripsOut;
    } steps[] = {
        {"a one-character remark, left by a tap beside", [&] { TestSurface::typeText(remark, QStringLiteral("x")); tapBeside(); }, 1},
        {"a Latin name, left by Return for the mobile",
         [&] { TestSurface::typeText(name, QStringLiteral("a")); ASSERT_TRUE(TestSurface::pressReturn(name)); }, 2},
        {"a one-digit mobile, left by Return for the shop name",
         [&] { TestSurface::typeText(mobile, QStringLiteral("1")); ASSERT_TRUE(TestSurface::pressReturn(mobile)); }, 3},
        {"a one-character shop name, left by Return",
         [&] { TestSurface::typeText(shop, QStringLiteral("a")); ASSERT_TRUE(TestSurface::pressReturn(shop)); }, 4},
        {"a short address, left by a tap beside", [&] { TestSurface::typeText(address, QStringLiteral("ab")); tapBeside(); }, 5},
        {"the failing mobile typed into and left at once, three times",
         [&] {
             for (int i = 0; i < 3; ++i) {
                 TestSurface::typeText(mobile, QStringLiteral("2"));
                 tapBeside();
             }
         },
         5},
        {"the name corrected, its strip gone while it edits",
         [&] {
             ASSERT_TRUE(TestSurface::tap(name));
             ASSERT_TRUE(TestSurface::deleteAll(name));
             TestSurface::typeText(name, QStringLiteral("张三"));
             stripHidesWhileEditing(name, rows[0]);
             tapBeside();
         },
         4},
        {"the remark long enough, its strip gone while it edits",
         [&] {
             TestSurface::typeText(remark, QStringLiteral("好"));
             stripHidesWhileEditing(remark, last);
             tapBeside();
         },
         3},
        {"the name wrong again", [&] { TestSurface::typeText(name, QStringLiteral("a")); tapBeside(); }, 4},
        {"the address long enough, left by Return for the remark",
         [&] {
             TestSurface::typeText(address, QStringLiteral("12号"));
             ASSERT_TRUE(TestSurface::pressReturn(address));
             ASSERT_TRUE(remark->isEditing());
             tapBeside();
         },
         3},
        {"the remark cut to one character again",
         [&] {
             ASSERT_TRUE(TestSurface::tap(remark));
             ASSERT_TRUE(TestSurface::deleteBackward(remark));
             tapBeside();
         },
         4},
        {"every field right",
         [&] {
             for (const auto &[field, text] : {std::pair{name, QStringLiteral("张三")}, std::pair{mobile, QStringLiteral("13800138000")},
                                               std::pair{shop, QStringLiteral("小店")}, std::pair{remark, QStringLiteral("好的")}}) {
                 ASSERT_TRUE(TestSurface::tap(field));
                 ASSERT_TRUE(TestSurface::deleteAll(field));
                 TestSurface::typeText(field, text);
             }
             tapBeside();
         },
         0},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.name);
        s.act();
        TestSurface::settle();
        int out = 0;
        for (RegisterFormRow *row : rows)
            out += row->showingErrorView() ? 1 : 0;
        ASSERT_EQ(out, s.stripsOut);
        EXPECT_EQ(scroll->contentSize().height(), resting + 44 * out);
        // At the foot: the last row whole, and its strip when it is out, with the margin below.
        ASSERT_TRUE(test::dragToTheFoot(scroll));
        EXPECT_TRUE(test::wholeInSight(remark)) << "form at " << scroll->contentOffset().y();
        if (last->showingErrorView()) {
            EXPECT_TRUE(test::wholeInSight(last->errorView())) << "form at " << scroll->contentOffset().y();
        }
        EXPECT_EQ(scroll->contentSize().height() - last->frame().bottom(), 15);
    }
}

TEST_F(AddProspectTest, TheMobileIsGroupedWhileTypedAndTheCaretSkipsTheBlanks)
{
    AddMyBusinessViewController *form = openForm();
    kit::TextField *mobile = form->merchantsMobileTextField();
    ASSERT_TRUE(TestSurface::tap(mobile));
    // The form applies every key itself (the field's own edit is refused), so only the text tells.
    for (const QChar digit : QStringLiteral("13800138000"))
        TestSurface::typeCharacter(mobile, QString(digit));
    EXPECT_EQ(mobile->text(), QStringLiteral("138 0013 8000"));
    EXPECT_EQ(mobile->caretPosition(), 13);
    // Deleting the digit after the second blank puts the caret before that blank.
    mobile->setCaretPosition(10);
    TestSurface::deleteBackward(mobile);
    EXPECT_EQ(mobile->text(), QStringLiteral("138 0013 000"));
    EXPECT_EQ(mobile->caretPosition(), 8);
}

TEST_F(AddProspectTest, ASaveWithOnlyNameAndMobileSendsEmptyTextsAndStatusThree)
{
    server.on(EnterPath, Reply::ok());
    AddMyBusinessViewController *form = openForm();
    fill(form, QStringLiteral("张三"), QStringLiteral("13800138000"));
    test::saveScreenshot(window.get(), QStringLiteral("prospect_add_form"));
    ASSERT_TRUE(save(form));
    const test::RecordedRequest sent = server.last(EnterPath);
    EXPECT_EQ(sent.method, QStringLiteral("POST"));
    QStringList keys;
    for (const auto &field : sent.form)
        keys << field.first;
    EXPECT_EQ(keys, (QStringList{"mchName", "phone", "shopName", "serviceType", "merchantAddr", "shopPIC", "status", "remark",
                                 "access_token"}));
    EXPECT_EQ(sent.field(QStringLiteral("mchName")), QStringLiteral("张三"));
    EXPECT_EQ(sent.field(QStringLiteral("phone")), QStringLiteral("13800138000"));
    for (const char *empty : {"shopName", "serviceType", "merchantAddr", "shopPIC", "remark"})
        EXPECT_EQ(sent.field(QString::fromLatin1(empty)), QString()) << empty;
    EXPECT_EQ(sent.field(QStringLiteral("status")), QStringLiteral("3"));
    EXPECT_EQ(sent.field(QStringLiteral("access_token")), kToken);
    ASSERT_TRUE(test::waitUntil([&] { return top() == root; })) << "the form pops after the save";
}

TEST_F(AddProspectTest, AStreetWithoutRegionAndAShortRemarkAreSentAsTyped)
{
    server.on(EnterPath, Reply::ok());
    AddMyBusinessViewController *form = openForm();
    fill(form, QStringLiteral("张三"), QStringLiteral("138 0013 8000"));
    TestSurface::typeText(form->merchantsShopAddressTextField(), QStringLiteral("东直门南大街 12 号"));
    TestSurface::typeText(form->merchantsRemarkTextField(), QStringLiteral("好"));
    ASSERT_TRUE(save(form));
    EXPECT_EQ(server.last(EnterPath).field(QStringLiteral("merchantAddr")), QStringLiteral("无\t东直门南大街 12 号"));
    EXPECT_EQ(server.last(EnterPath).field(QStringLiteral("remark")), QStringLiteral("好"));
}

TEST_F(AddProspectTest, ThePhotoIsUploadedFirstAndTheSaveSendsTheLastPath)
{
    ASSERT_TRUE(putPhotoInAlbum());
    server.on(UploadPath, Reply::ok(uploaded(QStringLiteral("/upload/first.png"))));
    server.on(EnterPath, Reply::ok());
    AddMyBusinessViewController *form = openForm();

    // Before name and mobile, and with a mobile of ten digits, the camera says why not.
    ASSERT_TRUE(TestSurface::tap(form->takePictureButton()));
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alertMessage(), QStringLiteral("您好，请确保你的姓名和手机号不为空，再继续！"));
    dismissAlert();
    fill(form, QStringLiteral("张三"), QStringLiteral("1380013800"));
    ASSERT_TRUE(TestSurface::tap(form->takePictureButton()));
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alertMessage(), QStringLiteral("您好，您的姓名或手机号格式不正确，请重新输入！"));
    dismissAlert();
    EXPECT_EQ(server.count(UploadPath), 0);

    TestSurface::typeText(form->merchantsMobileTextField(), QStringLiteral("0"));
    ASSERT_TRUE(TestSurface::tap(form->takePictureButton()));
    ASSERT_TRUE(pickAlbumPhoto());
    ASSERT_TRUE(test::waitUntil([&] { return form->callBackImagePath() == QStringLiteral("/upload/first.png"); }));
    EXPECT_EQ(form->pictureTipLabel()->text(), QStringLiteral("上传图片成功"));
    const test::RecordedRequest upload = server.last(UploadPath);
    EXPECT_EQ(upload.field(QStringLiteral("imageName")), QStringLiteral("myBusinesspicture"));
    EXPECT_FALSE(upload.hasField(QStringLiteral("access_token")));
    ASSERT_NE(upload.part(QStringLiteral("image")), nullptr);
    const QImage stored = kit::Image::readImage(Units::saveMyBusinessImageFolderPathWithImageBackString(QStringLiteral("13800138000")));
    ASSERT_FALSE(stored.isNull());
    EXPECT_LE(std::max(stored.width(), stored.height()), 640);

    // A second photo replaces the path once its upload is through; a refused third keeps it.
    server.on(UploadPath, Reply::ok(uploaded(QStringLiteral("/upload/second.png"))));
    ASSERT_TRUE(TestSurface::tap(form->takePictureButton()));
    ASSERT_TRUE(pickAlbumPhoto());
    ASSERT_TRUE(test::waitUntil([&] { return form->callBackImagePath() == QStringLiteral("/upload/second.png"); }));
    // An accepted upload that names no stored photo keeps the path and blames the answer. The
    // tip is brief under the test time scale, so it is recorded rather than looked for.
    server.on(UploadPath, Reply::ok(QJsonObject()));
    test::TipRecorder incomplete;
    ASSERT_TRUE(TestSurface::tap(form->takePictureButton()));
    ASSERT_TRUE(pickAlbumPhoto());
    ASSERT_TRUE(incomplete.waitFor(QStringLiteral("服务器返回的数据不完整,请稍后重试")));
    EXPECT_EQ(form->callBackImagePath(), QStringLiteral("/upload/second.png"));
    ASSERT_TRUE(waitForTipGone());
    server.on(UploadPath, Reply::refusal(QStringLiteral("图片太大"), QStringLiteral("2004")));
    ASSERT_TRUE(TestSurface::tap(form->takePictureButton()));
    ASSERT_TRUE(pickAlbumPhoto());
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alertTitle(), QStringLiteral("图片太大"));
    dismissAlert();
    ASSERT_TRUE(waitForTipGone());
    ASSERT_TRUE(save(form));
    EXPECT_EQ(server.last(EnterPath).field(QStringLiteral("shopPIC")), QStringLiteral("/upload/second.png"));
}

// An upload that fails, meets an expired login or comes back without a path keeps the path of the
// last good upload (the save sends it) and never claims success. A failure and an expiry show the
// network tip and no login; an answer without a path tells the user too.
TEST_F(AddProspectTest, AFailedOrPathlessUploadKeepsTheLastGoodPath)
{
    ASSERT_TRUE(putPhotoInAlbum());
    server.on(UploadPath, Reply::ok(uploaded(QStringLiteral("/upload/good.png"))));
    server.on(EnterPath, Reply::ok());
    AddMyBusinessViewController *form = openForm();
    fill(form, QStringLiteral("张三"), QStringLiteral("13800138000"));
    ASSERT_TRUE(TestSurface::tap(form->takePictureButton()));
    ASSERT_TRUE(pickAlbumPhoto());
    ASSERT_TRUE(test::waitUntil([&] { return form->callBackImagePath() == QStringLiteral("/upload/good.png"); }));
    ASSERT_TRUE(waitForTipGone());

    struct Case {
        const char *what;
        Reply reply;
        bool networkTip;   // else: some tip other than the upload's own busy tip
    };
    const Case cases[] = {
        {"server error", Reply::raw("Internal Server Error", QStringLiteral("text/plain"), 500), true},
        {"connection closed", Reply::closeUnanswered(), true},
        {"not JSON", Reply::raw("<html>502</html>", QStringLiteral("text/html")), true},
        {"session expired", Reply::sessionExpired(), true},
        {"no imagePath", Reply::ok(QJsonObject{}), false},
        {"empty imagePath", Reply::ok(uploaded(QString())), false},
        {"no result", Reply::ok(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        form->pictureTipLabel()->setText(QString());
        server.on(UploadPath, c.reply);
        const int before = server.count(UploadPath);
        test::TipRecorder tips;
        ASSERT_TRUE(TestSurface::tap(form->takePictureButton()));
        ASSERT_TRUE(pickAlbumPhoto());
        ASSERT_TRUE(test::waitUntil([&] { return server.count(UploadPath) == before + 1; }));
        if (c.networkTip) {
            ASSERT_TRUE(tips.waitFor(NetworkTip));
        } else {
            // The text of that tip is the screen's own; it must be there, and it is not the
            // upload's busy tip.
            ASSERT_TRUE(test::waitUntil([&] {
                return std::any_of(tips.texts().cbegin(), tips.texts().cend(),
                                   [](const QString &t) { return t != QStringLiteral("正在上传照片"); });
            }));
        }
        ASSERT_TRUE(waitForTipGone());
        EXPECT_EQ(TestSurface::visibleAlert(), nullptr);
        EXPECT_EQ(form->callBackImagePath(), QStringLiteral("/upload/good.png"));
        EXPECT_NE(form->pictureTipLabel()->text(), QStringLiteral("上传图片成功"));
    }
    EXPECT_EQ(shell->loginCount(), 0);
    ASSERT_TRUE(save(form));
    EXPECT_EQ(server.last(EnterPath).field(QStringLiteral("shopPIC")), QStringLiteral("/upload/good.png"));
}

TEST_F(AddProspectTest, RefusedOrFailedSavesKeepTheFormAndAnExpiryShowsNoLogin)
{
    AddMyBusinessViewController *form = openForm();
    fill(form, QStringLiteral("张三"), QStringLiteral("13800138000"));
    server.on(EnterPath, Reply::refusal(QStringLiteral("商户已存在"), QStringLiteral("3007")));
    ASSERT_TRUE(save(form));
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alertMessage(), QStringLiteral("错误编码：3007"));
    dismissAlert();
    for (const Reply &reply : {Reply::sessionExpired(), Reply::raw("oops", QStringLiteral("text/plain"), 500)}) {
        server.on(EnterPath, reply);
        test::TipRecorder tips;
        ASSERT_TRUE(save(form));
        ASSERT_TRUE(tips.waitFor(NetworkTip));
        ASSERT_TRUE(waitForTipGone());
    }
    EXPECT_EQ(shell->loginCount(), 0);
    EXPECT_EQ(top(), form);
    EXPECT_EQ(form->merchantsNameTextField()->text(), QStringLiteral("张三"));
}

} // namespace
