// The follow-up page against the business server on loopback: what a loaded prospect shows, the
// status changes with their refusals and failures, edit mode and its save, the remarks (sizes,
// deletion, the remark form) and the text and call buttons.
#include "ProspectFixture.h"

#include "core/Units.h"
#include "core/merchants/BusinessScope.h"
#include "platform/RunLoop.h"
#include "platform/UrlOpener.h"
#include "platform/ui/TextField.h"
#include "portfolio/prospects/AddMerchantsBusinessScopeViewController.h"
#include "portfolio/prospects/AddRemarkViewController.h"
#include "portfolio/prospects/FollowUpViewController.h"
#include "portfolio/prospects/MyBusinessCheckImageViewController.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include "support/FormDrag.h"
#include "support/InSight.h"
#include "support/TipRecorder.h"

using kit::TestSurface;
using test::Reply;
using namespace prospecttest;

namespace {

QJsonObject detail(const QJsonObject &changes = {})
{
    QJsonObject p{{QStringLiteral("id"), 31},
                  {QStringLiteral("mchName"), QStringLiteral("王小明")},
                  {QStringLiteral("phone"), QStringLiteral("13800138001")},
                  {QStringLiteral("shopName"), QStringLiteral("小明便利店")},
                  {QStringLiteral("shopPIC"), QStringLiteral("/upload/shop.png")},
                  {QStringLiteral("serviceType"), 5},
                  {QStringLiteral("merchantAddr"), QStringLiteral("北京市北京市东城区\t东直门南大街 12 号")},
                  {QStringLiteral("status"), 3},
                  {QStringLiteral("remarks"), QJsonArray{remark(71, QStringLiteral("周五再来")), remark(QStringLiteral("72"), QStringLiteral("带宣传单")),
                                                         remark(73, QStringLiteral("已演示"))}}};
    // QJsonObject::insert replaces a key that is already there, so a change set to
    // QJsonValue::Null leaves the key present with a null value rather than removing it; a key not
    // in the base record is added.
    for (auto it = changes.begin(); it != changes.end(); ++it)
        p.insert(it.key(), it.value());
    return p;
}

// Fixture for the follow-up page. Each test opens the page through openPage, so every test starts
// from the same loaded prospect unless it passes its own record.
class FollowUpTest : public ProspectTest {
protected:
    void SetUp() override
    {
        ProspectTest::SetUp();
        // Stores a one-entry scope list whose id 5 matches the record's serviceType 5, so the
        // loaded page can name the scope 批发零售 from local data.
        auto scope = std::make_shared<BusinessScope>();
        scope->setScopeId(5);
        scope->setName(QStringLiteral("批发零售"));
        ASSERT_TRUE(AddMerchantsBusinessScopeViewController::saveBusinessScopeDataToLocalWithArrary({scope}));
    }
    // The detail reply is registered before the page is created, so the page's first load is
    // answered with this record. A test that wants a different reply later must call server.on
    // again.
    FollowUpViewController *openPage(const QJsonObject &prospect = detail())
    {
        server.on(DetailPath, Reply::ok(prospect));
        auto *page = new FollowUpViewController;
        page->setBusinessId(31);
        show(page);
        // EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions returning
        // void. The wait ends once the page holds id 31 and has no request in flight, so callers
        // see a fully loaded page.
        EXPECT_TRUE(test::waitUntil([page] { return page->MerchantBusinessId() == 31 && !page->runningRequest().isRunning(); }));
        TestSurface::settle();
        return page;
    }
    // Opens the status popup, checks that it is attached to a view, and picks a row. Rows follow
    // the picker order 跟进中, 待联系, 已开通, 放弃跟进: row 1 sends value "2" and row 3 sends "0", as the
    // tests below check.
    static void chooseStatus(FollowUpViewController *page, int row)
    {
        ASSERT_TRUE(TestSurface::tap(page->followUpStatusButton()));
        TestSurface::settle();
        ASSERT_NE(page->modalPopView()->superview(), nullptr);
        ASSERT_TRUE(TestSurface::selectRow(page->statusTabelview(), kit::IndexPath(0, row)));
        TestSurface::settle();
    }
    // True once the page's running request has finished, or false if the wait times out. Tests use
    // it to wait for a load or a change to complete before checking the page.
    static bool idle(FollowUpViewController *page)
    {
        return test::waitUntil([page] { return !page->runningRequest().isRunning(); });
    }
};

TEST_F(FollowUpTest, ALoadedProspectFillsThePageAndItsRemarksSizeIt)
{
    FollowUpViewController *page = openPage();
    // The prospect id goes out as a query value on the detail request, not in a body.
    EXPECT_EQ(server.last(DetailPath).queryValue(QStringLiteral("id")), QStringLiteral("31"));
    EXPECT_EQ(page->merchantsNameTextField()->text(), QStringLiteral("王小明"));
    // The stored digits 13800138001 are shown split into groups of 3, 4 and 4. Sends and URLs
    // elsewhere use the ungrouped digits.
    EXPECT_EQ(page->merchantsMobileTextField()->text(), QStringLiteral("138 0013 8001"));
    EXPECT_FALSE(page->merchantsNameTextField()->isEnabled());
    EXPECT_EQ(page->pictureTipLabel()->text(), QStringLiteral("已上传图片"));
    EXPECT_TRUE(page->checkPictureButton()->isEnabled());
    EXPECT_EQ(page->businessTipLabel()->text(), QStringLiteral("批发零售"));
    // The address is split at its tab: the part before it becomes the city button's title and the
    // part after it fills the address field.
    EXPECT_EQ(page->selectMerchantShopCityButton()->currentTitle(), QStringLiteral("北京市北京市东城区"));
    EXPECT_EQ(page->merchantsShopAddressTextField()->text(), QStringLiteral("东直门南大街 12 号"));
    EXPECT_EQ(page->followUpStatusLabel()->text(), QStringLiteral("跟进中"));
    // Three one-line remarks of 49 points each.
    EXPECT_EQ(page->wrapContentScrollView()->contentSize(), QSizeF(320, 651));
    // 147 is 3 × 49. The content height 651 checked above is the page's bare 504 points plus these
    // 147.
    EXPECT_EQ(page->remarkTabelView()->height(), FollowUpViewController::RemarkTableLayoutHeight + 147);
    test::saveScreenshot(window.get(), QStringLiteral("prospect_follow_up"));

    // Loading the same record again must not add the remarks' height a second time. The table's
    // height after the reload equals its height after the first load.
    page->getMyBusinessDetailWithCompletionBlock({});
    ASSERT_TRUE(idle(page));
    EXPECT_EQ(page->remarkTabelView()->height(), FollowUpViewController::RemarkTableLayoutHeight + 147);
}

TEST_F(FollowUpTest, AProspectWithoutPhotoScopeOrRegionShowsThePlaceholders)
{
    // A null photo, a scope id (99) that is not in the stored list, the region placeholder 无 and
    // null remarks together make the page show its placeholder texts.
    FollowUpViewController *page = openPage(detail({{QStringLiteral("shopPIC"), QJsonValue::Null},
                                                    {QStringLiteral("serviceType"), 99},
                                                    {QStringLiteral("merchantAddr"), QStringLiteral("无\t朝阳路 88 号")},
                                                    {QStringLiteral("remarks"), QJsonValue::Null}}));
    EXPECT_EQ(page->pictureTipLabel()->text(), QStringLiteral("未上传图片"));
    EXPECT_FALSE(page->checkPictureButton()->isEnabled());
    EXPECT_EQ(page->businessTipLabel()->text(), QStringLiteral("选择经营范围"));
    EXPECT_EQ(page->selectMerchantShopCityButton()->currentTitle(), QStringLiteral("选择省市区"));
    EXPECT_EQ(page->merchantsShopAddressTextField()->text(), QStringLiteral("朝阳路 88 号"));
    // With null remarks nothing is added for remarks, so the content is exactly ContentHeight (651
    // − 147 = 504 in the test above).
    EXPECT_EQ(page->wrapContentScrollView()->contentSize(), QSizeF(320, FollowUpViewController::ContentHeight));
}

TEST_F(FollowUpTest, BeforeAnyScopeListWasLoadedThePackagesListNamesTheScope)
{
    // Deletes the list that SetUp stored. The scope name and the file checked below must therefore
    // come from a fresh fetch, here for a serviceType sent as the text "12".
    ASSERT_TRUE(QFile::remove(Units::saveBusinessScopeDataToLocalPlistPath()));
    FollowUpViewController *page = openPage(detail({{QStringLiteral("serviceType"), QStringLiteral("12")}}));
    EXPECT_EQ(page->businessTipLabel()->text(), QStringLiteral("批发零售"));
    EXPECT_TRUE(QFileInfo::exists(Units::saveBusinessScopeDataToLocalPlistPath()));
}

TEST_F(FollowUpTest, AStatusChoiceIsSentAtOnceAndARefusalTakesTheLabelBack)
{
    FollowUpViewController *page = openPage();
    server.on(StatusPath, Reply::ok());
    chooseStatus(page, 3);
    ASSERT_TRUE(test::waitUntil([&] { return server.count(StatusPath) == 1; }));
    EXPECT_EQ(server.last(StatusPath).queryValue(QStringLiteral("id")), QStringLiteral("31"));
    // Row 3 (放弃跟进) is sent as status "0" together with the prospect id, both as query values.
    EXPECT_EQ(server.last(StatusPath).queryValue(QStringLiteral("status")), QStringLiteral("0"));
    ASSERT_TRUE(idle(page));
    EXPECT_EQ(page->followUpStatusLabel()->text(), QStringLiteral("放弃跟进"));
    EXPECT_EQ(page->modalPopView()->superview(), nullptr);

    // A refusal carries its message and code. The alert shows the message, and the label and
    // followUpStatusString must stay at the last accepted choice, not at the refused row 1.
    server.on(StatusPath, Reply::refusal(QStringLiteral("状态不可修改"), QStringLiteral("3010")));
    chooseStatus(page, 1);
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alertTitle(), QStringLiteral("状态不可修改"));
    dismissAlert();
    EXPECT_EQ(page->followUpStatusLabel()->text(), QStringLiteral("放弃跟进"));
    EXPECT_EQ(page->followUpStatusString(), QStringLiteral("0"));

