// The wizard start: the limits of both types, the mobile field, the account check and what a yes
// sets up (draft-index entry, shared record, hub), through the real page against a FakeServer.
#include "OnboardingFixture.h"
#include "core/Units.h"
#include "core/merchants/DraftModel.h"
#include "onboarding/DataEntryViewController.h"
#include "onboarding/FirstDraft.h"
#include "onboarding/drafts/DraftBoxViewController.h"
#include "onboarding/MerchantsTypeTilesView.h"
#include "onboarding/SelectedMarchantsTypeViewController.h"
#include "onboarding/submit/MerchantsInfoConfirmViewController.h"
#include "platform/AtomicFile.h"
#include "platform/NotificationCenter.h"
#include "platform/ObjectCache.h"
#include "platform/RunLoop.h"
#include "platform/UserDefaults.h"
#include "support/TipRecorder.h"
#include "ui/RegisterFormRow.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <utility>

using namespace onboardingtest;
using kit::TestSurface;
using test::Reply;

namespace {

const QColor ErrorRed(178, 56, 56);

class WizardStartTest : public OnboardingTest {
protected:
    SelectedMarchantsTypeViewController *openWizard()
    {
        wizard = show(new SelectedMarchantsTypeViewController);
        EXPECT_TRUE(waitForTipGone());
        return wizard;
    }
    kit::TextField *field() const { return wizard->mobileTextField(); }
    MerchantsTypeTilesView *tiles() const { return wizard->tilesView(); }
    // Types the mobile digit by digit and waits for the tiles to follow it.
    void typeMobile(const QString &digits)
    {
        TestSurface::typeText(field(), digits);
        test::spin(20);
    }
    // Puts the shown mobile into an editing field as a user does: the old one deleted, the new one
    // pasted at once; a valid mobile closes the keyboard, so the field is tapped again.
    // The update the last key left (0.1 s later) runs first: for a valid mobile it closes the
    // keyboard, which on a slow machine would come between the keys that empty the field.
    // A mobile of twelve digits or more passes through a valid one while it is deleted, and that
    // one's update closes the keyboard as well: the user deletes down to it, sees the keyboard go
    // and taps the field again before emptying it.
    void enterMobile(const QString &shown)
    {
        ASSERT_TRUE(test::waitForDelaysSetBefore(0.1));
        if (digitCount() > 11) {
            if (!field()->isEditing()) {
                ASSERT_TRUE(TestSurface::tap(field()));
            }
            ASSERT_TRUE(TestSurface::pressKey(field(), Qt::Key_End));
            while (digitCount() > 11)
                ASSERT_TRUE(TestSurface::deleteBackward(field()));
            ASSERT_TRUE(test::waitForDelaysSetBefore(0.1));
        }
        ASSERT_TRUE(TestSurface::deleteAll(field()));
        const QString digits = QString(shown).remove(QLatin1Char(' '));
        if (!digits.isEmpty())
            TestSurface::paste(field(), digits);
        ASSERT_EQ(field()->text(), shown);
        if (digits.size() == 11) {
            ASSERT_TRUE(test::waitUntil([this] { return !field()->isEditing(); }));
        }
        if (!field()->isEditing()) {
            ASSERT_TRUE(TestSurface::tap(field()));
        }
        ASSERT_TRUE(field()->isEditing());
    }
    qsizetype digitCount() const { return QString(field()->text()).remove(QLatin1Char(' ')).size(); }
    // Waits until the tiles take taps, then taps one.
    void tapTile(bool personal)
    {
        ASSERT_TRUE(test::waitUntil([this] { return tiles()->tilesEnabled(); }));
        TestSurface::tap(personal ? tiles()->personalSelectedBtn() : tiles()->mercahntsSelectedBtn());
    }
    bool waitForHub() const
    {
        return test::waitUntil([this] { return qobject_cast<DataEntryViewController *>(top()) != nullptr; });
    }
    static QList<DraftModel::Ptr> draftIndex()
    {
        auto index = DraftModel::loadDraftIndex();
        return index ? *index : QList<DraftModel::Ptr>();
    }

    QPointer<SelectedMarchantsTypeViewController> wizard;
};

} // namespace

