// The checks of a corrected application and the photo completeness, on records built in the test.
#include "CorrectionFixture.h"
#include "core/merchants/MerchantAuditKey.h"
#include "onboarding/photos/CreateMerchantsUploadShopsPictureViewController.h"
#include "portfolio/correction/CorrectionCheck.h"

#include <QSet>

using namespace correctiontest;

namespace {

class CorrectionCheckTest : public CorrectionTest {};

// The server's copy of a record just loaded: its reader bound, its numbers as sent.
ServerCopy asLoaded(const MerchantsInfo &r)
{
    return {r.snNumber(), r.businessLicenceCodeNumber(), r.organizationCodeNumber(), r.taxRegistrationCertificateNumber()};
}

TEST_F(CorrectionCheckTest, LicenceOrLeaseAndTheRejectedPhotos)
{
    struct Case {
        const char *name;
        QList<const char *> rejected;
        QSet<int> here;          // photo indices lying on the device
        bool leasePath = true;   // the lease has a server path
        QString failure;
        QStringList titles;
    };
    const Case cases[] = {
        {"licence rejected, lease passed with a server path", {"businessLicense"}, {}, true, {}, {QStringLiteral("营业执照")}},
        {"licence rejected, lease passed without path or photo", {"businessLicense"}, {}, false,
         QStringLiteral("营业执照和租赁协议至少有一张"), {}},
        {"licence rejected, lease passed, lease photo here", {"businessLicense"}, {MerchantsImageLeaseAgreement}, false, {},
         {QStringLiteral("营业执照")}},
        {"licence rejected and taken again", {"businessLicense"}, {MerchantsImageBusinessLicence}, false, {}, {}},
        {"both rejected, neither taken again", {"businessLicense", "leaseAgreement"}, {}, false, {},
         {QStringLiteral("营业执照"), QStringLiteral("租赁协议照")}},
        {"optional photos in their order", {"picture6", "taxRegistration", "orgCode", "picture7", "userMerchantPic"}, {},
         true, {}, {QStringLiteral("组织机构代码照"), QStringLiteral("税务登记证照"), QStringLiteral("开户许可证照"),
                    QStringLiteral("商户合影照"), QStringLiteral("补充资料")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto r = loadRejected(rejectedDetail(c.rejected));
        if (!c.leasePath)
            r->setBackLeaseAgreementImagePath(QString());
        const CorrectionCheck check = checkCorrection(*r, true, [&c](int index) { return c.here.contains(index); }, asLoaded(*r));
        EXPECT_EQ(check.failure, c.failure);
        EXPECT_EQ(check.rejectedPhotoTitles, c.titles);
    }
}

TEST_F(CorrectionCheckTest, AnIndividualIsNotAskedForMerchantItems)
{
    auto r = loadRejected(rejectedDetail({"picture7", "businessLicense"}, 7));
    const ServerCopy server = asLoaded(*r);
    r->setMerchantShopName(QString());
    r->setBusinessLicenceCodeNumber(QStringLiteral("bad-number"));
    // The supplementary photo counts against completeness at load only.
    EXPECT_FALSE(correctionPhotosPassed(*r));
    const CorrectionCheck check = checkCorrection(*r, true, [](int) { return false; }, server);
    EXPECT_TRUE(check.failure.isEmpty()) << check.failure.toStdString();
    EXPECT_EQ(check.rejectedPhotoTitles, QStringList{QStringLiteral("补充资料")});
    EXPECT_EQ(checkCorrection(*r, false, [](int) { return false; }, server).failure, QStringLiteral("请先修改商户照片"));
}

// Only the reader bound may be sent, whatever the record came to hold: on the form a bound
// serial's field is locked and "完成" waits for a bind, so the check is the last guard.
TEST_F(CorrectionCheckTest, ASerialOtherThanTheOneBoundIsRefused)
{
    auto r = loadRejected(rejectedDetail({}));
    const ServerCopy server = asLoaded(*r);
    ASSERT_TRUE(checkCorrection(*r, true, [](int) { return false; }, server).failure.isEmpty());
    r->setSnNumber(QStringLiteral("880000000077"));
    EXPECT_EQ(checkCorrection(*r, true, [](int) { return false; }, server).failure, QStringLiteral("该LumioSN号未绑定,请先绑定"));
}

// An individual whose supplementary photo was rejected: incomplete at load, complete once the
// photo overview (which needs only the ID and bank card photos) has been left, then the alert.
TEST_F(CorrectionCheckTest, RejectedSupplementaryOfAnIndividualGoesThroughTheOverview)
{
    loadRejected(rejectedDetail({"picture7"}, 7));
    AuditStatusModifyViewController *form = openForm();
    test::TipRecorder tips;
    tap(form->navigationBarView()->rightButton());
    ASSERT_TRUE(tips.waitFor(QStringLiteral("请先修改商户照片")));
    tap(form->modifyPictureView()->findChildren<kit::Button *>().last());
    ASSERT_TRUE(test::waitUntil([&] { return nav->topViewController() != form && nav->topViewController()->isVisible(); }));
    auto *overview = qobject_cast<CreateMerchantsUploadShopsPictureViewController *>(nav->topViewController());
    ASSERT_NE(overview, nullptr);
    tap(overview->navigationBar()->leftButton());
    ASSERT_TRUE(test::waitUntil([&] { return nav->topViewController() == form; }));
    EXPECT_TRUE(form->isModifyPictureSuccess());
    tap(form->navigationBarView()->rightButton());
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alertMessage(), QStringLiteral("未修改 补充资料 以上照片不会提交审核"));
    kit::TestSurface::tapAlertButton(QStringLiteral("取消"));
    settle();
    EXPECT_EQ(nav->topViewController(), form);
}

} // namespace
