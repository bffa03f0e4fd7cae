// The approved and rejected detail pages: the summary, the audit states, the shared record loaded
// from a rejected application, the account gate, the text and call buttons and the failures.
#include "PortfolioFixture.h"

#include "core/merchants/MerchantAuditKey.h"
#include "core/merchants/MerchantsInfo.h"
#include "platform/Http.h"
#include "platform/Image.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"
#include "platform/UrlOpener.h"
#include "platform/Vendor.h"
#include "portfolio/AuditStatusFailureViewController.h"
#include "portfolio/AuditStatusSuccessViewController.h"
#include "portfolio/correction/AuditStatusModifyViewController.h"
#include "support/TipRecorder.h"

using namespace portfoliotest;
using kit::TestSurface;
using test::Reply;

namespace {

// Default mobile for every detail reply. It has eleven digits, so the text and call buttons accept
// it, and the record loaded from a rejected application is keyed by it as memberId.
const QString Mobile = QStringLiteral("13912345678");

// A detail reply as the server gives it for an application in `status`.
QJsonObject detail(int status, const QString &mobile = Mobile)
{
    // status and auditStatus carry the same value here; tests that need them to differ overwrite
    // one. The remark array marks merchantName and picture2 with status 1 and merchantContact with
    // 0, which the rejected-page test reads back through auditStatusForKey as false, false and
    // true.
    return {{QStringLiteral("merchantId"), 6001},
            {QStringLiteral("status"), status},
            {QStringLiteral("auditStatus"), status},
            {QStringLiteral("level"), 2},
            {QStringLiteral("mobile"), mobile},
            {QStringLiteral("merchantContact"), QStringLiteral("王丽")},
            {QStringLiteral("submitTime"), QStringLiteral("2026-12-01 10:00:00")},
            {QStringLiteral("merchantName"), QStringLiteral("鑫源便利店")},
            {QStringLiteral("servicesScope"), QStringLiteral("便利店")},
            {QStringLiteral("mccGroupDescr"), QStringLiteral("零售")},
            {QStringLiteral("mccDescr"), QStringLiteral("超市")},
            {QStringLiteral("businessRegionName"), QStringLiteral("北京市东城区")},
            {QStringLiteral("businessRegionCode"), QStringLiteral("110101")},
            {QStringLiteral("businessAddress"), QStringLiteral("东直门内大街1号")},
            {QStringLiteral("settlementInterval"), QStringLiteral("1")},
            {QStringLiteral("settlementRate"), QStringLiteral("0.6%")},
            {QStringLiteral("applySn"), QStringLiteral("880000000001")},
            {QStringLiteral("authStatus"), 0},
            {QStringLiteral("userStatus"), 0},
            {QStringLiteral("source"), 0},
            {QStringLiteral("auditRemark"), QStringLiteral("门头照不清晰")},
            {QStringLiteral("bankAccout"), QStringLiteral("6222020200112233445")},
            {QStringLiteral("remark"), QJsonArray{QJsonObject{{QStringLiteral("field"), QStringLiteral("merchantName")}, {QStringLiteral("status"), 1}},
                                                  QJsonObject{{QStringLiteral("field"), QStringLiteral("picture2")}, {QStringLiteral("status"), 1}},
                                                  QJsonObject{{QStringLiteral("field"), QStringLiteral("merchantContact")}, {QStringLiteral("status"), 0}}}}};
}

// Adds two helpers: one opens a detail page against a stubbed detail reply, the other waits for
// that page's load to finish.
class AuditPagesTest : public PortfolioTest {
protected:
    template <class Page>
    Page *openPage(const QJsonObject &result, const QString &id = QStringLiteral("6001"))
    {
        // Clearing the recorded requests makes the count in waitForLoad start at zero, so waiting
        // for exactly one detail request means this page's own load and not a leftover from an
        // earlier case.
        server.clearRequests();
        // The stub is installed before the page exists, so the first request the page sends
        // already gets this reply.
        server.on(DetailPath, Reply::ok(result));
        auto *page = new Page;
        // The id is set before show so the load that follows sends it. The approved test opens
        // with 5001 and checks that 5001 goes out as mchID.
        page->setMerchantsID(id);
        show(page);
        // EXPECT_TRUE rather than ASSERT_TRUE, because gtest's ASSERT macros can only sit in
        // functions returning void. A timed-out load is reported, and the page is still returned.
        EXPECT_TRUE(waitForLoad(page, 1));
        return page;
    }
    bool waitForLoad(AuditStatusDetailViewController *page, int count)
    {
        // A load counts as done only when exactly count detail requests have reached the server
        // and the page no longer reports loading. A check made right after the wait therefore sees
        // the applied reply. Once the count goes past count, the wait cannot succeed.
        return test::waitUntil([&] { return server.count(DetailPath) == count && !page->isLoading(); });
    }
};

TEST_F(AuditPagesTest, ApprovedPageShowsTheSummaryAndItsState)
{
    // Each case gives a status, the stamp image expected for it, and whether the tip slides down
    // and then back up.
    struct Case {
        int status;
        const char *image;   // the stamp, or null
        bool tipSlides;
    };
    // Statuses 1 and 6 slide the tip and show no stamp. Statuses 2 and 7 show a stamp and no tip.
    // Status 4 shows neither, and it is the only status whose labels stay empty.
    const Case cases[] = {{1, nullptr, true}, {2, "auditStatusSuccsess", false}, {6, nullptr, true},
                          {7, "auditStatusAbnormal", false}, {4, nullptr, false}};
    // The tip stays down for 5 s: scaled to 1 s, long enough to be seen down before it goes up.
    kit::TimeScale::setFactor(0.2);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status);
        // The page is opened with id 5001 while the reply says merchantId 6001, which shows that
        // the request carries the page's own id and not the reply's.
        auto *page = openPage<AuditStatusSuccessViewController>(detail(c.status), QStringLiteral("5001"));
        const test::RecordedRequest request = server.last(DetailPath);
        EXPECT_EQ(request.method, QStringLiteral("GET"));
        EXPECT_EQ(request.queryValue(QStringLiteral("mchID")), QStringLiteral("5001"));
        // Only the length of devideId is pinned, at 40 characters, not its value.
        EXPECT_EQ(request.queryValue(QStringLiteral("devideId")).size(), 40);
        EXPECT_EQ(request.queryValue(QStringLiteral("access_token")), Token);
        EXPECT_EQ(page->navigationBarView()->titleLabel()->text(), QStringLiteral("商户详情"));
        EXPECT_EQ(page->navigationBarView()->rightButton(), nullptr);
        const bool known = c.status != 4;
        // The mobile is grouped 3-4-4, so 13912345678 is shown as "139 1234 5678".
        EXPECT_EQ(page->merchantsMobileLabel()->text(), known ? QStringLiteral("139 1234 5678") : QString());
        // The service label joins mccGroupDescr and mccDescr with ">".
        EXPECT_EQ(page->merchantsServiceNameLabel()->text(), known ? QStringLiteral("零售>超市") : QString());
        // The cycle label is settlementInterval, then a fixed suffix, a comma, then
        // settlementRate.
        EXPECT_EQ(page->settlementCycleLabel()->text(), known ? QStringLiteral("1个工作日,0.6%") : QString());
        // The address is businessRegionName followed directly by businessAddress, with no
        // separator.
        EXPECT_EQ(page->merchantsBusinessinfoAddressLabel()->text(), known ? QStringLiteral("北京市东城区东直门内大街1号") : QString());
        EXPECT_EQ(page->snNumberLabel()->text(), known ? QStringLiteral("880000000001") : QString());
        // The stamp is hidden exactly when the case names no image.
        EXPECT_EQ(page->auditStatusSuccsessImgVIew()->isHidden(), c.image == nullptr);
        EXPECT_FALSE(page->merchantsServiceNameLabel()->isHidden());
        // With the service row shown, the cycle row sits at y 120 and the type view at y 309. The
        // level-7 test below checks that both move up by 40.
        EXPECT_EQ(page->settlementCycleLabel()->frame().y(), 120);
        EXPECT_EQ(page->merchantsTypeView()->frame().y(), 309);
        if (c.image) {
            EXPECT_EQ(page->auditStatusSuccsessImgVIew()->image(), kit::Image::imageNamed(QString::fromLatin1(c.image)));
        }
        if (c.tipSlides) {
            // Right after the load the tip sits just below the 44-point bar.
            EXPECT_EQ(page->showTipsView()->frame().y(), 44);
            // Five seconds later (scaled) it slides back behind the bar.
            EXPECT_TRUE(test::waitUntil([page] { return page->showTipsView()->frame().y() == 0; }));
        } else {
            EXPECT_EQ(page->showTipsView()->frame().y(), 0);
        }
        // The screenshot is taken only for status 2, and only if the tip clears in time; otherwise
        // it is skipped without failing.
        if (c.status == 2 && waitForTipGone()) {
            settle();
            test::saveScreenshot(window.get(), QStringLiteral("audit_status_success"));
        }
        // Popping to the root and settling between cases means each case's page is pushed onto a
        // clean stack.
        nav->popToRootViewController(false);
        TestSurface::settle();
    }
}