TEST_F(WizardStartTest, NewApplicationFromTheMobileToTheHub)
{
    server.on(accStatusPath(kMobile), Reply::ok());
    openWizard();
    EXPECT_EQ(server.last(ConfigPath).method, QStringLiteral("GET"));
    EXPECT_EQ(server.last(ConfigPath).queryValue(QStringLiteral("access_token")), kToken);
    EXPECT_FALSE(tiles()->tilesEnabled()) << "no mobile yet";
    EXPECT_TRUE(field()->isFirstResponder()) << "an empty mobile takes the keyboard";

    typeMobile(kMobile);
    EXPECT_EQ(field()->text(), QStringLiteral("138 0013 8000"));
    EXPECT_TRUE(test::waitUntil([this] { return tiles()->tilesEnabled(); }));
    EXPECT_FALSE(field()->isFirstResponder()) << "the eleventh digit closes the keyboard";
    test::saveScreenshot(window.get(), QStringLiteral("onboarding_wizard_start"));

    TestSurface::tap(tiles()->mercahntsSelectedBtn());
    EXPECT_FALSE(tiles()->tilesEnabled()) << "the tiles wait for the check";
    ASSERT_TRUE(waitForHub());

    const test::RecordedRequest check = server.last(accStatusPath(kMobile));
    EXPECT_EQ(check.method, QStringLiteral("POST"));
    EXPECT_EQ(check.field(QStringLiteral("access_token")), kToken);

    const QString key = QStringLiteral("1001_13800138000");
    const QList<DraftModel::Ptr> index = draftIndex();
    ASSERT_EQ(index.size(), 1);
    EXPECT_EQ(index[0]->account(), key);
    EXPECT_EQ(index[0]->status(), 1u);
    EXPECT_EQ(index[0]->operatorAccount(), kStaffAccount);

    const MerchantsInfo::Ptr record = MerchantsInfo::sharedMerchantsInfo();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->memberId(), key);
    EXPECT_EQ(record->account(), kMobile);
    EXPECT_EQ(record->merchantType(), 2);
    EXPECT_EQ(record->payDayLimited(), QStringLiteral("100,000"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d$")).match(record->createTime()).hasMatch())
        << record->createTime().toStdString();
    const MerchantsInfo::Ptr cached = MerchantsInfo::loadMerchantsInfoWithMemberId(key);
    ASSERT_TRUE(cached) << "the record is saved at once";
    EXPECT_TRUE(cached->isEqual(*record));

    auto *hub = qobject_cast<DataEntryViewController *>(top());
    EXPECT_EQ(hub->merchantsType(), QStringLiteral("6"));
    EXPECT_EQ(hub->payDayLimited(), QStringLiteral("100,000"));

    // A second pass with the same mobile keeps the one entry and the fields typed since; it
    // rewrites the type and the limit.
    record->setApplierName(QStringLiteral("李四"));
    record->saveToCache();
    nav->popViewController(false);
    TestSurface::settle();
    ASSERT_TRUE(test::waitUntil([this] { return top() == wizard && tiles()->tilesEnabled(); }));
    TestSurface::tap(tiles()->personalSelectedBtn());
    ASSERT_TRUE(waitForHub());
    EXPECT_EQ(draftIndex().size(), 1);
    const MerchantsInfo::Ptr again = MerchantsInfo::sharedMerchantsInfo();
    EXPECT_EQ(again->applierName(), QStringLiteral("李四"));
    EXPECT_EQ(again->merchantType(), 1);
    EXPECT_EQ(again->payDayLimited(), QStringLiteral("50,000"));
}

TEST_F(WizardStartTest, NewEntriesGoAtTheHeadOfTheDraftIndex)
{
    const QList<DraftModel::Ptr> earlier{DraftModel::entry(2, QStringLiteral("王五"), QStringLiteral("1001_13900000000"))};
    ASSERT_TRUE(DraftModel::saveDraftIndex(earlier));
    server.on(accStatusPath(kMobile), Reply::ok());
    openWizard();
    typeMobile(kMobile);
    tapTile(true);
    ASSERT_TRUE(waitForHub());
    const QList<DraftModel::Ptr> index = draftIndex();
    ASSERT_EQ(index.size(), 2);
    EXPECT_EQ(index[0]->account(), QStringLiteral("1001_13800138000"));
    EXPECT_EQ(index[1]->account(), QStringLiteral("1001_13900000000"));
    EXPECT_EQ(index[1]->status(), 2u);
}

TEST_F(WizardStartTest, AnUnreadableDraftIndexIsSetAsideAndRebuiltWithTheNewEntryFirst)
{
    // An earlier application of this staff member, cached with its record.
    MerchantsInfo earlier;
    earlier.setMemberId(QStringLiteral("1001_13900000000"));
    earlier.setAccount(QStringLiteral("13900000000"));
    earlier.setCreateTime(QStringLiteral("2026-12-01 09:30"));
    ASSERT_TRUE(earlier.saveToCache());
    QFile file(Units::saveDraftDataToLocalPlistPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("written by a newer app");
    file.close();
    server.on(accStatusPath(kMobile), Reply::ok());
    openWizard();
    typeMobile(kMobile);
    tapTile(true);
    ASSERT_TRUE(waitForHub());
    QFile aside(Units::saveDraftDataToLocalPlistPath() + QStringLiteral(".damaged"));
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), QByteArray("written by a newer app"));
    const QList<DraftModel::Ptr> index = draftIndex();
    ASSERT_EQ(index.size(), 2);
    EXPECT_EQ(index[0]->account(), QStringLiteral("1001_13800138000"));
    EXPECT_EQ(index[1]->account(), QStringLiteral("1001_13900000000"));
    EXPECT_TRUE(MerchantsInfo::loadMerchantsInfoWithMemberId(QStringLiteral("1001_13800138000")));
}

