// The draft box "资料柜": which drafts it lists and how, reopening one in the hub, deleting one
// with everything it owns, its back button on each road into it, and the pages that lead to it.
#include "../OnboardingFixture.h"

#include "core/Units.h"
#include "core/merchants/DraftModel.h"
#include "onboarding/DataEntryViewController.h"
#include "onboarding/SelectedMarchantsTypeViewController.h"
#include "onboarding/drafts/DraftBoxViewController.h"
#include "onboarding/drafts/DraftIndex.h"
#include "platform/AtomicFile.h"
#include "platform/ObjectCache.h"
#include "core/AccountInfo.h"
#include "onboarding/submit/CreateMerchantsSubmitResultViewControllers.h"
#include "ui/CreateMerchantsWidgets.h"
#include "ui/MainMerchantsTabelViewCell.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QPointer>
#include <functional>

using namespace onboardingtest;
using kit::IndexPath;
using kit::TestSurface;

namespace {

QString keyOf(const QString &mobile) { return MerchantsInfo::newApplicationKey(kStaffId, mobile); }

// A cached application with a photo, as the wizard and the steps leave it.
struct Draft {
    QString mobile;
    uint status;
    QString operatorAccount = kStaffAccount;
    int merchantType = 1;
    QString shopName = {};
    QString applierName = {};
    bool cached = true;
};

class DraftBoxTest : public OnboardingTest {
protected:
    // Writes the index in the order given and caches the records; no shared record is left.
    static void seed(const QList<Draft> &drafts)
    {
        QList<DraftModel::Ptr> index;
        for (const Draft &d : drafts) {
            index.append(DraftModel::entry(d.status, d.operatorAccount, keyOf(d.mobile)));
            if (!d.cached)
                continue;
            MerchantsInfo::setupSharedMerchantsInfoWithMemberId(keyOf(d.mobile));
            const MerchantsInfo::Ptr record = MerchantsInfo::sharedMerchantsInfo();
            record->setAccount(d.mobile);
            record->setMerchantType(d.merchantType);
            record->setMerchantShopName(d.shopName);
            record->setApplierName(d.applierName);
            record->setCreateTime(QStringLiteral("2026-12-0%1 09:30").arg(index.size()));
            ASSERT_TRUE(record->saveToCache());
            ASSERT_TRUE(savePhoto(*record, MerchantsImageBankCard));
        }
        ASSERT_TRUE(DraftModel::saveDraftIndex(index));
        MerchantsInfo::deleteFromMemory();
    }
    static QList<DraftModel::Ptr> draftIndex() { return DraftModel::loadDraftIndex().value_or(QList<DraftModel::Ptr>()); }
    static QStringList keysInIndex()
    {
        QStringList keys;
        for (const DraftModel::Ptr &e : draftIndex())
            keys << e->account();
        return keys;
    }

    SelectedMarchantsTypeViewController *openWizard()
    {
        auto *wizard = show(new SelectedMarchantsTypeViewController);
        EXPECT_TRUE(waitForTipGone());
        return wizard;
    }
    // The box as the wizard start's right button opens it.
    DraftBoxViewController *openBoxFromWizard()
    {
        SelectedMarchantsTypeViewController *wizard = openWizard();
        EXPECT_EQ(wizard->navigationBarView()->rightButton()->currentTitle(), QStringLiteral("资料柜"));
        EXPECT_TRUE(TestSurface::tap(wizard->navigationBarView()->rightButton()));
        return waitForBox();
    }
    DraftBoxViewController *waitForBox()
    {
        EXPECT_TRUE(test::waitUntil([this] { return qobject_cast<DraftBoxViewController *>(top()) != nullptr; }));
        TestSurface::settle();
        return qobject_cast<DraftBoxViewController *>(top());
    }
    // What the rows of each section show: "name|time".
    static QList<QStringList> shownRows(DraftBoxViewController *box)
    {
        QList<QStringList> sections;
        kit::TableView *table = box->draftTabelView();
        for (int s = 0; s < table->numberOfSections(); ++s) {
            QStringList rows;
            for (int r = 0; r < table->numberOfRowsInSection(s); ++r) {
                auto *cell = qobject_cast<MainMerchantsTabelViewCell *>(table->cellForRowAtIndexPath(IndexPath(s, r)));
                rows << (cell ? cell->customLabel()->text() + QLatin1Char('|') + cell->timeLabel()->text() : QString());
            }
            sections << rows;
        }
        return sections;
    }
    static QStringList headerTitles(DraftBoxViewController *box)
    {
        QStringList titles;
        for (int s = 0; s < box->draftTabelView()->numberOfSections(); ++s) {
            auto *header = qobject_cast<CreateMerchantsSectionHeaderView *>(box->draftTabelView()->headerViewForSection(s));
            titles << (header ? header->sectionTitle() : QString());
        }
        return titles;
    }
    // The logged-in member's visit finds the index damaged and rebuilds it; the notice is closed.
    void rebuildOnAVisit();
    // Logs in the member of the id and login, named as the real-name reply names them.
    static void logInAs(int id, const QString &realName, const QString &login)
    {
        const auto session = AccountInfo::sharedAccountInfo();
        session->setMemberId(id);
        session->applyRealNameAuthInfo(QJsonObject{{QStringLiteral("realName"), realName}});
        session->setAccountName(login);
    }
    // The logged-in member starts a draft of the key as the wizard start does: an entry, then the
    // record and a photo. Returns the draft's photo folder.
    static QString startDraft(const QString &key, const QString &applierName = {})
    {
        EXPECT_TRUE(draftindex::addIfMissing(key, DraftModel::WaitingToBeModified, draftindex::Position::First));
        MerchantsInfo record;
        record.setMemberId(key);
        record.setAccount(key.section(QLatin1Char('_'), 1));
        record.setApplierName(applierName);
        record.setCreateTime(QStringLiteral("2026-12-05 10:00"));
        EXPECT_TRUE(record.saveToCache());
        EXPECT_TRUE(savePhoto(record, MerchantsImageIdentifyFace));
        return record.merchantsImageFileFolder();
    }
    static bool photoFolderExists(const QString &mobile)
    {
        MerchantsInfo probe;
        probe.setMemberId(keyOf(mobile));
        return QDir(probe.merchantsImageFileFolder()).exists();
    }
};

// --- listing ---

TEST_F(DraftBoxTest, ListsTheStaffMembersDraftsWaitingToBeSubmittedAboveThoseWaitingToBeModified)
{
    seed({{QStringLiteral("13800000001"), 1, kStaffAccount, 1, {}, QStringLiteral("李四")},
          {QStringLiteral("13800000002"), 2, kStaffAccount, 2, QStringLiteral("老王小吃"), QStringLiteral("王五")},
          {QStringLiteral("13800000003"), 1},
          {QStringLiteral("13800000004"), 2, QStringLiteral("别人")},          // another staff member's
          {QStringLiteral("13800000005"), 2, kStaffAccount, 1, {}, {}, false},   // its record is gone
          {QStringLiteral("13800000006"), 7}});                                  // no such status
    const QStringList before = keysInIndex();

    DraftBoxViewController *box = openBoxFromWizard();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->navigationBarView()->titleLabel()->text(), QStringLiteral("资料柜"));
    EXPECT_EQ(box->navigationBarView()->leftButton()->currentTitle(), QStringLiteral("返回"));
    EXPECT_EQ(box->navigationBarView()->rightButton()->currentTitle(), QStringLiteral("编辑"));
    EXPECT_TRUE(box->navigationBarView()->rightButton()->isEnabled());
    EXPECT_EQ(box->emptyListLabel(), nullptr);
    EXPECT_EQ(headerTitles(box), (QStringList{QStringLiteral("等待提交"), QStringLiteral("等待修改")}));
    EXPECT_EQ(shownRows(box), (QList<QStringList>{{QStringLiteral("老王小吃|2026-12-02 09:30")},
                                                  {QStringLiteral("李四|2026-12-01 09:30"),
                                                   QStringLiteral("13800000003|2026-12-03 09:30")}}));
    auto *cell = qobject_cast<MainMerchantsTabelViewCell *>(box->draftTabelView()->cellForRowAtIndexPath(IndexPath(1, 0)));
    ASSERT_TRUE(cell);
    EXPECT_FALSE(cell->isLastRow());
    auto *last = qobject_cast<MainMerchantsTabelViewCell *>(box->draftTabelView()->cellForRowAtIndexPath(IndexPath(1, 1)));
    ASSERT_TRUE(last);
    EXPECT_TRUE(last->isLastRow());
    test::saveScreenshot(window.get(), QStringLiteral("draft_box"));

