// The branch search in both modes as a caller presents it, against the business server: what is
// sent, the rows shown, the replies that fail, the order of overlapping replies, and the name typed
// by hand.
#include "BankScreenFixture.h"
#include "onboarding/bank/FillBranchBankNameViewController.h"
#include "onboarding/bank/SearchBranchBankViewController.h"
#include "onboarding/StepForm.h"
#include "platform/Log.h"
#include "support/InSight.h"
#include "support/ReplyCodes.h"
#include "ui/CreateMerchantsWidgets.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

using namespace banktest;
using kit::TestSurface;

namespace {

QJsonObject branch(const QString &no, const QString &name)
{
    return {{QStringLiteral("unionNo"), no}, {QStringLiteral("unionName"), name}};
}

const QJsonArray Branches{branch("102100099996", "中国工商银行北京东城支行"),
                          branch("102100000017", "中国工商银行北京分行营业部")};

struct Handed {
    QString unionNo;
    QString name;
};

class BranchSearchTest : public BankScreenFixture {
protected:
    void present(bool administrator)
    {
        search = new SearchBranchBankViewController;
        search->setIsAdministrator(administrator);
        search->setCurrentSelectedBankCityCode(QStringLiteral("110101"));
        search->setCurrentSelectedBankCode(QStringLiteral("ICBC"));
        search->setBranchBankDidFinishSearch([this](const QString &no, const QString &name) { handed << Handed{no, name}; });
        auto *presentation = new kit::NavigationController(search);
        presentation->setNavigationBarHidden(true);
        caller->presentViewController(presentation, true);
        settle();
        ASSERT_TRUE(search->searchTextField()->isFirstResponder());
    }
    // Types the keyword as a user does, one character after another.
    void type(const QString &text) { TestSurface::typeText(search->searchTextField(), text); }
    void waitForReplies()
    {
        ASSERT_TRUE(test::waitUntil([&] { return search->runningRequestCount() == 0; }));
        settle();
    }
    QStringList rowTexts() const
    {
        QStringList texts;
        kit::TableView *table = search->tableView();
        for (int row = 0; row < table->numberOfRowsInSection(0); ++row) {
            auto *cell = static_cast<CreateMerchantsTableviewCell *>(table->cellForRowAtIndexPath({0, row}));
            texts << (cell ? cell->customLabel()->text() : QString());
        }
        return texts;
    }
    bool shows(kit::View *v) const { return v && !v->isHidden(); }