// Starting the mobile of a damaged application again: the damaged record is kept aside (every
// time, each copy beside the earlier ones) and the staff member is told before the blank
// application opens in its place.
TEST_F(WizardStartTest, StartingTheMobileOfADamagedRecordAgainTellsTheStaffMemberAndKeepsEveryCopy)
{
    const QString key = QStringLiteral("1001_13800138000");
    const QString file = QDir(kit::ObjectCache::sharedCache().folder())
                             .filePath(QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex())
                                       + QStringLiteral(".cache"));
    server.on(accStatusPath(kMobile), Reply::ok());
    QByteArrayList damaged;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        MerchantsInfo earlier;
        earlier.setMemberId(key);
        earlier.setAccount(kMobile);
        earlier.setApplierName(round == 0 ? QStringLiteral("李四") : QStringLiteral("王五"));
        ASSERT_TRUE(earlier.saveToCache());
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.resize(f.size() / 2));
        ASSERT_TRUE(f.seek(0));
        damaged << f.readAll();
        f.close();

        openWizard();
        typeMobile(kMobile);
        tapTile(true);
        ASSERT_TRUE(waitForAlert());
        EXPECT_EQ(TestSurface::visibleAlert()->message(),
                  QStringLiteral("该手机号之前的进件资料已损坏，无法读取，已另行保存，现重新开始填写"));
        ASSERT_TRUE(TestSurface::tapAlertButton(QStringLiteral("确定")));
        ASSERT_TRUE(waitForHub());
        EXPECT_TRUE(MerchantsInfo::loadMerchantsInfoWithMemberId(key));

        nav->popToRootViewController(false);
        TestSurface::settle();
        MerchantsInfo::deleteFromMemory();
    }
    const QStringList asides{file + QStringLiteral(".damaged"), file + QStringLiteral(".damaged.1")};
    for (int i = 0; i < asides.size(); ++i) {
        QFile aside(asides.at(i));
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly)) << i;
        EXPECT_EQ(aside.readAll(), damaged.at(i)) << i;
    }
}