    // Listing changes nothing: entries not shown stay in the file.
    EXPECT_EQ(keysInIndex(), before);
    EXPECT_EQ(MerchantsInfo::sharedMerchantsInfo(), nullptr);
}

TEST(DraftBoxRowName, ShopNameOfAMerchantElseLegalPersonElseMobile)
{
    struct Case {
        int merchantType;
        QString shopName, applierName, expected;
    } const cases[] = {
        {2, QStringLiteral("老王小吃"), QStringLiteral("王五"), QStringLiteral("老王小吃")},
        {1, QStringLiteral("老王小吃"), QStringLiteral("王五"), QStringLiteral("王五")},   // an individual's shop name is not shown
        {2, QString(), QStringLiteral("王五"), QStringLiteral("王五")},
        {2, QString(), QString(), QStringLiteral("13800000009")},
    };
    for (const Case &c : cases) {
        MerchantsInfo record;
        record.setAccount(QStringLiteral("13800000009"));
        record.setMerchantType(c.merchantType);
        record.setMerchantShopName(c.shopName);
        record.setApplierName(c.applierName);
        EXPECT_EQ(DraftBoxViewController::displayName(record), c.expected) << c.merchantType << c.shopName.toStdString();
    }
}

TEST_F(DraftBoxTest, WithoutAnIndexTheBoxIsEmpty)
{
    QFile::remove(Units::saveDraftDataToLocalPlistPath());
    DraftBoxViewController *box = openBoxFromWizard();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->draftTabelView()->numberOfSections(), 0);
    ASSERT_NE(box->emptyListLabel(), nullptr);
    EXPECT_EQ(box->emptyListLabel()->text(), QStringLiteral("保存的草稿资料会在这里"));
    EXPECT_EQ(box->view()->viewWithTag(DraftBoxViewController::EmptyListLabelTag), box->emptyListLabel());
    EXPECT_FALSE(box->navigationBarView()->rightButton()->isEnabled());
    EXPECT_EQ(TestSurface::visibleAlert(), nullptr);
    test::saveScreenshot(window.get(), QStringLiteral("draft_box_empty"));
}

// --- damaged files ---

// The ways a file is found damaged: cut short by a full disk, emptied, or bytes overwritten in
// place (where the damaged bytes may still decode as something).
struct Damage {
    const char *name;
    std::function<QByteArray(const QByteArray &)> apply;
};
const QList<Damage> &damages()
{
    static const QList<Damage> list = {
        {"truncated", [](const QByteArray &b) { return b.left(b.size() / 2); }},
        {"emptied", [](const QByteArray &) { return QByteArray(); }},
        {"eight bytes overwritten", [](const QByteArray &b) {
             QByteArray d = b;
             for (qsizetype i = d.size() / 2; i < d.size() / 2 + 8 && i < d.size(); ++i)
                 d[i] = char(d[i] ^ 0x5A);
             return d;
         }},
    };
    return list;
}
QByteArray damageFile(const QString &path, const Damage &damage)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray damaged = damage.apply(file.readAll());
    file.close();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    file.write(damaged);
    return damaged;
}
void DraftBoxTest::rebuildOnAVisit()
{
    damageFile(Units::saveDraftDataToLocalPlistPath(), damages().first());
    ASSERT_TRUE(openBoxFromWizard());
    ASSERT_TRUE(waitForAlert());
    ASSERT_TRUE(TestSurface::tapAlertButton(QStringLiteral("确定")));
    nav->popToRootViewController(false);
    TestSurface::settle();
}

// The file of a cache entry: the only one in the cache that holds its key.
QString cacheFileOf(const QString &key)
{
    const QDir dir(kit::ObjectCache::sharedCache().folder());
    QByteArray streamedKey;
    {
        QDataStream out(&streamedKey, QIODevice::WriteOnly);
        out << key;
    }
    for (const QString &name : dir.entryList({QStringLiteral("*.cache")}, QDir::Files)) {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(streamedKey))
            return dir.filePath(name);
    }
    return {};
}

