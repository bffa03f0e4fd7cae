// Alerts, action sheets, the busy tip and toasts: overlays inside the window, never blocking.
#include "UiFixture.h"

#include "platform/ui/AlertView.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ProgressHUD.h"

using namespace kit;

namespace {
struct AlertRecorder : AlertViewDelegate {
    // Holds the tag and index of each click, plus the order of the three callbacks, so the test
    // can check both.
    QList<QPair<int, int>> clicked;   // (tag, index)
    QStringList calls;
    void clickedButtonAtIndex(AlertView *a, int i) override { clicked.append({a->tag(), i}); calls << "clicked"; }
    void willDismissWithButtonIndex(AlertView *, int) override { calls << "will"; }
    void didDismissWithButtonIndex(AlertView *, int) override { calls << "did"; }
};
} // namespace

TEST_F(UiTest, AlertAnswersItsDelegateWithTagAndIndex)
{
    // Index rule under test: the cancel button is 0 and the other buttons follow from 1, but
    // without a cancel button the others start at 0.
    struct Case {
        const char *name;
        QString cancel;
        QStringList others;
        QString tapTitle;
        int expectedIndex;
    };
    const QList<Case> cases = {
        {"cancel is 0", QStringLiteral("取消"), {QStringLiteral("呼叫")}, QStringLiteral("取消"), 0},
        {"others follow cancel", QStringLiteral("取消"), {QStringLiteral("修改"), QStringLiteral("继续")}, QStringLiteral("继续"), 2},
        {"one button only", QStringLiteral("确定"), {}, QStringLiteral("确定"), 0},
        {"no cancel: others from 0", QString(), {QStringLiteral("解绑"), QStringLiteral("返回")}, QStringLiteral("返回"), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AlertRecorder rec;
        // Created with new and never deleted here; the QPointer below shows the alert deletes
        // itself after dismissal.
        auto *alert = new AlertView(QStringLiteral("温馨提示"), QStringLiteral("确定拨打400-000-0000?"), &rec, c.cancel, c.others);
        alert->setTag(1003);
        QPointer<AlertView> watch(alert);
        alert->show();
        ASSERT_EQ(TestSurface::visibleAlert(), alert);
        // The alert is a subview of the fixture's window, an overlay rather than a window of its
        // own.
        EXPECT_EQ(alert->superview(), window.get());
        EXPECT_TRUE(TestSurface::visibleTexts(alert).contains(QStringLiteral("温馨提示")));
        EXPECT_TRUE(rec.clicked.isEmpty());   // show() returned without an answer
        ASSERT_TRUE(TestSurface::tapAlertButton(c.tapTitle));
        EXPECT_EQ(rec.clicked, (QList<QPair<int, int>>{{1003, c.expectedIndex}}));
        settle();
        // The click comes first, then will and did; the dismissal callbacks appear only once
        // settle has run the event loop.
        EXPECT_EQ(rec.calls, (QStringList{"clicked", "will", "did"}));
        EXPECT_FALSE(watch);
        EXPECT_EQ(TestSurface::visibleAlert(), nullptr);
    }
}

TEST_F(UiTest, AlertWithCallbackAndTapsOnItsButtonWidgets)
{
    int answer = -1;
    // The static form takes a callback in place of a delegate and returns a guarded pointer that
    // goes null once the alert is dismissed.
    QPointer<AlertView> a = AlertView::show(QString(), QStringLiteral("提交成功，请返回主页。"), QStringLiteral("确定"),
                                            {}, [&](int i) { answer = i; });
    ASSERT_TRUE(a);
    EXPECT_EQ(TestSurface::alertButtonTitles(), QStringList{QStringLiteral("确定")});
    // A real tap on the button widget goes the same way.
    EXPECT_TRUE(TestSurface::tap(a->buttonAtIndex(0)));
    EXPECT_EQ(answer, 0);
    settle();
    EXPECT_FALSE(a);
}

TEST_F(UiTest, DismissInCodeCallsOnlyTheDismissal)
{
    AlertRecorder rec;
    int handled = 0;
    auto *alert = new AlertView(QStringLiteral("t"), QString(), &rec, QStringLiteral("取消"), {QStringLiteral("好")});
    alert->setClickedHandler([&](int) { ++handled; });
    alert->show();
    // A dismissal made in code skips both the delegate's click and the handler; only will and did
    // are called.
    alert->dismissWithClickedButtonIndex(1, false);
    settle();
    EXPECT_EQ(rec.calls, (QStringList{"will", "did"}));
    EXPECT_EQ(handled, 0);
}

TEST_F(UiTest, AlertDelegateDestroyedFirstIsNotCalled)
{
    auto rec = std::make_unique<AlertRecorder>();
    auto *alert = new AlertView(QStringLiteral("t"), QString(), rec.get(), QStringLiteral("确定"));
    alert->show();
    // The delegate is freed while the alert is still shown; the test passes as long as the tap and
    // settle do not crash.
    rec.reset();
    EXPECT_TRUE(TestSurface::tapAlertButton(0));   // must not touch the freed delegate
    settle();
}

TEST_F(UiTest, AlertStaysAboveAScreenPresentedLater)
{
    auto *root = new ViewController;
    window->setRootViewController(root);
    auto *alert = new AlertView(QStringLiteral("Miravo推送通知"), QStringLiteral("msg"), nullptr, QStringLiteral("确定"));
    alert->show();
    auto *modal = new ViewController;
    root->presentViewController(modal, false);
    settle();
    // Presenting a screen later keeps the alert as the window's last subview, so it stays on top.
    EXPECT_EQ(window->subviews().last(), alert);
    EXPECT_EQ(TestSurface::visibleAlert(), alert);
}

TEST_F(UiTest, ActionSheetNumbersDestructiveOthersThenCancel)
{
    struct SheetRecorder : ActionSheetDelegate {
        QList<int> clicked;
        void clickedButtonAtIndex(ActionSheet *, int i) override { clicked.append(i); }
    } rec;
    auto *sheet = new ActionSheet(QStringLiteral("选取照片来源"), &rec, QStringLiteral("取消"), QString(),
                                  {QStringLiteral("拍照"), QStringLiteral("相册")});
    sheet->showInView(window.get());
    // Sheet numbering: the other buttons come first from 0 (there is no destructive button here),
    // and cancel comes last at 2.
    EXPECT_EQ(sheet->cancelButtonIndex(), 2);
    EXPECT_EQ(sheet->firstOtherButtonIndex(), 0);
    EXPECT_EQ(sheet->buttonTitleAtIndex(0), QStringLiteral("拍照"));
    ASSERT_EQ(TestSurface::visibleActionSheet(), sheet);
    EXPECT_TRUE(TestSurface::tapActionSheetButton(QStringLiteral("相册")));
    EXPECT_EQ(rec.clicked, QList<int>{1});
    settle();
    EXPECT_EQ(TestSurface::visibleActionSheet(), nullptr);
}

TEST_F(UiTest, BusyTipCoversTheWindowAndRemovesItselfWhenHidden)
{
    auto *behind = new Button(QRectF(0, 0, 320, 568), window.get());
    QPointer<ProgressHUD> hud = ProgressHUD::showHUDAddedTo(window.get(), true);
    hud->setLabelText(QStringLiteral("正在登录..."));
    settle();
    EXPECT_EQ(TestSurface::visibleHUD(), hud);
    EXPECT_EQ(hud->frame(), window->bounds());
    EXPECT_EQ(hud->mode(), ProgressHUD::Mode::Indeterminate);
    // Modal: a click lands on the tip, not on the button behind it.
    EXPECT_EQ(window->childAt(QPoint(160, 100)), hud.data());
    // The box is centred on the 320 x 568 window, so it contains its midpoint (160, 284).
    EXPECT_TRUE(hud->box()->frame().contains(QPointF(160, 284)));
    Q_UNUSED(behind);

    // A custom view replaces the spinner; a 75-point view is centred in the box.
    auto *custom = new View(QRectF(0, 0, 75, 75));
    hud->setCustomView(custom);
    hud->setMode(ProgressHUD::Mode::CustomView);
    EXPECT_EQ(custom->superview(), hud->box());
    EXPECT_EQ(custom->center().x(), hud->box()->width() / 2);

    bool completed = false;
    hud->setCompletion([&] { completed = true; });
    // After the delay the completion runs and the tip deletes itself, which the null QPointer
    // confirms.
    hud->hide(true, 1.5);   // scaled to nothing under the test time scale
    ASSERT_TRUE(test::waitUntil([&] { return completed; }));
    settle();
    EXPECT_FALSE(hud);
    EXPECT_EQ(TestSurface::visibleHUD(), nullptr);
}

TEST_F(UiTest, BusyTipWaitsForItsIntervalAtRealTime)
{
    TimeScale::setFactor(0.1);
    QPointer<ProgressHUD> hud = ProgressHUD::showHUDAddedTo(window.get(), false);
    hud->setMode(ProgressHUD::Mode::AnnularDeterminate);
    // With the factor at 0.1, 1.5 s becomes 150 ms, so at 60 ms the tip is still showing.
    hud->hide(true, 1.5);   // 150 ms here
    test::spin(60);
    EXPECT_TRUE(hud && hud->isShowing());
    EXPECT_TRUE(test::waitUntil([&] { return hud.isNull(); }));
}

TEST_F(UiTest, ToastShowsItsTextThenGoes)
{
    TimeScale::setFactor(0.1);
    // With the factor at 0.1, the one-second toast lasts about 100 ms; centred means within one
    // point of half the window height, and it ignores touches.
    QPointer<Toast> t = Toast::show(QStringLiteral("请输入正确的手机号"), 1.0, Toast::Position::Center);
    ASSERT_TRUE(t);
    EXPECT_EQ(TestSurface::toastTexts(), QStringList{QStringLiteral("请输入正确的手机号")});
    EXPECT_NEAR(t->center().y(), window->height() / 2, 1);
    EXPECT_FALSE(t->isUserInteractionEnabled());
    EXPECT_TRUE(test::waitUntil([&] { return t.isNull(); }));
}