// A write of the draft index that fails at the wizard start is logged and the application goes on.
// Its record and photos are then kept, and the draft box lists it, once the wizard has let go of it
// as well, whether an index existed before or this was to be the first one.
TEST_F(WizardStartTest, AnIndexWriteThatFailsCostsNeitherTheDraftNorItsPhotos)
{
    const QString key = QStringLiteral("1001_13800138000");
    const QString indexPath = Units::saveDraftDataToLocalPlistPath();
    server.on(accStatusPath(kMobile), Reply::ok());
    for (const bool indexExists : {true, false}) {
        SCOPED_TRACE(indexExists ? "an index exists" : "no index yet");
        if (indexExists) {
            ASSERT_TRUE(DraftModel::saveDraftIndex({}));
        }
        bool failNext = true;
        kit::setWriteFailureForTests([&](const QString &path) { return path == indexPath && std::exchange(failNext, false); });
        openWizard();
        typeMobile(kMobile);
        tapTile(true);
        ASSERT_TRUE(waitForHub());
        kit::setWriteFailureForTests(nullptr);
        EXPECT_FALSE(failNext);
        EXPECT_TRUE(draftIndex().isEmpty());
        EXPECT_EQ(QFileInfo::exists(indexPath), indexExists);

        // A photo is taken; the hub is left and the record is no longer the open one.
        const MerchantsInfo::Ptr record = MerchantsInfo::sharedMerchantsInfo();
        ASSERT_TRUE(record);
        ASSERT_TRUE(savePhoto(*record, MerchantsImageIdentifyFace));
        const QString photo = record->localImagePath(MerchantsImageIdentifyFace);
        const QString createTime = record->createTime();
        nav->popViewController(false);
        TestSurface::settle();
        MerchantsInfo::deleteFromMemory();

        for (int visit = 0; visit < 2; ++visit) {
            ASSERT_TRUE(test::waitUntil([this] { return top() == wizard && wizard->isVisible(); }));
            ASSERT_TRUE(TestSurface::tap(wizard->navigationBarView()->rightButton()));
            ASSERT_TRUE(test::waitUntil([this] { return qobject_cast<DraftBoxViewController *>(top()) != nullptr; }));
            TestSurface::settle();
            auto *box = qobject_cast<DraftBoxViewController *>(top());
            ASSERT_EQ(box->draftTabelView()->numberOfSections(), 1) << visit;
            ASSERT_EQ(box->draftTabelView()->numberOfRowsInSection(0), 1) << visit;
            EXPECT_TRUE(MerchantsInfo::loadMerchantsInfoWithMemberId(key)) << visit;
            EXPECT_TRUE(QFile::exists(photo)) << visit;
            const QList<DraftModel::Ptr> index = draftIndex();
            ASSERT_EQ(index.size(), 1);
            EXPECT_EQ(index.first()->account(), key);
            EXPECT_EQ(index.first()->status(), uint(DraftModel::WaitingToBeModified));
            EXPECT_EQ(index.first()->operatorAccount(), kStaffAccount);
            EXPECT_FALSE(createTime.isEmpty());
            nav->popViewController(false);
            TestSurface::settle();
        }
        nav->popToRootViewController(false);
        TestSurface::settle();
        kit::ObjectCache::sharedCache().clearCache();
        QFile::remove(indexPath);
        QDir(QFileInfo(photo).path()).removeRecursively();
    }
}

// Starting the mobile of a damaged record again keeps its photos with it, aside, and the new
// application starts without them; the draft box clears none of them, even when the new draft
// is deleted.
TEST_F(WizardStartTest, ARecordSetAsideKeepsItsPhotosAndTheNewOneStartsWithout)
{
    const QString key = QStringLiteral("1001_13800138000");
    const QString file = QDir(kit::ObjectCache::sharedCache().folder())
                             .filePath(QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex())
                                       + QStringLiteral(".cache"));
    MerchantsInfo earlier;
    earlier.setMemberId(key);
    earlier.setAccount(kMobile);
    ASSERT_TRUE(earlier.saveToCache());
    ASSERT_TRUE(savePhoto(earlier, MerchantsImageIdentifyFace));
    QFile photo(earlier.localImagePath(MerchantsImageIdentifyFace));
    ASSERT_TRUE(photo.open(QIODevice::ReadOnly));
    const QByteArray photoBytes = photo.readAll();
    photo.close();
    ASSERT_TRUE(DraftModel::saveDraftIndex({DraftModel::entry(DraftModel::WaitingToBeModified, kStaffAccount, key)}));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.resize(f.size() / 2));
    }

    server.on(accStatusPath(kMobile), Reply::ok());
    openWizard();
    typeMobile(kMobile);
    tapTile(true);
    ASSERT_TRUE(waitForAlert());
    ASSERT_TRUE(TestSurface::tapAlertButton(QStringLiteral("确定")));
    ASSERT_TRUE(waitForHub());
    const MerchantsInfo::Ptr fresh = MerchantsInfo::sharedMerchantsInfo();
    ASSERT_TRUE(fresh);
    for (int index = 0; index < MerchantsPhotoCount; ++index)
        EXPECT_FALSE(fresh->photoPresent(index)) << index;
    const QString asidePhoto = file + QStringLiteral(".damaged.photos/") + QFileInfo(photo.fileName()).fileName();
    const auto keptAside = [&] {
        QFile f(asidePhoto);
        return f.open(QIODevice::ReadOnly) && f.readAll() == photoBytes;
    };
    EXPECT_TRUE(keptAside());
    EXPECT_TRUE(QFile::exists(file + QStringLiteral(".damaged")));

    // The draft box: the new draft is listed; deleting it leaves the old photos where they are.
    nav->popViewController(false);
    TestSurface::settle();
    MerchantsInfo::deleteFromMemory();
    ASSERT_TRUE(test::waitUntil([this] { return top() == wizard && wizard->isVisible(); }));
    ASSERT_TRUE(TestSurface::tap(wizard->navigationBarView()->rightButton()));
    ASSERT_TRUE(test::waitUntil([this] { return qobject_cast<DraftBoxViewController *>(top()) != nullptr; }));
    TestSurface::settle();
    auto *box = qobject_cast<DraftBoxViewController *>(top());
    ASSERT_EQ(box->draftTabelView()->numberOfSections(), 1);
    ASSERT_EQ(box->draftTabelView()->numberOfRowsInSection(0), 1);
    EXPECT_TRUE(keptAside());
    ASSERT_TRUE(TestSurface::deleteRow(box->draftTabelView(), kit::IndexPath(0, 0)));
    TestSurface::settle();
    EXPECT_FALSE(MerchantsInfo::loadMerchantsInfoWithMemberId(key));
    EXPECT_TRUE(keptAside());
    EXPECT_TRUE(QFile::exists(file + QStringLiteral(".damaged")));
}

