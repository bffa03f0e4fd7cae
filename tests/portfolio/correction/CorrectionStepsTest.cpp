// What the correction form opens, each driven through its screens as a staff member does: the two
// region pickers, the supported-bank list, the branch search, the scope and MCC lists, the special
// instructions panel, and the rejected-application page beneath the form.
#include "CorrectionFixture.h"
#include "core/ServerAddress.h"
#include "onboarding/CreateMerchantsBusinessScopeViewController.h"
#include "onboarding/CreateMerchantsMCCInfoViewController.h"
#include "onboarding/RegionPicking.h"
#include "onboarding/bank/BankPicking.h"
#include "onboarding/bank/SearchBranchBankViewController.h"
#include "platform/Image.h"
#include "portfolio/AuditStatusFailureViewController.h"

using namespace correctiontest;
using test::Reply;
using kit::TestSurface;

namespace {

using Form = AuditStatusModifyViewController;

// Server paths that the screens opened from the form call. Each test registers a reply only on the
// paths its screen reaches, alongside the bank list, bind and unbind paths that the fixture
// already answers.
const QString DetailPath = QStringLiteral("/Corvella-Miravo/mch_material");
const QString BranchPath = QStringLiteral("/Corvella-Miravo/branch_bank_list");
const QString ScopePath = QStringLiteral("/Corvella-Miravo/mch_service_list");
const QString GroupPath = QStringLiteral("/Corvella-Miravo/merchant_mcc_group");
const QString MccPath = QStringLiteral("/Corvella-Miravo/merchant_mcc_info");
const QString Branch = QStringLiteral("中国工商银行北京东城支行");   // the branch of the detail

// Reads the title set for the normal state rather than whatever the button happens to show at that
// moment.
QString titleOf(kit::Button *button) { return button->titleForState(kit::ControlState::Normal); }

// The button covering a row the layout supplies whole (scope, special instructions).
kit::Button *rowButton(kit::View *row)
{
    // Only direct children are searched, so buttons inside nested views are ignored. The last one
    // found is taken, and a row without any button yields nullptr.
    const QList<kit::Button *> buttons = row->findChildren<kit::Button *>(Qt::FindDirectChildrenOnly);
    return buttons.isEmpty() ? nullptr : buttons.last();
}

// Each step at both screen heights.
class CorrectionStepsTest : public CorrectionTest, public ::testing::WithParamInterface<int> {
protected:
    // The height override is set before the fixture's SetUp, so the navigation stack and window it
    // builds already run at the test's height. The fixture's TearDown clears every override again.
    void SetUp() override
    {
        kit::Config::setOverride(QStringLiteral("screen/height"), GetParam());
        CorrectionTest::SetUp();
    }
    // Taps the region button and picks the county in the picker it presents.
    void pickRegion(kit::Button *button, const char *province, const char *city, const char *county)
    {
        tap(button);
        ASSERT_TRUE(test::pickRegion(QString::fromUtf8(province), QString::fromUtf8(city), QString::fromUtf8(county)));
        // Checking that nothing is still presented proves the county pick closed the picker and
        // left the form on top for the next step.
        settle();
        ASSERT_EQ(TestSurface::presentedViewController(), nullptr);
    }
    // Taps the bank row and picks the bank in the supported-bank list it presents.
    void pickBank(Form *form, const QString &code)
    {
        tap(form->selectBankButton());
        // The fixture's server offers ICBC, ABC and ZZB, so any other code fails here with its
        // name in the message.
        ASSERT_TRUE(test::pickBank(code)) << "bank not offered: " << code.toStdString();
        ASSERT_EQ(TestSurface::presentedViewController(), nullptr);
    }
    // Returns the last cast tried. If the wait runs out, that may be nullptr or a screen not yet
    // visible, and the EXPECT has already failed, so callers ASSERT on the result.
    template <class Screen>
    Screen *waitForTop()
    {
        Screen *screen = nullptr;
        EXPECT_TRUE(test::waitUntil([&] {
            screen = qobject_cast<Screen *>(nav->topViewController());
            return screen && screen->isVisible();
        }));
        return screen;
    }
    static bool waitForList(ScopeListViewController *list)
    {
        // Requiring a request to exist before testing that it has finished keeps the wait from
        // passing before the list has even started loading.
        return test::waitUntil([list] { return list->runningRequest().request() && !list->runningRequest().isRunning(); });
    }
};

TEST_P(CorrectionStepsTest, RegionsArePickedInThePicker)
{
    // The remark on businessRegionCode marks the business region as rejected, which the form shows
    // as a red button title.
    auto r = loadRejected(rejectedDetail({"businessRegionCode"}));
    Form *form = openForm();
    EXPECT_EQ(form->businessCityButton()->currentTitleColor(), Red);

    pickRegion(form->businessCityButton(), "北京市", "市辖区", "朝阳区");
    // The region store gives 朝阳区 the code 110105; once picked, the rejected title turns grey.
    EXPECT_EQ(form->currentSelectCountyCode(), QStringLiteral("110105"));
    EXPECT_EQ(titleOf(form->businessCityButton()), QStringLiteral("北京市市辖区朝阳区"));
    EXPECT_EQ(form->businessCityButton()->currentTitleColor(), Grey);

    pickRegion(form->selectBankCityButton(), "北京市", "市辖区", "西城区");
    EXPECT_EQ(form->currentSelectedBankCityCode(), QStringLiteral("110102"));
    EXPECT_EQ(titleOf(form->selectBankCityButton()), QStringLiteral("北京市市辖区西城区"));
    // A branch lies in one county: the branch of the old bank region goes with it, on the form
    // and in the record, and is searched again in the new one.
    EXPECT_TRUE(form->currentSelectedBranchBankName().isEmpty());
    EXPECT_EQ(titleOf(form->searchBranchBankButton()), QStringLiteral("搜索支行"));

    // savepageData copies the form's current values into the shared record r, so the checks below
    // read what the record would carry.
    form->savepageData();
    EXPECT_EQ(r->merchantShopAddress()->countyCode(), QStringLiteral("110105"));
    EXPECT_EQ(r->accountBankCityCode(), QStringLiteral("110102"));
    EXPECT_EQ(r->accountBankCityName(), QStringLiteral("北京市市辖区西城区"));
    EXPECT_TRUE(r->accountBranchBankID().isEmpty());
    EXPECT_TRUE(r->accountBranchBankName().isEmpty());
}

// A card whose BIN names no supported bank leaves the bank to the list: another bank drops the
// branch of the old one, the same bank keeps it, and the write-back sends the section as it is.
TEST_P(CorrectionStepsTest, ABankPickedFromTheListKeepsOnlyItsOwnBranch)
{
    struct Case {
        const char *name;
        QString bank, bankName, branch;
    };
    const Case cases[] = {
        {"another bank", QStringLiteral("ABC"), QStringLiteral("中国农业银行"), QString()},
        {"the same bank", QStringLiteral("ICBC"), QStringLiteral("中国工商银行"), Branch},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto r = loadRejected(rejectedDetail({}));
        // A number starting with 1 matches neither BIN in the table (ICBC 6202..., ABC 622848...),
        // so the bank is left to the list and its button stays enabled.
        r->setAccountNumber(QStringLiteral("1000000000000000"));
        Form *form = openForm();
        ASSERT_TRUE(form->selectBankButton()->isEnabled());
        // Before any pick, the bank name still comes from the detail's bankName.
        EXPECT_EQ(form->bankNameLabel()->text(), QStringLiteral("中国工商银行"));

        pickBank(form, c.bank);
        EXPECT_EQ(form->currentSelectedBankID(), c.bank);
        EXPECT_EQ(form->bankNameLabel()->text(), c.bankName);
        // ICBC is the bank already on the record, so it keeps the detail's branch; ABC drops it.
        EXPECT_EQ(form->currentSelectedBranchBankName(), c.branch);
        EXPECT_EQ(titleOf(form->searchBranchBankButton()), c.branch.isEmpty() ? QStringLiteral("搜索支行") : c.branch);

        form->savepageData();
        EXPECT_EQ(r->accountBankCode(), c.bank);
        EXPECT_EQ(r->bankName(), c.bankName);
        EXPECT_EQ(r->accountBranchBankName(), c.branch);
        // With no branch left, the right bar button is refused with the branch tip.
        if (c.branch.isEmpty()) {
            EXPECT_TRUE(r->accountBranchBankID().isEmpty());
            test::TipRecorder tips;
            tap(form->navigationBarView()->rightButton());
            EXPECT_TRUE(tips.waitFor(QStringLiteral("请先填写正确的支行名称")));
        }
        // Each case loads the record again and opens a fresh form, so the stack is first brought
        // back to the rejected page; otherwise the next form would be pushed on top of this one.
        nav->popToViewController(rejectedPage, false);
        settle();
    }
}

TEST_P(CorrectionStepsTest, ABranchFoundInTheSearchComesBackToTheForm)
{
    // Two branches answer the search. The one picked below is the second, so the result differs
    // from the detail's branch.
    server.on(BranchPath, Reply::ok(QJsonArray{
        QJsonObject{{QStringLiteral("unionNo"), QStringLiteral("102100000001")}, {QStringLiteral("unionName"), Branch}},
        QJsonObject{{QStringLiteral("unionNo"), QStringLiteral("102100000029")}, {QStringLiteral("unionName"), QStringLiteral("中国工商银行北京东四支行")}}}));
    auto r = loadRejected(rejectedDetail({}));
    Form *form = openForm();
    tap(form->searchBranchBankButton());
    // The search is presented in its own navigation controller, not pushed on the form's stack.
    auto *presented = qobject_cast<kit::NavigationController *>(TestSurface::presentedViewController());
    ASSERT_TRUE(presented);
    auto *search = qobject_cast<SearchBranchBankViewController *>(presented->topViewController());
    ASSERT_TRUE(search);
    // The search starts from the record's bank region and bank: 110101 and ICBC from the detail.
    EXPECT_EQ(search->currentSelectedBankCityCode(), QStringLiteral("110101"));
    EXPECT_EQ(search->currentSelectedBankCode(), QStringLiteral("ICBC"));
    TestSurface::typeText(search->searchTextField(), QStringLiteral("东"));
    ASSERT_TRUE(test::waitUntil([&] { return search->currentSearchResults().size() == 2; }));
    settle();
    // Section 0, row 1 is 东四支行, union number 102100000029.
    ASSERT_TRUE(TestSurface::selectRow(search->tableView(), {0, 1}));
    settle();
    ASSERT_EQ(TestSurface::presentedViewController(), nullptr);

    EXPECT_EQ(titleOf(form->searchBranchBankButton()), QStringLiteral("中国工商银行北京东四支行"));
    EXPECT_EQ(form->currentSelectedBranchBankCode(), QStringLiteral("102100000029"));
    // A branch taken from the search counts as an unsaved correction.
    EXPECT_TRUE(form->hasUnsavedCorrections());
    form->savepageData();
    EXPECT_EQ(r->accountBranchBankID(), QStringLiteral("102100000029"));
    EXPECT_EQ(r->accountBranchBankName(), QStringLiteral("中国工商银行北京东四支行"));
}

// "MRV": the scope picked comes back through the list's callback into both scope labels, grey,
// and into the write-back.
TEST_P(CorrectionStepsTest, AScopePickedOnTheMrvChannelComesBackThroughTheCallback)
{
    // Two scopes answer; row 1, picked below, is serviceId 5.
    server.on(ScopePath, Reply::ok(QJsonArray{
        QJsonObject{{QStringLiteral("serviceId"), 3}, {QStringLiteral("serviceName"), QStringLiteral("餐饮娱乐")}},
        QJsonObject{{QStringLiteral("serviceId"), 5}, {QStringLiteral("serviceName"), QStringLiteral("批发零售")}}}));
    // Logging in again with this token puts the form on the "MRV" channel, where the row opens
    // business scopes instead of MCC groups.
    logIn(QStringLiteral("MRV-1"));
    // The serviceType remark makes the scope label red until a scope is picked.
    auto r = loadRejected(rejectedDetail({"serviceType"}));
    Form *form = openForm();
    EXPECT_EQ(form->scopeLabel()->textColor(), Red);
    tap(rowButton(form->scopeLabel()->superview()));
    auto *scopes = waitForTop<CreateMerchantsBusinessScopeViewController>();
    ASSERT_TRUE(scopes);
    ASSERT_TRUE(waitForList(scopes));
    // The list must load from mch_service_list as a scope list, not an MCC one, and in its modify
    // mode.
    EXPECT_EQ(scopes->LMURLString(), ServerAddress::action(QStringLiteral("mch_service_list")));
    EXPECT_FALSE(scopes->isMCCInfo());
    EXPECT_TRUE(scopes->isModifyMerchants());
    ASSERT_TRUE(TestSurface::selectRow(scopes->tableView(), {0, 1}));
    ASSERT_EQ(waitForTop<Form>(), form);

    EXPECT_EQ(form->currentSelectBussinessScope(), 5);
    // Both the merchant and the personal scope label must take the pick and turn grey.
    for (kit::Label *label : {form->scopeLabel(), form->personalScopeLabel()}) {
        EXPECT_EQ(label->text(), QStringLiteral("批发零售"));
        EXPECT_EQ(label->textColor(), Grey);
    }
    form->savepageData();
    EXPECT_EQ(r->businessScope(), 5);
    EXPECT_EQ(r->businessScopeName(), QStringLiteral("批发零售"));
}

// Other channels: the row "商户类别:" opens the MCC groups, a group leads to its MCCs, and the
// MCC picked returns to the form, which shows both from the record.
TEST_P(CorrectionStepsTest, AGroupAndAnMccPickedOnOtherChannelsShowOnReturn)
{
    // Builds one MCC group entry as the group list returns it inside dataList.
    auto group = [](int id, const char *code, const char *type) {
        return QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("code"), QString::fromUtf8(code)},
                           {QStringLiteral("type"), QString::fromUtf8(type)}};
    };
    // The group list comes wrapped in an object under dataList, while the MCC list is a bare
    // array.
    server.on(GroupPath, Reply::ok(QJsonObject{{QStringLiteral("dataList"), QJsonArray{group(1, "58", "餐饮"), group(2, "54", "零售")}}}));
    server.on(MccPath, Reply::ok(QJsonArray{QJsonObject{{QStringLiteral("code"), QStringLiteral("5411")}, {QStringLiteral("descr"), QStringLiteral("超市")}}}));
    auto r = loadRejected(rejectedDetail({}));
    Form *form = openForm();
    EXPECT_EQ(form->scopeTitleLabel()->text(), QStringLiteral("商户类别:"));
    EXPECT_EQ(form->mccLabel()->text(), QStringLiteral("快餐店"));
    tap(rowButton(form->scopeLabel()->superview()));
    auto *groups = waitForTop<CreateMerchantsBusinessScopeViewController>();
    ASSERT_TRUE(groups);
    ASSERT_TRUE(waitForList(groups));
    EXPECT_EQ(groups->LMURLString(), ServerAddress::action(QStringLiteral("merchant_mcc_group")));
    EXPECT_TRUE(groups->isMCCInfo());
    // Row 1 is group 54 零售, which then loads its MCCs. The only one, 5411 超市, is picked at row 0.
    ASSERT_TRUE(TestSurface::selectRow(groups->tableView(), {0, 1}));
    auto *mccs = waitForTop<CreateMerchantsMCCInfoViewController>();
    ASSERT_TRUE(mccs);
    ASSERT_TRUE(waitForList(mccs));
    ASSERT_TRUE(TestSurface::selectRow(mccs->tableView(), {0, 0}));
    ASSERT_EQ(waitForTop<Form>(), form);

    EXPECT_EQ(form->scopeLabel()->text(), QStringLiteral("零售"));
    EXPECT_EQ(form->mccLabel()->text(), QStringLiteral("超市"));
    form->savepageData();
    EXPECT_EQ(r->businessScopeName(), QStringLiteral("零售"));
    // codeid holds the group's code, 54, not its id, 2.
    EXPECT_EQ(r->codeid(), QStringLiteral("54"));
    EXPECT_EQ(r->MCCcode(), QStringLiteral("5411"));
}

