// A click on the empty background of the sign-up and password pages, as a user makes it: a tap
// through the window ends the editing (the field's check runs), and the keys typed after it go
// nowhere. Fields are focused by a tap and filled by real key presses into the window.
#include "StaffSignupFixture.h"

#include "staff/signup/RegisterExpandPeopleViewController.h"
#include "staff/signup/RetrievePasswordViewController.h"
#include "staff/signup/SettingLoginInfoVC.h"
#include "staff/signup/StaffTwoRowForm.h"
#include "staff/signup/StaffVerifyCodePage.h"
#include "support/Harness.h"
#include "ui/RegisterFormRow.h"

#include <QTest>
#include <QWindow>
#include <functional>
#include <ostream>
#include <string>

using kit::TestSurface;

namespace {

struct Typed {
    std::function<kit::TextField *(kit::ViewController *)> field;
    const char *keys;
};

struct BackgroundCase {
    const char *name;
    std::function<kit::ViewController *()> open;
    QList<Typed> typed;   // in order; the last one is editing when the background is clicked
    // What ending the last field's editing shows: a row's strip with this reason, or an alert.
    std::function<RegisterFormRow *(kit::ViewController *)> stripRow;
    QString reason;
};

void PrintTo(const BackgroundCase &c, std::ostream *os) { *os << c.name; }

StaffVerifyCodePage *signUp(kit::ViewController *vc) { return static_cast<StaffVerifyCodePage *>(vc); }
StaffTwoRowForm *twoRows(kit::ViewController *vc) { return static_cast<StaffTwoRowForm *>(vc); }

class BackgroundTap : public signuptest::SignupScreenTest, public ::testing::WithParamInterface<BackgroundCase> {
public:
    BackgroundTap() : SignupScreenTest(Pace::Real) {}

protected:
    QWindow *windowHandle() const { return window->windowHandle(); }
    void keys(const char *text) const
    {
        for (const char *c = text; *c; ++c)
            QTest::keyClick(windowHandle(), *c);
        settle();
    }
};

TEST_P(BackgroundTap, EndsEditingAndLaterKeysGoNowhere)
{
    const BackgroundCase &c = GetParam();
    kit::ViewController *page = push(c.open());
    ASSERT_TRUE(page);
    kit::TextField *last = nullptr;
    for (const Typed &t : c.typed) {
        last = t.field(page);
        ASSERT_TRUE(TestSurface::tap(last));
        ASSERT_TRUE(last->isFirstResponder());
        keys(t.keys);
    }
    ASSERT_FALSE(last->text().isEmpty()) << "the keys reached the field";

    // Below the rows, where the page shows only its background.
    const QPoint at(window->width() / 2, window->height() - 60);
    QWidget *hit = window->childAt(at);
    ASSERT_TRUE(hit && page->view()->isAncestorOf(hit));
    ASSERT_EQ(qobject_cast<kit::Control *>(hit), nullptr) << "nothing that takes taps itself lies there";
    QTest::mouseClick(windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    settle();
    // The page follows each change up a moment later; the follow-up of the last key may come
    // after the click (a quick user, a busy phone) and must leave the check's verdict standing.
    test::spin(250);

    EXPECT_FALSE(last->isFirstResponder());
    if (c.stripRow) {
        EXPECT_TRUE(c.stripRow(page)->showingErrorView());
        EXPECT_EQ(c.stripRow(page)->errorReasonLabel()->text(), c.reason);
        EXPECT_EQ(TestSurface::visibleAlert(), nullptr);
    } else {
        expectAlert(QString(), c.reason);
    }

    const QString before = last->text();
    keys("zz");
    EXPECT_EQ(last->text(), before);
    EXPECT_FALSE(last->isFirstResponder());
}

const BackgroundCase kCases[] = {
    {"SignUpMobile",
     [] {
         auto *page = new RegisterExpandPeopleViewController;
         page->setTitleStr(RegisterExpandPeopleSignUpTitle);
         return page;
     },
     {{[](kit::ViewController *vc) { return signUp(vc)->mobileTextField(); }, "138456"}},
     [](kit::ViewController *vc) -> RegisterFormRow * { return signUp(vc)->mobileRow(); },
     QStringLiteral("手机号格式不正确")},
    {"LoginName", [] { return new SettingLoginInfoVC; },
     {{[](kit::ViewController *vc) { return twoRows(vc)->systemTextField(); }, "1ab"}},
     [](kit::ViewController *vc) -> RegisterFormRow * { return twoRows(vc)->systemRow(); },
     QStringLiteral("4-18位，需以字母开头加数字或下划线")},
    {"LoginPassword", [] { return new SettingLoginInfoVC; },
     {{[](kit::ViewController *vc) { return twoRows(vc)->passwordTextField(); }, "abc"}},
     [](kit::ViewController *vc) -> RegisterFormRow * { return twoRows(vc)->passwordRow(); },
     QStringLiteral("密码至少六位数字或字母")},
    {"NewPasswordsThatDiffer", [] { return new RetrievePasswordViewController; },
     {{[](kit::ViewController *vc) { return twoRows(vc)->systemTextField(); }, "abc123"},
      {[](kit::ViewController *vc) { return twoRows(vc)->passwordTextField(); }, "abc124"}},
     nullptr, QStringLiteral("两次密码不一致")},
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Pages, BackgroundTap, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<BackgroundCase> &info) { return std::string(info.param.name); });