    QPointer<SearchBranchBankViewController> search;
    QList<Handed> handed;
};

TEST_F(BranchSearchTest, OrdinaryModeSearchesWhileTypingAndHandsBackThePickedBranch)
{
    server.on(BranchPath, test::Reply::ok(Branches));
    present(false);
    EXPECT_TRUE(shows(search->keywordsTipsWrapperView()));
    EXPECT_EQ(search->keywordsTipsLabel()->text(), SearchBranchBankViewController::KeywordsTips);
    EXPECT_EQ(rowTexts(), QStringList{SearchBranchBankViewController::ManualEntryRowText});
    test::saveScreenshot(window.get(), QStringLiteral("branch_search_tips"));

    type(QStringLiteral("东城"));
    waitForReplies();
    // One search per change; the two run side by side, so they may reach the server in any order.
    QStringList keywords;
    test::RecordedRequest sent;
    for (const test::RecordedRequest &r : server.requests(BranchPath)) {
        keywords << r.field(QStringLiteral("unionName"));
        if (keywords.last() == QStringLiteral("东城"))
            sent = r;
    }
    keywords.sort();
    EXPECT_EQ(keywords, (QStringList{"东", "东城"}));
    EXPECT_EQ(sent.method, QStringLiteral("POST"));
    EXPECT_EQ(sent.field(QStringLiteral("netPayNo")), QStringLiteral("ICBC"));
    EXPECT_EQ(sent.field(QStringLiteral("bankCode")), QStringLiteral("ICBC"));
    EXPECT_EQ(sent.field(QStringLiteral("regionCode")), QStringLiteral("110101"));
    EXPECT_EQ(sent.field(QStringLiteral("access_token")), Token);
    EXPECT_FALSE(shows(search->keywordsTipsWrapperView()));
    EXPECT_EQ(rowTexts(), (QStringList{"中国工商银行北京东城支行", "中国工商银行北京分行营业部",
                                       SearchBranchBankViewController::ManualEntryRowText}));
    test::saveScreenshot(window.get(), QStringLiteral("branch_search"));

    ASSERT_TRUE(TestSurface::selectRow(search->tableView(), {0, 1}));
    settle();
    ASSERT_EQ(handed.size(), 1);
    EXPECT_EQ(handed[0].unionNo, QStringLiteral("102100000017"));
    EXPECT_EQ(handed[0].name, QStringLiteral("中国工商银行北京分行营业部"));
    EXPECT_EQ(TestSurface::presentedViewController(), nullptr);
}

TEST_F(BranchSearchTest, AKeywordWithQueryCharactersArrivesWhole)
{
    server.on(BranchPath, test::Reply::ok(QJsonArray{}));
    present(true);
    // Pasted at once, then searched with the return key.
    TestSurface::paste(search->searchTextField(), QStringLiteral("高新 园&regionCode=1+2%"));
    ASSERT_TRUE(TestSurface::pressReturn(search->searchTextField()));
    waitForReplies();
    ASSERT_GE(server.count(BranchPath), 1);
    for (const test::RecordedRequest &sent : server.requests(BranchPath)) {
        EXPECT_EQ(sent.field(QStringLiteral("unionName")), QStringLiteral("高新 园&regionCode=1+2%"));
        EXPECT_EQ(sent.fields(QStringLiteral("regionCode")), QStringList{"110101"});
    }
}

TEST_F(BranchSearchTest, WithoutASessionTokenNoTokenIsSentAndEmptyCodesGoAsEmptyTexts)
{
    AccountInfo::sharedAccountInfo()->setAccessToken(QString());
    server.on(BranchPath, test::Reply::ok(Branches));
    search = new SearchBranchBankViewController;
    search->setCurrentSelectedBankCode(QString());   // no bank, no region
    auto *presentation = new kit::NavigationController(search);
    presentation->setNavigationBarHidden(true);
    caller->presentViewController(presentation, true);
    settle();
    type(QStringLiteral("高"));
    waitForReplies();
    const test::RecordedRequest sent = server.last(BranchPath);
    EXPECT_FALSE(sent.hasField(QStringLiteral("access_token")));
    EXPECT_TRUE(sent.hasField(QStringLiteral("netPayNo")));
    EXPECT_EQ(sent.field(QStringLiteral("netPayNo")), QString());
    EXPECT_TRUE(sent.hasField(QStringLiteral("regionCode")));
    EXPECT_EQ(search->currentSelectedBankCode(), QStringLiteral(""));
    EXPECT_FALSE(search->currentSelectedBankCode().isNull());
}

TEST_F(BranchSearchTest, TheLoggedParametersNeverShowTheToken)
{
    auto sink = std::make_shared<kit::MemoryLogSink>();
    kit::Log::addSink(sink);
    const kit::LogLevel before = kit::Log::level();
    kit::Log::setLevel(kit::LogLevel::Verbose);
    server.on(BranchPath, test::Reply::ok(Branches));
    present(false);
    type(QStringLiteral("东"));
    waitForReplies();
    kit::Log::flush();
    kit::Log::setLevel(before);
    kit::Log::removeSink(sink);
    const QString all = sink->lines().join(u'\n');
    EXPECT_TRUE(all.contains(QStringLiteral("unionName"))) << all.toStdString();
    EXPECT_FALSE(all.contains(Token)) << all.toStdString();
}

TEST_F(BranchSearchTest, AnOlderKeywordsReplyArrivingLateIsDropped)
{
    present(false);
    // The first keyword's reply is held back; the second keyword's comes at once.
    server.on(BranchPath, [](const test::RecordedRequest &r) {
        if (r.field(QStringLiteral("unionName")) == QStringLiteral("东"))
            return test::Reply::ok(QJsonArray{branch("1", "旧的结果")}).heldBack();
        return test::Reply::ok(Branches);
    });
    type(QStringLiteral("东"));
    ASSERT_TRUE(test::waitUntil([&] { return server.count(BranchPath) == 1; }));
    type(QStringLiteral("城"));
    ASSERT_TRUE(test::waitUntil([&] { return search->currentSearchResults().size() == 2; }));
    server.releaseHeldReplies();
    waitForReplies();
    EXPECT_EQ(rowTexts().first(), QStringLiteral("中国工商银行北京东城支行"));
    EXPECT_EQ(search->currentSearchResults(), Branches);

}

TEST_F(BranchSearchTest, EmptyingTheFieldDropsASearchStillOnItsWay)
{
    server.on(BranchPath, test::Reply::ok(Branches).heldBack());
    present(false);
    type(QStringLiteral("东"));
    ASSERT_TRUE(test::waitUntil([&] { return server.count(BranchPath) == 1; }));
    TestSurface::deleteBackward(search->searchTextField());
    EXPECT_TRUE(search->searchTextField()->text().isEmpty());
    server.releaseHeldReplies();
    waitForReplies();
    EXPECT_EQ(server.count(BranchPath), 1);
    EXPECT_TRUE(search->currentSearchResults().isEmpty());
    EXPECT_EQ(rowTexts(), QStringList{SearchBranchBankViewController::ManualEntryRowText});
}

TEST_F(BranchSearchTest, AdministratorModeSearchesOnReturnAndSaysWhenNothingIsFound)
{
    server.on(BranchPath, test::Reply::ok(QJsonArray{}).heldBack());
    present(true);
    type(QStringLiteral("无此支行"));
    settle();
    EXPECT_EQ(server.count(BranchPath), 0);
    EXPECT_TRUE(rowTexts().isEmpty());   // no typed-by-hand row

    ASSERT_TRUE(TestSurface::pressReturn(search->searchTextField()));
    EXPECT_TRUE(shows(search->loadingDataWrapperView()));
    EXPECT_FALSE(search->searchTextField()->isFirstResponder());
    server.releaseHeldReplies();
    waitForReplies();
    EXPECT_EQ(server.count(BranchPath), 1);
    EXPECT_FALSE(shows(search->loadingDataWrapperView()));
    EXPECT_TRUE(shows(search->keywordsTipsWrapperView()));
    EXPECT_EQ(search->keywordsTipsLabel()->text(), SearchBranchBankViewController::NotFoundTips);
    EXPECT_TRUE(rowTexts().isEmpty());
    test::saveScreenshot(window.get(), QStringLiteral("branch_search_not_found"));

    // Return with an empty keyword sends nothing and leaves no loading view.
    ASSERT_TRUE(TestSurface::deleteAll(search->searchTextField()));   // a tap on the field first
    ASSERT_TRUE(TestSurface::pressReturn(search->searchTextField()));
    settle();
    EXPECT_EQ(server.count(BranchPath), 1);
    EXPECT_FALSE(shows(search->loadingDataWrapperView()));
}

struct FailureCase {
    const char *name;
    test::Reply reply;
    enum Outcome { Alert, Login, Silent } outcome;
};
void PrintTo(const FailureCase &c, std::ostream *os) { *os << c.name; }

class BranchSearchFailure : public BranchSearchTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(BranchSearchFailure, EmptiesTheListAndTellsOnlyWhatTheServerSaid)
{
    server.on(BranchPath, test::Reply::ok(Branches));
    present(false);
    type(QStringLiteral("东"));
    waitForReplies();
    ASSERT_EQ(search->currentSearchResults().size(), 2);

