// The submission page against a real loopback server: the photos first, one at a time, then the
// text record; the way to the success page from the confirmation page; every way an item can fail
// and how the submission resumes without sending a photo twice; the watchdog; the stop button;
// and the correction of a rejected application.
#include "../OnboardingFixture.h"
#include "../DamagedPhoto.h"
#include "core/Units.h"
#include "core/merchants/DraftModel.h"
#include "core/merchants/MerchantAuditKey.h"
#include "onboarding/drafts/DraftBoxViewController.h"
#include "onboarding/drafts/DraftIndex.h"
#include "onboarding/submit/CreateMerchantsSubmitResultViewControllers.h"
#include "onboarding/submit/MerchantsInfoConfirmViewController.h"
#include "onboarding/submit/MerchantsSubmitInfoViewController.h"
#include "platform/AtomicFile.h"
#include "platform/NotificationCenter.h"
#include "platform/ObjectCache.h"
#include "platform/Paths.h"
#include "support/ReplyCodes.h"
#include "ui/CreateMerchantsWidgets.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QPointer>
#include <atomic>
#include <memory>
#include <string>

using namespace onboardingtest;
using kit::TestSurface;
using test::Reply;

namespace {

const QString Key = QStringLiteral("1001_13800138000");
const QString UploadPath = QStringLiteral("/Corvella-Miravo/upload_file");
const QString PostPath = QStringLiteral("/Corvella-Miravo/enter_mch_material");
const QString Retry = QStringLiteral("重试");
const QString Continue = QStringLiteral("继续");
const QString BackToEdit = QStringLiteral("返回修改");
const QString UploadFailed = QStringLiteral("上传失败请重试……！");

QString serverPathOf(const QString &imageName) { return QStringLiteral("/upload/%1.jpg").arg(imageName); }

QStringList titlesOf(std::initializer_list<int> indices)
{
    QStringList out;
    for (int i : indices)
        out.append(i == MerchantsImageTextRecord ? MerchantsSubmitInfoViewController::textRecordTitle()
                                                 : QString::fromUtf8(MerchantsInfo::photo(i).title));
    return out;
}

class SubmissionPageTest : public OnboardingTest {
protected:
    void SetUp() override
    {
        OnboardingTest::SetUp();
        // The page's own delays (the 1 s start, the 1 s watchdog) ten times faster: an item is
        // given up after 6 s, far beyond any loopback reply.
        kit::TimeScale::setFactor(0.1);
        answerUploads();
        server.on(PostPath, Reply::ok());
    }

    // upload_file stores nothing and answers with a server path named after the photo; the
    // answer of one photo may be replaced.
    void answerUploads(const QString &failing = {}, const Reply &failure = {})
    {
        server.on(UploadPath, [failing, failure](const test::RecordedRequest &r) {
            const QString name = r.field(QStringLiteral("imageName"));
            if (!failing.isEmpty() && name == failing)
                return failure;
            return Reply::ok(QJsonObject{{QStringLiteral("imagePath"), serverPathOf(name)}});
        });
    }

    // A complete new application of the type, its photos on the device, its wizard-start draft entry.
    MerchantsInfo::Ptr makeRecord(int type, const QList<int> &photos)
    {
        MerchantsInfo::setupSharedMerchantsInfoWithMemberId(Key);
        auto record = MerchantsInfo::sharedMerchantsInfo();
        record->setAccount(kMobile);
        record->setMerchantType(type);
        record->setApplierName(QStringLiteral("李四"));
        record->setIdentifyID(QStringLiteral("11010519491231002X"));
        record->setSnNumber(QStringLiteral("880000000001"));
        record->setMerchantShopName(QStringLiteral("金水便利店"));
        record->setBankName(QStringLiteral("中国工商银行"));
        record->setAccountNumber(QStringLiteral("6222021234567890123"));
        record->setAccountBankCityCode(QStringLiteral("410100"));
        record->merchantShopAddress()->setCountyCode(QStringLiteral("410105"));
        record->setNotes(QStringLiteral("无"));
        for (int index : photos)
            EXPECT_TRUE(savePhoto(*record, index)) << index;
        EXPECT_TRUE(record->saveToCache());
        EXPECT_TRUE(draftindex::addIfMissing(Key, DraftModel::WaitingToBeModified, draftindex::Position::Last));
        return record;
    }

    // An individual's application whose four photos and record are all on the server already.
    MerchantsInfo::Ptr makeSentRecord()
    {
        auto record = makeRecord(1, {0, 1, 2, 3});
        for (int index : {0, 1, 2, 3}) {
            record->setImageUploadStatus(MerchantsUploadSent, index);
            record->setBackImagePath(index, serverPathOf(MerchantsSubmitInfoViewController::uploadImageName(index)));
        }
        record->setImageUploadStatus(MerchantsUploadSent, MerchantsImageTextRecord);
        return record->saveToCache() ? record : nullptr;
    }

    // Pushes the page and waits until it is in sight, or already covered by the page it went on
    // to: with everything on the server already it opens the success page by itself, which a
    // loaded machine may do before a wait for the page in sight has looked.
    MerchantsSubmitInfoViewController *openPage(MerchantsSubmitInfoViewController::Mode mode =
                                                    MerchantsSubmitInfoViewController::NewApplication)
    {
        QPointer<MerchantsSubmitInfoViewController> page = new MerchantsSubmitInfoViewController(mode);
        nav->pushViewController(page, false);
        kit::TestSurface::settle();
        EXPECT_TRUE(test::waitUntil([&] { return !page || page->isVisible() || top() != page; }));
        return page;
    }

    // The cached record as a restarted app would read it.
    static MerchantsInfo::Ptr cached() { return MerchantsInfo::loadMerchantsInfoWithMemberId(Key); }

    // The imageName of every upload the server saw, in order.
    QStringList uploadedNames() const
    {
        QStringList out;
        for (const auto &r : server.requests(UploadPath))
            out.append(r.field(QStringLiteral("imageName")));
        return out;
    }
    static QStringList imageNames(std::initializer_list<int> indices)
    {
        QStringList out;
        for (int i : indices)
            out.append(MerchantsSubmitInfoViewController::uploadImageName(i));
        return out;
    }

    bool waitForTop(const std::function<bool(kit::ViewController *)> &is)
    {
        return test::waitUntil([&] { return is(top()) && top()->isVisible(); });
    }
    template <class Page>
    bool waitForPage() { return waitForTop([](kit::ViewController *c) { return qobject_cast<Page *>(c) != nullptr; }); }