    // An expired session brings up the login over the page, and the status value stays "0" instead
    // of taking row 2's value.
    server.on(StatusPath, Reply::sessionExpired());
    chooseStatus(page, 2);
    ASSERT_TRUE(test::waitUntil([&] { return shell->loginPresentedOver(page); }));
    EXPECT_EQ(page->followUpStatusString(), QStringLiteral("0"));
}

TEST_F(FollowUpTest, AStatusChosenWhileTheProspectLoadsIsSentAfterTheLoad)
{
    // heldBack keeps the detail load running, so a status choice made now arrives while a request
    // is still in flight.
    server.on(DetailPath, Reply::ok(detail()).heldBack());
    server.on(StatusPath, Reply::ok());
    auto *page = new FollowUpViewController;
    page->setBusinessId(31);
    show(page);
    ASSERT_TRUE(test::waitUntil([&] { return server.count(DetailPath) == 1; }));
    chooseStatus(page, 1);   // "待联系"
    // The 30-unit spin gives a premature send time to reach the server before the count is
    // checked.
    test::spin(30);
    EXPECT_EQ(server.count(StatusPath), 0);
    // The choice is remembered as pending. Releasing the held reply below lets the load finish,
    // and only then does the status request go out, carrying row 1's value "2".
    EXPECT_TRUE(page->isNeedUpdateFollowStatus());
    server.releaseHeldReplies();
    ASSERT_TRUE(test::waitUntil([&] { return server.count(StatusPath) == 1; }));
    EXPECT_EQ(server.last(StatusPath).queryValue(QStringLiteral("status")), QStringLiteral("2"));
    ASSERT_TRUE(idle(page));
    EXPECT_EQ(page->followUpStatusLabel()->text(), QStringLiteral("待联系"));
}