TEST_F(DraftBoxTest, ADamagedIndexIsSetAsideAndRebuiltFromTheStaffMembersRecords)
{
    for (const Damage &damage : damages()) {
        SCOPED_TRACE(damage.name);
        seed({{QStringLiteral("13800000001"), 2, kStaffAccount, 1, {}, QStringLiteral("李四")},
              {QStringLiteral("13800000002"), 1, kStaffAccount, 2, QStringLiteral("老王小吃")}});
        // Neither a correction (cached under the bare mobile) nor another member's record is a
        // draft of this staff member.
        for (const QString &key : {QStringLiteral("13900000000"), QStringLiteral("77_13800000003")}) {
            MerchantsInfo other;
            other.setMemberId(key);
            other.setAccount(key.right(11));
            other.setApplierName(QStringLiteral("别人"));
            ASSERT_TRUE(other.saveToCache());
        }
        const QString path = Units::saveDraftDataToLocalPlistPath();
        const QByteArray damaged = damageFile(path, damage);

        DraftBoxViewController *box = openBoxFromWizard();
        ASSERT_TRUE(box);
        // Every draft is listed again, waiting to be modified, the newest first.
        EXPECT_EQ(headerTitles(box), QStringList{QStringLiteral("等待修改")});
        EXPECT_EQ(shownRows(box), (QList<QStringList>{{QStringLiteral("老王小吃|2026-12-02 09:30"),
                                                       QStringLiteral("李四|2026-12-01 09:30")}}));
        QFile aside(path + QStringLiteral(".damaged"));
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        EXPECT_EQ(aside.readAll(), damaged);
        // The other member's draft keeps its entry, without operator until that member takes it.
        for (const DraftModel::Ptr &entry : draftIndex())
            EXPECT_EQ(entry->operatorAccount(), entry->account().startsWith(QStringLiteral("77_")) ? QString() : kStaffAccount);
        // The staff member is told, once.
        ASSERT_TRUE(waitForAlert());
        EXPECT_TRUE(TestSurface::visibleAlert()->message().contains(QStringLiteral("损坏")));
        ASSERT_TRUE(TestSurface::tapAlertButton(QStringLiteral("确定")));
        ASSERT_TRUE(test::waitUntil([] { return TestSurface::visibleAlert() == nullptr; }));
        box->getDraftData();
        TestSurface::settle();
        EXPECT_EQ(TestSurface::visibleAlert(), nullptr);

        nav->popToRootViewController(false);
        TestSurface::settle();
        kit::ObjectCache::sharedCache().clearCache();
        QFile::remove(path + QStringLiteral(".damaged"));
    }
}

TEST_F(DraftBoxTest, TheWizardStartsEntryJoinsTheRebuiltIndexOfADamagedOne)
{
    for (const Damage &damage : damages()) {
        SCOPED_TRACE(damage.name);
        seed({{QStringLiteral("13800000001"), 1, kStaffAccount, 1, {}, QStringLiteral("李四")}});
        damageFile(Units::saveDraftDataToLocalPlistPath(), damage);
        ASSERT_TRUE(draftindex::addIfMissing(keyOf(QStringLiteral("13800000005")), DraftModel::WaitingToBeModified,
                                             draftindex::Position::First));
        EXPECT_EQ(keysInIndex(), (QStringList{keyOf(QStringLiteral("13800000005")), keyOf(QStringLiteral("13800000001"))}));
        EXPECT_TRUE(QFile::exists(Units::saveDraftDataToLocalPlistPath() + QStringLiteral(".damaged")));
        kit::ObjectCache::sharedCache().clearCache();
        draftindex::takeRebuildNotice();
    }
}

TEST_F(DraftBoxTest, ADamagedRecordStaysListedAsDamagedAndIsNeverReplacedByABlankOne)
{
    for (const Damage &damage : damages()) {
        SCOPED_TRACE(damage.name);
        seed({{QStringLiteral("13800000001"), 1, kStaffAccount, 1, {}, QStringLiteral("李四")},
              {QStringLiteral("13800000002"), 1, kStaffAccount, 1, {}, QStringLiteral("王五")}});
        const QString file = cacheFileOf(keyOf(QStringLiteral("13800000001")));
        ASSERT_FALSE(file.isEmpty());
        const QByteArray damaged = damageFile(file, damage);

        DraftBoxViewController *box = openBoxFromWizard();
        ASSERT_TRUE(box);
        EXPECT_EQ(shownRows(box), (QList<QStringList>{{QStringLiteral("13800000001|资料已损坏"),
                                                       QStringLiteral("王五|2026-12-02 09:30")}}));
        // Tapping it explains instead of opening a blank application.
        ASSERT_TRUE(TestSurface::selectRow(box->draftTabelView(), IndexPath(0, 0)));
        ASSERT_TRUE(waitForAlert());
        EXPECT_EQ(TestSurface::visibleAlert()->message(), QStringLiteral("资料已损坏"));
        ASSERT_TRUE(TestSurface::tapAlertButton(QStringLiteral("确定")));
        EXPECT_EQ(MerchantsInfo::sharedMerchantsInfo(), nullptr);
        EXPECT_EQ(top(), box);

        // Starting the same mobile again keeps the damaged file beside the new record.
        MerchantsInfo::setupSharedMerchantsInfoWithMemberId(keyOf(QStringLiteral("13800000001")));
        ASSERT_TRUE(MerchantsInfo::sharedMerchantsInfo()->saveToCache());
        QFile aside(file + QStringLiteral(".damaged"));
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        EXPECT_EQ(aside.readAll(), damaged);
        MerchantsInfo::deleteFromMemory();

        nav->popToRootViewController(false);
        TestSurface::settle();
        kit::ObjectCache::sharedCache().clearCache();
        QFile::remove(file + QStringLiteral(".damaged"));
    }
}