// --- limits ---

TEST_F(WizardStartTest, LimitsAreExactYuanFromFen)
{
    struct Case {
        QJsonValue fen;
        QString shown;
    };
    const Case personalDay{QStringLiteral("5000000"), QStringLiteral("50,000")};       // whole yuan, grouped
    const Case personalEach{12345, QStringLiteral("123.45")};                           // hundredths
    const Case merchantDay{QStringLiteral("2000000001"), QStringLiteral("20,000,000.01")};   // a float would lose the fen
    const Case merchantDebit{QStringLiteral("999999999999999"), QStringLiteral("9,999,999,999,999.99")};
    const Case merchantCredit{12340, QStringLiteral("123.4")};                          // no trailing zero
    server.on(ConfigPath, Reply::ok(QJsonObject{{QStringLiteral("personalDayQuota"), personalDay.fen},
                                                {QStringLiteral("personalEachQuota"), personalEach.fen},
                                                {QStringLiteral("merchantDayQuota"), merchantDay.fen},
                                                {QStringLiteral("merchantEachJQuota"), merchantDebit.fen},
                                                {QStringLiteral("merchantEachDQuota"), merchantCredit.fen}}));
    openWizard();
    EXPECT_EQ(tiles()->personalPerDayLimitLabel()->text(), personalDay.shown);
    EXPECT_EQ(tiles()->personalSingleLimitedlabel()->text(), personalEach.shown);
    EXPECT_EQ(tiles()->merchantsPerDayLimitLabel()->text(), merchantDay.shown);
    EXPECT_EQ(tiles()->merchantsDebitSingleLimitedlabel()->text(), merchantDebit.shown);
    EXPECT_EQ(tiles()->merchantsCreditSingleLimitedlabel()->text(), merchantCredit.shown);
}

// A limit missing from the reply, or given as null (which the reply reader takes as missing), is
// not a limit of 0: its label keeps its text.
TEST_F(WizardStartTest, ALimitTheReplyLacksKeepsItsText)
{
    server.on(ConfigPath, Reply::ok(QJsonObject{{QStringLiteral("personalDayQuota"), 5},
                                                {QStringLiteral("personalEachQuota"), QJsonValue::Null}}));
    openWizard();
    EXPECT_EQ(tiles()->personalPerDayLimitLabel()->text(), QStringLiteral("0.05"));
    EXPECT_EQ(tiles()->personalSingleLimitedlabel()->text(), QStringLiteral("--"));
    EXPECT_EQ(tiles()->merchantsPerDayLimitLabel()->text(), QStringLiteral("--"));
}

class WizardLimitsFailureTest : public WizardStartTest, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(WizardLimitsFailureTest, LabelsKeepTheirTextsAndTheTilesStillWork)
{
    server.on(ConfigPath, GetParam().reply);
    server.on(accStatusPath(kMobile), Reply::ok());
    const std::string name = GetParam().name;
    if (name == "TimedOut")
        kit::HttpClient::setTimeoutScale(0.02);   // 20 s become 0.4 s
    test::TipRecorder tips;
    wizard = show(new SelectedMarchantsTypeViewController);
    ASSERT_TRUE(test::waitUntil([this] { return server.count(ConfigPath) == 1; }));

    if (name == "Refused") {
        ASSERT_TRUE(waitForAlert());
        EXPECT_EQ(alertTitle(), QStringLiteral("额度查询失败"));
        EXPECT_EQ(alertMessage(), QStringLiteral("错误编码：2001"));
        TestSurface::tapAlertButton(0);
    } else if (name == "Expired") {
        ASSERT_TRUE(test::waitUntil([this] { return shell->loginPresentedOver(wizard); }));
    } else {
        ASSERT_TRUE(tips.waitFor(QStringLiteral("网络连接异常,请稍后重试")));
    }
    EXPECT_TRUE(waitForTipGone());
    EXPECT_EQ(tiles()->personalPerDayLimitLabel()->text(), QStringLiteral("--"));
    EXPECT_EQ(tiles()->merchantsCreditSingleLimitedlabel()->text(), QStringLiteral("--"));