// Every value is read through the typed getters: null or missing values show as empty.
TEST_F(AuditPagesTest, ApprovedPageToleratesNullAndMissingValues)
{
    // Each change takes a different path: a null mobile, a null region, a missing rate, and a
    // contact of the wrong type (an array).
    QJsonObject result = detail(2);
    result.insert(QStringLiteral("mobile"), QJsonValue::Null);
    result.insert(QStringLiteral("businessRegionName"), QJsonValue::Null);
    result.remove(QStringLiteral("settlementRate"));
    result.insert(QStringLiteral("merchantContact"), QJsonArray{1, 2});
    auto *page = openPage<AuditStatusSuccessViewController>(result);
    EXPECT_EQ(page->merchantsMobileLabel()->text(), QString());
    // A null region leaves only the street address.
    EXPECT_EQ(page->merchantsBusinessinfoAddressLabel()->text(), QStringLiteral("东直门内大街1号"));
    // A missing rate still leaves the comma after the interval text.
    EXPECT_EQ(page->settlementCycleLabel()->text(), QStringLiteral("1个工作日,"));
    EXPECT_EQ(page->merchantsNameLabel()->text(), QString());
    // A mobile that is not eleven digits opens nothing.
    kit::UrlOpener::clearOpenedUrls();
    // With no usable mobile, both taps still log their analytics events, in tap order, but neither
    // opens a URL.
    ASSERT_TRUE(TestSurface::tap(page->messageButton()));
    ASSERT_TRUE(TestSurface::tap(page->callButton()));
    EXPECT_TRUE(kit::UrlOpener::openedUrls().isEmpty());
    // mid(size - 2) takes just the last two events, so events logged earlier in the run do not
    // matter.
    EXPECT_EQ(kit::Analytics::events().mid(kit::Analytics::events().size() - 2),
              (QStringList{QStringLiteral("AuditStatusMessage"), QStringLiteral("AuditStatusPhone")}));
}