// A missing index says nothing of what the records are: a kill or a full disk while the index is
// being replaced must not make the next visit delete the staff member's drafts.
TEST_F(DraftBoxTest, NothingIsRemovedWhileTheIndexIsMissingOrItsRebuildCannotBeWritten)
{
    const QString path = Units::saveDraftDataToLocalPlistPath();
    const QString draft = keyOf(QStringLiteral("13800000001"));
    struct Case {
        const char *name;
        bool damageIndex;
        std::function<bool(const QString &)> failWrite;   // of the index; null: writes succeed
        bool damagedIndexStays;   // nothing but the test takes the damaged index away
    };
    const QList<Case> cases = {
        {"the index removed", false, nullptr, false},
        {"the rebuilt index cannot be written", true, [path](const QString &p) { return p == path; }, true},
        {"the index removed as the rebuilt one is written", true,
         [path](const QString &p) { return p == path && QFile::remove(path); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        seed({{QStringLiteral("13800000001"), 1, kStaffAccount, 1, {}, QStringLiteral("李四")}});
        QByteArray damaged;
        if (c.damageIndex)
            damaged = damageFile(path, damages().first());
        else
            ASSERT_TRUE(QFile::remove(path));
        kit::setWriteFailureForTests(c.failWrite);

        for (int visit = 0; visit < 2; ++visit) {
            DraftBoxViewController *box = openBoxFromWizard();
            ASSERT_TRUE(box);
            EXPECT_TRUE(kit::ObjectCache::sharedCache().hasCacheForKey(draft)) << visit;
            EXPECT_TRUE(photoFolderExists(QStringLiteral("13800000001"))) << visit;
            if (c.damagedIndexStays) {
                // The damaged index stays where it was until a rebuilt one can take its place:
                // it is never renamed away first, which would leave no index at all.
                QFile index(path);
                ASSERT_TRUE(index.open(QIODevice::ReadOnly));
                EXPECT_EQ(index.readAll(), damaged);
            }
            nav->popToRootViewController(false);
            TestSurface::settle();
        }
        kit::setWriteFailureForTests(nullptr);
        // The damaged index is kept under one name or the other, whatever became of the other name
        // (a visit that found no index may have written a new one listing the draft).
        const auto holdsDamaged = [&](const QString &p) {
            QFile f(p);
            return f.open(QIODevice::ReadOnly) && f.readAll() == damaged;
        };
        if (c.damageIndex) {
            EXPECT_TRUE(holdsDamaged(path) || holdsDamaged(path + QStringLiteral(".damaged")));
        }

        // Once the index can be written again, a damaged one still in place is rebuilt and told.
        const bool rebuilds = c.damageIndex && holdsDamaged(path);
        DraftBoxViewController *box = openBoxFromWizard();
        ASSERT_TRUE(box);
        EXPECT_TRUE(kit::ObjectCache::sharedCache().hasCacheForKey(draft));
        if (rebuilds) {
            ASSERT_TRUE(waitForAlert());
            ASSERT_TRUE(TestSurface::tapAlertButton(QStringLiteral("确定")));
        }
        nav->popToRootViewController(false);
        TestSurface::settle();
        kit::ObjectCache::sharedCache().clearCache();
        QFile::remove(path + QStringLiteral(".damaged"));
        draftindex::takeRebuildNotice();
    }
}

// Two staff members on one device: the first one's rebuild lists the second one's drafts too, and
// the second one's next visit takes them over and finds everything there.
TEST_F(DraftBoxTest, ARebuildKeepsTheOtherStaffMembersDraftsAndPhotos)
{
    // Member B's drafts, written while B was logged in.
    logInAs(2002, QStringLiteral("李雷"), QStringLiteral("lilei"));
    const QStringList bKeys{QStringLiteral("2002_13700000001"), QStringLiteral("2002_13700000002")};
    QList<DraftModel::Ptr> index;
    for (const QString &key : bKeys) {
        MerchantsInfo record;
        record.setMemberId(key);
        record.setAccount(key.section(QLatin1Char('_'), 1));
        record.setApplierName(QStringLiteral("韩梅梅"));
        record.setCreateTime(QStringLiteral("2026-12-05 10:00"));
        ASSERT_TRUE(record.saveToCache());
        ASSERT_TRUE(savePhoto(record, MerchantsImageIdentifyFace));
        index.append(DraftModel::entry(DraftModel::WaitingToBeModified, QStringLiteral("李雷"), key));
    }
    // B's third draft: the key in its record file is damaged, so only its photo folder (under B's
    // login) names it.
    const QString damagedKey = QStringLiteral("2002_13700000003");
    {
        MerchantsInfo record;
        record.setMemberId(damagedKey);
        record.setAccount(damagedKey.section(QLatin1Char('_'), 1));
        ASSERT_TRUE(record.saveToCache());
        ASSERT_TRUE(savePhoto(record, MerchantsImageIdentifyFace));
        index.append(DraftModel::entry(DraftModel::WaitingToBeModified, QStringLiteral("李雷"), damagedKey));
        const QString file = cacheFileOf(damagedKey);
        ASSERT_FALSE(file.isEmpty());
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.seek(4 + 2 + 4 + 2 * damagedKey.size() - 1));   // the key's last character
        f.write("x");
    }
    ASSERT_TRUE(DraftModel::saveDraftIndex(index));
    // Member A's draft, then a damaged index, then A's visit.
    logInAs(kStaffId, kStaffAccount, kStaffLogin);
    MerchantsInfo mine;
    mine.setMemberId(keyOf(QStringLiteral("13800000001")));
    mine.setAccount(QStringLiteral("13800000001"));
    ASSERT_TRUE(mine.saveToCache());
    rebuildOnAVisit();

    // B's visit: both drafts are listed, with their records and photos, and their entries are B's.
    logInAs(2002, QStringLiteral("李雷"), QStringLiteral("lilei"));
    DraftBoxViewController *box = openBoxFromWizard();
    ASSERT_TRUE(box);
    ASSERT_EQ(box->draftTabelView()->numberOfSections(), 1);
    EXPECT_EQ(box->draftTabelView()->numberOfRowsInSection(0), 3);
    EXPECT_TRUE(shownRows(box).value(0).contains(QStringLiteral("13700000003|资料已损坏")));
    MerchantsInfo damagedProbe;
    damagedProbe.setMemberId(damagedKey);
    EXPECT_TRUE(QFile::exists(damagedProbe.localImagePath(MerchantsImageIdentifyFace)));
    for (const QString &key : bKeys) {
        EXPECT_TRUE(kit::ObjectCache::sharedCache().hasCacheForKey(key)) << key.toStdString();
        MerchantsInfo probe;
        probe.setMemberId(key);
        EXPECT_TRUE(QFile::exists(probe.localImagePath(MerchantsImageIdentifyFace))) << key.toStdString();
    }
    for (const DraftModel::Ptr &entry : draftIndex())
        EXPECT_EQ(entry->operatorAccount(), entry->account().startsWith(QStringLiteral("2002_")) ? QStringLiteral("李雷") : kStaffAccount);
    // A's draft is none of B's business: it stays.
    EXPECT_TRUE(kit::ObjectCache::sharedCache().hasCacheForKey(keyOf(QStringLiteral("13800000001"))));
    logInAs(kStaffId, kStaffAccount, kStaffLogin);
}

// A member whose real-name reply carries an empty name has an empty account. That member's box
// lists the member's own drafts, and never the entries of other members that a rebuild left
// without an operator.
TEST_F(DraftBoxTest, AMemberWithoutANameSeesTheirOwnDraftsAndNoOneElses)
{
    const auto session = AccountInfo::sharedAccountInfo();
    const auto rowsFor = [&](int id, const QString &realName, const QString &login) {
        logInAs(id, realName, login);
        DraftBoxViewController *box = openBoxFromWizard();
        const QList<QStringList> rows = box ? shownRows(box) : QList<QStringList>();
        nav->popToRootViewController(false);
        TestSurface::settle();
        return rows;
    };
    const QList<QStringList> bRows{{QStringLiteral("13700000001|2026-12-05 10:00")}};
    const QList<QStringList> cRows{{QStringLiteral("13600000001|2026-12-05 10:00")}};

    logInAs(2002, QStringLiteral("李雷"), QStringLiteral("lilei"));
    startDraft(QStringLiteral("2002_13700000001"));
    logInAs(3003, QString(), QStringLiteral("wangfang"));
    ASSERT_TRUE(session->account().isEmpty());
    startDraft(QStringLiteral("3003_13600000001"));
    EXPECT_EQ(rowsFor(3003, QString(), QStringLiteral("wangfang")), cRows);

    // A's visit finds the index damaged and rebuilds it: B's and C's entries have no operator.
    logInAs(kStaffId, kStaffAccount, kStaffLogin);
    rebuildOnAVisit();

    // Twice each, in turn: a visit of one takes nothing of the other's.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(rowsFor(3003, QString(), QStringLiteral("wangfang")), cRows);
        EXPECT_EQ(rowsFor(2002, QStringLiteral("李雷"), QStringLiteral("lilei")), bRows);
    }
    logInAs(kStaffId, kStaffAccount, kStaffLogin);
}