    typeMobile(kMobile);
    tapTile(true);
    ASSERT_TRUE(waitForHub());
    // The placeholder is no limit: none is stored, and the merchant's page shows "--" for it.
    EXPECT_EQ(MerchantsInfo::sharedMerchantsInfo()->payDayLimited(), QString());
    auto *confirm = show(new MerchantsInfoConfirmViewController);
    EXPECT_EQ(confirm->personalPayDayLimitedLabel()->text(), QStringLiteral("--"));
}

INSTANTIATE_TEST_SUITE_P(Replies, WizardLimitsFailureTest,
                         ::testing::ValuesIn(replyCases(Reply::refusal(QStringLiteral("额度查询失败"), QStringLiteral("2001")),
                                                        Reply::ok(demoLimits()))),
                         replyCaseName);

// --- the mobile field ---

TEST_F(WizardStartTest, MobileFieldGroupsAndPlacesTheCaret)
{
    struct Case {
        const char *name;
        QString before;
        int caret;
        QString typed;   // empty: delete backward
        QString after;
        int caretAfter;
    } cases[] = {
        {"typing before the first blank steps over it", QStringLiteral("138"), 3, QStringLiteral("0"), QStringLiteral("138 0"), 5},
        {"typing before the second blank steps over it", QStringLiteral("138 0013"), 8, QStringLiteral("8"), QStringLiteral("138 0013 8"), 10},
        {"typing inside a group", QStringLiteral("138 0013"), 6, QStringLiteral("9"), QStringLiteral("138 0091 3"), 7},
        {"typing at the start regroups", QStringLiteral("138 0013 8000"), 0, QStringLiteral("1"), QStringLiteral("113 8001 38000"), 1},
        {"deleting after the first blank steps back over it", QStringLiteral("138 0013 8000"), 5, {}, QStringLiteral("138 0138 000"), 3},
        {"deleting after the second blank steps back over it", QStringLiteral("138 0013 8000"), 10, {}, QStringLiteral("138 0013 000"), 8},
        {"deleting inside a group", QStringLiteral("138 0013 8000"), 7, {}, QStringLiteral("138 0038 000"), 6},
        {"deleting a blank gives it back", QStringLiteral("138 0013"), 4, {}, QStringLiteral("138 0013"), 3},
        {"deleting after the lone blank", QStringLiteral("138 0"), 5, {}, QStringLiteral("138"), 3},
    };
    openWizard();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        enterMobile(c.before);
        field()->setCaretPosition(c.caret);
        if (c.typed.isEmpty())
            TestSurface::deleteBackward(field());
        else
            TestSurface::typeCharacter(field(), c.typed);
        EXPECT_EQ(field()->text(), c.after);
        EXPECT_EQ(field()->caretPosition(), c.caretAfter);
    }
}

TEST_F(WizardStartTest, APasteOfAnythingButDigitsEmptiesTheField)
{
    openWizard();
    for (const QString &pasted : {QStringLiteral("abc"), QStringLiteral("138-0013"), QStringLiteral("13 8a")}) {
        enterMobile(QStringLiteral("138 0013"));
        field()->setCaretPosition(8);
        TestSurface::paste(field(), pasted);
        EXPECT_EQ(field()->text(), QString()) << pasted.toStdString();
    }
    TestSurface::paste(field(), QStringLiteral("13800138000"));
    EXPECT_EQ(field()->text(), QStringLiteral("138 0013 8000"));
}

TEST_F(WizardStartTest, AnInvalidMobileShowsTheStripAndKeepsTheTilesGrey)
{
    openWizard();
    for (const QString &digits : {QStringLiteral("1380013800"), QStringLiteral("23800138000"), QStringLiteral("138001380001")}) {
        SCOPED_TRACE(digits.toStdString());
        ASSERT_TRUE(TestSurface::deleteAll(field()));
        // Twelve digits come in one paste: typed, the eleventh makes a valid number whose update
        // closes the keyboard, and whether the twelfth key still finds the field editing would
        // depend on how soon that update runs.
        if (digits.size() > 11)
            EXPECT_TRUE(TestSurface::paste(field(), digits));
        else
            typeMobile(digits);
        test::spin(30);
        EXPECT_FALSE(tiles()->tilesEnabled());
        EXPECT_EQ(tiles()->personalImageView()->image(), kit::Image::imageNamed(QStringLiteral("IndividualTypeLogo_gray")));
        wizard->view()->endEditing(true);
        EXPECT_TRUE(wizard->mobileRow()->showingErrorView());
        EXPECT_EQ(wizard->mobileRow()->errorReasonLabel()->text(), QStringLiteral("手机号格式不正确"));
        EXPECT_EQ(field()->textColor(), ErrorRed);
        TestSurface::tap(tiles()->personalSelectedBtn());
        EXPECT_EQ(server.count(), 1) << "no check for an invalid mobile";

        ASSERT_TRUE(TestSurface::tap(field()));
        EXPECT_EQ(field()->textColor(), QColor(Qt::black)) << "editing turns the text black";
        TestSurface::deleteBackward(field());
        EXPECT_TRUE(test::waitUntil([this] { return !wizard->mobileRow()->showingErrorView(); })) << "a change hides the strip";
    }
}