// The special instructions (channels other than "MRV"): "取消" writes nothing, "确定" writes the
// text into the record and its cache, and the panel opens again with the notes.
TEST_P(CorrectionStepsTest, SpecialInstructionsAreWrittenAndSavedOnConfirm)
{
    auto r = loadRejected(rejectedDetail({}));
    Form *form = openForm();
    // The row shows add while there are no notes and edit once some are saved, so the two images
    // must differ for the checks to tell the states apart.
    const QImage add = kit::Image::imageNamed(QStringLiteral("add"));
    const QImage edit = kit::Image::imageNamed(QStringLiteral("edit"));
    ASSERT_FALSE(add.isNull());
    ASSERT_NE(add, edit);
    EXPECT_EQ(form->specialInstructionsImage()->image(), add);
    kit::View *panel = form->specialInstructionsPanel();
    kit::TextView *text = form->specialInstructionsTextView();

    tap(rowButton(form->specialInstructionsButtonView()));
    ASSERT_FALSE(panel->isHidden());
    EXPECT_TRUE(text->isFirstResponder());
    // Text typed and then cancelled must leave both the record and the image unchanged.
    TestSurface::typeText(text, QStringLiteral("周一店休"));
    tap(TestSurface::findButton(panel, QStringLiteral("取消")));
    EXPECT_TRUE(panel->isHidden());
    EXPECT_TRUE(r->notes().isEmpty());
    EXPECT_EQ(form->specialInstructionsImage()->image(), add);

    tap(rowButton(form->specialInstructionsButtonView()));
    ASSERT_FALSE(panel->isHidden());
    ASSERT_TRUE(TestSurface::deleteAll(text));
    TestSurface::typeText(text, QStringLiteral("周二店休"));
    tap(TestSurface::findButton(panel, QStringLiteral("确定")));
    EXPECT_TRUE(panel->isHidden());
    EXPECT_FALSE(text->isFirstResponder());
    EXPECT_EQ(r->notes(), QStringLiteral("周二店休"));
    // Confirming also writes the record to the cache under the merchant's mobile, which this load
    // reads back.
    const MerchantsInfo::Ptr cached = MerchantsInfo::loadMerchantsInfoWithMemberId(MerchantMobile);
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->notes(), QStringLiteral("周二店休"));
    EXPECT_EQ(form->specialInstructionsImage()->image(), edit);

    // An edit cancelled is not what the panel shows next: the saved text is.
    tap(rowButton(form->specialInstructionsButtonView()));
    // The panel is emptied and then cancelled. When it opens next, it must show the saved text,
    // not the empty edit.
    ASSERT_TRUE(TestSurface::deleteAll(text));
    tap(TestSurface::findButton(panel, QStringLiteral("取消")));
    EXPECT_EQ(r->notes(), QStringLiteral("周二店休"));
    tap(rowButton(form->specialInstructionsButtonView()));
    EXPECT_EQ(text->text(), QStringLiteral("周二店休"));
}