// Two members on one device whose real-name replies carry the same name (a common name, a blank,
// none at all) write the same operator. Each box lists, opens and deletes only its own member's
// drafts: a row opens and a deletion removes the entry of "<own id>_<mobile>", so another member's
// draft listed there would show that member's merchant, open this member's record of the same
// mobile instead, and a deletion would take the other member's record and this member's entry.
TEST_F(DraftBoxTest, MembersOfOneNameListOpenAndDeleteOnlyTheirOwnDrafts)
{
    const QString shared = QStringLiteral("13700000001"), bOnly = QStringLiteral("13700000002");
    const QString bKeys[] = {QStringLiteral("2002_") + shared, QStringLiteral("2002_") + bOnly};
    const QString cKey = QStringLiteral("3003_") + shared;
    for (const QString &name : {QStringLiteral("李雷"), QStringLiteral("  "), QString()}) {
        SCOPED_TRACE(("name \"" + name + "\"").toStdString());
        logInAs(2002, name, QStringLiteral("lilei"));
        const QStringList bFolders{startDraft(bKeys[0], QStringLiteral("韩梅梅")), startDraft(bKeys[1], QStringLiteral("林涛"))};
        logInAs(3003, name, QStringLiteral("wangfang"));
        const QString cFolder = startDraft(cKey, QStringLiteral("王芳"));

        DraftBoxViewController *box = openBoxFromWizard();
        ASSERT_TRUE(box);
        EXPECT_EQ(shownRows(box), (QList<QStringList>{{QStringLiteral("王芳|2026-12-05 10:00")}}));
        // The row opens C's own record.
        ASSERT_TRUE(TestSurface::selectRow(box->draftTabelView(), IndexPath(0, 0)));
        ASSERT_TRUE(test::waitUntil([this] { return qobject_cast<DataEntryViewController *>(top()) != nullptr; }));
        ASSERT_TRUE(MerchantsInfo::sharedMerchantsInfo());
        EXPECT_EQ(MerchantsInfo::sharedMerchantsInfo()->memberId(), cKey);
        EXPECT_EQ(MerchantsInfo::sharedMerchantsInfo()->applierName(), QStringLiteral("王芳"));
        nav->popViewController(false);
        TestSurface::settle();
        // Deleting it takes C's entry, record and photos, and nothing of B's.
        box = waitForBox();
        ASSERT_TRUE(box);
        ASSERT_EQ(box->draftTabelView()->numberOfSections(), 1);
        ASSERT_TRUE(TestSurface::deleteRow(box->draftTabelView(), IndexPath(0, 0)));
        TestSurface::settle();
        EXPECT_EQ(box->draftTabelView()->numberOfSections(), 0);
        EXPECT_EQ(keysInIndex(), (QStringList{bKeys[1], bKeys[0]}));
        EXPECT_FALSE(kit::ObjectCache::sharedCache().hasCacheForKey(cKey));
        EXPECT_FALSE(QDir(cFolder).exists());
        for (const QString &key : bKeys)
            EXPECT_TRUE(kit::ObjectCache::sharedCache().hasCacheForKey(key)) << key.toStdString();
        for (const QString &folder : bFolders)
            EXPECT_TRUE(QDir(folder).exists()) << folder.toStdString();
        nav->popToRootViewController(false);
        TestSurface::settle();

        // B's visit lists both of B's drafts.
        logInAs(2002, name, QStringLiteral("lilei"));
        box = openBoxFromWizard();
        ASSERT_TRUE(box);
        EXPECT_EQ(shownRows(box), (QList<QStringList>{{QStringLiteral("林涛|2026-12-05 10:00"), QStringLiteral("韩梅梅|2026-12-05 10:00")}}));
        nav->popToRootViewController(false);
        TestSurface::settle();
        kit::ObjectCache::sharedCache().clearCache();
        QFile::remove(Units::saveDraftDataToLocalPlistPath());
    }
    logInAs(kStaffId, kStaffAccount, kStaffLogin);
}

// Damage to a record's header (its key or expiry) once made the record look expired: it was
// deleted, and with a damaged index as well its photos went on the next visit. The record is
// damaged, stays listed as damaged, and keeps its photos.
TEST_F(DraftBoxTest, ARecordWithADamagedHeaderStaysListedWithItsPhotos)
{
    const QString damagedKey = keyOf(QStringLiteral("13800000001"));
    const qsizetype expiryAt = 4 + 2 + 4 + 2 * damagedKey.size();
    const struct {
        const char *name;
        qsizetype at;
        QByteArray bytes;
    } cases[] = {
        {"expiry zeroed", expiryAt, QByteArray(8, '\0')},
        {"one 0xFF byte in the expiry", expiryAt, QByteArray(1, '\xff')},
        {"a character of the key changed", expiryAt - 1, QByteArray(1, 'x')},
    };
    for (const auto &c : cases) {
        // The index: whole and naming the record, damaged, or whole without an entry for it (a
        // save of the index cut short): an unlisted record that cannot be read keeps its photos.
        enum class Index { Names, Damaged, Omits };
        for (const Index state : {Index::Names, Index::Damaged, Index::Omits}) {
            const bool indexDamaged = state == Index::Damaged;
            SCOPED_TRACE(std::string(c.name) + (indexDamaged ? ", index damaged" : state == Index::Omits ? ", not in the index" : ""));
            seed({{QStringLiteral("13800000001"), 1, kStaffAccount, 1, {}, QStringLiteral("李四")},
                  {QStringLiteral("13800000002"), 1, kStaffAccount, 1, {}, QStringLiteral("王五")}});
            const QString file = cacheFileOf(damagedKey);
            ASSERT_FALSE(file.isEmpty());
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.seek(c.at));
            f.write(c.bytes);
            f.close();
            if (indexDamaged)
                damageFile(Units::saveDraftDataToLocalPlistPath(), damages().first());
            if (state == Index::Omits) {
                QList<DraftModel::Ptr> others = draftIndex();
                others.removeIf([&](const DraftModel::Ptr &e) { return e->account() == damagedKey; });
                ASSERT_EQ(others.size(), 1);
                ASSERT_TRUE(DraftModel::saveDraftIndex(others));
            }

            for (int visit = 0; visit < 2; ++visit) {
                DraftBoxViewController *box = openBoxFromWizard();
                ASSERT_TRUE(box);
                if (indexDamaged && visit == 0) {
                    ASSERT_TRUE(waitForAlert());
                    ASSERT_TRUE(TestSurface::tapAlertButton(QStringLiteral("确定")));
                    ASSERT_TRUE(test::waitUntil([] { return TestSurface::visibleAlert() == nullptr; }));
                }
                const QList<QStringList> rows = shownRows(box);
                ASSERT_EQ(rows.size(), 1) << visit;
                EXPECT_EQ(rows.first().contains(QStringLiteral("13800000001|资料已损坏")), state != Index::Omits) << visit;
                EXPECT_TRUE(QFile::exists(file)) << visit;
                EXPECT_TRUE(photoFolderExists(QStringLiteral("13800000001"))) << visit;
                nav->popToRootViewController(false);
                TestSurface::settle();
            }
            kit::ObjectCache::sharedCache().clearCache();
            QFile::remove(Units::saveDraftDataToLocalPlistPath() + QStringLiteral(".damaged"));
            draftindex::takeRebuildNotice();
        }
    }
}