// --- the account check ---

class WizardAccountCheckTest : public WizardStartTest, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(WizardAccountCheckTest, OnlyAYesOpensTheHub)
{
    const std::string name = GetParam().name;
    server.on(accStatusPath(kMobile), GetParam().reply);
    if (name == "TimedOut")
        kit::HttpClient::setTimeoutScale(0.02);
    openWizard();
    typeMobile(kMobile);
    tapTile(true);

    if (name == "Refused") {
        ASSERT_TRUE(test::waitUntil([this] { return wizard->mobileRow()->showingErrorView(); }));
        EXPECT_EQ(wizard->mobileRow()->errorReasonLabel()->text(), QStringLiteral("该手机号已开通商户"));
        EXPECT_EQ(field()->textColor(), ErrorRed);
        EXPECT_EQ(TestSurface::visibleAlert(), nullptr);
    } else {
        // Every failure, an expired login included, is the connection alert: no login screen.
        ASSERT_TRUE(waitForAlert());
        EXPECT_EQ(alertTitle(), QStringLiteral("验证账号出错"));
        EXPECT_EQ(alertMessage(), QStringLiteral("连接失败,请检查你的网络设置"));
        EXPECT_EQ(shell->loginCount(), 0);
        TestSurface::tapAlertButton(0);
    }
    test::spin(50);
    EXPECT_EQ(top(), wizard.data());
    EXPECT_FALSE(tiles()->tilesEnabled()) << "the tiles wait for another mobile";
    EXPECT_FALSE(QFile::exists(Units::saveDraftDataToLocalPlistPath())) << "nothing is written";
    EXPECT_FALSE(MerchantsInfo::loadMerchantsInfoWithMemberId(QStringLiteral("1001_13800138000")));

    // Another mobile makes the tiles available again.
    server.on(accStatusPath(QStringLiteral("13800138001")), Reply::ok());
    TestSurface::deleteBackward(field());
    TestSurface::typeCharacter(field(), QStringLiteral("1"));
    tapTile(true);
    ASSERT_TRUE(waitForHub());
    EXPECT_EQ(MerchantsInfo::sharedMerchantsInfo()->account(), QStringLiteral("13800138001"));
}

INSTANTIATE_TEST_SUITE_P(Replies, WizardAccountCheckTest,
                         ::testing::ValuesIn([] {
                             auto cases = replyCases(Reply::refusal(QStringLiteral("该手机号已开通商户"), QStringLiteral("3002")),
                                                     Reply::ok());
                             cases.push_back({"UnreadableReturnCode", Reply::json(QJsonObject{{QStringLiteral("returnCode"), QStringLiteral("ok")}})});
                             return cases;
                         }()),
                         replyCaseName);

// The screen follows an edit of the mobile a moment later. A tile tapped within that moment
// decides on the mobile as it stands: the edit's late update must not make the tiles available
// again after the check has failed (nor after a tap, while it runs).
TEST_F(WizardStartTest, AnEditsLateUpdateDoesNotUndoATapThatFollowedIt)
{
    server.on(accStatusPath(kMobile), Reply::raw("Internal Server Error", QStringLiteral("text/plain"), 500));
    openWizard();
    typeMobile(kMobile);
    ASSERT_TRUE(test::waitUntil([this] { return tiles()->tilesEnabled(); }));

    // The last digit typed again, and a tile tapped at once: the tiles still stand for the
    // mobile, which is the same again, and the update is still to come.
    kit::TimeScale::setFactor(5);
    TestSurface::deleteBackward(field());
    TestSurface::typeCharacter(field(), kMobile.right(1));
    ASSERT_EQ(field()->text(), QStringLiteral("138 0013 8000"));
    bool updateDue = false;   // well after the edit's update would have come
    kit::after(0.3, [&updateDue] { updateDue = true; });
    ASSERT_TRUE(tiles()->tilesEnabled());
    ASSERT_TRUE(TestSurface::tap(tiles()->personalSelectedBtn()));
    EXPECT_FALSE(tiles()->tilesEnabled()) << "a check runs";

    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alertTitle(), QStringLiteral("验证账号出错"));
    ASSERT_TRUE(TestSurface::tapAlertButton(0));
    ASSERT_TRUE(test::waitUntil([&updateDue] { return updateDue; }));
    EXPECT_FALSE(tiles()->tilesEnabled()) << "the tiles wait for another mobile";
    EXPECT_EQ(server.count(accStatusPath(kMobile)), 1);
}

