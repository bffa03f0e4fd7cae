// The real-name certification of a logged-in staff member whose data must be redone, through the
// real screens from the home dashboard: the intro, the mobile verification, the identity photos,
// the identity data, the bank card and the submission, and back to where the road began.
#include "StaffRoadFixture.h"
#include "core/AccountInfo.h"
#include "staff/account/DeviceAuthorizedViewController.h"
#include "staff/account/PreCertificationViewController.h"
#include "staff/certification/CertificationInfoViewController.h"
#include "staff/certification/StaffSubmitInfoViewController.h"
#include "staff/records/CertificationPersonInfo.h"
#include "staff/signup/CertifyValidationMSGViewController.h"

#include <QFileInfo>

using namespace apptest;
using kit::TestSurface;
using test::Reply;

namespace {

// The mobile typed on the verification screen, later checked in each request that carries it.
const QString kMobile = QStringLiteral("13600136000");
// The token the login returns for the member; verification and submission requests must carry it.
const QString kToken = QStringLiteral("MRV-cert-token");
const QString kRealNamePath = staffAction(QStringLiteral("real_name_auth_info"));
const QString kModifyPath = staffAction(QStringLiteral("modify_system_user_info"));

// Builds a real-name reply in which only the audit status varies; name, data status, remark and
// mobile stay fixed.
QJsonObject realName(const QString &auditStatus)
{
    return QJsonObject{
        {QStringLiteral("realName"), QStringLiteral("李四")},
        {QStringLiteral("auditStatus"), auditStatus},
        {QStringLiteral("dataStatus"), QStringLiteral("2")},
        {QStringLiteral("userStatus"), QStringLiteral("0")},
        {QStringLiteral("remark"), QStringLiteral("照片不清晰")},
        {QStringLiteral("systemUser"), QJsonObject{{QStringLiteral("mobile"), QStringLiteral("13800138000")}}},
    };
}

// Where the road starts and which auth status the login returns.
struct Start {
    const char *name;
    bool fromInformationPage;   // else the home's merchant-opening tile
    const char *authStatusAtLogin;
};

// Makes gtest print a case by its name instead of its raw bytes.
void PrintTo(const Start &start, std::ostream *os) { *os << start.name; }

class StaffCertificationRoad : public StaffRoadFixture, public ::testing::WithParamInterface<Start> {};

TEST_P(StaffCertificationRoad, FromTheHomeDashboardBackToWhereItBegan)
{
    const Start start = GetParam();
    // During the road the real-name refresh answers with audit status "4".
    server.on(kRealNamePath, Reply::ok(realName(QStringLiteral("4"))));
    server.on(staffAction(QStringLiteral("send_verify_code")), Reply::ok());
    server.on(staffAction(QStringLiteral("check_regist_verify_code")), Reply::ok());
    server.on(staffAction(QStringLiteral("user_cardId/") + StaffIdNumber), Reply::ok());
    server.on(kModifyPath, Reply::ok());
    launch();
    // The tile is open to an account the login found in order; its refresh then finds the data
    // refused.
    loginReply = loginResult(QStringLiteral("0"), QString::fromLatin1(start.authStatusAtLogin), kToken);
    loginAs();
    kit::NavigationController *nav = stack();
    ASSERT_NE(nav, nullptr);

    DeviceAuthorizedViewController *info = nullptr;
    // From the information page: the home bar's right button opens it; the test waits for its
    // refresh, checks it shows type 2 and taps its certification button.
    if (start.fromInformationPage) {
        ASSERT_TRUE(TestSurface::tap(home()->navigationBarView()->rightButton()));
        info = waitForTop<DeviceAuthorizedViewController>();
        ASSERT_NE(info, nullptr);
        ASSERT_TRUE(test::waitUntil([info] { return !info->isRefreshing(); }));
        settle();
        EXPECT_EQ(info->type(), 2);
        ASSERT_TRUE(TestSurface::tap(info->authorizedORTeleButton()));
    } else {
        ASSERT_TRUE(TestSurface::tap(home()->speedOpenButton()));
    }

    // Both starts lead to the same intro page, whose button begins the four steps.
    auto *intro = waitForTop<PreCertificationViewController>();
    ASSERT_NE(intro, nullptr);
    ASSERT_TRUE(TestSurface::tap(intro->certificationButton()));

    // 1: the mobile, verified with a code sent under the member's token.
    auto *code = waitForTop<CertifyValidationMSGViewController>();
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->navigationBarView()->titleLabel()->text(), QStringLiteral("验证手机号1/4"));
    TestSurface::typeText(code->mobileTextField(), kMobile);
    // The code button becomes usable only after the mobile is typed, so its state is polled.
    ASSERT_TRUE(test::waitUntil([&] { return code->getVerifyCodeButton()->isEnabled(); }));
    ASSERT_TRUE(TestSurface::tap(code->getVerifyCodeButton()));
    // Waits for the single send and for the screen's request to end, so the code is typed after
    // the send has been handled.
    ASSERT_TRUE(test::waitUntil([&] { return server.count(staffAction(QStringLiteral("send_verify_code"))) == 1 && !code->isRequestRunning(); }));
    const test::RecordedRequest send = server.last(staffAction(QStringLiteral("send_verify_code")));
    EXPECT_EQ(send.field(QStringLiteral("mobile")), kMobile);
    EXPECT_EQ(send.field(QStringLiteral("access_token")), kToken);
    TestSurface::typeText(code->verifyCodeTextField(), QStringLiteral("123456"));
    ASSERT_TRUE(test::waitUntil([&] { return code->nextStepButton()->isEnabled(); }));
    // Screenshots are taken in one case only, since both cases show the same screens here.
    if (start.fromInformationPage)
        shoot(QStringLiteral("staff_cert_road_code"));
    ASSERT_TRUE(TestSurface::tap(code->nextStepButton()));