TEST_F(FollowUpTest, EditModeSavesTheLoadedValuesWithTheChangesAndNoRemark)
{
    FollowUpViewController *page = openPage();
    // Outside edit mode the pickers and the camera do nothing.
    ASSERT_TRUE(TestSurface::tap(page->businessScopeButton()));
    EXPECT_FALSE(TestSurface::tap(page->takePictureButton()));
    TestSurface::settle();
    EXPECT_EQ(top(), page);
    EXPECT_EQ(TestSurface::visibleActionSheet(), nullptr);

    // The right bar button toggles edit mode; its title changes to 完成 while editing, and a second
    // tap saves.
    ASSERT_TRUE(TestSurface::tap(page->navigationBarView()->rightButton()));
    EXPECT_EQ(page->navigationBarView()->rightButton()->currentTitle(), QStringLiteral("完成"));
    EXPECT_TRUE(page->merchantsNameTextField()->isEnabled());
    EXPECT_TRUE(page->checkPictureButton()->isHidden());
    EXPECT_FALSE(page->takePictureButton()->isHidden());
    EXPECT_TRUE(page->remarkTabelView()->isEditing());

    ASSERT_TRUE(TestSurface::deleteAll(page->merchantsNameTextField()));
    TestSurface::typeText(page->merchantsNameTextField(), QStringLiteral("王大明"));
    // Ending the text edit with a tap beside the field commits the typed name before the save is
    // tapped.
    ASSERT_TRUE(TestSurface::tapBackground(page->view()));
    server.on(EnterPath, Reply::ok());
    ASSERT_TRUE(TestSurface::tap(page->navigationBarView()->rightButton()));
    ASSERT_TRUE(test::waitUntil([&] { return server.count(EnterPath) == 1; }));
    // The save sends the loaded values as form fields, with only the name changed. The phone goes
    // as plain digits, the address as region, tab and street, and the status unchanged as "3".
    const test::RecordedRequest sent = server.last(EnterPath);
    EXPECT_EQ(sent.field(QStringLiteral("id")), QStringLiteral("31"));
    EXPECT_EQ(sent.field(QStringLiteral("mchName")), QStringLiteral("王大明"));
    EXPECT_EQ(sent.field(QStringLiteral("phone")), QStringLiteral("13800138001"));
    EXPECT_EQ(sent.field(QStringLiteral("serviceType")), QStringLiteral("5"));
    EXPECT_EQ(sent.field(QStringLiteral("merchantAddr")), QStringLiteral("北京市北京市东城区\t东直门南大街 12 号"));
    EXPECT_EQ(sent.field(QStringLiteral("shopPIC")), QStringLiteral("/upload/shop.png"));
    EXPECT_EQ(sent.field(QStringLiteral("status")), QStringLiteral("3"));
    // A save made from edit mode carries no remark field at all, not even an empty one.
    EXPECT_FALSE(sent.hasField(QStringLiteral("remark")));
    // A successful save takes the navigation back to the root screen.
    ASSERT_TRUE(test::waitUntil([&] { return top() == root; }));
}

