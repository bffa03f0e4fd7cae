// The merchant's confirmation page: what it shows of a filled record for each type and set of
// numbers, the remark written back to the record before submitting, and the ways on (photos,
// back, submit).
#include "../OnboardingFixture.h"
#include "../DamagedPhoto.h"
#include "core/merchants/MerchantsAddress.h"
#include "onboarding/submit/MerchantsInfoConfirmViewController.h"
#include "onboarding/submit/MerchantsSubmitInfoViewController.h"
#include "support/FormDrag.h"
#include "support/InSight.h"
#include "ui/CheckConfirmImageViewController.h"

#include <QFile>
#include <algorithm>
#include <functional>

using namespace onboardingtest;
using kit::TestSurface;

namespace {

// The member id under which the shared record is set up, saved to the cache and loaded back in the
// remark tests.
const QString Key = QStringLiteral("1001_13800138000");
// The text the remark field shows when there is no remark to show; a stored "无" shows as this too.
const QString Placeholder = QStringLiteral("如有特殊情况请添加备注");

class ConfirmPageTest : public OnboardingTest {
protected:
    void SetUp() override
    {
        OnboardingTest::SetUp();
        MerchantsInfo::setupSharedMerchantsInfoWithMemberId(Key);
        record = MerchantsInfo::sharedMerchantsInfo();
        record->setAccount(kMobile);
        // Type 2 gives the business layout; the cases below switch to type 1 for an individual.
        record->setMerchantType(2);
        record->setApplierName(QStringLiteral("张三"));
        record->setIdentifyID(QStringLiteral("11010519491231002X"));
        record->setSnNumber(QStringLiteral("880000000001"));
        record->setMerchantShopName(QStringLiteral("金水便利店"));
        record->setPayDayLimited(QStringLiteral("50000"));
        record->setSettlementRateName(QStringLiteral("0.6%"));
        record->setBusinessScopeName(QStringLiteral("便利店"));
        record->merchantShopAddress()->setCountyName(QStringLiteral("河南省郑州市金水区"));
        record->merchantShopAddress()->setDetailAddress(QStringLiteral("花园路38号"));
        record->setBusinessLicenceCodeNumber(QStringLiteral("410105600123456"));
        record->setOrganizationCodeNumber(QStringLiteral("12345678-9"));
        record->setTaxRegistrationCertificateNumber(QStringLiteral("410105123456789"));
        record->setBankName(QStringLiteral("中国工商银行"));
        record->setAccountNumber(QStringLiteral("6222021234567890123"));
        record->setAccountBranchBankName(QStringLiteral("中国工商银行郑州金水支行"));
        record->setBankAccountNameSelectType(2);
        record->setNotes(QStringLiteral("无"));
        // Saved so that a reload under Key finds this record; the remark tests later compare the
        // reload's notes.
        ASSERT_TRUE(record->saveToCache());
    }

    // Opens the page as the hub does (or as the draft box does) and closes the merchant alert.
    MerchantsInfoConfirmViewController *openPage(bool fromDraftBox = false)
    {
        auto *page = new MerchantsInfoConfirmViewController;
        // True stands for opening from the draft box, which changes the back button's title and
        // where it leads.
        page->setIsModifyChants(fromDraftBox);
        show(page);
        // Each opening shows an alert with no title and a single button; it must be dismissed
        // before the page can be tapped or scrolled.
        EXPECT_TRUE(waitForAlert());
        EXPECT_EQ(alertTitle(), QString());
        EXPECT_EQ(alertMessage(), QStringLiteral("请将手机交给商户确认信息"));
        EXPECT_EQ(TestSurface::alertButtonTitles(), QStringList{QStringLiteral("确认")});
        TestSurface::tapAlertButton(QStringLiteral("确认"));
        EXPECT_TRUE(test::waitUntil([] { return TestSurface::visibleAlert() == nullptr; }));
        settle();
        return page;
    }

