// The agency step: the entry's rule, the validation with every kind of reply, the confirmation
// and the hand-over to the submission.
#include "StaffSignupFixture.h"

#include "staff/records/Registerinfo.h"
#include "staff/signup/RegisterChannelViewController.h"

using kit::TestSurface;
using signuptest::action;
using test::Reply;

namespace {

// The colour's name is its "#rrggbb" form, so a field counts as red only when its text colour has
// exactly these components.
const QString ErrorRed = QColor(178, 56, 56).name();

// A successful reply whose object carries only the agency number, which the confirmation alert
// then quotes.
Reply agency(const QString &proxyNo)
{
    return Reply::ok(QJsonObject{{QStringLiteral("proxyNo"), proxyNo}});
}

class RegisterChannel : public signuptest::SignupScreenTest {
public:
    RegisterChannel() : SignupScreenTest(Pace::Real) {}

protected:
    // The focus wait is an EXPECT, not an ASSERT, so a page that never focuses the field still
    // comes back and the test's own checks go on to report what else differs.
    RegisterChannelViewController *open()
    {
        auto *page = push(new RegisterChannelViewController);
        // The field takes the focus once the page is up.
        EXPECT_TRUE(test::waitUntil([&] { return page->merchantsSNNumberTextField()->isFirstResponder(); }));
        return page;
    }
    // Clears the field, focuses it with a tap and pastes the text in one change, all inside
    // changeAndUpdate, so the page's update of that change has run before the caller reads the
    // button or the strip.
    static void enter(RegisterChannelViewController *page, const QString &text)
    {
        changeAndUpdate([&] {
            EXPECT_TRUE(TestSurface::deleteAll(page->merchantsSNNumberTextField()));
            EXPECT_TRUE(TestSurface::tap(page->merchantsSNNumberTextField()));
            TestSurface::paste(page->merchantsSNNumberTextField(), text);
        });
    }
};

} // namespace