// In edit mode the strips of the four fields push the follow-up row and the remarks down: the page
// grows with them, also when the prospect is loaded again meanwhile, so that the last remark can
// still be scrolled into sight, and the page is as long as before once they are gone. (The suite
// runs at both screen heights.)
TEST_F(FollowUpTest, WithTheStripsOutTheLastRemarkCanStillBeReached)
{
    FollowUpViewController *page = openPage();
    kit::ScrollView *form = page->wrapContentScrollView();
    // The height before edit mode is the target the page must return to once every strip is gone.
    const qreal restingHeight = form->contentSize().height();
    ASSERT_TRUE(TestSurface::tap(page->navigationBarView()->rightButton()));
    TestSurface::settle();
    // For each field, a value the form refuses (so its row shows an error strip) and one it
    // accepts. The address field's strip is shown on the city-address row.
    const struct {
        kit::TextField *field;
        RegisterFormRow *row;
        QString refused, taken;
    } fields[] = {{page->merchantsNameTextField(), page->merchantsNameRow(), QStringLiteral("a"), QStringLiteral("王大明")},
                  {page->merchantsMobileTextField(), page->merchantsMobileRow(), QStringLiteral("1"), QStringLiteral("13800138002")},
                  {page->merchantsShopNameTextField(), page->merchantsShopNameRow(), QStringLiteral("a"), QStringLiteral("大明商店")},
                  {page->merchantsShopAddressTextField(), page->merchantsCityAddressRow(), QStringLiteral("ab"),
                   QStringLiteral("东直门南大街")}};
    for (const auto &f : fields) {
        ASSERT_TRUE(TestSurface::deleteAll(f.field));
        TestSurface::typeText(f.field, f.refused);
    }
    // The tap beside the fields ends editing, which is when the rows decide whether to show their
    // strips.
    ASSERT_TRUE(TestSurface::tapBackground(page->view()));
    TestSurface::settle();
    for (const auto &f : fields)
        ASSERT_TRUE(f.row->showingErrorView());

    kit::TableView *remarks = page->remarkTabelView();
    const kit::IndexPath last(0, remarks->numberOfRowsInSection(0) - 1);
    // Two passes: the first checks the page as typed, and the reload at the end of that pass makes
    // the second check the page after the prospect was loaded again with the strips still out.
    for (const char *when : {"as typed", "loaded again"}) {
        SCOPED_TRACE(when);
        ASSERT_TRUE(test::dragToTheFoot(form));
        kit::TableViewCell *cell = remarks->cellForRowAtIndexPath(last);
        ASSERT_NE(cell, nullptr);
        EXPECT_TRUE(test::wholeInSight(cell)) << "page at " << form->contentOffset().y();
        page->getMyBusinessDetailWithCompletionBlock({});
        ASSERT_TRUE(idle(page));
        TestSurface::settle();
    }

    // Corrected, the fields lose their strips, and the page is as long as at the start again.
    for (const auto &f : fields) {
        ASSERT_TRUE(TestSurface::deleteAll(f.field));
        TestSurface::typeText(f.field, f.taken);
    }
    ASSERT_TRUE(TestSurface::tapBackground(page->view()));
    TestSurface::settle();
    // Polled rather than checked once, with both heights printed if the wait times out.
    ASSERT_TRUE(test::waitUntil([&] { return form->contentSize().height() == restingHeight; }))
        << form->contentSize().height() << " against " << restingHeight;
}