// --- what the index no longer names ---

// An entry can go missing while its record is saved (a write of the index that failed at the wizard
// start or the sign-up, which go on): the record is listed again, never deleted. Only photo folders
// whose record file is gone are cleared.
TEST_F(DraftBoxTest, RecordsNoEntryNamesAreListedAgainAndOnlyFoldersWithoutARecordGo)
{
    const QString listed = keyOf(QStringLiteral("13800000001"));
    const QString stray = keyOf(QStringLiteral("13800000007"));         // its entry was lost
    const QString folderOnly = keyOf(QStringLiteral("13800000008"));    // its record expired
    const QString open = keyOf(QStringLiteral("13800000006"));          // in the wizard, no entry yet
    const QString correction = QStringLiteral("13900000000");
    const QString otherMember = QStringLiteral("77_13800000003");
    const auto hasRecord = [](const QString &key) { return kit::ObjectCache::sharedCache().hasCacheForKey(key); };
    const auto hasFolder = [](const QString &key) {
        MerchantsInfo probe;
        probe.setMemberId(key);
        return QDir(probe.merchantsImageFileFolder()).exists();
    };
    struct Case {
        const char *name;
        const Damage *damage;   // of the index; null: it reads whole or is missing
        bool indexMissing;
    };
    QList<Case> cases = {{"the index reads whole", nullptr, false}, {"the index is missing", nullptr, true}};
    for (const Damage &damage : damages())
        cases.append({damage.name, &damage, false});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        seed({{QStringLiteral("13800000001"), 1}});
        for (const QString &key : {stray, folderOnly, open, correction, otherMember}) {
            MerchantsInfo record;
            record.setMemberId(key);
            record.setAccount(key.right(11));
            record.setCreateTime(QStringLiteral("2026-11-01 08:00"));
            ASSERT_TRUE(savePhoto(record, MerchantsImageIdentifyFace));
            if (key != folderOnly) {
                ASSERT_TRUE(record.saveToCache());
            }
        }
        MerchantsInfo::setupSharedMerchantsInfoWithMemberId(open);
        if (c.damage)
            damageFile(Units::saveDraftDataToLocalPlistPath(), *c.damage);
        if (c.indexMissing) {
            ASSERT_TRUE(QFile::remove(Units::saveDraftDataToLocalPlistPath()));
        }

        for (int visit = 0; visit < 2; ++visit) {
            DraftBoxViewController *box = openBoxFromWizard();
            ASSERT_TRUE(box);
            if (c.damage && visit == 0) {
                ASSERT_TRUE(waitForAlert());
                ASSERT_TRUE(TestSurface::tapAlertButton(QStringLiteral("确定")));
            }
            // The staff member's drafts, the one open in the wizard among them, newest first after
            // those listed; a correction and another member's record are none of them.
            EXPECT_EQ(shownRows(box), (QList<QStringList>{{QStringLiteral("13800000001|2026-12-01 09:30"),
                                                           QStringLiteral("13800000006|2026-11-01 08:00"),
                                                           QStringLiteral("13800000007|2026-11-01 08:00")}}))
                << visit;
            EXPECT_EQ(keysInIndex().mid(0, 3), (QStringList{listed, open, stray})) << visit;
            for (const DraftModel::Ptr &entry : draftIndex()) {
                if (entry->account() != otherMember) {
                    EXPECT_EQ(entry->status(), uint(DraftModel::WaitingToBeModified)) << entry->account().toStdString();
                    EXPECT_EQ(entry->operatorAccount(), kStaffAccount) << entry->account().toStdString();
                }
            }
            for (const QString &key : {listed, stray, open, correction, otherMember}) {
                EXPECT_TRUE(hasRecord(key)) << key.toStdString();
                EXPECT_TRUE(hasFolder(key)) << key.toStdString();
            }
            // The folder of a record gone goes once an index file that exists reads whole.
            EXPECT_EQ(hasFolder(folderOnly), (c.damage || c.indexMissing) && visit == 0) << visit;
            nav->popToRootViewController(false);
            TestSurface::settle();
        }

        MerchantsInfo::deleteFromMemory();
        kit::ObjectCache::sharedCache().clearCache();
        QFile::remove(Units::saveDraftDataToLocalPlistPath() + QStringLiteral(".damaged"));
        draftindex::takeRebuildNotice();
        for (const QString &key : {listed, stray, folderOnly, open, correction, otherMember}) {
            MerchantsInfo probe;
            probe.setMemberId(key);
            QDir(probe.merchantsImageFileFolder()).removeRecursively();
        }
    }
}

// --- reopening ---