TEST_F(AuditPagesTest, TextAndCallButtonsOpenTheMerchantsNumber)
{
    auto *page = openPage<AuditStatusSuccessViewController>(detail(2));
    kit::UrlOpener::clearOpenedUrls();
    ASSERT_TRUE(TestSurface::tap(page->messageButton()));
    ASSERT_TRUE(TestSurface::tap(page->callButton()));
    // Both URLs use the bare digits, not the grouped form shown on the label.
    EXPECT_EQ(kit::UrlOpener::openedUrls(), (QList<QUrl>{QUrl(QStringLiteral("sms://13912345678")), QUrl(QStringLiteral("tel://13912345678"))}));
}

// An individual merchant (level 7) has no service row; the rows below close the gap. An access
// token of "MRV" shows the business scope in place of the MCC names.
TEST_F(AuditPagesTest, IndividualMerchantsHideTheServiceRow)
{
    // The token only begins with "MRV". That prefix is what makes the service label take
    // servicesScope in place of the MCC names.
    AccountInfo::sharedAccountInfo()->setAccessToken(QStringLiteral("MRV-token"));
    QJsonObject result = detail(3);
    result.insert(QStringLiteral("level"), 7);
    // Status 3 is opened on the rejected page first.
    auto *rejected = openPage<AuditStatusFailureViewController>(result);
    EXPECT_TRUE(rejected->merchantsServiceNameLabel()->isHidden());
    EXPECT_TRUE(rejected->merchantsServiceNameTitleLabel()->isHidden());
    // On the rejected page the collapsed layout puts the cycle row at 80, makes the business view
    // 120 high, and puts the type view at 349.
    EXPECT_EQ(rejected->settlementCycleLabel()->frame().y(), 80);
    EXPECT_EQ(rejected->businessInfoView()->frame().height(), 120);
    EXPECT_EQ(rejected->merchantsTypeView()->frame().y(), 349);
    // The hidden label still holds servicesScope as its text.
    EXPECT_EQ(rejected->merchantsServiceNameLabel()->text(), QStringLiteral("便利店"));
    nav->popToRootViewController(false);
    TestSurface::settle();

    // Only status changes to 2; auditStatus in the reply stays 3.
    result.insert(QStringLiteral("status"), 2);
    auto *approved = openPage<AuditStatusSuccessViewController>(result);
    // Every row below the service row moves up by its 40 points.
    EXPECT_TRUE(approved->merchantsServiceNameLabel()->isHidden());
    // 120 and 309 are the approved page's positions with the service row shown, as checked in the
    // first test.
    EXPECT_EQ(approved->settlementCycleLabel()->frame().y(), 120 - 40);
    EXPECT_EQ(approved->businessInfoView()->frame().height(), 160 - 40);
    EXPECT_EQ(approved->businessInfoBgImgView()->frame().height(), 160 - 40);
    EXPECT_EQ(approved->merchantsTypeView()->frame().y(), 309 - 40);
    EXPECT_EQ(approved->auditStatusSuccsessImgVIew()->frame().y(), 361 - 40);
}