    // 2: the photos.
    auto *photos = waitForTop<CertifyUploadPictureViewController>();
    ASSERT_NE(photos, nullptr);
    // The code check sends the mobile as phone, the typed code, and the member's token as
    // smsToken.
    const test::RecordedRequest check = server.last(staffAction(QStringLiteral("check_regist_verify_code")));
    EXPECT_EQ(check.field(QStringLiteral("phone")), kMobile);
    EXPECT_EQ(check.field(QStringLiteral("verifyCode")), QStringLiteral("123456"));
    EXPECT_EQ(check.field(QStringLiteral("smsToken")), kToken);
    dismissPhotoIntro();
    ASSERT_NO_FATAL_FAILURE(takeThreePhotos(photos));
    // The photos step saves a local record holding the mobile; it is kept to check later that its
    // files are removed.
    auto record = CertificationPersonInfo::existingCertificationPersonInfo();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->userMobile(), kMobile);

    // 3: the identity data.
    auto *identity = waitForTop<CertificationInfoViewController>();
    ASSERT_NE(identity, nullptr);
    EXPECT_EQ(identity->navigationBarView()->titleLabel()->text(), QStringLiteral("身份证信息3/4"));
    TestSurface::typeText(identity->nameTextField(), QStringLiteral("李四"));
    TestSurface::typeText(identity->idCardTextField(), StaffIdNumber);
    // The identity step's next button is its bar's right button, enabled once both fields are
    // filled.
    ASSERT_TRUE(test::waitUntil([&] { return identity->navigationBarView()->rightButton()->isEnabled(); }));
    ASSERT_TRUE(TestSurface::tap(identity->navigationBarView()->rightButton()));

    // 4: the bank card.
    auto *card = waitForTop<ModifyBankInfoViewController>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(server.last(staffAction(QStringLiteral("user_cardId/") + StaffIdNumber)).field(QStringLiteral("systemId")),
              QStringLiteral("1001"));
    // The bank-card page is opened in its certification mode.
    EXPECT_EQ(card->pageID(), ModifyBankInfoViewController::PageCertification);
    EXPECT_EQ(card->accountLabel()->text(), QStringLiteral("李四"));
    ASSERT_NO_FATAL_FAILURE(fillCard(card));
    ASSERT_TRUE(card->nextButton()->isEnabled());
    ASSERT_TRUE(TestSurface::tap(card->nextButton()));

    // The submission: the photos, then the text record under the member's token.
    auto *submit = waitForTop<CertificationSubmitInfoViewController>();
    ASSERT_NE(submit, nullptr);
    // Waits until the submit page reports that every upload has succeeded.
    ASSERT_TRUE(test::waitUntil([submit] { return submit->isUploadingSuccessAllInfo(); }));
    settle();
    if (start.fromInformationPage)
        shoot(QStringLiteral("staff_cert_road_submitted"));
    // The four photos are uploaded in this order, before the text record.
    EXPECT_EQ(uploadedNames(), (QStringList{QStringLiteral("myBankpicture"), QStringLiteral("legalIdPositive"),
                                            QStringLiteral("legalIdNegative"), QStringLiteral("userAndIdentify")}));
    ASSERT_EQ(server.count(kModifyPath), 1);
    const test::RecordedRequest text = server.last(kModifyPath);
    // Each photo field holds the path its upload returned, and the record carries the member's
    // token.
    const QList<std::pair<QString, QString>> sent{
        {QStringLiteral("realName"), QStringLiteral("李四")},
        {QStringLiteral("cardNo"), StaffIdNumber},
        {QStringLiteral("mobile"), kMobile},
        {QStringLiteral("legalIdPositiveImg"), QStringLiteral("/upload/legalIdPositive.png")},
        {QStringLiteral("legalIdNegativeImg"), QStringLiteral("/upload/legalIdNegative.png")},
        {QStringLiteral("cardwhithManImg"), QStringLiteral("/upload/userAndIdentify.png")},
        {QStringLiteral("bankCardImg"), QStringLiteral("/upload/myBankpicture.png")},
        {QStringLiteral("cardId"), StaffCardNumber},
        {QStringLiteral("bankName"), QStringLiteral("中国工商银行")},
        {QStringLiteral("bankId"), QStringLiteral("ICBC")},
        {QStringLiteral("branchId"), StaffBranchNo},
        {QStringLiteral("branchName"), StaffBranchName},
        {QStringLiteral("access_token"), kToken},
    };
    for (const auto &[key, value] : sent)
        EXPECT_EQ(text.field(key), value) << key.toStdString();
    EXPECT_EQ(submit->showSubmitInfoTipsLab()->text(), QStringLiteral("上传资料成功，请联系您所属的代理商，尽快审核资料"));
    // The certification's record went with its photos.
    EXPECT_EQ(CertificationPersonInfo::existingCertificationPersonInfo(), nullptr);
    EXPECT_FALSE(QFileInfo::exists(record->localImagePath(0)));
    record.reset();

    // Back: the server now holds the data for review; the page the road began on asks it again.
    server.on(kRealNamePath, Reply::ok(realName(QStringLiteral("1"))));
    // The count before going back, so only refreshes made after leaving are counted.
    const int refreshes = server.count(kRealNamePath);
    ASSERT_TRUE(TestSurface::tap(submit->navigationBarView()->leftButton()));
    if (start.fromInformationPage) {
        ASSERT_TRUE(test::waitUntil([&] { return nav->topViewController() == info; }));
        // The information page asks again, and the account takes the new status "1" from the
        // reply.
        ASSERT_TRUE(test::waitUntil([&] { return server.count(kRealNamePath) > refreshes && !info->isRefreshing(); }));
        settle();
        EXPECT_EQ(AccountInfo::sharedAccountInfo()->authStatus(), QStringLiteral("1"));
        shoot(QStringLiteral("staff_cert_road_back_on_information_page"));
    } else {
        // From the tile the road ends on the home page, whose refresh clears the app's
        // certification flag.
        ASSERT_TRUE(test::waitUntil([&] { return nav->topViewController() == home(); }));
        // The home refreshes the real-name data once and then needs no more.
        ASSERT_TRUE(test::waitUntil([&] { return server.count(kRealNamePath) > refreshes; }));
        ASSERT_TRUE(test::waitUntil([&] { return !app()->isNeedCertification(); }));
    }
    // In both cases the home page is still the root of the stack.
    EXPECT_EQ(nav->viewControllers().first(), home());
}

// The information page is reached after a login with auth status "4", the tile after one with "3".
INSTANTIATE_TEST_SUITE_P(Starts, StaffCertificationRoad,
                         ::testing::Values(Start{"InformationPage", true, "4"}, Start{"CertificationTile", false, "3"}),
                         [](const ::testing::TestParamInfo<Start> &info) { return std::string(info.param.name); });

} // namespace