TEST_F(DraftBoxTest, ReopeningADraftMakesItTheSharedRecordAndOpensTheHubOnce)
{
    for (const bool hubBelow : {false, true}) {
        SCOPED_TRACE(hubBelow ? "hub below the box" : "from the wizard start");
        seed({{QStringLiteral("13800000002"), 2, kStaffAccount, 2, QStringLiteral("老王小吃")}});
        openWizard();
        QPointer<DataEntryViewController> hub;
        if (hubBelow)
            hub = show(new DataEntryViewController);
        // Going back to a hub below takes the box off the stack, and it is deleted.
        QPointer<DraftBoxViewController> box = show(new DraftBoxViewController);
        ASSERT_TRUE(TestSurface::selectRow(box->draftTabelView(), IndexPath(0, 0)));
        ASSERT_TRUE(test::waitUntil([this] { return qobject_cast<DataEntryViewController *>(top()) != nullptr; }));
        TestSurface::settle();

        int hubs = 0;
        for (kit::ViewController *c : nav->viewControllers())
            hubs += qobject_cast<DataEntryViewController *>(c) != nullptr;
        EXPECT_EQ(hubs, 1);
        if (hubBelow) {
            EXPECT_EQ(top(), hub.data());
        }
        const MerchantsInfo::Ptr shared = MerchantsInfo::sharedMerchantsInfo();
        ASSERT_TRUE(shared);
        EXPECT_EQ(shared->memberId(), keyOf(QStringLiteral("13800000002")));
        EXPECT_EQ(shared->merchantShopName(), QStringLiteral("老王小吃"));
        if (hubBelow) {
            EXPECT_TRUE(test::waitUntil([&] { return box.isNull(); }));
        } else {
            ASSERT_TRUE(box);
            EXPECT_FALSE(box->draftTabelView()->indexPathForSelectedRow().isValid());
        }
        nav->popToRootViewController(false);
        TestSurface::settle();
    }
}

// A kept draft survives a restart: a new stack, no shared record, and the index read again.
TEST_F(DraftBoxTest, AfterARestartTheKeptDraftIsListedAndReopensWithItsData)
{
    seed({{QStringLiteral("13800000002"), 1, kStaffAccount, 1, {}, QStringLiteral("王五")}});
    MerchantsInfo::setupSharedMerchantsInfoWithMemberId(keyOf(QStringLiteral("13800000002")));
    show(new kit::ViewController);   // stands where the submission page is
    auto *failure = show(new CreateMerchantsSubmitFailureViewController);
    ASSERT_TRUE(TestSurface::tap(failure->saveDraftButton()));
    ASSERT_TRUE(waitForAlert());
    ASSERT_TRUE(TestSurface::tapAlertButton(QStringLiteral("确定")));
    ASSERT_TRUE(waitForBox());

    // Restart: the app's screens and its shared record are gone; the files stay.
    MerchantsInfo::deleteFromMemory();
    root = new kit::ViewController;
    nav = new kit::NavigationController(root);
    nav->setNavigationBarHidden(true);
    window->setRootViewController(nav);
    TestSurface::settle();

    DraftBoxViewController *box = openBoxFromWizard();
    ASSERT_TRUE(box);
    EXPECT_EQ(headerTitles(box), QStringList{QStringLiteral("等待提交")});
    EXPECT_EQ(shownRows(box), QList<QStringList>{{QStringLiteral("王五|2026-12-01 09:30")}});
    ASSERT_TRUE(TestSurface::selectRow(box->draftTabelView(), IndexPath(0, 0)));
    ASSERT_TRUE(test::waitUntil([this] { return qobject_cast<DataEntryViewController *>(top()) != nullptr; }));
    ASSERT_TRUE(MerchantsInfo::sharedMerchantsInfo());
    EXPECT_EQ(MerchantsInfo::sharedMerchantsInfo()->applierName(), QStringLiteral("王五"));
    EXPECT_TRUE(QFile::exists(MerchantsInfo::sharedMerchantsInfo()->bankCardImagePath()));
}

// --- deleting ---

TEST_F(DraftBoxTest, DeletingADraftRemovesItsEntryFolderAndRecordAndOnlyItsSharedRecord)
{
    const QString a = QStringLiteral("13800000001"), b = QStringLiteral("13800000002"), other = QStringLiteral("13800000009");
    for (const bool sharedIsTheDraft : {true, false}) {
        SCOPED_TRACE(sharedIsTheDraft ? "the shared record is the draft's" : "another application is open");
        seed({{a, 1}, {b, 2}});
        // The shared record: the deleted draft's own, or an application open in the hub below.
        MerchantsInfo::setupSharedMerchantsInfoWithMemberId(keyOf(sharedIsTheDraft ? b : other));
        DraftBoxViewController *box = openBoxFromWizard();
        ASSERT_TRUE(box);

        ASSERT_TRUE(TestSurface::deleteRow(box->draftTabelView(), IndexPath(0, 0)));   // b, the only one to submit
        TestSurface::settle();
        EXPECT_EQ(headerTitles(box), QStringList{QStringLiteral("等待修改")});
        EXPECT_EQ(keysInIndex(), QStringList{keyOf(a)});
        EXPECT_FALSE(MerchantsInfo::searchMerchantsInfoWithMemberId(keyOf(b)));
        EXPECT_FALSE(photoFolderExists(b));
        EXPECT_TRUE(photoFolderExists(a));
        if (sharedIsTheDraft) {
            EXPECT_EQ(MerchantsInfo::sharedMerchantsInfo(), nullptr);
        } else {
            ASSERT_TRUE(MerchantsInfo::sharedMerchantsInfo());
            EXPECT_EQ(MerchantsInfo::sharedMerchantsInfo()->memberId(), keyOf(other));
        }
        EXPECT_TRUE(box->navigationBarView()->rightButton()->isEnabled());

        // The last one, in editing mode.
        ASSERT_TRUE(TestSurface::tap(box->navigationBarView()->rightButton()));
        EXPECT_TRUE(box->draftTabelView()->isEditing());
        EXPECT_EQ(box->navigationBarView()->rightButton()->currentTitle(), QStringLiteral("完成"));
        ASSERT_TRUE(TestSurface::deleteRow(box->draftTabelView(), IndexPath(0, 0)));
        TestSurface::settle();
        EXPECT_EQ(box->draftTabelView()->numberOfSections(), 0);
        EXPECT_TRUE(keysInIndex().isEmpty());
        EXPECT_FALSE(MerchantsInfo::searchMerchantsInfoWithMemberId(keyOf(a)));
        EXPECT_FALSE(photoFolderExists(a));
        EXPECT_FALSE(box->navigationBarView()->rightButton()->isEnabled());
        EXPECT_EQ(box->navigationBarView()->rightButton()->currentTitle(), QStringLiteral("编辑"));

        // The next visit shows the empty-list text.
        show(new kit::ViewController);
        nav->popViewController(false);
        TestSurface::settle();
        EXPECT_NE(box->emptyListLabel(), nullptr);
        nav->popToRootViewController(false);
        TestSurface::settle();
        MerchantsInfo::deleteFromMemory();
    }
}

