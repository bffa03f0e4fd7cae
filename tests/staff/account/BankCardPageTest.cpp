// The staff bank-card page through the real screen: its four roads (certification and sign-up hand
// the card on, change and add bind it on the server), the number entry with its bank from the
// card's BIN, and a branch that never disagrees with its bank and region.
#include "platform/Paths.h"
#include "staff/StaffFixture.h"

#include "platform/Image.h"
#include "staff/account/ModifyBankInfoViewController.h"
#include "staff/certification/StaffSubmitInfoViewController.h"
#include "staff/records/CertificationPersonInfo.h"
#include "staff/records/Registerinfo.h"
#include "support/ReplyCodes.h"

#include <QFile>
#include <QFontMetricsF>
#include <QScopeGuard>
#include <QTemporaryDir>

using namespace stafftest;

namespace {

// A uniformly filled 800 by 500 image handed to cardPhotoTaken. The tests check only that it is
// uploaded and saved, not what it shows.
QImage cardPhoto()
{
    QImage image(800, 500, QImage::Format_RGB32);
    image.fill(QColor(40, 90, 160));
    return image;
}

class BankCardPageTest : public StaffScreenTest {
protected:
    void SetUp() override
    {
        StaffScreenTest::SetUp();
        // The imagePath of this reply, "/upload/card.png", is what the bind request and both
        // records later carry as the card image.
        server.on(UploadPath, test::Reply::ok(QJsonObject{{QStringLiteral("imagePath"), QStringLiteral("/upload/card.png")}}));
        server.on(BindPath, test::Reply::ok());
        auto session = AccountInfo::sharedAccountInfo();
        // Gives the session the default account's card on file (id 501, its bank and branch),
        // which the change road shows. setAccount supplies the name shown in accountLabel on the
        // change and add roads.
        session->applyRealNameAuthInfo(realNameResult(Account()));
        session->setAccount(QStringLiteral("李四"));
    }

    // pageID picks the road. The page is pushed onto the caller and settled before it is returned.
    ModifyBankInfoViewController *open(int pageID) { return push(new ModifyBankInfoViewController(pageID)); }

    // The edit button opens the number panel. deleteAll clears whatever number the panel opened
    // with, so the digits replace it rather than extend it. An ASSERT failing here ends only this
    // helper, not the test that called it.
    static void typeNumber(ModifyBankInfoViewController *page, const QString &digits)
    {
        ASSERT_TRUE(kit::TestSurface::tap(page->editAccountNumberButton()));
        settle();
        kit::TextField *field = page->accountNumberTextField();
        ASSERT_TRUE(kit::TestSurface::deleteAll(field));
        kit::TestSurface::typeText(field, digits);
        settle();
    }

    // The "确定" of the panel keeps the typed number and, by its BIN, the bank.
    static void confirmNumber(ModifyBankInfoViewController *page)
    {
        ASSERT_TRUE(kit::TestSurface::tap(page->confirmInputButton()));
        settle();
    }

    // Two waits are needed: the upload count rises once the request arrives, but the page may
    // still be handling the reply. isUploading going false marks the end of that handling.
    void takePhoto(ModifyBankInfoViewController *page)
    {
        const int before = server.count(UploadPath);
        page->cardPhotoTaken(cardPhoto());
        ASSERT_TRUE(test::waitUntil([this, before] { return server.count(UploadPath) == before + 1; }));
        ASSERT_TRUE(test::waitUntil([page] { return !page->isUploading(); }));
        settle();
    }