    static bool waitForAlertSaying(const QString &message)
    {
        return test::waitUntil([&] { return TestSurface::visibleAlert() && alertMessage() == message; });
    }
    static void tapAlert(const QString &button)
    {
        ASSERT_TRUE(TestSurface::tapAlertButton(button)) << button.toStdString();
        ASSERT_TRUE(test::waitUntil([] { return TestSurface::visibleAlert() == nullptr; }));
    }

    static QList<DraftModel::Ptr> draftIndex() { return DraftModel::loadDraftIndex().value_or(QList<DraftModel::Ptr>()); }

    // A record that did not get through keeps everything: its draft entry, its cached record with
    // the record marked failed, and its photos.
    static void expectKeptAll(const QString &photo)
    {
        bool listed = false;
        for (const auto &entry : draftIndex())
            listed = listed || entry->account() == Key;
        EXPECT_TRUE(listed) << "the draft entry stays";
        const auto stored = cached();
        ASSERT_TRUE(stored) << "the cached record stays";
        EXPECT_EQ(stored->imageUploadStatusForImage(MerchantsImageTextRecord), MerchantsUploadFailed);
        EXPECT_TRUE(QFile::exists(photo)) << "the photos stay";
    }
};

} // namespace

// ---- the upload list ----

struct ListCase {
    const char *name;
    int type;
    bool correction;
    bool isAddPic;
    QList<int> photos;
    QStringList expected;
};

TEST_F(SubmissionPageTest, TheUploadListFollowsTheTypeThePhotosAndTheMode)
{
    using M = MerchantsImageIndex;
    const QList<ListCase> cases{
        {"IndividualWithoutOptionalPhotos", 1, false, false, {M::MerchantsImageIdentifyFace},
         titlesOf({0, 1, 2, 3, 15})},
        {"IndividualWithSupplementary", 1, false, false, {M::MerchantsImageSupplementary}, titlesOf({0, 1, 2, 3, 14, 15})},
        {"MerchantWithLeaseAndNoLicence", 2, false, false, {M::MerchantsImageLeaseAgreement},
         titlesOf({0, 1, 2, 3, 8, 9, 10, 11, 12, 15})},
        {"MerchantWithEverything", 2, false, false, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14},
         titlesOf({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15})},
        {"CorrectionOfAMerchantWithOnlyTheIdFrontRetaken", 2, true, false, {M::MerchantsImageIdentifyFace},
         titlesOf({0, 15})},
        {"CorrectionOfAnIndividualWithThePartnersPhoto", 1, true, false, {M::MerchantsImageBankCard, M::MerchantsImagePartners},
         titlesOf({3, 13, 15})},
        {"CorrectionThatBecameAMerchant", 2, true, true, {M::MerchantsImageBusinessLicence},
         titlesOf({4, 9, 10, 11, 12, 15})},
    };
    for (const ListCase &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(makeRecord(c.type, {})->merchantsImageFileFolder()).removeRecursively();
        auto record = MerchantsInfo::sharedMerchantsInfo();
        record->creatImageFolderIfNecessary();
        record->setIsAddPic(c.isAddPic);
        for (int index : c.photos)
            ASSERT_TRUE(savePhoto(*record, index)) << index;
        const QStringList list = c.correction ? MerchantsSubmitInfoViewController::correctionTitles(*record)
                                              : MerchantsSubmitInfoViewController::uploadTitles(*record);
        EXPECT_EQ(list, c.expected);
    }
}

// ---- the whole road ----

struct RoadCase {
    const char *name;
    int type;
    QList<int> photos;
    QList<int> sent;     // photo indices in sending order
};

TEST_F(SubmissionPageTest, FromTheConfirmationPageToTheSuccessPage)
{
    const QList<RoadCase> cases{
        {"Individual", 1, {0, 1, 2, 3}, {0, 1, 2, 3}},
        {"MerchantWithALeasePhoto", 2, {0, 1, 2, 3, 8, 9, 10, 11, 12, 13}, {0, 1, 2, 3, 8, 9, 10, 11, 12, 13}},
    };
    for (const RoadCase &c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        auto record = makeRecord(c.type, c.photos);
        const QString folder = record->merchantsImageFileFolder();
        QList<QByteArray> files;
        for (int i : c.sent) {
            QFile file(record->localImagePath(i));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            files.append(file.readAll());
        }

        auto *confirm = show(new MerchantsInfoConfirmViewController);
        ASSERT_TRUE(waitForAlert());
        tapAlert(QStringLiteral("确认"));
        ASSERT_TRUE(TestSurface::tap(confirm->submitBtn()));
        ASSERT_TRUE(waitForPage<CreateMerchantsSubmitSuccessViewController>());

        // The photos went one by one, in list order, each once, as the part "image" of its file.
        QStringList expectedNames;
        for (int i : c.sent)
            expectedNames.append(MerchantsSubmitInfoViewController::uploadImageName(i));
        EXPECT_EQ(uploadedNames(), expectedNames);
        const auto uploads = server.requests(UploadPath);
        for (int n = 0; n < uploads.size(); ++n) {
            EXPECT_EQ(uploads[n].field(QStringLiteral("mobile")), kMobile);
            EXPECT_EQ(uploads[n].field(QStringLiteral("imgType")), QStringLiteral("1"));
            EXPECT_EQ(uploads[n].field(QStringLiteral("access_token")), kToken);
            const test::RecordedPart *image = uploads[n].part(QStringLiteral("image"));
            ASSERT_TRUE(image);
            EXPECT_EQ(image->content, files[n]) << n;
        }
        // Then the text record, once, with the server paths the uploads returned.
        ASSERT_EQ(server.count(PostPath), 1);
        const test::RecordedRequest post = server.last(PostPath);
        EXPECT_EQ(post.field(QStringLiteral("legalIdPositive")), serverPathOf(QStringLiteral("legalIdPositive")));
        EXPECT_EQ(post.field(QStringLiteral("legalIdNegative")), serverPathOf(QStringLiteral("legalIdNegative")));
        EXPECT_EQ(post.field(QStringLiteral("picture1")), serverPathOf(QStringLiteral("userAndIdentify")));
        EXPECT_EQ(post.field(QStringLiteral("bankCardPositive")), serverPathOf(QStringLiteral("bankCardPositive")));
        EXPECT_EQ(post.field(QStringLiteral("userMerchantPic")),
                  c.type == 2 ? serverPathOf(QStringLiteral("partners")) : QStringLiteral("clear"));
        if (c.type == 2) {
            EXPECT_EQ(post.field(QStringLiteral("leaseAgreement")), serverPathOf(QStringLiteral("leaseAgreement")));
            EXPECT_EQ(post.field(QStringLiteral("picture2")), serverPathOf(QStringLiteral("shopsDoorHeader")));
            EXPECT_EQ(post.field(QStringLiteral("picture3")), serverPathOf(QStringLiteral("CheckoutCounter")));
            EXPECT_EQ(post.field(QStringLiteral("businessLicense")), QStringLiteral("clear"));
        }
        EXPECT_EQ(post.field(QStringLiteral("access_token")), kToken);
        EXPECT_EQ(post.field(QStringLiteral("account")), kMobile);

        // Nothing of the application is left: draft entry, cached record, photos, shared record.
        for (const auto &entry : draftIndex())
            EXPECT_NE(entry->account(), Key);
        EXPECT_FALSE(cached());
        EXPECT_FALSE(QFileInfo::exists(folder));
        EXPECT_FALSE(MerchantsInfo::sharedMerchantsInfo());

        // The success page leads home.
        auto *success = qobject_cast<CreateMerchantsSubmitSuccessViewController *>(top());
        ASSERT_TRUE(TestSurface::tap(success->navigationBarView()->leftButton()));
        ASSERT_TRUE(test::waitUntil([this] { return top() == root; }));
    }
}