    MerchantsInfo::Ptr record;
};

// One expected rendering of the page: the change made to the base record, then what should show.
struct ShownCase {
    const char *name;
    std::function<void(MerchantsInfo &)> change;
    bool individual;
    QStringList numberLines;     // the number lines shown, top to bottom
    // The submit button's expected top edge in content coordinates.
    qreal submitY;
    // The account holder name the page is expected to show.
    QString holder;
};

} // namespace

TEST_F(ConfirmPageTest, ShowsTheRecordForEachTypeAndSetOfNumbers)
{
    // The licence number is shown in groups of 6, 4, 4 and the rest: "410105600123456" becomes
    // "410105 6001 2345 6".
    const QString licence = QStringLiteral("营业执照号: 410105 6001 2345 6");
    const QString organisation = QStringLiteral("组织机构代码: 12345678-9");
    const QString tax = QStringLiteral("税务登记号: 410105123456789");
    const QList<ShownCase> cases{
        {"Individual", [](MerchantsInfo &r) { r.setMerchantType(1); }, true, {}, 441, QStringLiteral("张三")},
        {"AllNumbers", [](MerchantsInfo &) {}, false, {licence, organisation, tax}, 570, QStringLiteral("张三")},
        {"LicenceOnly",
         [](MerchantsInfo &r) {
             r.setOrganizationCodeNumber(QString());
             r.setTaxRegistrationCertificateNumber(QString());
         },
         false, {licence}, 528, QStringLiteral("张三")},
        {"TaxOnly",
         [](MerchantsInfo &r) {
             r.setBusinessLicenceCodeNumber(QString());
             r.setOrganizationCodeNumber(QString());
         },
         false, {tax}, 528, QStringLiteral("张三")},
        {"NoNumbers",
         [](MerchantsInfo &r) {
             r.setBusinessLicenceCodeNumber(QString());
             r.setOrganizationCodeNumber(QString());
             r.setTaxRegistrationCertificateNumber(QString());
         },
         false, {}, 507, QStringLiteral("张三")},
        {"ShopHoldsTheAccount", [](MerchantsInfo &r) { r.setBankAccountNameSelectType(3); }, false,
         {licence, organisation, tax}, 570, QStringLiteral("金水便利店")},
        {"IndividualNeverNamesTheShop",
         [](MerchantsInfo &r) {
             r.setMerchantType(1);
             r.setBankAccountNameSelectType(3);
         },
         true, {}, 441, QStringLiteral("张三")},
    };
    for (const ShownCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case sets up the shared record under Key again before its change, so one case's
        // change does not carry into the next.
        MerchantsInfo::setupSharedMerchantsInfoWithMemberId(Key);
        record = MerchantsInfo::sharedMerchantsInfo();
        c.change(*record);
        auto *page = openPage();

        EXPECT_EQ(page->navigationBarView()->titleLabel()->text(), QStringLiteral("确认商户信息"));
        EXPECT_EQ(page->navigationBarView()->leftButton()->currentTitle(), QStringLiteral("返回修改"));
        EXPECT_EQ(page->navigationBarView()->rightButton(), nullptr);
        // Phone, ID and card numbers are grouped as well: 3-4-4, 6-4-4-4 and 4-4-4-4-3.
        EXPECT_EQ(page->usermoblieLabel()->text(), QStringLiteral("138 0013 8000"));
        EXPECT_EQ(page->userNameLabel()->text(), QStringLiteral("张三"));
        EXPECT_EQ(page->userIDLabel()->text(), QStringLiteral("110105 1949 1231 002X"));
        EXPECT_EQ(page->SNLabel()->text(), QStringLiteral("880000000001"));
        EXPECT_EQ(page->businessView()->isHidden(), c.individual);
        EXPECT_EQ(page->PersonalBusinessInfoView()->isHidden(), !c.individual);
        const QString address = QStringLiteral("河南省郑州市金水区花园路38号");
        if (c.individual) {
            EXPECT_EQ(page->personalTypeLabel()->text(), QStringLiteral("个人"));
            EXPECT_EQ(page->personalPayDayLimitedLabel()->text(), QStringLiteral("50000"));
            EXPECT_EQ(page->personalRateTypeLabel()->text(), QStringLiteral("0.6%"));
            EXPECT_EQ(page->personalAddressLabel()->text(), address);
            EXPECT_EQ(page->contentScrollView()->contentSize(), QSizeF(320, 556));
            EXPECT_EQ(page->backInfoView()->frame(), QRectF(0, 286, 320, 134));
        } else {
            // Each missing number line takes 21 points from the layout: for LicenceOnly, 3 − 1 = 2
            // lines are hidden and the submit button moves from 570 to 570 − 42 = 528.
            const int hidden = 3 - int(c.numberLines.size());
            EXPECT_EQ(page->userShopNameLabel()->text(), QStringLiteral("金水便利店"));
            EXPECT_EQ(page->userMerchantsTypeLabel()->text(), QStringLiteral("商户"));
            EXPECT_EQ(page->userPayDayLimitedLabel()->text(), QStringLiteral("50000"));
            EXPECT_EQ(page->userRateTypeLabel()->text(), QStringLiteral("0.6%"));
            EXPECT_EQ(page->userBusinessScopeLabel()->text(), QStringLiteral("便利店"));
            EXPECT_EQ(page->userBusinessAddressLabel()->text(), address);
            QList<kit::Label *> lines{page->userBusinessLicenceLabel(), page->userOrganizationCodeNumberLabel(),
                                      page->userTaxRegistrationCertificateNumberLabel()};
            // Hidden lines are dropped and the rest ordered by their height on screen, so the
            // comparison follows what the eye sees, not the order of the labels.
            lines.removeIf([](kit::Label *line) { return line->isHidden(); });
            std::sort(lines.begin(), lines.end(), [](kit::Label *a, kit::Label *b) { return a->frame().y() < b->frame().y(); });
            QStringList shown;
            for (kit::Label *line : lines)
                shown << line->text();
            EXPECT_EQ(shown, c.numberLines);
            // The shown lines sit one under the other, from the first line's place.
            for (int i = 0; i < lines.size(); ++i)
                EXPECT_EQ(lines[i]->frame().y(), 76 + 21 * i);
            EXPECT_EQ(page->contentScrollView()->contentSize(), QSizeF(320, 620 - 21 * hidden));
            EXPECT_EQ(page->businessView()->frame(), QRectF(0, 151, 320, 241 - 21 * hidden));
            EXPECT_EQ(page->businessDownView()->frame(), QRectF(0, 131 - 21 * hidden, 320, 110));
            EXPECT_EQ(page->backInfoView()->frame(), QRectF(0, 410 - 21 * hidden, 320, 134));
        }
        EXPECT_EQ(page->submitBtn()->frame(), QRectF(20, c.submitY, 280, 40));
        // The shop name is used as holder only for a business with select type 3; an individual
        // shows the applier's name even with type 3.
        EXPECT_EQ(page->bankUserNameLab()->text(), c.holder);
        EXPECT_EQ(page->userBankCardNumberLabel()->text(), QStringLiteral("6222 0212 3456 7890 123"));
        EXPECT_EQ(page->userBankNameLabel()->text(), QStringLiteral("中国工商银行"));
        EXPECT_EQ(page->userBankSearchNameLabel()->text(), QStringLiteral("中国工商银行郑州金水支行"));
        EXPECT_EQ(page->notesTV()->text(), Placeholder);

        // An individual's page shows its submit button at once on the tall screen (it ends at 481).
        // Where the button lies below the visible part, the scroll indicator tells there is more,
        // and scrolling to the end brings the button in whole.
        kit::ScrollView *content = page->contentScrollView();
        // The visible part is the content offset plus the scroll view's size, in content
        // coordinates; a view counts as seen only if its whole frame fits inside.
        const auto inView = [content](kit::View *v) {
            return QRectF(content->contentOffset(), content->frame().size()).contains(v->frame());
        };
        // The individual's button ends at 441 + 40 = 481, so only a scroll view at least that tall
        // must show it at once.
        if (c.individual && content->frame().bottom() >= 481) {
            EXPECT_TRUE(inView(page->submitBtn()));
        }
        if (!inView(page->submitBtn())) {
            EXPECT_FALSE(page->scrollIndicator()->isHidden());
        }
        if (std::string(c.name) == "AllNumbers" || std::string(c.name) == "Individual")
            test::saveScreenshot(window.get(), QStringLiteral("onboarding_confirm_%1").arg(QLatin1String(c.name)));
        // Scrolling to the largest offset must bring the button fully into view, whatever the
        // layout.
        content->setContentOffset(content->maximumContentOffset());
        EXPECT_TRUE(inView(page->submitBtn()));
        EXPECT_TRUE(page->scrollIndicator()->isHidden() || inView(page->scrollIndicator()));
        if (std::string(c.name) == "AllNumbers")
            test::saveScreenshot(window.get(), QStringLiteral("onboarding_confirm_%1_end").arg(QLatin1String(c.name)));
        // Popping back to the root before the next case, so each case opens its own page.
        nav->popToRootViewController(false);
        TestSurface::settle();
    }
}