// The page's length in edit mode follows both its strips and its remarks as they change under it:
// a remark added through the remark form, one deleted on the page, a return from the remark form
// that finds none left, strips shown and hidden in between. Each load sizes the page for its
// remarks and the strips out then; a deletion and an empty list leave the remarks' share as it
// was; the strips add their 44 points each and take them off again, never twice. The remark
// list ends with the page, and its last row can be scrolled into sight. (The suite runs at both
// screen heights.)
TEST_F(FollowUpTest, ThePageIsAsLongAsItsRemarksAndStripsAcrossReloads)
{
    FollowUpViewController *page = openPage();
    kit::ScrollView *form = page->wrapContentScrollView();
    kit::TableView *remarks = page->remarkTabelView();
    ASSERT_TRUE(TestSurface::tap(page->navigationBarView()->rightButton()));   // edit mode
    TestSurface::settle();
    // The four rows whose error strips are counted after each step.
    const QList<RegisterFormRow *> rows{page->merchantsNameRow(), page->merchantsMobileRow(), page->merchantsShopNameRow(),
                                        page->merchantsCityAddressRow()};
    // The field's text replaced, and the field left by a tap beside it.
    auto leaveWith = [&](kit::TextField *field, const QString &text) {
        ASSERT_TRUE(TestSurface::tap(field));
        ASSERT_TRUE(TestSurface::deleteAll(field));
        TestSurface::typeText(field, text);
        ASSERT_TRUE(TestSurface::tapBackground(page->view()));
    };
    // Through the remark form: a remark sent, or the form left by "返回"; either way the page loads
    // the prospect as the server has it then.
    auto throughTheRemarkForm = [&](const QJsonArray &remarksThen, bool send) {
        // The reply is replaced before the form opens, so the reload that follows the return from
        // the form gets remarksThen.
        server.on(DetailPath, Reply::ok(detail({{QStringLiteral("remarks"), remarksThen}})));
        server.on(AddRemarkPath, Reply::ok());
        const int loads = server.count(DetailPath);
        ASSERT_TRUE(TestSurface::tap(page->addRemarkButton()));
        TestSurface::settle();
        auto *remarkForm = dynamic_cast<AddRemarkViewController *>(top());
        ASSERT_NE(remarkForm, nullptr);
        if (send) {
            TestSurface::typeText(remarkForm->remarkTextView(), QStringLiteral("下周送样品"));
            // The done button turns on only a moment after typing, so the wait keeps the tap from
            // landing on a disabled button.
            ASSERT_TRUE(test::waitUntil([&] { return remarkForm->navigationBarView()->rightButton()->isEnabled(); }));
            ASSERT_TRUE(TestSurface::tap(remarkForm->navigationBarView()->rightButton()));
        } else {
            ASSERT_TRUE(TestSurface::tap(remarkForm->navigationBarView()->leftButton()));
        }
        ASSERT_TRUE(test::waitUntil([&] { return top() == page && server.count(DetailPath) == loads + 1; }));
        ASSERT_TRUE(idle(page));
    };
    QJsonArray four = detail().value(QStringLiteral("remarks")).toArray();
    four.append(remark(74, QStringLiteral("下周送样品")));
    // Each one-line remark row is 49 points high.
    const qreal threeRows = 3 * 49, fourRows = 4 * 49;

    // Each step acts, then states how many strips should be out, what the remarks add to the
    // height, and how many rows the table should have. For example, "a remark deleted on the page"
    // expects 504 + 196 + 3 × 44 = 832, although only three rows remain. "The server holding
    // three" then expects 504 + 147 + 4 × 44 = 827.
    const struct {
        const char *name;
        std::function<void()> act;
        int stripsOut;
        qreal remarksShare;   // what the remarks add to the page's 504 points
        int remarkRows;
    } steps[] = {
        {"the name and the mobile left wrong",
         [&] {
             leaveWith(page->merchantsNameTextField(), QStringLiteral("a"));
             leaveWith(page->merchantsMobileTextField(), QStringLiteral("1"));
         },
         2, threeRows, 3},
        {"a remark added through the remark form", [&] { throughTheRemarkForm(four, true); }, 2, fourRows, 4},
        {"the shop name left wrong", [&] { leaveWith(page->merchantsShopNameTextField(), QStringLiteral("a")); }, 3, fourRows, 4},
        {"a remark deleted on the page",
         [&] {
             server.on(DelRemarkPath, Reply::ok());
             ASSERT_TRUE(TestSurface::deleteRow(remarks, kit::IndexPath(0, 0)));
             ASSERT_TRUE(test::waitUntil([&] { return page->remarkArray().size() == 3; }));
         },
         3, fourRows, 3},
        {"the remark form left by 返回, the server holding no remarks", [&] { throughTheRemarkForm(QJsonArray{}, false); }, 3,
         fourRows, 0},
        {"the address left wrong", [&] { leaveWith(page->merchantsShopAddressTextField(), QStringLiteral("ab")); }, 4, fourRows, 0},
        {"the remark form left by 返回, the server holding three",
         [&] { throughTheRemarkForm(detail().value(QStringLiteral("remarks")).toArray(), false); }, 4, threeRows, 3},
        {"every field right",
         [&] {
             for (const auto &[field, text] : {std::pair{page->merchantsNameTextField(), QStringLiteral("王大明")},
                                               std::pair{page->merchantsMobileTextField(), QStringLiteral("13800138002")},
                                               std::pair{page->merchantsShopNameTextField(), QStringLiteral("大明商店")},
                                               std::pair{page->merchantsShopAddressTextField(), QStringLiteral("东直门南大街")}})
                 leaveWith(field, text);
         },
         0, threeRows, 3},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.name);
        s.act();
        TestSurface::settle();
        // Counts the rows currently showing a strip, to compare against the step's expected
        // stripsOut.
        int out = 0;
        for (RegisterFormRow *row : rows)
            out += row->showingErrorView() ? 1 : 0;
        ASSERT_EQ(out, s.stripsOut);
        ASSERT_EQ(remarks->numberOfRowsInSection(0), s.remarkRows);
        // The expected height is the bare page, plus the remarks' share, plus 44 points for each
        // strip now out. A strip counted twice or never taken off would break this equality.
        EXPECT_EQ(form->contentSize().height(), FollowUpViewController::ContentHeight + s.remarksShare + 44 * out);
        // The remark table must end exactly where the scrollable content ends.
        EXPECT_EQ(remarks->frame().bottom(), form->contentSize().height());
        ASSERT_TRUE(test::dragToTheFoot(form));
        // With no rows there is no last cell to bring into sight, so the check is skipped.
        if (s.remarkRows > 0) {
            kit::TableViewCell *cell = remarks->cellForRowAtIndexPath(kit::IndexPath(0, s.remarkRows - 1));
            ASSERT_NE(cell, nullptr);
            EXPECT_TRUE(test::wholeInSight(cell)) << "page at " << form->contentOffset().y();
        }
    }
}

TEST_F(FollowUpTest, APhotoThatCannotBeWrittenIsNotUploadedInPlaceOfTheLastOne)
{
    ASSERT_TRUE(putPhotoInAlbum());
    // The upload reply is ready from the start. The first pick must still never reach it, while
    // the second pick uses it.
    server.on(UploadPath, Reply::ok(uploaded(QStringLiteral("/upload/new.png"))));
    FollowUpViewController *page = openPage();
    ASSERT_TRUE(TestSurface::tap(page->navigationBarView()->rightButton()));
    // The staging file cannot be replaced (a folder stands in its place).
    ASSERT_TRUE(QDir().mkpath(Units::saveMyBusinessImageFolderPathWithImageBackString(QStringLiteral("temp")) + QStringLiteral("/x")));
    // Records the tips shown from here on, so the save-failure message can be awaited.
    test::TipRecorder tips;
    ASSERT_TRUE(TestSurface::tap(page->takePictureButton()));
    ASSERT_TRUE(pickAlbumPhoto());
    EXPECT_TRUE(tips.waitFor(QStringLiteral("照片保存失败，请重新选择")));
    test::spin(30);
    EXPECT_EQ(server.count(UploadPath), 0);
    // The failed pick keeps the previously loaded photo path, and nothing replaces it with an
    // upload.
    EXPECT_EQ(page->callBackImagePath(), QStringLiteral("/upload/shop.png"));
    EXPECT_EQ(top(), page) << "a picked photo does not reload the page";

    // With the blocking folder gone, the same pick stages the photo, uploads it, and adopts the
    // server's new path.
    ASSERT_TRUE(QDir(Units::saveMyBusinessImageFolderPathWithImageBackString(QStringLiteral("temp"))).removeRecursively());
    ASSERT_TRUE(TestSurface::tap(page->takePictureButton()));
    ASSERT_TRUE(pickAlbumPhoto());
    ASSERT_TRUE(test::waitUntil([&] { return page->callBackImagePath() == QStringLiteral("/upload/new.png"); }));
    EXPECT_EQ(page->pictureTipLabel()->text(), QStringLiteral("上传图片成功"));
    // The viewer button stays hidden here because the page is still in edit mode.
    EXPECT_TRUE(page->checkPictureButton()->isHidden());
}