    server.on(BranchPath, GetParam().reply);
    type(QStringLiteral("城"));
    waitForReplies();
    EXPECT_FALSE(shows(search->loadingDataWrapperView()));
    switch (GetParam().outcome) {
    case FailureCase::Alert:
        EXPECT_TRUE(search->currentSearchResults().isEmpty());
        ASSERT_TRUE(waitForAlert());
        EXPECT_EQ(alertTitle(), QStringLiteral("查询失败"));
        EXPECT_EQ(alertMessage(), QStringLiteral("错误编码：3001"));
        break;
    case FailureCase::Login:
        EXPECT_TRUE(shell->loginPresentedOver(search));
        break;
    case FailureCase::Silent:
        EXPECT_TRUE(search->currentSearchResults().isEmpty());
        EXPECT_EQ(TestSurface::visibleAlert(), nullptr);
        EXPECT_EQ(shell->loginCount(), 0);
        break;
    }
    EXPECT_EQ(rowTexts().last(), SearchBranchBankViewController::ManualEntryRowText);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, BranchSearchFailure,
    ::testing::Values(
        FailureCase{"Refusal", test::Reply::refusal(QStringLiteral("查询失败"), QStringLiteral("3001")), FailureCase::Alert},
        FailureCase{"SessionExpired", test::Reply::sessionExpired(), FailureCase::Login},
        FailureCase{"NotJson", test::Reply::raw("Service Unavailable", "text/plain", 503), FailureCase::Silent},
        FailureCase{"ResultNotAList", test::Reply::ok(QStringLiteral("none")), FailureCase::Silent}),
    [](const auto &info) { return std::string(info.param.name); });

// Only a code that reads as 0 lists the branches. Any other code is no answer: the list empties
// quietly (the typed-by-hand row stays), with no alert showing the reply's message and no login.
TEST_F(BranchSearchTest, OnlyAReadableZeroListsTheBranches)
{
    server.on(BranchPath, test::Reply::ok(Branches));
    present(false);
    for (const test::ReplyCodeCase &c : test::replyCodeCases()) {
        SCOPED_TRACE(c.name);
        // A good search first, so that an empty list after the case is the case's doing.
        server.on(BranchPath, test::Reply::ok(Branches));
        type(QStringLiteral("东"));
        waitForReplies();
        ASSERT_EQ(search->currentSearchResults().size(), 2);

        server.on(BranchPath, test::replyWithCode(c.code, Branches));
        type(QStringLiteral("城"));
        waitForReplies();
        if (c.accepted) {
            EXPECT_EQ(rowTexts(), (QStringList{"中国工商银行北京东城支行", "中国工商银行北京分行营业部",
                                               SearchBranchBankViewController::ManualEntryRowText}));
        } else {
            EXPECT_EQ(rowTexts(), QStringList{SearchBranchBankViewController::ManualEntryRowText});
            EXPECT_EQ(TestSurface::visibleAlert(), nullptr);
            EXPECT_EQ(shell->loginCount(), 0);
        }
        EXPECT_FALSE(shows(search->loadingDataWrapperView()));
        ASSERT_TRUE(TestSurface::deleteAll(search->searchTextField()));
        waitForReplies();
    }
}

TEST_F(BranchSearchTest, ClosingCancelsTheRunningSearch)
{
    server.on(BranchPath, test::Reply::ok(Branches).heldBack());
    present(false);
    type(QStringLiteral("东"));
    ASSERT_TRUE(test::waitUntil([&] { return server.count(BranchPath) == 1; }));
    ASSERT_TRUE(TestSurface::tap(search->navigationBar()->leftButton()));
    settle();
    EXPECT_EQ(TestSurface::presentedViewController(), nullptr);
    server.releaseHeldReplies();
    test::spin(100);
    EXPECT_TRUE(handed.isEmpty());
    EXPECT_EQ(TestSurface::visibleAlert(), nullptr);
}

TEST_F(BranchSearchTest, TheTypedByHandRowLeadsToTheNameEntry)
{
    // Until a search has answered, the tips lie over the list; a keyword that finds nothing leaves
    // the typed-by-hand row alone in sight.
    server.on(BranchPath, test::Reply::ok(QJsonArray{}));
    present(false);
    type(QStringLiteral("无此支行"));
    waitForReplies();
    ASSERT_EQ(search->tableView()->numberOfRowsInSection(0), 1);
    ASSERT_TRUE(TestSurface::selectRow(search->tableView(), {0, 0}));
    settle();
    auto *manual = qobject_cast<FillBranchBankNameViewController *>(search->navigationController()->topViewController());
    ASSERT_NE(manual, nullptr);
    EXPECT_TRUE(manual->branchNameTextField()->isFirstResponder());
    kit::Button *confirm = manual->navigationBar()->rightButton();
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->titleForState(kit::ControlState::Normal), QStringLiteral("确认"));