TEST_F(SubmissionPageTest, EachSuccessMovesThePercentageOneItemOn)
{
    makeRecord(1, {0, 1, 2, 3});
    // Each photo is held back until the test has read the page.
    server.on(UploadPath, [](const test::RecordedRequest &r) {
        return Reply::ok(QJsonObject{{QStringLiteral("imagePath"), serverPathOf(r.field(QStringLiteral("imageName")))}}).heldBack();
    });
    server.on(PostPath, Reply::ok().heldBack());
    auto *page = openPage();
    EXPECT_EQ(page->breakAndBackBtn()->currentTitle(), QStringLiteral("中断上传并返回资料柜"));
    EXPECT_EQ(page->progressTipsLab()->text(), QStringLiteral("0%"));
    const QStringList captions{QStringLiteral("正在上传商户身份证正面照片"), QStringLiteral("正在上传商户身份证反面照片"),
                               QStringLiteral("正在上传商户身手持份证照片"), QStringLiteral("正在上传商户银行卡正面照片"),
                               QStringLiteral("正在上传商户基本资料")};
    for (int n = 0; n < captions.size(); ++n) {
        SCOPED_TRACE(n);
        const QString path = n < 4 ? UploadPath : PostPath;
        const int count = n < 4 ? n + 1 : 1;
        ASSERT_TRUE(test::waitUntil([&] { return server.count(path) == count; }));
        EXPECT_EQ(page->showSubmitInfoTipsLab()->text(), captions[n]);
        EXPECT_EQ(page->progressTipsLab()->text(), QStringLiteral("%1%").arg(n * 20));
        EXPECT_FLOAT_EQ(page->progressView()->currrentProgress(), float(n) / 5.0f);
        EXPECT_TRUE(page->isWatchdogRunning());
        if (n == 2)
            test::saveScreenshot(window.get(), QStringLiteral("submission_in_progress"));
        if (n == 4) {
            EXPECT_FALSE(page->breakAndBackBtn()->isUserInteractionEnabled());   // no stop while the record is posted
        }
        // This reply goes; the next item's waits again. The page sends that item only once it has
        // handled this reply on this thread, so it cannot come before it is held.
        server.releaseHeldReplies();
        server.holdRepliesAgain();
    }
    ASSERT_TRUE(waitForPage<CreateMerchantsSubmitSuccessViewController>());
    EXPECT_EQ(page->progressTipsLab()->text(), QStringLiteral("100%"));
}

// ---- failures of a photo and resuming ----

struct PhotoFailureCase {
    const char *name;
    Reply reply;
};

// Replies that are no usable answer to a photo, including an acceptance that names no stored
// photo: the item fails, "重试" sends it again and only it, then the rest.
TEST_F(SubmissionPageTest, AFailedPhotoIsRetriedWithoutResendingThoseSent)
{
    const QString json = QStringLiteral("application/json");
    const QList<PhotoFailureCase> cases{
        {"Short", Reply::raw("{}", json)},
        {"NotJson", Reply::raw("<html>502 Bad Gateway</html>", QStringLiteral("text/html"))},
        {"Malformed", Reply::raw("{\"returnCode\":0,\"result\":{\"imagePath\":", json)},
        {"WithoutReturnCode", Reply::json(QJsonObject{{QStringLiteral("result"), QJsonObject()}})},
        {"NullCodeWithAPath", test::replyWithCode(QJsonValue::Null, QJsonObject{{QStringLiteral("imagePath"), QStringLiteral("/x.jpg")}})},
        {"TextCodeWithAPath", test::replyWithCode(QStringLiteral("E500"), QJsonObject{{QStringLiteral("imagePath"), QStringLiteral("/x.jpg")}})},
        {"NumberImagePath", Reply::ok(QJsonObject{{QStringLiteral("imagePath"), 7}})},
        {"ServerError", Reply::raw("Internal Server Error", QStringLiteral("text/plain"), 500)},
        {"WithoutImagePath", Reply::ok(QJsonObject())},
        {"NullImagePath", Reply::ok(QJsonObject{{QStringLiteral("imagePath"), QJsonValue()}})},
        {"TimedOut", Reply::ok(QJsonObject{{QStringLiteral("imagePath"), QStringLiteral("/late.jpg")}}).withDelay(6000)},
    };
    for (const PhotoFailureCase &c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        // In the time-out's case the upload's 60 s end after 2 s, which the photos answered at once
        // still need on a loaded machine. The other cases keep the full time-out: a time-out would
        // stand in for the case.
        kit::HttpClient::setTimeoutScale(std::string(c.name) == "TimedOut" ? 1.0 / 30.0 : 1.0);
        makeRecord(1, {0, 1, 2, 3});
        answerUploads(QStringLiteral("userAndIdentify"), c.reply);
        auto *page = openPage();
        ASSERT_TRUE(waitForAlertSaying(UploadFailed));
        EXPECT_EQ(alertTitle(), QStringLiteral("温馨提示"));
        EXPECT_EQ(TestSurface::alertButtonTitles(), (QStringList{QStringLiteral("取消"), Retry}));
        EXPECT_FALSE(page->isWatchdogRunning());
        // What a restarted app would find: the first two sent with their paths, the third failed.
        auto stored = cached();
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->imageUploadStatus().mid(0, 4), (QList<int>{3, 3, 4, 1}));
        EXPECT_EQ(stored->backIdentifyReverseImagePath(), serverPathOf(QStringLiteral("legalIdNegative")));
        EXPECT_TRUE(stored->backUserAndIdentifyImagePath().isEmpty());
        EXPECT_EQ(server.count(PostPath), 0);

        answerUploads();
        tapAlert(Retry);
        ASSERT_TRUE(waitForPage<CreateMerchantsSubmitSuccessViewController>());
        EXPECT_EQ(uploadedNames(), imageNames({0, 1, 2, 2, 3}));
        EXPECT_EQ(server.last(PostPath).field(QStringLiteral("picture1")), serverPathOf(QStringLiteral("userAndIdentify")));
        nav->popToRootViewController(false);
        settle();
    }
}