TEST_F(ConfirmPageTest, FromTheDraftBoxTheBackButtonReadsBackAndGoesBackOneScreen)
{
    auto *page = openPage(true);
    EXPECT_EQ(page->navigationBarView()->leftButton()->currentTitle(), QStringLiteral("返回"));
    ASSERT_TRUE(TestSurface::tap(page->navigationBarView()->leftButton()));
    EXPECT_TRUE(test::waitUntil([this] { return top() == root; }));
}

TEST_F(ConfirmPageTest, AStoredRemarkShowsInBlack)
{
    record->setNotes(QStringLiteral("周末不营业"));
    auto *page = openPage();
    EXPECT_EQ(page->notesTV()->text(), QStringLiteral("周末不营业"));
    // A stored remark other than "无" shows as itself, in black, not as the placeholder.
    EXPECT_EQ(page->notesTV()->textColor(), QColor(Qt::black));
}

struct RemarkCase {
    const char *name;
    QString stored;        // the notes before the page opens
    // Null is told apart from empty by `isNull()`; only a null value leaves the field unfocused.
    QString typed;         // typed after editing begins (null: the remark is not touched)
    QString shownAfter;    // the text view once editing has ended
    QString saved;         // the record's notes after submitting
};

TEST_F(ConfirmPageTest, TheRemarkIsSavedIntoTheRecordBeforeSubmitting)
{
    // Blanks alone count as no remark: the placeholder returns and the notes stay "无". Text typed
    // after a stored remark is added to it, while text typed over the placeholder replaces it.
    const QList<RemarkCase> cases{
        {"Typed", QStringLiteral("无"), QStringLiteral("请下午送机"), QStringLiteral("请下午送机"), QStringLiteral("请下午送机")},
        {"Untouched", QStringLiteral("无"), QString(), Placeholder, QStringLiteral("无")},
        {"OnlyBlanks", QStringLiteral("无"), QStringLiteral("  \t "), Placeholder, QStringLiteral("无")},
        {"KeptFromBefore", QStringLiteral("周末不营业"), QString(), QStringLiteral("周末不营业"), QStringLiteral("周末不营业")},
        {"AddedToAStoredOne", QStringLiteral("周末不营业"), QStringLiteral("，请电话联系"), QStringLiteral("周末不营业，请电话联系"),
         QStringLiteral("周末不营业，请电话联系")},
    };
    for (const RemarkCase &c : cases) {
        SCOPED_TRACE(c.name);
        record->setNotes(c.stored);
        ASSERT_TRUE(record->saveToCache());
        auto *page = openPage();
        kit::TextView *notes = page->notesTV();
        // Only when text is typed does the field take focus; the untouched cases go straight to
        // submit.
        if (!c.typed.isNull()) {
            TestSurface::typeText(notes, c.typed);
            // Typed text shows in black from the first key.
            EXPECT_EQ(notes->textColor(), QColor(Qt::black));
            // The return key ends the editing instead of breaking the line.
            TestSurface::typeText(notes, QStringLiteral("\n"));
            EXPECT_FALSE(notes->isFirstResponder());
        }
        EXPECT_EQ(notes->text(), c.shownAfter);
        ASSERT_TRUE(TestSurface::tap(page->submitBtn()));
        // The remark is checked on the record in memory and on a fresh load from the cache under
        // Key.
        EXPECT_EQ(record->notes(), c.saved);
        const MerchantsInfo::Ptr stored = MerchantsInfo::loadMerchantsInfoWithMemberId(Key);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->notes(), c.saved);
        // The submission page opens on the record that now carries the remark.
        EXPECT_TRUE(qobject_cast<MerchantsSubmitInfoViewController *>(top()));
        nav->popToRootViewController(false);
        TestSurface::settle();
    }
}