TEST_F(WizardStartTest, ACheckForAMobileEditedMeanwhileOpensNothing)
{
    server.on(accStatusPath(kMobile), Reply::ok().heldBack());
    server.on(accStatusPath(QStringLiteral("13800138001")), Reply::ok());
    openWizard();
    typeMobile(kMobile);
    tapTile(false);
    ASSERT_TRUE(test::waitUntil([this] { return server.count(accStatusPath(kMobile)) == 1; }));

    // The staff member corrects the last digit while the first check is on its way.
    TestSurface::deleteBackward(field());
    TestSurface::typeCharacter(field(), QStringLiteral("1"));
    ASSERT_TRUE(test::waitUntil([this] { return tiles()->tilesEnabled(); }));
    server.releaseHeldReplies();   // the first check answers after the edit
    test::spin(300);
    EXPECT_EQ(top(), wizard.data());
    EXPECT_FALSE(MerchantsInfo::loadMerchantsInfoWithMemberId(QStringLiteral("1001_13800138000")));
    EXPECT_FALSE(QFile::exists(Units::saveDraftDataToLocalPlistPath()));

    TestSurface::tap(tiles()->personalSelectedBtn());
    ASSERT_TRUE(waitForHub());
    test::spin(50);
    EXPECT_EQ(nav->viewControllers().size(), 3) << "one hub";
    EXPECT_EQ(MerchantsInfo::sharedMerchantsInfo()->memberId(), QStringLiteral("1001_13800138001"));
    const QList<DraftModel::Ptr> index = draftIndex();
    ASSERT_EQ(index.size(), 1);
    EXPECT_EQ(index[0]->account(), QStringLiteral("1001_13800138001"));
}

TEST_F(WizardStartTest, AReplyAfterThePageIsGoneTouchesNothing)
{
    server.on(accStatusPath(kMobile), Reply::ok().heldBack());
    openWizard();
    typeMobile(kMobile);
    tapTile(true);
    ASSERT_TRUE(test::waitUntil([this] { return server.count(accStatusPath(kMobile)) == 1; }));
    nav->popViewController(false);
    ASSERT_TRUE(test::waitUntil([this] { return wizard.isNull(); }));
    server.releaseHeldReplies();   // the answer comes after the page is gone
    test::spin(300);
    EXPECT_EQ(top(), root);
    EXPECT_FALSE(MerchantsInfo::sharedMerchantsInfo());
    EXPECT_FALSE(QFile::exists(Units::saveDraftDataToLocalPlistPath()));
}

// --- explanation and guide ---

TEST_F(WizardStartTest, ExplanationAndFirstDraftGuide)
{
    openWizard();
    TestSurface::tap(wizard->explainButton());
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alertTitle(), QString());
    EXPECT_TRUE(alertMessage().startsWith(QStringLiteral("请确保手机号码为商户本人所有")));
    EXPECT_EQ(TestSurface::alertButtonTitles(), QStringList{QStringLiteral("了解")});
    TestSurface::tapAlertButton(0);
    ASSERT_TRUE(test::waitUntil([] { return TestSurface::visibleAlert() == nullptr; }));
    TestSurface::settle();
    test::spin(50);

    kit::UserDefaults::standardUserDefaults().setBool(true, FirstDraftDefaultsKey);
    EXPECT_TRUE(wizard->guideView()->isHidden());
    kit::NotificationCenter::defaultCenter().postNotificationName(FirstDraftNotification);
    EXPECT_FALSE(wizard->guideView()->isHidden());
    test::saveScreenshot(window.get(), QStringLiteral("onboarding_wizard_guide"));
    TestSurface::tap(TestSurface::findButton(wizard->guideView(), QStringLiteral("我知道了")));
    EXPECT_TRUE(wizard->guideView()->isHidden());
    EXPECT_FALSE(kit::UserDefaults::standardUserDefaults().boolForKey(FirstDraftDefaultsKey));
}