// The rejected page loads the application into the shared record with its marks, and reloads
// each time it appears.
TEST_F(AuditPagesTest, RejectedPageLoadsTheRecordWithItsMarks)
{
    // The shared record is dropped first, so any record found afterwards can only come from this
    // page's load.
    MerchantsInfo::deleteFromMemory();
    auto *page = openPage<AuditStatusFailureViewController>(detail(3));
    const MerchantsInfo::Ptr record = MerchantsInfo::sharedMerchantsInfo();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->memberId(), Mobile);
    EXPECT_FALSE(record->auditStatus());
    EXPECT_FALSE(record->isAddPic());
    // merchantId arrives as the number 6001 and is held as the string "6001".
    EXPECT_EQ(record->merchantId(), QStringLiteral("6001"));
    EXPECT_EQ(record->merchantShopName(), QStringLiteral("鑫源便利店"));
    EXPECT_FALSE(record->auditStatusForKey(MerchantAuditKeyMerchantName));
    EXPECT_FALSE(record->auditStatusForKey(MerchantAuditKeyPicture2));
    EXPECT_TRUE(record->auditStatusForKey(MerchantAuditKeyMerchantContact));
    // Saved: the cache holds the same record.
    const MerchantsInfo::Ptr cached = MerchantsInfo::loadMerchantsInfoWithMemberId(Mobile);
    ASSERT_TRUE(cached);
    EXPECT_FALSE(cached->auditStatusForKey(MerchantAuditKeyMerchantName));
    EXPECT_EQ(page->auditRemarkLabel()->text(), QStringLiteral("门头照不清晰"));
    // ASSERT here because the lines below dereference the button.
    ASSERT_TRUE(page->modifyButton());
    EXPECT_FALSE(page->modifyButton()->isHidden());
    EXPECT_EQ(page->modifyButton()->currentTitle(), QStringLiteral("修改"));
    if (waitForTipGone()) {
        settle();
        test::saveScreenshot(window.get(), QStringLiteral("audit_status_failure"));
    }

    // A bound reader shows at once; a later load shows the server's state again.
    record->setSnNumber(QStringLiteral("880000000002"));
    // The notification makes the page show the record's snNumber at once, without sending a
    // request.
    kit::NotificationCenter::defaultCenter().postNotificationName(QStringLiteral("ModifySNNumber"));
    EXPECT_EQ(page->snNumberLabel()->text(), QStringLiteral("880000000002"));
    record->setIsAddPic(true);
    // Pushing a controller over the page and popping it makes the page appear again. That sends a
    // second detail request, whose reply restores the server's snNumber and clears isAddPic.
    auto *above = new kit::ViewController;
    show(above);
    nav->popViewController(false);
    TestSurface::settle();
    ASSERT_TRUE(waitForLoad(page, 2));
    EXPECT_EQ(page->snNumberLabel()->text(), QStringLiteral("880000000001"));
    EXPECT_FALSE(MerchantsInfo::sharedMerchantsInfo()->isAddPic());

    // Corrected on a computer: the remark says so and there is no "修改".
    QJsonObject computer = detail(3);
    computer.insert(QStringLiteral("source"), 1);
    // The new stub serves later requests. Requests were not cleared, so the third load is awaited
    // with a count of 3.
    server.on(DetailPath, Reply::ok(computer));
    show(new kit::ViewController);
    nav->popViewController(false);
    TestSurface::settle();
    ASSERT_TRUE(waitForLoad(page, 3));
    // With source 1, a fixed sentence is appended to auditRemark after a space, and the modify
    // button is hidden.
    EXPECT_EQ(page->auditRemarkLabel()->text(), QStringLiteral("门头照不清晰 请用电脑登陆商管系统进行修改并提交。"));
    EXPECT_TRUE(page->modifyButton()->isHidden());
}