// A deletion takes two steps, the record and the index entry. Whichever step fails, and a kill
// between them leaves what a failed second step leaves, the draft is either still there whole or
// gone for good: a deleted draft never comes back listed again.
TEST_F(DraftBoxTest, ADeletionCutShortLeavesTheDraftWholeOrGoneForGood)
{
    const QString a = QStringLiteral("13800000001"), b = QStringLiteral("13800000002");
    const QString indexPath = Units::saveDraftDataToLocalPlistPath();
    const struct {
        const char *name;
        int failingStep;   // of the two file changes, in the order the deletion makes them
        bool draftStays;
    } cases[] = {
        {"the first step fails", 1, true},
        {"cut short before the second step", 2, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        seed({{a, 1}, {b, 2}});
        const QString recordFile = cacheFileOf(keyOf(b));
        ASSERT_FALSE(recordFile.isEmpty());
        DraftBoxViewController *box = openBoxFromWizard();
        ASSERT_TRUE(box);
        int steps = 0;
        kit::setWriteFailureForTests([&](const QString &path) {
            return (path == recordFile || path == indexPath) && ++steps == c.failingStep;
        });
        ASSERT_TRUE(TestSurface::deleteRow(box->draftTabelView(), IndexPath(0, 0)));   // b, waiting to be submitted
        TestSurface::settle();
        kit::setWriteFailureForTests(nullptr);
        EXPECT_GE(steps, c.failingStep);
        nav->popToRootViewController(false);
        TestSurface::settle();

        for (int visit = 0; visit < 2; ++visit) {
            box = openBoxFromWizard();
            ASSERT_TRUE(box);
            if (c.draftStays) {
                // Nothing of it went: it is listed where it was, with its photo.
                EXPECT_EQ(shownRows(box), (QList<QStringList>{{QStringLiteral("13800000002|2026-12-02 09:30")},
                                                              {QStringLiteral("13800000001|2026-12-01 09:30")}}))
                    << visit;
                EXPECT_TRUE(QFile::exists(recordFile));
                EXPECT_TRUE(photoFolderExists(b));
            } else {
                EXPECT_EQ(shownRows(box), QList<QStringList>{{QStringLiteral("13800000001|2026-12-01 09:30")}}) << visit;
                EXPECT_FALSE(QFile::exists(recordFile));
                EXPECT_FALSE(photoFolderExists(b));
            }
            EXPECT_TRUE(photoFolderExists(a));
            nav->popToRootViewController(false);
            TestSurface::settle();
        }
        kit::ObjectCache::sharedCache().clearCache();
        for (const QString &mobile : {a, b}) {
            MerchantsInfo probe;
            probe.setMemberId(keyOf(mobile));
            QDir(probe.merchantsImageFileFolder()).removeRecursively();
        }
    }
}

// --- back ---

TEST_F(DraftBoxTest, BackReturnsToTheWizardStartOnEveryRoadThatPassesIt)
{
    // Through the wizard start's button.
    DraftBoxViewController *box = openBoxFromWizard();
    ASSERT_TRUE(box);
    kit::ViewController *wizard = nav->viewControllers().value(1);
    ASSERT_TRUE(TestSurface::tap(box->navigationBarView()->leftButton()));
    ASSERT_TRUE(test::waitUntil([&] { return top() == wizard; }));

    // After a failed submission of a new application: hub, submission, failure page, kept draft.
    seed({{kMobile, 1}});
    MerchantsInfo::setupSharedMerchantsInfoWithMemberId(keyOf(kMobile));
    show(new DataEntryViewController);
    show(new kit::ViewController);   // stands where the submission page is
    auto *failure = show(new CreateMerchantsSubmitFailureViewController);
    ASSERT_TRUE(TestSurface::tap(failure->saveDraftButton()));
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alertMessage(), QStringLiteral("资料已经保存到资料柜，请进入资料柜"));
    ASSERT_TRUE(TestSurface::tapAlertButton(QStringLiteral("确定")));
    box = waitForBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(nav->viewControllers().value(nav->viewControllers().size() - 2), failure);
    // The wizard start's entry now waits to be submitted, in place.
    ASSERT_EQ(draftIndex().size(), 1);
    EXPECT_EQ(draftIndex().first()->status(), uint(DraftModel::WaitingToBeSubmitted));
    EXPECT_EQ(headerTitles(box), QStringList{QStringLiteral("等待提交")});
    TestSurface::tap(box->navigationBarView()->rightButton());   // in editing mode
    ASSERT_TRUE(TestSurface::tap(box->navigationBarView()->leftButton()));
    ASSERT_TRUE(test::waitUntil([&] { return top() == wizard; }));
}

// A road that does not pass the wizard start (a correction's pages) still has a working back button.
TEST_F(DraftBoxTest, BackWithoutAWizardStartBelowGoesBackOneScreen)
{
    kit::ViewController *correction = show(new kit::ViewController);
    DraftBoxViewController *box = show(new DraftBoxViewController);
    ASSERT_TRUE(TestSurface::tap(box->navigationBarView()->leftButton()));
    ASSERT_TRUE(test::waitUntil([&] { return top() == correction; }));
}

// --- the failure page's entry ---

TEST_F(DraftBoxTest, KeepingADraftTwiceOrWithoutAnIndexLeavesOneEntryAndAnUnreadableIndexIsSetAside)
{
    MerchantsInfo::setupSharedMerchantsInfoWithMemberId(keyOf(kMobile));
    MerchantsInfo::sharedMerchantsInfo()->setAccount(kMobile);
    show(new kit::ViewController);
    auto *failure = show(new CreateMerchantsSubmitFailureViewController);
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(TestSurface::tap(failure->saveDraftButton()));
        ASSERT_TRUE(waitForAlert());
        ASSERT_TRUE(TestSurface::tapAlertButton(QStringLiteral("确定")));
        ASSERT_TRUE(waitForBox());
        nav->popToViewController(failure, false);
        TestSurface::settle();
    }
    ASSERT_EQ(draftIndex().size(), 1);
    EXPECT_EQ(draftIndex().first()->account(), keyOf(kMobile));
    EXPECT_EQ(draftIndex().first()->status(), uint(DraftModel::WaitingToBeSubmitted));
    EXPECT_EQ(draftIndex().first()->operatorAccount(), kStaffAccount);

    // An unreadable index is set aside, not overwritten, and the kept draft gets its entry in
    // the index rebuilt in its place.
    QFile file(Units::saveDraftDataToLocalPlistPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("not an archive");
    file.close();
    ASSERT_TRUE(TestSurface::tap(failure->saveDraftButton()));
    ASSERT_TRUE(waitForAlert());
    QFile aside(Units::saveDraftDataToLocalPlistPath() + QStringLiteral(".damaged"));
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), QByteArray("not an archive"));
    ASSERT_EQ(draftIndex().size(), 1);
    EXPECT_EQ(draftIndex().first()->account(), keyOf(kMobile));
    EXPECT_EQ(draftIndex().first()->status(), uint(DraftModel::WaitingToBeSubmitted));
}

} // namespace