    // More than three characters once blanks and tabs at the ends are trimmed.
    struct Typed {
        QString text;
        bool enabled;
    };
    for (const Typed &t : {Typed{"", false}, Typed{" abc\t", false}, Typed{"东城支行", true}, Typed{"  abcd ", true},
                           Typed{"a bc", true}}) {
        kit::TextField *field = manual->branchNameTextField();
        TestSurface::typeText(field, QString());
        field->setSelectedRange(kit::Range{0, int(field->text().size())});
        if (t.text.isEmpty())
            TestSurface::deleteBackward(field);
        else
            ASSERT_TRUE(TestSurface::paste(field, t.text));
        EXPECT_EQ(confirm->isEnabled(), t.enabled) << t.text.toStdString();
    }
    test::saveScreenshot(window.get(), QStringLiteral("branch_typed_by_hand"));

    // "返回" goes back to the search.
    ASSERT_TRUE(TestSurface::tap(manual->navigationBar()->leftButton()));
    settle();
    EXPECT_EQ(search->navigationController()->topViewController(), search.data());
    EXPECT_TRUE(handed.isEmpty());

    ASSERT_TRUE(TestSurface::selectRow(search->tableView(), {0, 0}));
    settle();
    manual = qobject_cast<FillBranchBankNameViewController *>(search->navigationController()->topViewController());
    ASSERT_NE(manual, nullptr);
    TestSurface::typeText(manual->branchNameTextField(), QStringLiteral("  中国工商银行深圳高新园支行 "));
    ASSERT_TRUE(TestSurface::tap(manual->navigationBar()->rightButton()));
    settle();
    ASSERT_EQ(handed.size(), 1);
    EXPECT_TRUE(handed[0].unionNo.isNull());
    EXPECT_EQ(handed[0].name, QStringLiteral("中国工商银行深圳高新园支行"));
    EXPECT_EQ(TestSurface::presentedViewController(), nullptr);
}