TEST_F(FollowUpTest, APhoneThatIsNoMobileDisablesEditAfterATapOutside)
{
    // 010-1234 is a phone number that is not a mobile. The record loads normally and edit is still
    // enabled at first.
    FollowUpViewController *page = openPage(detail({{QStringLiteral("phone"), QStringLiteral("010-1234")}}));
    EXPECT_TRUE(page->navigationBarView()->rightButton()->isEnabled());
    // Leaving the field with a tap outside is what turns the edit button off.
    ASSERT_TRUE(TestSurface::tapBackground(page->view()));
    EXPECT_FALSE(page->navigationBarView()->rightButton()->isEnabled());
    ASSERT_TRUE(TestSurface::tap(page->messageButton()));
    // No sms URL is opened for a number that is not a mobile.
    EXPECT_TRUE(kit::UrlOpener::openedUrls().isEmpty());
}

TEST_F(FollowUpTest, TextAndCallOpenTheMerchantsNumber)
{
    FollowUpViewController *page = openPage();
    ASSERT_TRUE(TestSurface::tap(page->messageButton()));
    ASSERT_TRUE(TestSurface::tap(page->phoneButton()));
    // Both buttons open URLs built from the stored digits, not from the grouped text shown in the
    // field.
    ASSERT_EQ(kit::UrlOpener::openedUrls().size(), 2);
    EXPECT_EQ(kit::UrlOpener::openedUrls().at(0).toString(), QStringLiteral("sms://13800138001"));
    EXPECT_EQ(kit::UrlOpener::openedUrls().at(1).toString(), QStringLiteral("tel://13800138001"));
}

TEST_F(FollowUpTest, ARemarkLeavesTheListOnlyWhenItsDeletionSucceeded)
{
    FollowUpViewController *page = openPage();
    kit::TableView *table = page->remarkTabelView();

    server.on(DelRemarkPath, Reply::refusal(QStringLiteral("不能删除"), QStringLiteral("3011")));
    // Row 1 holds the remark whose id came as the string "72". The refusal's alert is dismissed,
    // and the list must still have all three remarks.
    ASSERT_TRUE(TestSurface::deleteRow(table, kit::IndexPath(0, 1)));
    ASSERT_TRUE(waitForAlert());
    dismissAlert();
    EXPECT_EQ(server.last(DelRemarkPath).queryValue(QStringLiteral("id")), QStringLiteral("72"));
    EXPECT_EQ(page->remarkArray().size(), 3);

    server.on(DelRemarkPath, Reply::ok());
    // Row 0's id came as the number 71 and is sent as "71". Only after this success does the row
    // leave, and the former second remark becomes the first.
    ASSERT_TRUE(TestSurface::deleteRow(table, kit::IndexPath(0, 0)));
    ASSERT_TRUE(test::waitUntil([&] { return page->remarkArray().size() == 2; }));
    EXPECT_EQ(server.last(DelRemarkPath).queryValue(QStringLiteral("id")), QStringLiteral("71"));
    EXPECT_EQ(page->remarkArray().first().id, QStringLiteral("72"));
    EXPECT_EQ(table->numberOfRowsInSection(0), 2);

    // An expired session during a deletion leads to the login and keeps both remaining remarks.
    server.on(DelRemarkPath, Reply::sessionExpired());
    ASSERT_TRUE(TestSurface::deleteRow(table, kit::IndexPath(0, 0)));
    ASSERT_TRUE(test::waitUntil([&] { return shell->loginPresentedOver(page); }));
    EXPECT_EQ(page->remarkArray().size(), 2);
}

// The remark list does not scroll by itself: a drag that starts on it moves the page around it.
TEST_F(FollowUpTest, ADragOnTheRemarksScrollsThePage)
{
    FollowUpViewController *page = openPage();
    kit::ScrollView *form = page->wrapContentScrollView();
    kit::TableView *table = page->remarkTabelView();
    // Ten wheel steps scroll the page far enough that the remark rows are on screen. The assert
    // below checks that it moved at all.
    ASSERT_TRUE(TestSurface::turnWheel(form, 10));   // down to the remarks
    const qreal before = form->contentOffset().y();
    ASSERT_GT(before, 0);
    // The row rect is in the table's content coordinates; subtracting the table's content offset
    // turns it into a point on the table widget.
    const QPointF onRow = table->rectForRowAtIndexPath(kit::IndexPath(0, 0)).center() - table->contentOffset();
    ASSERT_TRUE(TestSurface::reachPoint(table, onRow));
    // A 120-point drag downward from the row must move the page up (a smaller offset), while the
    // table's own offset stays at zero.
    ASSERT_TRUE(TestSurface::drag(table, onRow, QPointF(0, 120)));
    TestSurface::settle();
    EXPECT_LT(form->contentOffset().y(), before) << "the page followed the finger";
    EXPECT_EQ(table->contentOffset(), QPointF(0, 0));
}