// A reply whose state is not a rejection never touches a record set up for another merchant.
TEST_F(AuditPagesTest, RejectedPageLeavesAnotherMerchantsRecordAlone)
{
    // A record for a different member exists before the page opens; the page must neither replace
    // it nor change it.
    MerchantsInfo::setupSharedMerchantsInfoWithMemberId(QStringLiteral("13800000000"));
    const MerchantsInfo::Ptr other = MerchantsInfo::sharedMerchantsInfo();
    other->setIsAddPic(true);
    other->setMerchantShopName(QStringLiteral("别家"));
    other->setSnNumber(QStringLiteral("880000000003"));

    struct Case {
        const char *name;
        int status;
        int auditStatus;
    };
    // Two replies that are not rejections: status 3 with auditStatus 2, and status 2.
    for (const Case &c : {Case{"status 3, audit state 2", 3, 2}, Case{"status 2", 2, 2}}) {
        SCOPED_TRACE(c.name);
        // A new recorder in each case, so only tips shown during that case count.
        test::TipRecorder tips;
        QJsonObject result = detail(3);
        result.insert(QStringLiteral("status"), c.status);
        result.insert(QStringLiteral("auditStatus"), c.auditStatus);
        auto *page = openPage<AuditStatusFailureViewController>(result);
        // Same pointer: the shared record was not swapped for a new one.
        EXPECT_EQ(MerchantsInfo::sharedMerchantsInfo(), other);
        EXPECT_TRUE(other->isAddPic());
        EXPECT_EQ(other->merchantShopName(), QStringLiteral("别家"));
        EXPECT_FALSE(page->hasLoadedRecord());
        EXPECT_TRUE(page->modifyButton()->isHidden());
        // Nor does the other record's reader show here.
        kit::NotificationCenter::defaultCenter().postNotificationName(QStringLiteral("ModifySNNumber"));
        // The page does not pick up the other record's snNumber.
        EXPECT_NE(page->snNumberLabel()->text(), QStringLiteral("880000000003"));
        // For status 2 the page shows the network tip and leaves the shop name empty. For status 3
        // with auditStatus 2 it still shows the name from the reply.
        if (c.status != 3) {
            EXPECT_TRUE(tips.waitFor(QStringLiteral("网络连接异常,请稍后重试")));
            EXPECT_EQ(page->merchantsShopNameLabel()->text(), QString());
        } else {
            EXPECT_EQ(page->merchantsShopNameLabel()->text(), QStringLiteral("鑫源便利店"));
        }
        nav->popToRootViewController(false);
        TestSurface::settle();
    }
}

// The account gate in front of the correction form.
TEST_F(AuditPagesTest, CorrectionGateRefusesBlockedAccountStates)
{
    // Each case gives userStatus, authStatus and whether the gate refuses.
    struct Case {
        int userStatus;
        int authStatus;
        bool refused;
    };
    // The same authStatus can go either way: 2 and 4 are refused under userStatus 0 but let
    // through under userStatus 2, and 1 is refused under both.
    const Case cases[] = {{0, 2, true}, {0, 1, true}, {0, 4, true}, {0, 6, true}, {2, 1, true},
                          {2, 2, false}, {0, 3, false}, {0, 0, false}, {2, 4, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.userStatus << "/" << c.authStatus);
        QJsonObject result = detail(3);
        result.insert(QStringLiteral("userStatus"), c.userStatus);
        result.insert(QStringLiteral("authStatus"), c.authStatus);
        auto *page = openPage<AuditStatusFailureViewController>(result);
        // The stack depth is taken before the tap to show that a refusal pushes nothing.
        const int depth = int(nav->viewControllers().size());
        ASSERT_TRUE(TestSurface::tap(page->modifyButton()));
        TestSurface::settle();
        EXPECT_EQ(TestSurface::visibleAlert() != nullptr, c.refused);
        if (c.refused) {
            EXPECT_EQ(alertTitle(), QStringLiteral("温馨提示"));
            EXPECT_EQ(alertMessage(), QStringLiteral("您好，你的账号当前状态不能修改资料"));
            TestSurface::tapAlertButton(0);
            EXPECT_EQ(nav->viewControllers().size(), depth);
        } else {
            // Let through: the correction form opens over the page, on the record the page set up.
            ASSERT_TRUE(test::waitUntil([&] { return qobject_cast<AuditStatusModifyViewController *>(nav->topViewController()) != nullptr; }));
            EXPECT_EQ(nav->viewControllers().size(), depth + 1);
        }
        nav->popToRootViewController(false);
        TestSurface::settle();
    }
}