// Failing at the fifth item, leaving, and coming back later (after a restart) sends from the
// fifth item; the first four go with the paths of the first visit.
TEST_F(SubmissionPageTest, ANewVisitStartsAtTheFirstItemNotSent)
{
    makeRecord(2, {0, 1, 2, 3, 9, 10, 11, 12});
    answerUploads(QStringLiteral("shopsDoorHeader"), Reply::raw("Internal Server Error", QStringLiteral("text/plain"), 500));
    openPage();
    ASSERT_TRUE(waitForAlertSaying(UploadFailed));
    tapAlert(QStringLiteral("取消"));
    nav->popToRootViewController(false);
    settle();

    // A restart: the shared record comes back from the cache.
    MerchantsInfo::deleteFromMemory();
    MerchantsInfo::setupSharedMerchantsInfoWithMemberId(Key);
    answerUploads();
    server.clearRequests();
    openPage();
    ASSERT_TRUE(waitForPage<CreateMerchantsSubmitSuccessViewController>());
    EXPECT_EQ(uploadedNames(), imageNames({9, 10, 11, 12}));
    const test::RecordedRequest post = server.last(PostPath);
    EXPECT_EQ(post.field(QStringLiteral("legalIdPositive")), serverPathOf(QStringLiteral("legalIdPositive")));
    EXPECT_EQ(post.field(QStringLiteral("bankCardPositive")), serverPathOf(QStringLiteral("bankCardPositive")));
    EXPECT_EQ(post.field(QStringLiteral("picture2")), serverPathOf(QStringLiteral("shopsDoorHeader")));
}

// A photo marked sent but without a server path (its earlier upload named no stored photo) is on
// the device only: it is sent before the text record, which never goes without it.
TEST_F(SubmissionPageTest, APhotoWithoutAServerPathIsSentBeforeTheRecord)
{
    auto record = makeRecord(1, {0, 1, 2, 3, 13});
    for (int i : {0, 1, 2, 3, 13})
        record->setImageUploadStatus(MerchantsUploadSent, i);
    record->setBackIdentifyFaceImagePath(QStringLiteral("/old/face.jpg"));
    record->setBackIdentifyReverseImagePath(QStringLiteral("/old/back.jpg"));
    record->setBackBankCardImagePath(QStringLiteral("/old/card.jpg"));
    record->setBackPartnersImagePath(QStringLiteral("null"));
    ASSERT_TRUE(record->saveToCache());
    openPage();
    ASSERT_TRUE(waitForPage<CreateMerchantsSubmitSuccessViewController>());
    EXPECT_EQ(uploadedNames(), imageNames({2, 13}));
    const test::RecordedRequest post = server.last(PostPath);
    EXPECT_EQ(post.field(QStringLiteral("legalIdPositive")), QStringLiteral("/old/face.jpg"));
    EXPECT_EQ(post.field(QStringLiteral("picture1")), serverPathOf(QStringLiteral("userAndIdentify")));
    EXPECT_EQ(post.field(QStringLiteral("userMerchantPic")), serverPathOf(QStringLiteral("partners")));
}

TEST_F(SubmissionPageTest, ARefusedPhotoStopsAndGoesBackToEdit)
{
    makeRecord(1, {0, 1, 2, 3});
    answerUploads(QStringLiteral("legalIdNegative"), Reply::refusal(QStringLiteral("图片格式不正确"), QStringLiteral("2006")));
    auto *confirm = show(new kit::ViewController);
    auto *page = openPage();
    ASSERT_TRUE(waitForAlertSaying(QStringLiteral("错误编码：2006")));
    EXPECT_EQ(alertTitle(), QStringLiteral("图片格式不正确"));
    EXPECT_EQ(TestSurface::alertButtonTitles(), (QStringList{QStringLiteral("取消"), BackToEdit}));
    test::saveScreenshot(window.get(), QStringLiteral("submission_failed"));
    EXPECT_EQ(cached()->imageUploadStatusForImage(1), MerchantsUploadFailed);
    EXPECT_EQ(top(), page);
    tapAlert(BackToEdit);
    ASSERT_TRUE(test::waitUntil([&] { return top() == confirm; }));
    EXPECT_EQ(server.count(PostPath), 0);
}

// ---- the text record ----

// A refused record is not sent: nothing reads "sending" or "sent", and submitting again from the
// confirmation page posts the record again without sending any photo twice.
TEST_F(SubmissionPageTest, ARefusedRecordIsSentAgainOnTheNextSubmission)
{
    makeRecord(1, {0, 1, 2, 3});
    server.on(PostPath, Reply::refusal(QStringLiteral("缺少参数terminalNo"), QStringLiteral("3001")));
    auto *confirm = show(new kit::ViewController);
    openPage();
    ASSERT_TRUE(waitForAlertSaying(QStringLiteral("错误编码：3001")));
    EXPECT_EQ(alertTitle(), QStringLiteral("缺少参数terminalNo"));
    EXPECT_EQ(cached()->imageUploadStatusForImage(MerchantsImageTextRecord), MerchantsUploadFailed);
    tapAlert(BackToEdit);
    ASSERT_TRUE(test::waitUntil([&] { return top() == confirm; }));

    server.on(PostPath, Reply::ok());
    openPage();
    ASSERT_TRUE(waitForPage<CreateMerchantsSubmitSuccessViewController>());
    EXPECT_EQ(server.count(UploadPath), 4);
    EXPECT_EQ(server.count(PostPath), 2);
}