// A drag on the remarks held still before the lift leaves the page at rest where the finger let
// go, and the page's position bar goes from the screen: what the window shows along the page's
// right edge is what the page draws at rest.
TEST_F(FollowUpTest, APageLeftAtRestByADragOnTheRemarksShowsNoPositionBar)
{
    FollowUpViewController *page = openPage();
    kit::ScrollView *form = page->wrapContentScrollView();
    kit::TableView *table = page->remarkTabelView();
    ASSERT_TRUE(TestSurface::turnWheel(form, 10));   // down to the remarks
    const QPointF onRow = table->rectForRowAtIndexPath(kit::IndexPath(0, 0)).center() - table->contentOffset();
    ASSERT_TRUE(TestSurface::reachPoint(table, onRow));
    // The top-level widget that holds the table. Its window handle receives the raw mouse events
    // below.
    QWidget *top = table->QWidget::window();
    QWindow *w = top->windowHandle();
    // The drag's start point in the top-level widget's coordinates, as QTest's window-level mouse
    // functions expect.
    const QPoint start = table->mapTo(top, onRow).toPoint();

    // Holds the run loop clock for the rest of the test. The destructor releases it on every exit,
    // including an early return from a failed ASSERT.
    struct HeldClock {
        HeldClock() { kit::RunLoopClock::hold(); }
        ~HeldClock() { kit::RunLoopClock::release(); }
    } clock;
    const qreal before = form->contentOffset().y();
    // Presses, then moves in ten steps of 10 points down to 100 points below the start.
    QTest::mousePress(w, Qt::LeftButton, {}, start);
    for (int dy = 10; dy <= 100; dy += 10)
        QTest::mouseMove(w, start + QPoint(0, dy));
    QCoreApplication::processEvents();   // the moving page is drawn, its bar with it
    kit::RunLoopClock::advance(300);      // held still: no glide after the lift
    QTest::mouseRelease(w, Qt::LeftButton, {}, start + QPoint(0, 100));
    TestSurface::settle();
    ASSERT_LT(form->contentOffset().y(), before) << "the page followed the finger";
    // The page must be fully at rest, neither dragging nor gliding, before the screen is compared.
    ASSERT_FALSE(form->isDragging() || form->isDecelerating());

    // Three event passes give any pending repaint time to reach the window before it is grabbed.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    // An 8-point-wide strip along the page's right edge, over its whole height, in the top-level
    // widget's coordinates.
    const QRect edge(form->mapTo(top, QPoint(int(form->width()) - 8, 0)), QSize(8, int(form->height())));
    // What the screen actually shows in that strip, compared with what the widget renders when
    // grabbed at rest. A leftover bar makes the two images differ.
    const QImage shown = w->screen()->grabWindow(top->winId()).toImage().copy(edge).convertToFormat(QImage::Format_RGB32);
    const QImage atRest = top->grab(edge).toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown, atRest) << "the window still shows the bar of the drag";
}

// In edit mode every remark shows its delete control; a tap on it offers "删除", and that deletes
// the remark.
TEST_F(FollowUpTest, EditModeShowsADeleteControlOnEachRemarkAndDeletesThroughIt)
{
    FollowUpViewController *page = openPage();
    kit::TableView *table = page->remarkTabelView();
    // Outside edit mode no 删除 button exists in the table and no cell is editing.
    EXPECT_EQ(TestSurface::findButton(table, QStringLiteral("删除")), nullptr);
    for (kit::TableViewCell *cell : table->visibleCells())
        EXPECT_FALSE(cell->isEditing());
    ASSERT_TRUE(TestSurface::tap(page->navigationBarView()->rightButton()));   // "编辑"
    TestSurface::settle();
    ASSERT_EQ(table->visibleCells().size(), 3);
    for (kit::TableViewCell *cell : table->visibleCells())
        EXPECT_TRUE(cell->isEditing()) << "row " << cell->indexPath().row << " shows no delete control";

    server.on(DelRemarkPath, Reply::ok());
    kit::TableViewCell *second = table->cellForRowAtIndexPath(kit::IndexPath(0, 1));
    ASSERT_TRUE(second);
    const QPointF control(20, second->height() / 2);   // the red disc at the row's left
    ASSERT_TRUE(TestSurface::reachPoint(second, control));
    // A drag with zero offset acts as a tap at the control point.
    ASSERT_TRUE(TestSurface::drag(second, control, QPointF()));   // a tap there
    TestSurface::settle();
    // The confirm button is searched for inside the table, where the row offers it.
    kit::Button *confirm = TestSurface::findButton(table, QStringLiteral("删除"));
    ASSERT_TRUE(confirm);
    ASSERT_TRUE(TestSurface::tap(confirm));
    ASSERT_TRUE(test::waitUntil([&] { return page->remarkArray().size() == 2; }));
    // Row 1 is the remark with id "72", so that id is the one sent.
    EXPECT_EQ(server.last(DelRemarkPath).queryValue(QStringLiteral("id")), QStringLiteral("72"));
    EXPECT_EQ(table->numberOfRowsInSection(0), 2);
}

TEST_F(FollowUpTest, ADeletionWhileARequestRunsIsRefusedVisiblyAndSendsNothing)
{
    FollowUpViewController *page = openPage();
    // Holding the reply keeps the reload running while the deletion is tried.
    server.on(DetailPath, Reply::ok(detail()).heldBack());
    page->getMyBusinessDetailWithCompletionBlock({});
    ASSERT_TRUE(page->runningRequest().isRunning());
    test::TipRecorder tips;
    // Row 2 (id 73) is tried while the page is busy. A tip must show, no deletion request may go
    // out, and the list and the table must keep all three rows.
    ASSERT_TRUE(TestSurface::deleteRow(page->remarkTabelView(), kit::IndexPath(0, 2)));
    EXPECT_TRUE(tips.waitFor(QStringLiteral("请稍候，正在处理上一个请求")));
    EXPECT_EQ(server.count(DelRemarkPath), 0);
    EXPECT_EQ(page->remarkArray().size(), 3);
    EXPECT_EQ(page->remarkTabelView()->numberOfRowsInSection(0), 3);
    // Releasing the held reply lets the reload finish, so the test ends with the page idle.
    server.releaseHeldReplies();
    ASSERT_TRUE(idle(page));
}