// The name typed by hand is the screen's one field. On the short screen the form lifts it towards
// the bar while it takes the keys, but never under the bar, and lays itself back at its origin
// however the editing ends; on the tall screen the form does not move. (The suite runs at both
// screen heights.)
TEST_F(BranchSearchTest, TheNameTypedByHandStaysInSightAndTheFormReturnsWhenTheEditingEnds)
{
    server.on(BranchPath, test::Reply::ok(QJsonArray{}));
    present(false);
    type(QStringLiteral("无此支行"));
    waitForReplies();
    ASSERT_TRUE(TestSurface::selectRow(search->tableView(), {0, 0}));
    settle();
    auto *manual = qobject_cast<FillBranchBankNameViewController *>(search->navigationController()->topViewController());
    ASSERT_NE(manual, nullptr);
    kit::TextField *field = manual->branchNameTextField();
    kit::ScrollView *form = manual->contentWrapper();

    // While it takes the keys, a finger reaches every point of the field, and the keys reach it.
    auto expectInSightWhileEditing = [&] {
        ASSERT_TRUE(field->isEditing());
        EXPECT_EQ(test::pointsInSight(field), int(field->height())) << "form at " << form->contentOffset().y();
        if (stepform::isTallScreen()) {
            EXPECT_EQ(form->contentOffset(), QPointF(0, 0));
        }
        const QString before = field->text();
        EXPECT_TRUE(TestSurface::typeKeys(field, QStringLiteral("支")));
        EXPECT_EQ(field->text(), before + QStringLiteral("支"));
    };
    {
        SCOPED_TRACE("as the screen appears");
        expectInSightWhileEditing();
    }

    const struct {
        const char *name;
        bool dragFirst;   // the form dragged as far as it goes while the field edits
        bool returnKey;   // the return key; otherwise a tap beside the field
    } endings[] = {{"the return key", false, true}, {"a tap beside the field", false, false},
                   {"the return key after a drag", true, true}, {"a tap beside after a drag", true, false}};
    for (const auto &e : endings) {
        SCOPED_TRACE(e.name);
        if (!field->isEditing()) {
            ASSERT_TRUE(TestSurface::tap(field));
            settle();
        }
        expectInSightWhileEditing();
        if (e.dragFirst) {
            ASSERT_TRUE(TestSurface::drag(form, QPointF(160, 200), QPointF(0, -100)));
            settle();
            ASSERT_TRUE(field->isEditing());
            EXPECT_EQ(form->contentOffset(), form->maximumContentOffset());
        }
        if (e.returnKey)
            ASSERT_TRUE(TestSurface::pressReturn(field));
        else
            ASSERT_TRUE(TestSurface::tapBackground(form));
        settle();
        EXPECT_FALSE(field->isEditing());
        EXPECT_EQ(form->contentOffset(), QPointF(0, 0));
        EXPECT_TRUE(test::wholeInSight(field));
    }
    test::saveScreenshot(window.get(), QStringLiteral("branch_typed_by_hand_after_editing"));
}