// Refusal, expiry and replies that are no answer: the page tells the user and the shared record
// stays as it was.
TEST_F(AuditPagesTest, RejectedPageFailuresLeaveTheRecordAlone)
{
    const QString json = QStringLiteral("application/json");
    struct Case {
        const char *name;
        Reply reply;
        bool alert;
        bool expired;
    };
    // A refusal carries a message and a code for the alert. The expired case leads to login. The
    // remaining five are replies that are no answer: an empty object, HTML, cut-off JSON, no
    // returnCode, and a result that is an array.
    const Case cases[] = {
        {"Refused", Reply::refusal(QStringLiteral("商户不存在"), QStringLiteral("2001")), true, false},
        {"Expired", Reply::sessionExpired(), false, true},
        {"Short", Reply::raw("{}", json), false, false},
        {"NotJson", Reply::raw("<html>502 Bad Gateway</html>", QStringLiteral("text/html")), false, false},
        {"Malformed", Reply::raw("{\"returnCode\":0,\"result\":{\"mobile\":", json), false, false},
        {"WithoutReturnCode", Reply::json(QJsonObject{{QStringLiteral("result"), detail(3)}}), false, false},
        {"ResultNotAnObject", Reply::ok(QJsonArray{1, 2}), false, false},
    };
    // The record is deleted once before the loop, and each case checks it is still null, so no
    // failure in the sequence creates one.
    MerchantsInfo::deleteFromMemory();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        test::TipRecorder tips;
        // The shell is cleared so that loginPresentedOver and poppedToRoot reflect only this case.
        shell->clear();
        server.clearRequests();
        server.on(DetailPath, c.reply);
        // Built by hand rather than with openPage, because openPage would install an ok reply over
        // the case's own reply.
        auto *page = new AuditStatusFailureViewController;
        page->setMerchantsID(QStringLiteral("6001"));
        show(page);
        ASSERT_TRUE(waitForLoad(page, 1));
        EXPECT_EQ(MerchantsInfo::sharedMerchantsInfo(), nullptr);
        EXPECT_TRUE(page->modifyButton()->isHidden());
        if (c.alert) {
            ASSERT_TRUE(waitForAlert());
            EXPECT_EQ(alertTitle(), QStringLiteral("商户不存在"));
            // The alert message is a fixed prefix followed by the refusal's code.
            EXPECT_EQ(alertMessage(), QStringLiteral("错误编码：2001"));
            TestSurface::tapAlertButton(0);
        }
        if (c.expired) {
            EXPECT_TRUE(shell->loginPresentedOver(page));
            EXPECT_TRUE(shell->poppedToRoot());
        } else if (std::string(c.name) != "ResultNotAnObject") {
            EXPECT_TRUE(tips.waitFor(QStringLiteral("网络连接异常,请稍后重试")));
        }
        nav->popToRootViewController(false);
        TestSurface::settle();
    }
}

// A reply that never comes in time: the busy tip ends with the network tip.
TEST_F(AuditPagesTest, ADetailThatTimesOutShowsTheNetworkTip)
{
    // Scaling timeouts by 0.01 makes the client give up long before the reply's 3000 ms delay.
    kit::HttpClient::setTimeoutScale(0.01);
    test::TipRecorder tips;
    server.on(DetailPath, Reply::ok(detail(2)).withDelay(3000));
    auto *page = new AuditStatusSuccessViewController;
    page->setMerchantsID(QStringLiteral("5001"));
    show(page);
    EXPECT_TRUE(tips.waitFor(QStringLiteral("网络连接异常,请稍后重试")));
    // The busy tip is gone once the network tip has been shown.
    EXPECT_TRUE(waitForTipGone());
    // Nothing from the late reply has been shown when the check runs.
    EXPECT_EQ(page->merchantsMobileLabel()->text(), QString());
}

} // namespace