// Only a code that reads as the integer 0 accepts the application. A reply without one (no code,
// null, "E500", {}, 0.5) is no answer: no success page, and the draft entry, the cached record and
// the photos stay for the retry, which sends the record alone.
TEST_F(SubmissionPageTest, OnlyACodeOfZeroAcceptsTheRecord)
{
    for (const test::ReplyCodeCase &c : test::replyCodeCases()) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        auto record = makeRecord(1, {0, 1, 2, 3});
        const QString folder = record->merchantsImageFileFolder();
        const QString photo = record->localImagePath(0);
        server.on(PostPath, test::replyWithCode(c.code));
        openPage();
        if (c.accepted) {
            ASSERT_TRUE(waitForPage<CreateMerchantsSubmitSuccessViewController>());
            EXPECT_FALSE(cached());
            EXPECT_FALSE(QFileInfo::exists(folder));
        } else {
            ASSERT_TRUE(waitForAlertSaying(QStringLiteral("上传资料失败,请稍后重试……！")));
            EXPECT_EQ(TestSurface::alertButtonTitles(), (QStringList{QStringLiteral("取消"), Retry}));
            EXPECT_FALSE(qobject_cast<CreateMerchantsSubmitSuccessViewController *>(top()));
            expectKeptAll(photo);
            EXPECT_TRUE(MerchantsInfo::sharedMerchantsInfo());

            server.on(PostPath, Reply::ok());
            tapAlert(Retry);
            ASSERT_TRUE(waitForPage<CreateMerchantsSubmitSuccessViewController>());
            EXPECT_EQ(server.count(UploadPath), 4) << "no photo is sent twice";
            EXPECT_EQ(server.count(PostPath), 2);
        }
        nav->popToRootViewController(false);
        settle();
    }
}

// The session expires while an item is sent: the login comes over the page, and after the new
// login the page asks once whether to go on, then sends that item again (and never a sent one).
TEST_F(SubmissionPageTest, AfterAnExpiredSessionTheNewLoginResumesTheSubmission)
{
    struct ExpiryCase {
        const char *name;
        bool duringRecord;
    };
    for (const ExpiryCase c : {ExpiryCase{"ThirdPhoto", false}, ExpiryCase{"TextRecord", true}}) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        shell->clear();
        makeRecord(1, {0, 1, 2, 3});
        if (c.duringRecord)
            server.on(PostPath, Reply::sessionExpired());
        else
            answerUploads(QStringLiteral("userAndIdentify"), Reply::sessionExpired());
        auto *page = openPage();
        ASSERT_TRUE(test::waitUntil([&] { return shell->loginPresentedOver(page); }));
        settle();
        EXPECT_EQ(TestSurface::visibleAlert(), nullptr);
        EXPECT_EQ(cached()->imageUploadStatusForImage(c.duringRecord ? MerchantsImageTextRecord : MerchantsImageUserAndIdentify),
                  MerchantsUploadFailed);
        // The page left and came back for the login: it is not taken for a finished submission.
        page->beginAppearanceTransition(false, false);
        page->endAppearanceTransition();
        page->beginAppearanceTransition(true, false);
        page->endAppearanceTransition();
        settle();
        EXPECT_EQ(top(), page);

        logIn(QStringLiteral("tok-2"));
        answerUploads();
        server.on(PostPath, Reply::ok());
        kit::NotificationCenter::defaultCenter().postNotificationName(MerchantsSubmitInfoViewController::reloginNotificationName());
        ASSERT_TRUE(waitForAlertSaying(QStringLiteral("您好，是否继续上传资料……")));
        EXPECT_EQ(TestSurface::alertButtonTitles(), (QStringList{QStringLiteral("取消"), Continue}));
        tapAlert(Continue);
        ASSERT_TRUE(waitForPage<CreateMerchantsSubmitSuccessViewController>());
        EXPECT_EQ(uploadedNames(), c.duringRecord ? imageNames({0, 1, 2, 3}) : imageNames({0, 1, 2, 2, 3}));
        EXPECT_EQ(server.count(PostPath), c.duringRecord ? 2 : 1);
        EXPECT_EQ(server.last(PostPath).field(QStringLiteral("access_token")), QStringLiteral("tok-2"));
        // The question is asked once per expiry.
        kit::NotificationCenter::defaultCenter().postNotificationName(MerchantsSubmitInfoViewController::reloginNotificationName());
        settle();
        EXPECT_EQ(TestSurface::visibleAlert(), nullptr);
        nav->popToRootViewController(false);
        settle();
        logIn(kToken);
    }
}

// The resume question may be answered while the login still covers the page: the page sends from
// the item that failed once it is back in view, rather than standing idle.
TEST_F(SubmissionPageTest, ContinueTappedWhileTheLoginIsStillUpSendsOnceThePageIsBack)
{
    makeRecord(1, {0, 1, 2, 3});
    answerUploads(QStringLiteral("userAndIdentify"), Reply::sessionExpired());
    auto *page = openPage();
    ASSERT_TRUE(test::waitUntil([&] { return shell->loginPresentedOver(page); }));
    auto *login = new kit::ViewController;
    page->presentViewController(login, false);
    ASSERT_TRUE(test::waitUntil([&] { return !page->isVisible(); }));
    settle();

    logIn(QStringLiteral("tok-2"));
    answerUploads();
    kit::NotificationCenter::defaultCenter().postNotificationName(MerchantsSubmitInfoViewController::reloginNotificationName());
    ASSERT_TRUE(waitForAlertSaying(QStringLiteral("您好，是否继续上传资料……")));
    tapAlert(Continue);
    settle();
    EXPECT_EQ(uploadedNames(), imageNames({0, 1, 2})) << "nothing is sent while the login is up";

    login->dismissViewController(false);
    ASSERT_TRUE(waitForPage<CreateMerchantsSubmitSuccessViewController>());
    EXPECT_EQ(uploadedNames(), imageNames({0, 1, 2, 2, 3}));
    EXPECT_EQ(server.count(PostPath), 1);
    EXPECT_EQ(server.last(PostPath).field(QStringLiteral("access_token")), QStringLiteral("tok-2"));
}