// Whenever the name typed by hand takes the keys it stands whole below the bar: on a second visit
// after the first was left by "返回" while the field edited, after a tap on what shows of it once
// the form was dragged to its foot (partly under the bar on the short screen), and through keys
// and events that do not end its editing (Tab, Escape, the window losing the focus to another and
// getting it back). "确认" hands the name back while it still edits. (The suite runs at both
// screen heights.)
TEST_F(BranchSearchTest, TheNameTypedByHandIsWholeInSightWheneverItTakesTheKeys)
{
    server.on(BranchPath, test::Reply::ok(QJsonArray{}));
    present(false);
    type(QStringLiteral("无此支行"));
    waitForReplies();
    auto openManualEntry = [&]() -> FillBranchBankNameViewController * {
        EXPECT_TRUE(TestSurface::selectRow(search->tableView(), {0, 0}));
        settle();
        return qobject_cast<FillBranchBankNameViewController *>(search->navigationController()->topViewController());
    };
    FillBranchBankNameViewController *manual = openManualEntry();
    ASSERT_NE(manual, nullptr);
    auto expectTakesTheKeysInSight = [&](const QString &key) {
        kit::TextField *field = manual->branchNameTextField();
        ASSERT_TRUE(field->isEditing());
        EXPECT_EQ(test::pointsInSight(field), int(field->height())) << "form at " << manual->contentWrapper()->contentOffset().y();
        const QString before = field->text();
        EXPECT_TRUE(TestSurface::typeKeys(field, key));
        EXPECT_EQ(field->text(), before + key);
    };
    expectTakesTheKeysInSight(QStringLiteral("东"));

    // Left by "返回" while the field edits, and opened again.
    ASSERT_TRUE(TestSurface::tap(manual->navigationBar()->leftButton()));
    settle();
    ASSERT_EQ(search->navigationController()->topViewController(), search.data());
    manual = openManualEntry();
    ASSERT_NE(manual, nullptr);
    {
        SCOPED_TRACE("the second visit");
        expectTakesTheKeysInSight(QStringLiteral("城"));
    }

    // Put away, the form dragged as far as it goes, then a tap on the field where a finger reaches it.
    kit::TextField *field = manual->branchNameTextField();
    kit::ScrollView *form = manual->contentWrapper();
    ASSERT_TRUE(TestSurface::pressReturn(field));
    settle();
    ASSERT_TRUE(TestSurface::drag(form, QPointF(160, 200), QPointF(0, -100)));
    settle();
    ASSERT_FALSE(field->isEditing());
    ASSERT_EQ(form->contentOffset(), form->maximumContentOffset());
    ASSERT_TRUE(TestSurface::tap(field));
    settle();
    {
        SCOPED_TRACE("tapped after a drag to the foot");
        expectTakesTheKeysInSight(QStringLiteral("支"));
    }

    // Keys that type nothing here, and the window's focus lost and got back, leave it editing where it is.
    const QPointF resting = form->contentOffset();
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Escape}) {
        SCOPED_TRACE(key == Qt::Key_Tab ? "Tab" : "Escape");
        ASSERT_TRUE(TestSurface::pressKey(field, key));
        settle();
        EXPECT_EQ(form->contentOffset(), resting);
        expectTakesTheKeysInSight(QStringLiteral("行"));
    }
    {
        SCOPED_TRACE("the window's focus lost and got back");
        QWidget other;
        other.resize(100, 100);
        other.show();
        other.windowHandle()->requestActivate();
        ASSERT_TRUE(test::waitUntil([&] { return QGuiApplication::focusWindow() == other.windowHandle(); }));
        settle();
        EXPECT_TRUE(field->isEditing());
        EXPECT_EQ(form->contentOffset(), resting);
        other.hide();
        window->QWidget::windowHandle()->requestActivate();
        ASSERT_TRUE(test::waitUntil([&] { return QGuiApplication::focusWindow() == window->QWidget::windowHandle(); }));
        settle();
        EXPECT_EQ(form->contentOffset(), resting);
        expectTakesTheKeysInSight(QStringLiteral("行"));
    }

    // "确认" while the field still edits hands back the name as shown (the second visit's).
    EXPECT_EQ(field->text(), QStringLiteral("城支行行行"));
    ASSERT_TRUE(TestSurface::tap(manual->navigationBar()->rightButton()));
    settle();
    ASSERT_EQ(handed.size(), 1);
    EXPECT_EQ(handed.first().name, QStringLiteral("城支行行行"));
    EXPECT_TRUE(test::waitUntil([] { return TestSurface::presentedViewController() == nullptr; }));
}

} // namespace