TEST_F(RegisterChannel, EntryRuleShowsTheStripButOnlyBlanksKeepTheButtonOff)
{
    auto *page = open();
    EXPECT_EQ(page->navigationBar()->titleLabel()->text(), QStringLiteral("代理机构信息5/5"));
    EXPECT_FALSE(page->continuBtn()->isEnabled());
    struct Case {
        const char *name;
        QString text;
        bool enabled;
        bool strip;
    };
    // Traced: 14 characters pass; 15 show the strip yet leave the button on; "   " both strips and
    // turns it off; " 8001 " (6 characters, not only blanks) passes as the plain number does.
    const Case cases[] = {
        {"agency number", QStringLiteral("8001"), true, false},
        {"14 characters", QStringLiteral("12345678901234"), true, false},
        {"15 characters", QStringLiteral("123456789012345"), true, true},
        {"blanks only", QStringLiteral("   "), false, true},
        {"blanks around", QStringLiteral(" 8001 "), true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each entry replaces the whole text of the one before, so no case inherits the previous
        // case's value.
        enter(page, c.text);
        EXPECT_EQ(page->continuBtn()->isEnabled(), c.enabled);
        // The strip is checked only after the editing ends, so the background tap and the settle
        // come before it.
        tapBackground(page);
        settle();
        EXPECT_EQ(page->merchantsSNNumberRow()->showingErrorView(), c.strip);
        EXPECT_EQ(page->merchantsSNNumberTextField()->textColor().name() == ErrorRed, c.strip);
        if (c.strip) {
            EXPECT_EQ(page->merchantsSNNumberRow()->errorReasonLabel()->text(),
                      QStringLiteral("请输入正确的推荐人手机号码/代理机构号"));
            // The text and the button below move down with the strip.
            EXPECT_EQ(page->continuBtn()->frame().y(), 166 + 44);
            test::saveScreenshot(window.get(), QStringLiteral("staff_agency_error"));
        }
    }
}

TEST_F(RegisterChannel, ValidationFailuresKeepTheEntry)
{
    auto *page = open();
    const QString entry = QStringLiteral("8009");
    const QString path = action("validate/proxy/") + entry;
    enter(page, entry);

    // The refusal's message becomes the alert title and its code shows in the body.
    server.on(path, Reply::refusal(QStringLiteral("代理机构不存在"), QStringLiteral("2209")));
    ASSERT_TRUE(TestSurface::tap(page->continuBtn()));
    expectAlert(QStringLiteral("代理机构不存在"), QStringLiteral("错误编码：2209"));
    // The entry is in the record even though the server refused it.
    EXPECT_EQ(Registerinfo::sharedRegisterinfo()->proxyNo(), entry);

    // An expired session brings the login over the step.
    server.on(path, Reply::sessionExpired());
    ASSERT_TRUE(TestSurface::tap(page->continuBtn()));
    ASSERT_TRUE(test::waitUntil([&] { return shell->loginPresentedOver(page); }));
    EXPECT_EQ(TestSurface::visibleAlert(), nullptr);

    // Other failures are the step's own alert; an answer that names no agency blames the answer,
    // not the network.
    QList<std::pair<signuptest::ReplyCase, QString>> cases;
    // The expired session is left out here because, as checked above, it brings the login and no
    // alert.
    for (const auto &c : signuptest::failureReplies())
        if (QByteArray(c.name) != "session expired")
            cases.append({c, QStringLiteral("连接失败,请检查你的网络设置")});
    // An ok reply with an empty object carries no agency number.
    cases.append({signuptest::ReplyCase{"accepted without an agency", Reply::ok(QJsonObject())},
                  QStringLiteral("服务器返回的数据不完整,请稍后重试")});
    for (const auto &[c, message] : cases) {
        SCOPED_TRACE(c.name);
        answer(path, c);
        ASSERT_TRUE(TestSurface::tap(page->continuBtn()));
        expectAlert(QStringLiteral("代理机构编号出错"), message);
        EXPECT_EQ(page->merchantsSNNumberTextField()->text(), entry);
        EXPECT_EQ(nav->topViewController(), page);
    }
}

TEST_F(RegisterChannel, ConfirmedAgencyHandsTheTypedEntryOn)
{
    auto *page = open();
    // Free text goes into the path as one encoded segment: nothing of it reaches another address.
    const QString entry = QStringLiteral("13700137000/../x?y=1");
    const QString path = action("validate/proxy/") + entry;
    server.on(path, agency(QStringLiteral("8001")));
    enter(page, entry);
    test::saveScreenshot(window.get(), QStringLiteral("staff_agency"));
    ASSERT_TRUE(TestSurface::tap(page->continuBtn()));
    ASSERT_TRUE(waitForAlert());
    // The alert names 8001 from the reply, not the typed entry.
    EXPECT_EQ(alertMessage(), QStringLiteral("您选择的代理机构编号为:8001，点击[继续]，马上使用Miravo"));
    EXPECT_EQ(TestSurface::alertButtonTitles(), (QStringList{QStringLiteral("取消"), QStringLiteral("继续")}));
    EXPECT_EQ(TestSurface::visibleAlert()->tag(), RegisterChannelConfirmAlertTag);
    test::saveScreenshot(window.get(), QStringLiteral("staff_agency_confirm"));
    EXPECT_EQ(server.count(path), 1);
    EXPECT_TRUE(server.last(path).rawQuery.isEmpty());
    EXPECT_EQ(server.last(path).method, QStringLiteral("GET"));

    // "取消" leaves everything as it was; continuing again validates again.
    TestSurface::tapAlertButton(QStringLiteral("取消"));
    settle();
    EXPECT_EQ(nav->topViewController(), page);
    EXPECT_EQ(page->merchantsSNNumberTextField()->text(), entry);
    ASSERT_TRUE(TestSurface::tap(page->continuBtn()));
    ASSERT_TRUE(waitForAlert());
    // Continuing after "取消" asks the server again rather than reusing the first answer, so the
    // count reaches 2.
    EXPECT_EQ(server.count(path), 2);
    TestSurface::tapAlertButton(QStringLiteral("继续"));
    settle();
    // The record keeps the entry as typed, not the agency number of the answer.
    EXPECT_EQ(Registerinfo::sharedRegisterinfo()->proxyNo(), entry);
}

TEST_F(RegisterChannel, LeavingWhileTheValidationRunsCancelsIt)
{
    auto *page = open();
    const QString path = action("validate/proxy/8001");
    // The reply is held back until releaseHeldReplies, which keeps the validation running while
    // the page is left.
    server.on(path, agency(QStringLiteral("8001")).heldBack());
    enter(page, QStringLiteral("8001"));
    ASSERT_TRUE(TestSurface::tap(page->continuBtn()));
    // Waiting for the first request to arrive makes sure the leaving happens while it is still
    // running.
    ASSERT_TRUE(test::waitUntil([&] { return server.count(path) == 1; }));
    // A second tap while it runs sends nothing.
    ASSERT_TRUE(TestSurface::tap(page->continuBtn()));
    ASSERT_TRUE(TestSurface::tap(page->navigationBar()->leftButton()));
    settle();
    // The released reply arrives only after the page is gone; the 300 ms spin gives it time to
    // land, and then no alert and a count still at 1 show it was dropped and that the second tap
    // sent nothing.
    server.releaseHeldReplies();
    test::spin(300);
    EXPECT_EQ(TestSurface::visibleAlert(), nullptr);
    EXPECT_EQ(server.count(path), 1);
}