// The rejected page beneath the form shows each bind and unbind at once, before the form is left.
TEST_P(CorrectionStepsTest, TheRejectedPageShowsTheSerialBoundOrUnbound)
{
    // A replacement serial whose status check answers ok, so it can be bound once the old serial
    // is freed.
    const QString replacement = QStringLiteral("880000000006");
    server.on(snStatusPath(replacement), Reply::ok());
    server.on(DetailPath, Reply::ok(rejectedDetail({})));
    // The fixture's placeholder page is popped so that a real rejected page is pushed from the
    // list and loads the detail from mch_material.
    nav->popToViewController(list, false);
    auto *page = new AuditStatusFailureViewController;
    page->setMerchantsID(MerchantId);
    nav->pushViewController(page, false);
    settle();
    // Waits for exactly one detail request and for loading to end, so the label shows the loaded
    // serial.
    ASSERT_TRUE(test::waitUntil([&] { return server.count(DetailPath) == 1 && !page->isLoading(); }));
    ASSERT_TRUE(page->hasLoadedRecord());
    EXPECT_EQ(page->snNumberLabel()->text(), BoundSerial);
    tap(page->modifyButton());
    Form *form = formOnTop();
    ASSERT_TRUE(form);
    // The form must sit directly above this page, so the page beneath it is the one that shows
    // each bind and unbind.
    EXPECT_EQ(nav->viewControllers().at(nav->viewControllers().size() - 2), page);

    // With a serial bound, this button unbinds after an alert. The confirmed unbind posts the
    // first serial notification and empties the page's label.
    tap(form->addOrModifyBankNumberButton());
    ASSERT_TRUE(waitForAlertText(QStringLiteral("解绑后，该Lumio可绑定其他商户。")));
    TestSurface::tapAlertButton(QStringLiteral("解绑"));
    ASSERT_TRUE(test::waitUntil([&] { return notifications == 1; }));
    EXPECT_EQ(page->snNumberLabel()->text(), QString());

    // typeSerial waits until the button is enabled and the keys' delayed updates have run, so the
    // tap binds rather than meeting a keyboard that is closing.
    typeSerial(form, replacement);
    tap(form->addOrModifyBankNumberButton());
    ASSERT_TRUE(test::waitUntil([&] { return notifications == 2; }));
    EXPECT_EQ(page->snNumberLabel()->text(), replacement);
    // The page was updated while the form stayed on top, so the form was never left.
    EXPECT_EQ(nav->topViewController(), form);
}

// Every test runs at heights 568 and 480, and each instance is named by its height.
INSTANTIATE_TEST_SUITE_P(Heights, CorrectionStepsTest, ::testing::Values(568, 480),
                         [](const auto &info) { return std::to_string(info.param); });

} // namespace