TEST_F(ConfirmPageTest, EditingTheRemarkLiftsTheContentAndPutsItBack)
{
    auto *page = openPage();
    kit::ScrollView *content = page->contentScrollView();
    const QPointF rest = content->center();
    TestSurface::typeText(page->notesTV(), QStringLiteral("x"));
    // While the remark edits, the content is lifted 110 points; the same centre must come back
    // once editing ends.
    EXPECT_TRUE(test::waitUntil([content, rest] { return content->center() == rest - QPointF(0, 110); }));
    ASSERT_TRUE(TestSurface::pressKey(page->notesTV(), Qt::Key_Return));   // the keyboard's 完成
    EXPECT_FALSE(page->notesTV()->isFirstResponder());
    EXPECT_EQ(page->notesTV()->text(), QStringLiteral("x"));
    EXPECT_TRUE(test::waitUntil([content, rest] { return content->center() == rest; }));
}

// The remark tapped with the page at rest or dragged to its foot, in each layout: while it edits
// it shows whole, the lift included; where it showed whole already the page does not move under
// the finger; when its editing ends the page comes down again with the remark and the submit
// button in sight, and the remark tapped a second time shows whole again. (The suite runs at both
// screen heights.)
TEST_F(ConfirmPageTest, TheRemarkTappedAtRestOrFromTheFootShowsWholeEachTimeItEdits)
{
    const struct {
        const char *name;
        int merchantType;
        // Only the first so many of the licence, organisation and tax numbers are kept; for the
        // individual layout the count is zero.
        int numberLines;   // the licence, organisation code and tax numbers, the first so many
    } layouts[] = {{"three number lines", 2, 3}, {"two number lines", 2, 2}, {"one number line", 2, 1}, {"no number lines", 2, 0},
                   {"an individual", 1, 0}};
    // Taken from the fixture's record before the loop clears some of them, so each layout can
    // restore them.
    const QString numbers[] = {record->businessLicenceCodeNumber(), record->organizationCodeNumber(),
                               record->taxRegistrationCertificateNumber()};
    for (const auto &l : layouts) {
        for (const bool fromTheFoot : {false, true}) {
            SCOPED_TRACE(std::string(l.name) + (fromTheFoot ? ", page at its foot" : ", page at rest"));
            record->setMerchantType(l.merchantType);
            record->setBusinessLicenceCodeNumber(l.numberLines > 0 ? numbers[0] : QString());
            record->setOrganizationCodeNumber(l.numberLines > 1 ? numbers[1] : QString());
            record->setTaxRegistrationCertificateNumber(l.numberLines > 2 ? numbers[2] : QString());
            record->setNotes(QStringLiteral("无"));
            ASSERT_TRUE(record->saveToCache());
            auto *page = openPage();
            kit::ScrollView *content = page->contentScrollView();
            kit::TextView *notes = page->notesTV();
            const QPointF rest = content->center();
            if (fromTheFoot) {
                ASSERT_TRUE(test::dragToTheFoot(content));
            }
            for (const QString &typed : {QStringLiteral("x"), QStringLiteral("z")}) {
                SCOPED_TRACE(typed == QStringLiteral("x") ? "first editing" : "second editing");
                // Measured anew for each round, since the second round starts from the page
                // brought back to rest by the first.
                const bool wholeBefore = test::wholeInSight(notes);
                const QPointF before = content->contentOffset();
                TestSurface::typeText(notes, typed);
                settle();
                ASSERT_TRUE(notes->isFirstResponder());
                // The points of the remark in sight must equal its full height, the lift included.
                EXPECT_EQ(test::pointsInSight(notes), int(notes->height())) << "page at " << content->contentOffset().y();
                if (wholeBefore) {
                    EXPECT_EQ(content->contentOffset(), before) << "the page moved under the finger";
                }
                // Two rounds of "x" or "z" followed by "y" leave "xyzy": the first letter replaces
                // the placeholder and the second round adds to it.
                EXPECT_TRUE(TestSurface::typeKeys(notes, QStringLiteral("y")));
                ASSERT_TRUE(TestSurface::pressKey(notes, Qt::Key_Return));
                settle();
                EXPECT_TRUE(test::waitUntil([&] { return content->center() == rest; }));
                EXPECT_TRUE(test::wholeInSight(notes)) << "page at " << content->contentOffset().y();
            }
            EXPECT_TRUE(TestSurface::reach(page->submitBtn()));
            EXPECT_EQ(notes->text(), QStringLiteral("xyzy"));
            // Popping one screen returns to the root, which receives the next layout's page.
            nav->popViewController(false);
            settle();
        }
    }
}