// A photo in the upload list that is no longer a photo when its turn comes is named, and neither it
// nor the record is sent: the staff member goes back to take it again.
TEST_F(SubmissionPageTest, AListedPhotoGoneFromTheDeviceIsNamedAndNothingMoreIsSent)
{
    const struct {
        const char *name;
        std::function<void(const MerchantsInfo &)> spoil;
    } cases[] = {
        {"removed", [](const MerchantsInfo &r) { ASSERT_TRUE(QFile::remove(r.partnersImagePath())); }},
        {"damaged", [](const MerchantsInfo &r) { ASSERT_TRUE(saveDamagedPhoto(r, MerchantsImagePartners)); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        auto record = makeRecord(1, {0, 1, 2, 3, MerchantsImagePartners});
        auto *page = new MerchantsSubmitInfoViewController;
        ASSERT_EQ(page->titleTipsArray(), titlesOf({0, 1, 2, 3, MerchantsImagePartners, MerchantsImageTextRecord}));
        c.spoil(*record);
        show(page);
        ASSERT_TRUE(waitForAlertSaying(QStringLiteral("商户合影照不存在，请返回重新拍摄")));
        EXPECT_EQ(alertTitle(), QStringLiteral("温馨提示"));
        EXPECT_EQ(TestSurface::alertButtonTitles(), (QStringList{QStringLiteral("取消"), BackToEdit}));
        EXPECT_EQ(uploadedNames(), imageNames({0, 1, 2, 3}));
        EXPECT_EQ(server.count(PostPath), 0);
        EXPECT_EQ(cached()->imageUploadStatusForImage(MerchantsImagePartners), MerchantsUploadFailed);
        tapAlert(BackToEdit);
        ASSERT_TRUE(test::waitUntil([this] { return top() == root; }));
        record->deleteFromCache();   // the next case starts afresh
        MerchantsInfo::deleteFromMemory();
    }
}

TEST_F(SubmissionPageTest, EverythingSentBeforeThePageOpensEndsOnTheSuccessPage)
{
    const auto record = makeSentRecord();
    ASSERT_TRUE(record);
    openPage();
    ASSERT_TRUE(waitForPage<CreateMerchantsSubmitSuccessViewController>());
    EXPECT_EQ(server.count(UploadPath) + server.count(PostPath), 0);
    EXPECT_FALSE(cached());
    for (const auto &entry : draftIndex())
        EXPECT_NE(entry->account(), Key);
}

// The clean-up after a sent application takes two steps, the record and the draft entry. Cut short
// between them (the second one fails, as a kill there would leave it), the draft box never lists
// the sent application again.
TEST_F(SubmissionPageTest, ACleanUpCutShortNeverBringsTheSentApplicationBack)
{
    const auto record = makeSentRecord();
    ASSERT_TRUE(record);
    const QString photoFolder = record->merchantsImageFileFolder();
    const QString recordFile =
        QDir(kit::ObjectCache::sharedCache().folder())
            .filePath(QString::fromLatin1(QCryptographicHash::hash(Key.toUtf8(), QCryptographicHash::Sha1).toHex())
                      + QStringLiteral(".cache"));
    ASSERT_TRUE(QFile::exists(recordFile));
    const QString indexPath = Units::saveDraftDataToLocalPlistPath();
    std::atomic<int> steps = 0;
    kit::setWriteFailureForTests([&](const QString &path) { return (path == recordFile || path == indexPath) && ++steps == 2; });
    openPage();
    ASSERT_TRUE(waitForPage<CreateMerchantsSubmitSuccessViewController>());
    kit::setWriteFailureForTests(nullptr);
    EXPECT_EQ(steps.load(), 2);

    nav->popToRootViewController(false);
    TestSurface::settle();
    for (int visit = 0; visit < 2; ++visit) {
        auto *box = show(new DraftBoxViewController);
        EXPECT_EQ(box->draftTabelView()->numberOfSections(), 0) << visit;
        EXPECT_FALSE(QFile::exists(recordFile)) << visit;
        EXPECT_FALSE(QFileInfo::exists(photoFolder)) << visit;
        nav->popToRootViewController(false);
        TestSurface::settle();
    }
}

// The record failed and the page was left idle; when it comes back into view the failure page
// opens, and its "重新提交" brings back a page that sends again rather than one that stands idle.
TEST_F(SubmissionPageTest, TheFailurePageLeadsBackToAPageThatSendsAgain)
{
    makeRecord(1, {0, 1, 2, 3});
    server.on(PostPath, Reply::raw("Internal Server Error", QStringLiteral("text/plain"), 500));
    auto *page = openPage();
    ASSERT_TRUE(waitForAlertSaying(QStringLiteral("上传资料失败,请稍后重试……！")));
    tapAlert(QStringLiteral("取消"));
    EXPECT_TRUE(page->breakAndBackBtn()->isUserInteractionEnabled());
    // Something comes over the page and goes again.
    auto *over = new kit::ViewController;
    page->presentViewController(over, false);
    ASSERT_TRUE(test::waitUntil([&] { return !page->isVisible(); }));
    settle();
    over->dismissViewController(false);
    ASSERT_TRUE(waitForPage<CreateMerchantsSubmitFailureViewController>());

    server.on(PostPath, Reply::ok());
    auto *failure = qobject_cast<CreateMerchantsSubmitFailureViewController *>(top());
    ASSERT_TRUE(TestSurface::tap(failure->submitButton()));
    ASSERT_TRUE(waitForPage<CreateMerchantsSubmitSuccessViewController>());
    EXPECT_EQ(server.count(UploadPath), 4);
    EXPECT_EQ(server.count(PostPath), 2);
}

// The server reads the record and closes the connection without answering. It may have stored
// the application, so nothing sends it again by itself: the page says the outcome is unknown,
// keeps the application, and only the user's "重试" sends it once more.
TEST_F(SubmissionPageTest, ARecordCutOffAfterSendingGoesOutOnceAndIsToldAsUnknown)
{
    makeRecord(1, {0, 1, 2, 3});
    server.on(PostPath, Reply::closeUnanswered());
    auto *page = openPage();
    ASSERT_TRUE(waitForAlertSaying(MerchantsSubmitInfoViewController::outcomeUnknownMessage()));
    EXPECT_EQ(alertTitle(), QStringLiteral("温馨提示"));
    EXPECT_EQ(TestSurface::alertButtonTitles(), (QStringList{QStringLiteral("取消"), Retry}));
    EXPECT_EQ(server.count(PostPath), 1);
    EXPECT_EQ(top(), page);
    EXPECT_TRUE(page->breakAndBackBtn()->isUserInteractionEnabled());
    auto stored = cached();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->imageUploadStatusForImage(MerchantsImageTextRecord), MerchantsUploadFailed);

    server.on(PostPath, Reply::ok());
    tapAlert(Retry);
    ASSERT_TRUE(waitForPage<CreateMerchantsSubmitSuccessViewController>());
    EXPECT_EQ(server.count(PostPath), 2);
    EXPECT_EQ(server.count(UploadPath), 4);
}

// The record goes out whole and the server's yes comes after the client has given up: the server
// holds the application. The page tells an unknown outcome, not a failure; the server then
// refuses the "重试" as a second copy (the reader is bound already), and the refusal says that the
// first sending may have arrived. Nothing of the application is deleted on the way.
TEST_F(SubmissionPageTest, ARecordAnsweredTooLateIsToldAsUnknownAndARefusedRetrySaysItMayHaveArrived)
{
    using Mode = MerchantsSubmitInfoViewController::Mode;
    struct Case {
        const char *name;
        Mode mode;
    };
    for (const Case c : {Case{"NewApplication", MerchantsSubmitInfoViewController::NewApplication},
                         Case{"Correction", MerchantsSubmitInfoViewController::Correction}}) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        // The post's 60 s time-out ends after half a second (the page's watchdog gives up after 6 s).
        kit::HttpClient::setTimeoutScale(1.0 / 120.0);
        auto record = makeRecord(1, {0, 1, 2, 3});
        if (c.mode == MerchantsSubmitInfoViewController::Correction) {
            record->setAuditStatus(false);
            record->setMerchantId(QStringLiteral("M0001"));
            ASSERT_TRUE(record->saveToCache());
        }
        const QString photo = record->localImagePath(0);
        auto posts = std::make_shared<std::atomic<int>>(0);
        server.on(PostPath, [posts](const test::RecordedRequest &) {
            return (*posts)++ == 0 ? Reply::ok().heldBack()
                                   : Reply::refusal(QStringLiteral("该刷卡器已绑定其他商户"), QStringLiteral("2302"));
        });
        auto *before = show(new kit::ViewController);
        auto *page = openPage(c.mode);
        ASSERT_TRUE(waitForAlertSaying(MerchantsSubmitInfoViewController::outcomeUnknownMessage()));
        server.releaseHeldReplies();   // the server's yes, which no longer reaches the app
        EXPECT_EQ(alertTitle(), QStringLiteral("温馨提示"));
        EXPECT_EQ(TestSurface::alertButtonTitles(), (QStringList{QStringLiteral("取消"), Retry}));
        EXPECT_EQ(top(), page);
        expectKeptAll(photo);

        tapAlert(Retry);
        ASSERT_TRUE(waitForAlertSaying(QStringLiteral("错误编码：2302\n")
                                       + MerchantsSubmitInfoViewController::earlierSendingMayHaveArrivedMessage()));
        EXPECT_EQ(alertTitle(), QStringLiteral("该刷卡器已绑定其他商户"));
        EXPECT_EQ(server.count(PostPath), 2);
        EXPECT_EQ(server.count(UploadPath), 4) << "no photo is sent twice";
        expectKeptAll(photo);
        tapAlert(BackToEdit);
        ASSERT_TRUE(test::waitUntil([&] { return top() == before; }));
        server.holdRepliesAgain();
        nav->popToRootViewController(false);
        settle();
        record->deleteFromCache();   // the next case starts afresh
        MerchantsInfo::deleteFromMemory();
    }
}