    // Number, region, branch and photo of a complete card.
    void fillCard(ModifyBankInfoViewController *page)
    {
        typeNumber(page, IcbcCard);
        confirmNumber(page);
        // The region is chosen before the branch because a region chosen after it drops the
        // branch.
        page->regionChosen(QStringLiteral("110101"), QStringLiteral("北京市北京市东城区"));
        page->branchChosen(QStringLiteral("102100099996"), QStringLiteral("中国工商银行北京东城支行"));
        takePhoto(page);
    }
};

TEST_F(BankCardPageTest, ChangeRoadBindsTheCardAndReturns)
{
    auto *page = open(ModifyBankInfoViewController::PageChange);
    // The change road's title counts four steps; the sign-up road shows "4/5".
    EXPECT_EQ(page->navigationBarView()->titleLabel()->text(), QStringLiteral("银行卡信息4/4"));
    EXPECT_EQ(page->accountLabel()->text(), QStringLiteral("李四"));
    // The 19-digit number on file is grouped by fours from the left, so the last group keeps three
    // digits: "6222 0202 0011 2233 445".
    EXPECT_EQ(page->accountNumberLabel()->text(), QStringLiteral("6222 0202 0011 2233 445"));
    EXPECT_EQ(page->searchBranchBankButton()->titleForState(kit::ControlState::Normal), QStringLiteral("中国工商银行北京西单支行"));
    // The card on file still needs a photo taken on this page.
    EXPECT_FALSE(page->nextButton()->isEnabled());
    takePhoto(page);
    // The upload names the picture myBankpicture and carries no access_token, unlike the bind
    // request.
    EXPECT_EQ(server.last(UploadPath).field(QStringLiteral("imageName")), QStringLiteral("myBankpicture"));
    EXPECT_FALSE(server.last(UploadPath).hasField(QStringLiteral("access_token")));
    EXPECT_TRUE(QFile::exists(page->photoPath()));
    // The saved photo is named by the member id from SetUp; the sign-up road uses the mobile
    // instead.
    EXPECT_TRUE(page->photoPath().endsWith(QStringLiteral("/myBusinessPic/1001")));
    ASSERT_TRUE(page->nextButton()->isEnabled());
    shoot(QStringLiteral("staff_bank_card_change"));

    // Two taps while the request runs send one request.
    server.on(BindPath, test::Reply::ok().heldBack());
    ASSERT_TRUE(kit::TestSurface::tap(page->nextButton()));
    ASSERT_TRUE(kit::TestSurface::tap(page->nextButton()));
    ASSERT_TRUE(test::waitUntil([this] { return server.count(BindPath) == 1; }));
    server.releaseHeldReplies();
    // A successful bind pops the page, so the caller becomes the top again.
    ASSERT_TRUE(test::waitUntil([this, page] { return top() != page; }));
    EXPECT_EQ(server.count(BindPath), 1);
    const test::RecordedRequest bind = server.last(BindPath);
    // Every bind field but the image comes from the card on file: its id, number, bank and branch.
    // The image path comes from the upload reply.
    EXPECT_EQ(bind.field(QStringLiteral("id")), QStringLiteral("501"));
    EXPECT_EQ(bind.field(QStringLiteral("cardId")), IcbcCard);
    EXPECT_EQ(bind.field(QStringLiteral("bankName")), QStringLiteral("中国工商银行"));
    EXPECT_EQ(bind.field(QStringLiteral("bankId")), QStringLiteral("ICBC"));
    EXPECT_EQ(bind.field(QStringLiteral("branchId")), QStringLiteral("102100000458"));
    EXPECT_EQ(bind.field(QStringLiteral("bankCardImg")), QStringLiteral("/upload/card.png"));
    EXPECT_EQ(bind.field(QStringLiteral("access_token")), Token);
}

TEST_F(BankCardPageTest, AddRoadShowsRefusalsAndFailuresAndKeepsTheCard)
{
    // An account waiting for audit (3) without a card opens on the add road. setBindID(0) is why
    // each bind request below carries id "0".
    AccountInfo::sharedAccountInfo()->applyRealNameAuthInfo(realNameResult({"0", "3", "2", false, {}}));
    AccountInfo::sharedAccountInfo()->setBindID(0);
    auto *page = open(ModifyBankInfoViewController::PageAdd);
    EXPECT_TRUE(page->accountNumberLabel()->text().isEmpty());
    fillCard(page);
    shoot(QStringLiteral("staff_bank_card_add"));

    // A refusal shows the server's message as the alert title. A body that is not JSON and an
    // expired session both show the generic failure title. After each case the page stays with
    // next enabled, so the same card can be sent again.
    struct Case { const char *name; test::Reply reply; QString title; };
    const QList<Case> cases{
        {"refused", test::Reply::refusal(QStringLiteral("银行卡号有误"), QStringLiteral("3004")), QStringLiteral("银行卡号有误")},
        {"not_json", test::Reply::raw("<html>bad gateway</html>"), QStringLiteral("绑定银行卡出错")},
        {"expired", test::Reply::sessionExpired(), QStringLiteral("绑定银行卡出错")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.on(BindPath, c.reply);
        const int before = server.count(BindPath);
        ASSERT_TRUE(kit::TestSurface::tap(page->nextButton()));
        ASSERT_TRUE(waitForAlert());
        EXPECT_EQ(alertTitle(), c.title);
        // Exactly one request per tap, so a failure neither retries by itself nor skips the
        // request.
        EXPECT_EQ(server.count(BindPath), before + 1);
        EXPECT_EQ(server.last(BindPath).field(QStringLiteral("id")), QStringLiteral("0"));
        // Dismisses the alert by its first button before the page is checked.
        kit::TestSurface::tapAlertButton(0);
        settle();
        EXPECT_EQ(top(), page);
        EXPECT_TRUE(page->nextButton()->isEnabled());
    }
}

// Only a code that reads as the integer 0 binds the card: a reply without one is no answer, and
// the page stays with the alert of a failed binding.
TEST_F(BankCardPageTest, OnlyACodeOfZeroBindsTheCard)
{
    AccountInfo::sharedAccountInfo()->applyRealNameAuthInfo(realNameResult({"0", "3", "2", false, {}}));
    AccountInfo::sharedAccountInfo()->setBindID(0);
    // Each case brings a reply code and whether it binds. A fresh page is pushed onto the caller
    // every round, because an accepted code pops the page itself.
    for (const test::ReplyCodeCase &c : test::replyCodeCases()) {
        SCOPED_TRACE(c.name);
        auto *page = open(ModifyBankInfoViewController::PageAdd);
        fillCard(page);
        server.on(BindPath, test::replyWithCode(c.code));
        const int before = server.count(BindPath);
        ASSERT_TRUE(kit::TestSurface::tap(page->nextButton()));
        if (c.accepted) {
            ASSERT_TRUE(test::waitUntil([this, page] { return top() != page; }));
        } else {
            ASSERT_TRUE(waitForAlert());
            EXPECT_EQ(alertTitle(), QStringLiteral("绑定银行卡出错"));
            kit::TestSurface::tapAlertButton(0);
            settle();
            EXPECT_EQ(top(), page);
            // A rejected code leaves the page on top, so it is popped here. This makes the next
            // round start from the caller, as it does after an accepted code.
            nav->popViewController(false);
            settle();
        }
        EXPECT_EQ(server.count(BindPath), before + 1);
    }
}

// When neither the documents folder nor the package holds the supported banks, the page asks the
// server; only a success that names banks replaces the stored list. Any other reply leaves the
// list that another screen stored meanwhile as it is.
TEST_F(BankCardPageTest, OnlyASuccessWithBanksReplacesTheStoredBankList)
{
    const QString bankListPath = QStringLiteral("/Corvella-Miravo/bank_list");
    const QJsonArray served{QJsonObject{{QStringLiteral("bankCode"), QStringLiteral("CCB")},
                                        {QStringLiteral("bankName"), QStringLiteral("中国建设银行")}}};
    QList<test::ReplyCodeCase> cases = test::replyCodeCases();
    // Code 0 would normally be accepted, but here it comes with an empty bank array. A success
    // that names no banks must not replace the list.
    cases.append({"NoBanks", QJsonValue(0), false});
    // A package without a bank list.
    const QString packaged = kit::Paths::bundle();
    QTemporaryDir emptyBundle;
    // The package folder is pointed at an empty temporary folder so no packaged list is found. The
    // scope guard restores it even when an ASSERT ends the test early.
    kit::Paths::setBundle(emptyBundle.path());
    const auto restore = qScopeGuard([packaged] { kit::Paths::setBundle(packaged); });
    for (const test::ReplyCodeCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QString stored = Units::savebanklistDataToLocalPlistPath();
        // Without the stored file, the page has to ask the server for the banks.
        QFile::remove(stored);
        server.clearRequests();
        const bool noBanks = QByteArray(c.name) == "NoBanks";
        // The reply is held so that a different list can be stored while the request is open,
        // before the reply decides whether that list is overwritten.
        server.on(bankListPath, test::replyWithCode(c.code, noBanks ? QJsonArray() : served).heldBack());
        auto *page = open(ModifyBankInfoViewController::PageAdd);
        ASSERT_TRUE(test::waitUntil([&] { return server.count(bankListPath) == 1; }));
        // Plays another screen storing a one-bank list meanwhile.
        SupportedBankLists::saveBanklistDataToLocalWithArrary({bank(QStringLiteral("ICBC"), QStringLiteral("中国工商银行"))});
        server.releaseHeldReplies();
        ASSERT_TRUE(test::waitUntil([page] { return !page->isLoadingBanks(); }));
        const auto banks = kit::KeyedArchiver::unarchiveListWithFile<Bank>(stored);
        ASSERT_TRUE(banks);
        ASSERT_EQ(banks->size(), 1);
        EXPECT_EQ(banks->first()->bankCode(), c.accepted ? QStringLiteral("CCB") : QStringLiteral("ICBC"));
        nav->popViewController(false);
        settle();
    }
}

TEST_F(BankCardPageTest, CertificationAndSignUpRoadsHandTheCardToTheirRecords)
{
    CertificationPersonInfo::sharedCertificationPersonInfo()->setUserName(QStringLiteral("王五"));
    // The certification road reads the name from the certification record, not from the session.
    auto *certification = open(ModifyBankInfoViewController::PageCertification);
    EXPECT_EQ(certification->accountLabel()->text(), QStringLiteral("王五"));
    fillCard(certification);
    ASSERT_TRUE(kit::TestSurface::tap(certification->nextButton()));
    settle();
    // This road moves on to the submit page and sends no bind request.
    EXPECT_NE(qobject_cast<CertificationSubmitInfoViewController *>(top()), nullptr);
    EXPECT_EQ(server.count(BindPath), 0);
    const auto cert = CertificationPersonInfo::sharedCertificationPersonInfo();
    // The record takes the confirmed number, the bank from its BIN, the chosen branch and the
    // uploaded image path.
    EXPECT_EQ(cert->accountNumber(), IcbcCard);
    EXPECT_EQ(cert->bankID(), QStringLiteral("ICBC"));
    EXPECT_EQ(cert->bankName(), QStringLiteral("中国工商银行"));
    EXPECT_EQ(cert->accountBranchBankID(), QStringLiteral("102100099996"));
    EXPECT_EQ(cert->accountBranchBankName(), QStringLiteral("中国工商银行北京东城支行"));
    EXPECT_EQ(cert->regist_callBackImagePath(), QStringLiteral("/upload/card.png"));
    // Returns to the caller so the sign-up page is pushed onto it.
    nav->popToRootViewController(false);
    settle();

    const auto reg = Registerinfo::sharedRegisterinfo();
    reg->setUserName(QStringLiteral("赵六"));
    reg->setUserMobile(QStringLiteral("13700137000"));
    auto *signUp = open(ModifyBankInfoViewController::PageSignUp);
    EXPECT_EQ(signUp->navigationBarView()->titleLabel()->text(), QStringLiteral("银行卡信息4/5"));
    EXPECT_EQ(signUp->accountLabel()->text(), QStringLiteral("赵六"));
    fillCard(signUp);
    // On the sign-up road the photo is named by the record's mobile.
    EXPECT_TRUE(signUp->photoPath().endsWith(QStringLiteral("/myBusinessPic/13700137000")));
    ASSERT_TRUE(kit::TestSurface::tap(signUp->nextButton()));
    settle();
    EXPECT_EQ(reg->accountNumber(), IcbcCard);
    EXPECT_EQ(reg->bankID(), QStringLiteral("ICBC"));
    EXPECT_EQ(reg->regist_callBackImagePath(), QStringLiteral("/upload/card.png"));
    EXPECT_EQ(server.count(BindPath), 0);
}

TEST_F(BankCardPageTest, NumberEntryFindsTheBankAndCancelGivesEverythingBack)
{
    auto *page = open(ModifyBankInfoViewController::PageAdd);
    typeNumber(page, QStringLiteral("62220"));
    // Five digits show as "6222 0", and the caret stands at 6, after the inserted space.
    EXPECT_EQ(page->accountNumberTextField()->text(), QStringLiteral("6222 0"));
    EXPECT_EQ(page->accountNumberTextField()->caretPosition(), 6);
    // Five digits are not yet enough to confirm. With "2020" added, the nine digits enable "确定"
    // and the BIN finds the bank.
    EXPECT_FALSE(page->confirmInputButton()->isEnabled());
    kit::TestSurface::typeText(page->accountNumberTextField(), QStringLiteral("2020"));
    settle();
    EXPECT_TRUE(page->confirmInputButton()->isEnabled());
    EXPECT_EQ(page->inputBankNameLabel()->text(), QStringLiteral("中国工商银行"));
    shoot(QStringLiteral("staff_bank_card_number_entry"));
    confirmNumber(page);
    EXPECT_EQ(page->currentSelectedBankID(), QStringLiteral("ICBC"));
    // The bank chooser stays disabled while the BIN names a bank, and opens again once it does
    // not.
    EXPECT_FALSE(page->selectBankButton()->isEnabled());
    page->regionChosen(QStringLiteral("110101"), QStringLiteral("北京市北京市东城区"));
    page->branchChosen(QStringLiteral("102100099996"), QStringLiteral("中国工商银行北京东城支行"));

    // A number no bank of the table names drops the bank and its branch while typing ...
    typeNumber(page, UnknownCard);
    EXPECT_TRUE(page->currentSelectedBankID().isEmpty());
    EXPECT_TRUE(page->currentSelectedBranchBankCode().isEmpty());
    EXPECT_TRUE(page->selectBankButton()->isEnabled());
    // ... and "取消" gives back number, bank and branch together.
    ASSERT_TRUE(kit::TestSurface::tap(page->cancelInputButton()));
    settle();
    EXPECT_EQ(page->accountNumberLabel()->text(), QStringLiteral("6222 0202 0"));
    EXPECT_EQ(page->currentSelectedBankID(), QStringLiteral("ICBC"));
    EXPECT_EQ(page->bankNameLabel()->text(), QStringLiteral("中国工商银行"));
    EXPECT_EQ(page->currentSelectedBranchBankCode(), QStringLiteral("102100099996"));
    EXPECT_EQ(page->searchBranchBankButton()->titleForState(kit::ControlState::Normal), QStringLiteral("中国工商银行北京东城支行"));
}

// The panel opens on the card on file with its bank's name centred over the number, where the
// look-up puts it, not flush at the left edge.
TEST_F(BankCardPageTest, ThePanelOpensWithTheBankNameLaidOut)
{
    auto *page = open(ModifyBankInfoViewController::PageChange);
    ASSERT_TRUE(kit::TestSurface::tap(page->editAccountNumberButton()));
    settle();
    kit::Label *name = page->inputBankNameLabel();
    ASSERT_EQ(name->text(), QStringLiteral("中国工商银行"));
    // The label's x plus half the width of its text is its text centre, which must lie within 2 of
    // x 160.
    const qreal width = QFontMetricsF(name->font()).horizontalAdvance(name->text());
    EXPECT_NEAR(name->x() + width / 2, 160, 2);
    // The name must also be visible on the page, not only set on the label.
    EXPECT_TRUE(kit::TestSurface::visibleTexts(page->view()).contains(name->text()));
}

// The number entry shows its own ground down to the window's foot at either height: between the
// number and the bar of "取消" and "确定", and below that bar, where a phone's number pad stands.
// The page under the entry is faded out, and its black must not show.
TEST_F(BankCardPageTest, TheNumberEntryFillsThePlaceOfTheNumberPad)
{
    auto *page = open(ModifyBankInfoViewController::PageChange);
    ASSERT_TRUE(kit::TestSurface::tap(page->editAccountNumberButton()));
    settle();
    QWidget *top = page->view()->window();
    kit::View *bar = page->confirmInputButton()->superview();
    // The bar's foot, mapped into window coordinates, must lie at least NumberPadHeight above the
    // window's foot, which leaves the pad's place below it.
    ASSERT_LE(bar->mapTo(top, QPointF(0, bar->height())).y(), top->height() - kit::NumberPadHeight);
    EXPECT_TRUE(showsOnlyThePanelBelow(page->accountNumberInputWrapperView(), page->accountNumberTextField(), bar));
    test::saveScreenshot(top, QStringLiteral("staff_card_number_pad_place"));
}

// The card on file has a branch but no region on file: the first region chosen takes it (the
// card stays complete), and another region after that drops it.
TEST_F(BankCardPageTest, TheCardOnFilesBranchTakesTheFirstRegionChosen)
{
    auto *page = open(ModifyBankInfoViewController::PageChange);
    // The photo alone completes the card on file, because its branch is already there.
    takePhoto(page);
    ASSERT_TRUE(page->nextButton()->isEnabled());
    page->regionChosen(QStringLiteral("110102"), QStringLiteral("北京市北京市西城区"));
    EXPECT_EQ(page->currentSelectedBranchBankName(), QStringLiteral("中国工商银行北京西单支行"));
    EXPECT_TRUE(page->nextButton()->isEnabled());
    // Choosing the same region again keeps the branch. Only a different region drops it and, with
    // it, the next button.
    page->regionChosen(QStringLiteral("110102"), QStringLiteral("北京市北京市西城区"));
    EXPECT_EQ(page->currentSelectedBranchBankName(), QStringLiteral("中国工商银行北京西单支行"));
    page->regionChosen(QStringLiteral("310101"), QStringLiteral("上海市上海市黄浦区"));
    EXPECT_TRUE(page->currentSelectedBranchBankName().isEmpty());
    EXPECT_EQ(page->searchBranchBankButton()->titleForState(kit::ControlState::Normal), QStringLiteral("搜索支行"));
    EXPECT_FALSE(page->nextButton()->isEnabled());
}

TEST_F(BankCardPageTest, BranchFollowsItsBankAndRegion)
{
    auto *page = open(ModifyBankInfoViewController::PageAdd);
    // Without bank and region there is nothing to search in.
    ASSERT_TRUE(kit::TestSurface::tap(page->searchBranchBankButton()));
    settle();
    EXPECT_EQ(page->presentedViewController(), nullptr);

    // No bank matches this number, so the bank must be chosen by hand.
    typeNumber(page, UnknownCard);
    confirmNumber(page);
    ASSERT_TRUE(page->selectBankButton()->isEnabled());
    page->bankChosen(bank(QStringLiteral("ABC"), QStringLiteral("中国农业银行")));
    page->regionChosen(QStringLiteral("110101"), QStringLiteral("北京市北京市东城区"));
    page->branchChosen(QStringLiteral("103100000001"), QStringLiteral("中国农业银行北京东城支行"));
    takePhoto(page);
    EXPECT_TRUE(page->nextButton()->isEnabled());

    // Another bank drops the branch, resets the search title and disables next.
    page->bankChosen(bank(QStringLiteral("ZZB"), QStringLiteral("郑州银行")));
    EXPECT_TRUE(page->currentSelectedBranchBankCode().isEmpty());
    EXPECT_EQ(page->searchBranchBankButton()->titleForState(kit::ControlState::Normal), QStringLiteral("搜索支行"));
    EXPECT_FALSE(page->nextButton()->isEnabled());

    // A branch of the new bank completes the card again, until the region changes.
    page->branchChosen(QStringLiteral("313100000002"), QStringLiteral("郑州银行北京分行"));
    EXPECT_TRUE(page->nextButton()->isEnabled());
    page->regionChosen(QStringLiteral("310101"), QStringLiteral("上海市上海市黄浦区"));
    EXPECT_TRUE(page->currentSelectedBranchBankName().isEmpty());
    EXPECT_FALSE(page->nextButton()->isEnabled());
}

TEST_F(BankCardPageTest, PhotoUploadFailuresLeaveNoServerPath)
{
    auto *page = open(ModifyBankInfoViewController::PageAdd);
    // Only the refusal shows an alert. Every other reply fails silently. Every case leaves no
    // image path and the tip asking for the photo. The same page is reused, and each takePhoto
    // waits for exactly one more upload.
    struct Case { const char *name; test::Reply reply; bool alert; };
    const QList<Case> cases{
        {"refused", test::Reply::refusal(QStringLiteral("图片过大"), QStringLiteral("2004")), true},
        {"no_path", test::Reply::ok(QJsonObject()), false},
        {"number_path", test::Reply::ok(QJsonObject{{QStringLiteral("imagePath"), 42}}), false},
        {"short", test::Reply::raw("{}"), false},
        {"no_code", test::replyWithCode(QJsonValue::Undefined, QJsonObject{{QStringLiteral("imagePath"), QStringLiteral("/upload/card.png")}}), false},
        {"null_code", test::replyWithCode(QJsonValue::Null, QJsonObject{{QStringLiteral("imagePath"), QStringLiteral("/upload/card.png")}}), false},
        {"text_code", test::replyWithCode(QStringLiteral("E500"), QJsonObject{{QStringLiteral("imagePath"), QStringLiteral("/upload/card.png")}}), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.on(UploadPath, c.reply);
        takePhoto(page);
        if (c.alert) {
            ASSERT_TRUE(waitForAlert());
            // The message is "错误编码：" followed by the refusal's code, here 2004.
            EXPECT_EQ(alertMessage(), QStringLiteral("错误编码：2004"));
            kit::TestSurface::tapAlertButton(0);
            settle();
        }
        EXPECT_TRUE(page->callBackImagePath().isEmpty());
        EXPECT_EQ(page->pictureTipLabel()->text(), QStringLiteral("拍摄银行卡正面照"));
    }
}

} // namespace
