// The helpers screens share: the screen of a class in a stack, the one-button alert, the error
// label of the form rows.
#include "platform/ui/AlertView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "support/Harness.h"
#include "ui/Alerts.h"
#include "ui/InputFormatErrorLabel.h"
#include "ui/ViewControllers.h"

#include <QPointer>
#include <gtest/gtest.h>

namespace {

// These screens are used only for their exact types; SpecialListScreen checks that a subclass is
// not taken as its base.
class ListScreen : public kit::ViewController {};
class SpecialListScreen : public ListScreen {};
class DetailScreen : public kit::ViewController {};

TEST(ViewControllers, ExactClassNearestTheRoot)
{
    // The stack is, from the root: DetailScreen, SpecialListScreen, then two ListScreens.
    auto *root = new DetailScreen;
    kit::NavigationController nav(root);
    auto *special = new SpecialListScreen;
    nav.pushViewController(special, false);
    // At this point only the subclass is on the stack, so no ListScreen is found.
    EXPECT_EQ(ViewControllers::viewControllerForClass<ListScreen>(&nav), nullptr) << "a subclass does not count";
    auto *first = new ListScreen;
    auto *second = new ListScreen;
    nav.pushViewController(first, false);
    nav.pushViewController(second, false);
    // Lets the pushes settle before the stack is searched.
    test::spin(50);
    // Of the two ListScreens, the one nearest the root is returned.
    EXPECT_EQ(ViewControllers::viewControllerForClass<ListScreen>(&nav), first);
    EXPECT_EQ(ViewControllers::viewControllerForClass<SpecialListScreen>(&nav), special);
    EXPECT_EQ(ViewControllers::viewControllerForClass<DetailScreen>(&nav), root);
    EXPECT_EQ(ViewControllers::viewControllerForClass<DetailScreen>(nullptr), nullptr);
}

TEST(Alerts, OneButtonAlertWithTheGivenTexts)
{
    kit::Window window;
    window.makeKeyAndVisible();
    // QPointer, so the alert's deletion after dismissal can be seen below.
    QPointer<kit::AlertView> alert = showAlert(QStringLiteral("用户名或密码错误"), QStringLiteral("错误编码：1001"));
    ASSERT_TRUE(alert);
    EXPECT_EQ(kit::AlertView::visibleAlert(), alert.data());
    EXPECT_EQ(alert->title(), QStringLiteral("用户名或密码错误"));
    EXPECT_EQ(alert->message(), QStringLiteral("错误编码：1001"));
    ASSERT_EQ(alert->numberOfButtons(), 1);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), QStringLiteral("确定"));
    // No delegate is set, so the button only closes the alert.
    EXPECT_EQ(alert->delegate(), nullptr);
    alert->dismissWithClickedButtonIndex(0, false);
    // The alert goes away some time after the dismissal, so the test waits for it.
    EXPECT_TRUE(test::waitUntil([&] { return alert.isNull(); }));
}

TEST(InputFormatErrorLabel, GreyStripUnderAField)
{
    kit::View parent(QRectF(0, 0, 320, 200));
    kit::Label *label = inputFormatErrorLabel(QStringLiteral("请输入正确的手机号"), &parent);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->parent(), &parent);
    // Placed at the parent's origin with the 320×44 size of a form row.
    EXPECT_EQ(label->frame(), QRectF(0, 0, 320, 44));
    EXPECT_EQ(label->text(), QStringLiteral("请输入正确的手机号"));
    EXPECT_EQ(label->textAlignment(), kit::TextAlignment::Center);
    EXPECT_EQ(label->textColor(), QColor(140, 140, 140));
    EXPECT_EQ(label->backgroundColor(), QColor(227, 227, 231));
    EXPECT_EQ(label->font().pointSizeF(), kit::systemFont(17).pointSizeF());
}

} // namespace