// ---- the watchdog ----

TEST_F(SubmissionPageTest, AnItemWithoutAnswerBringsTheWatchdogAlertOnTheSixtySecondTick)
{
    kit::TimeScale::setFactor(0.01);   // a tick every 10 ms; the server's answer never comes
    makeRecord(1, {0, 1, 2, 3});
    server.on(UploadPath, Reply::ok(QJsonObject{{QStringLiteral("imagePath"), QStringLiteral("/late.jpg")}}).heldBack());
    auto *before = show(new kit::ViewController);
    auto *page = openPage();
    ASSERT_TRUE(waitForAlertSaying(QStringLiteral("您好，当前的网络速度不是很好，请更换网络或稍后重试……")));
    EXPECT_EQ(page->timeCount(), 62);
    EXPECT_FALSE(page->isWatchdogRunning());
    EXPECT_EQ(TestSurface::alertButtonTitles(), QStringList{QStringLiteral("确定")});
    EXPECT_EQ(server.count(UploadPath), 1);
    tapAlert(QStringLiteral("确定"));
    ASSERT_TRUE(test::waitUntil([&] { return top() == before; }));
    // The hanging photo is not left "sending".
    EXPECT_EQ(cached()->imageUploadStatusForImage(0), MerchantsUploadFailed);
    server.releaseHeldReplies();
}

// ---- the stop button ----

TEST_F(SubmissionPageTest, StoppingKeepsTheApplicationInTheDraftBox)
{
    makeRecord(1, {0, 1, 2, 3});
    server.on(UploadPath, Reply::ok(QJsonObject{{QStringLiteral("imagePath"), QStringLiteral("/x.jpg")}}).heldBack());
    auto *page = openPage();
    ASSERT_TRUE(test::waitUntil([&] { return server.count(UploadPath) == 1; }));
    ASSERT_TRUE(TestSurface::tap(page->breakAndBackBtn()));
    ASSERT_TRUE(waitForPage<DraftBoxViewController>());
    const auto index = draftIndex();
    ASSERT_EQ(index.size(), 1);
    EXPECT_EQ(index[0]->account(), Key);
    EXPECT_EQ(index[0]->status(), uint(DraftModel::WaitingToBeSubmitted));
    EXPECT_EQ(index[0]->operatorAccount(), kStaffAccount);
    EXPECT_EQ(cached()->imageUploadStatusForImage(0), MerchantsUploadFailed);
    server.releaseHeldReplies();
    settle();
    EXPECT_EQ(cached()->imageUploadStatusForImage(0), MerchantsUploadFailed);   // the late answer reached nothing
}