// One photo link: the button to tap, the photos saved before opening, and the photo index the
// viewer must open on.
struct PhotoCase {
    const char *name;
    std::function<kit::Button *(MerchantsInfoConfirmViewController *)> link;
    QList<int> photosOnDisk;
    int shown;
    // Files written but unable to decode; the licence link treats such a photo as not there.
    QList<int> damagedOnDisk = {};   // files that are there but no longer decode: no photo
};

TEST_F(ConfirmPageTest, PhotoLinksOpenTheViewerOnTheirPhoto)
{
    // The licence link opens the licence when it decodes, otherwise the lease agreement; the
    // identity and bank card links open their own index even with no file saved.
    const QList<PhotoCase> cases{
        {"Identity", [](auto *p) { return p->identifyImageButton(); }, {}, MerchantsImageIdentifyFace},
        {"BankCard", [](auto *p) { return p->bankCardImageButton(); }, {}, MerchantsImageBankCard},
        {"Licence", [](auto *p) { return p->businessLicenceImageButton(); },
         {MerchantsImageBusinessLicence, MerchantsImageLeaseAgreement}, MerchantsImageBusinessLicence},
        {"LeaseWithoutLicence", [](auto *p) { return p->businessLicenceImageButton(); }, {MerchantsImageLeaseAgreement},
         MerchantsImageLeaseAgreement},
        {"LeaseWithADamagedLicence", [](auto *p) { return p->businessLicenceImageButton(); },
         {MerchantsImageLeaseAgreement}, MerchantsImageLeaseAgreement, {MerchantsImageBusinessLicence}},
    };
    for (const PhotoCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Every photo file is removed first, so no case inherits another's photos.
        for (int i = 0; i < MerchantsPhotoCount; ++i)
            QFile::remove(record->localImagePath(i));
        for (int i : c.photosOnDisk)
            ASSERT_TRUE(savePhoto(*record, i));
        for (int i : c.damagedOnDisk)
            ASSERT_TRUE(saveDamagedPhoto(*record, i));
        auto *page = openPage();
        ASSERT_TRUE(TestSurface::tap(c.link(page)));
        ASSERT_TRUE(test::waitUntil([this] { return qobject_cast<CheckConfirmImageViewController *>(top()) != nullptr; }));
        // `selectingImage()` is the photo index the viewer opened on, compared with the case's
        // expected index.
        EXPECT_EQ(qobject_cast<CheckConfirmImageViewController *>(top())->selectingImage(), c.shown);
        nav->popToRootViewController(false);
        TestSurface::settle();
    }
}