TEST_F(FollowUpTest, TheRemarkFormSendsTwoCharactersOrMoreAsTypedAndThePageShowsThemOnReturn)
{
    FollowUpViewController *page = openPage();
    ASSERT_TRUE(TestSurface::tap(page->addRemarkButton()));
    TestSurface::settle();
    auto *form = dynamic_cast<AddRemarkViewController *>(top());
    ASSERT_NE(form, nullptr);
    // The form receives the prospect's id, 31, and sends it with the remark below.
    EXPECT_EQ(form->latentMerchantID(), 31);
    kit::Button *done = form->navigationBarView()->rightButton();
    EXPECT_FALSE(done->isEnabled());
    kit::TextView *text = form->remarkTextView();
    // The button follows the text a moment after each key, as it is when typing pauses: a user
    // sees it change before tapping it.
    auto clearRemark = [text] {
        while (!text->text().isEmpty()) {
            const QString before = text->text();
            ASSERT_TRUE(TestSurface::pressKey(text, Qt::Key_Backspace));
            ASSERT_NE(text->text(), before);
        }
    };
    TestSurface::typeText(text, QStringLiteral("好"));
    // Waits for the delays scheduled so far, so the button has had its chance to react. A single
    // character must leave it off.
    ASSERT_TRUE(test::waitForDelaysSetBefore(0.1));
    EXPECT_FALSE(done->isEnabled());
    clearRemark();
    // Two spaces count as two characters and turn the button on; no trimming is applied.
    TestSurface::typeText(text, QStringLiteral("  "));
    ASSERT_TRUE(test::waitUntil([&] { return done->isEnabled(); }));
    clearRemark();
    ASSERT_TRUE(test::waitUntil([&] { return !done->isEnabled(); }));
    TestSurface::typeText(text, QStringLiteral("第一行\n第二行"));
    ASSERT_TRUE(test::waitUntil([&] { return done->isEnabled(); }));

    // A refusal shows an alert and keeps the form on top with the text intact, so it can be sent
    // again.
    server.on(AddRemarkPath, Reply::refusal(QStringLiteral("备注太长"), QStringLiteral("3012")));
    ASSERT_TRUE(TestSurface::tap(done));
    ASSERT_TRUE(waitForAlert());
    dismissAlert();
    EXPECT_EQ(top(), form);

    // The record the page reloads after a successful send, with the new remark added as the fourth
    // entry.
    QJsonObject withFour = detail();
    QJsonArray remarks = withFour.value(QStringLiteral("remarks")).toArray();
    remarks.append(remark(74, QStringLiteral("第一行\n第二行")));
    withFour.insert(QStringLiteral("remarks"), remarks);
    server.on(DetailPath, Reply::ok(withFour));
    server.on(AddRemarkPath, Reply::ok());
    ASSERT_TRUE(TestSurface::tap(done));
    ASSERT_TRUE(test::waitUntil([&] { return top() == page && page->remarkArray().size() == 4; }));
    const test::RecordedRequest sent = server.last(AddRemarkPath);
    EXPECT_EQ(sent.queryValue(QStringLiteral("latentMerchantID")), QStringLiteral("31"));
    // The remark goes as a query value exactly as typed, newline included.
    EXPECT_EQ(sent.queryValue(QStringLiteral("remark")), QStringLiteral("第一行\n第二行"));
}

TEST_F(FollowUpTest, TheViewerButtonOpensThePhotoOfTheProspect)
{
    FollowUpViewController *page = openPage();
    ASSERT_TRUE(TestSurface::tap(page->checkPictureButton()));
    TestSurface::settle();
    auto *viewer = dynamic_cast<MyBusinessCheckImageViewController *>(top());
    ASSERT_NE(viewer, nullptr);
    // The viewer gets the stored photo path as it came from the record.
    EXPECT_EQ(viewer->pictureUrl(), QStringLiteral("/upload/shop.png"));
}

// With its remarks the page is longer than the screen: in edit mode a drag that starts on a field
// scrolls it, at both screen heights, and leaves the field alone.
class FollowUpDrag : public FollowUpTest, public ::testing::WithParamInterface<int> {
protected:
    // The screen height must be set before the base SetUp runs, so the page is built at that
    // height.
    void SetUp() override
    {
        kit::Config::setOverride(QStringLiteral("screen/height"), GetParam());
        FollowUpTest::SetUp();
    }
};

TEST_P(FollowUpDrag, ADragFromAFieldScrollsThePage)
{
    FollowUpViewController *page = openPage();
    ASSERT_TRUE(TestSurface::tap(page->navigationBarView()->rightButton()));   // "编辑"
    TestSurface::settle();
    test::expectDragOnFieldScrollsTheForm(page->wrapContentScrollView(), page->merchantsShopAddressTextField());
}

// Runs the drag test at heights 568 and 480, and names each instance by its height.
INSTANTIATE_TEST_SUITE_P(Heights, FollowUpDrag, ::testing::Values(568, 480),
                         [](const auto &info) { return std::to_string(info.param); });

} // namespace