// The draft entry cannot be written (the documents folder is gone, a file in its place): the stop
// button says so instead of leaving the staff member on a page that sends nothing, and lets them
// go back or send again.
TEST_F(SubmissionPageTest, StoppingWhenTheDraftCannotBeKeptSaysSoAndLetsTheStaffMemberLeave)
{
    for (const bool leave : {true, false}) {
        SCOPED_TRACE(leave ? "back" : "send again");
        server.clearRequests();
        server.holdRepliesAgain();
        auto record = makeRecord(1, {0, 1, 2, 3});
        server.on(UploadPath, [](const test::RecordedRequest &r) {
            return Reply::ok(QJsonObject{{QStringLiteral("imagePath"), serverPathOf(r.field(QStringLiteral("imageName")))}})
                .heldBack();
        });
        auto *before = show(new kit::ViewController);
        auto *page = openPage();
        ASSERT_TRUE(test::waitUntil([&] { return server.count(UploadPath) == 1; }));
        const QString documents = kit::Paths::documents();
        const QString away = documents + QStringLiteral(".away");
        ASSERT_TRUE(QDir().rename(documents, away));
        QFile blocker(documents);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        ASSERT_TRUE(TestSurface::tap(page->breakAndBackBtn()));
        ASSERT_TRUE(waitForAlertSaying(MerchantsSubmitInfoViewController::draftNotKeptMessage()));
        EXPECT_EQ(alertTitle(), QStringLiteral("温馨提示"));
        EXPECT_EQ(TestSurface::alertButtonTitles(), (QStringList{QStringLiteral("返回"), QStringLiteral("继续上传")}));
        EXPECT_EQ(top(), page);
        ASSERT_TRUE(QFile::remove(documents));
        ASSERT_TRUE(QDir().rename(away, documents));
        server.releaseHeldReplies();
        if (leave) {
            tapAlert(QStringLiteral("返回"));
            ASSERT_TRUE(test::waitUntil([&] { return top() == before; }));
            settle();
            EXPECT_EQ(server.count(UploadPath), 1) << "nothing more is sent";
        } else {
            tapAlert(QStringLiteral("继续上传"));
            ASSERT_TRUE(waitForPage<CreateMerchantsSubmitSuccessViewController>());
            EXPECT_EQ(uploadedNames(), imageNames({0, 0, 1, 2, 3}));
            EXPECT_EQ(server.count(PostPath), 1);
        }
        nav->popToRootViewController(false);
        settle();
        record->deleteFromCache();   // the next case starts afresh
        MerchantsInfo::deleteFromMemory();
    }
}

// ---- correction ----

TEST_F(SubmissionPageTest, ACorrectionSendsOnlyTheRetakenPhotosAndClearsTheRejectedOnes)
{
    auto record = makeRecord(2, {MerchantsImageIdentifyFace});
    record->setAuditStatus(false);
    record->setMerchantId(QStringLiteral("M0001"));
    for (int i = 0; i < MerchantsPhotoCount; ++i)
        record->setBackImagePath(i, QStringLiteral("/server/%1.jpg").arg(i));
    record->setBackSupplementaryImagePath(QString());
    // Rejected: the ID front (taken again) and the supplementary photo (not taken again).
    record->setAuditStatusDic(QVariantMap{{merchantAuditKeyText(MerchantAuditKeyLegalIdPositive), false},
                                          {merchantAuditKeyText(MerchantAuditKeyPicture7), false}});
    record->setLegalIdPositiveSource(QStringLiteral("1"));
    record->setPicture2Source(QStringLiteral("0"));
    ASSERT_TRUE(record->saveToCache());

    auto *page = openPage(MerchantsSubmitInfoViewController::Correction);
    EXPECT_EQ(page->breakAndBackBtn()->currentTitle(), QStringLiteral("中断上传并返回"));
    EXPECT_EQ(page->titleTipsArray(), titlesOf({0, 15}));
    ASSERT_TRUE(waitForPage<CreateMerchantsSubmitSuccessViewController>());
    EXPECT_EQ(uploadedNames(), imageNames({0}));
    const test::RecordedRequest post = server.last(PostPath);
    EXPECT_EQ(post.field(QStringLiteral("legalIdPositive")), serverPathOf(QStringLiteral("legalIdPositive")));
    EXPECT_EQ(post.field(QStringLiteral("legalIdNegative")), QStringLiteral("/server/1.jpg"));
    EXPECT_EQ(post.field(QStringLiteral("Picture7")), QStringLiteral("clear"));
    EXPECT_EQ(post.field(QStringLiteral("merchantId")), QStringLiteral("M0001"));
    // Without a source list the server's own flags go back.
    EXPECT_EQ(post.field(QStringLiteral("legalIdPositiveSource")), QStringLiteral("1"));
    EXPECT_EQ(post.field(QStringLiteral("picture2Source")), QStringLiteral("0"));
}

TEST_F(SubmissionPageTest, StoppingACorrectionGoesBackAndWritesNoDraft)
{
    auto record = makeRecord(1, {MerchantsImageIdentifyFace});
    record->setAuditStatus(false);
    ASSERT_TRUE(record->saveToCache());
    ASSERT_TRUE(draftindex::removeEntry(Key));
    server.on(UploadPath, Reply::ok(QJsonObject{{QStringLiteral("imagePath"), QStringLiteral("/x.jpg")}}).heldBack());
    auto *before = show(new kit::ViewController);
    auto *page = openPage(MerchantsSubmitInfoViewController::Correction);
    ASSERT_TRUE(test::waitUntil([&] { return server.count(UploadPath) == 1; }));
    ASSERT_TRUE(TestSurface::tap(page->breakAndBackBtn()));
    ASSERT_TRUE(test::waitUntil([&] { return top() == before; }));
    EXPECT_TRUE(draftIndex().isEmpty());
    server.releaseHeldReplies();
}

TEST_F(SubmissionPageTest, WithoutARecordNothingIsSent)
{
    MerchantsInfo::deleteFromMemory();
    openPage();
    ASSERT_TRUE(waitForAlertSaying(QStringLiteral("资料上传已完整，请返回！")));
    EXPECT_EQ(alertTitle(), QStringLiteral("温馨提示"));
    settle();
    EXPECT_EQ(server.count(UploadPath) + server.count(PostPath), 0);
}
