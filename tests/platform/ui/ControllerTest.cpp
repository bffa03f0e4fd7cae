// Screens: life cycle, the navigation stack and modal presentation.
#include "UiFixture.h"
#include "platform/DeviceInfo.h"

using namespace kit;

namespace {

// Records its life-cycle calls into a shared journal, e.g. "A.willAppear".
class Screen : public ViewController {
public:
    // Keeps only a pointer to the journal, so the journal must outlive the screen. The destructor
    // still writes to it, and the tests count on each screen's ".destroyed" entry to learn who
    // deleted it.
    Screen(QString name, QStringList *journal) : name_(std::move(name)), journal_(journal) {}
    ~Screen() override { journal_->append(name_ + ".destroyed"); }

protected:
    void viewDidLoad() override { journal_->append(name_ + ".didLoad"); }
    void viewWillAppear(bool) override { journal_->append(name_ + ".willAppear"); }
    void viewDidAppear(bool) override { journal_->append(name_ + ".didAppear"); }
    void viewWillDisappear(bool) override { journal_->append(name_ + ".willDisappear"); }
    void viewDidDisappear(bool) override { journal_->append(name_ + ".didDisappear"); }

private:
    QString name_;
    QStringList *journal_;
};

class ControllerTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // The root screen writes to the fixture's journal like every other screen. Its Home
        // entries are what the tests below compare against.
        root = new Screen(QStringLiteral("Home"), &journal);
        nav = new NavigationController(root);
        // With the bar hidden, the root's view starts at the window origin. The hidden-bar test
        // relies on this, and so does every expected frame that shows no 44-point offset.
        nav->setNavigationBarHidden(true);
        window->setRootViewController(nav);
        // Lets the first appearance calls run before clearing the journal, so each test sees only
        // the entries its own actions cause.
        settle();
        journal.clear();
    }
    // Settles first, so deferred and animated transitions have finished before the journal is
    // read. It then hands the entries over and clears the journal, so the next call starts empty.
    QStringList take()
    {
        settle();
        QStringList out = journal;
        journal.clear();
        return out;
    }
    QStringList journal;
    Screen *root = nullptr;
    NavigationController *nav = nullptr;
};

} // namespace

TEST_F(ControllerTest, RootAppearsWhenTheWindowShowsIt)
{
    // The local journal is declared before the window, so the window is destroyed first. Its
    // screens' ".destroyed" entries then land in a list that is still alive.
    QStringList j;
    Window w;
    auto *s = new Screen(QStringLiteral("S"), &j);
    w.setRootViewController(new NavigationController(s));
    // Attaching to a window that is not yet shown loads the view, but no appear calls run until
    // the window becomes visible.
    EXPECT_EQ(j, QStringList{QStringLiteral("S.didLoad")});   // loaded, not yet in sight
    w.makeKeyAndVisible();
    EXPECT_EQ(j, (QStringList{"S.didLoad", "S.willAppear", "S.didAppear"}));
    // Gives key status back to the fixture's window after the local window took it.
    window->makeKeyWindow();
}

TEST_F(ControllerTest, PushAndPopCallAppearanceInOrder)
{
    // Both passes must give the same order. With animation, take's settle runs the transition to
    // its end before the journal is read.
    for (bool animated : {false, true}) {
        SCOPED_TRACE(animated ? "animated" : "not animated");
        auto *detail = new Screen(QStringLiteral("Detail"), &journal);
        QPointer<Screen> watch(detail);
        nav->pushViewController(detail, animated);
        // The incoming screen loads first. After that the two screens interleave: outgoing will
        // before incoming will, then outgoing did before incoming did.
        EXPECT_EQ(take(), (QStringList{"Detail.didLoad", "Home.willDisappear", "Detail.willAppear",
                                       "Home.didDisappear", "Detail.didAppear"}));
        EXPECT_EQ(nav->viewControllers(), (QList<ViewController *>{root, detail}));
        EXPECT_EQ(detail->navigationController(), nav);
        EXPECT_TRUE(detail->view()->isVisible());
        EXPECT_FALSE(root->view()->isVisible());

        // The pop returns the popped screen. That screen is destroyed only after both did calls
        // have run.
        EXPECT_EQ(nav->popViewController(animated), detail);
        EXPECT_EQ(take(), (QStringList{"Detail.willDisappear", "Home.willAppear", "Detail.didDisappear",
                                       "Home.didAppear", "Detail.destroyed"}));
        EXPECT_FALSE(watch);   // the stack owned it
        EXPECT_EQ(nav->viewControllers(), QList<ViewController *>{root});
        // The refused pop of the last screen writes nothing. The next pass's take, which must
        // begin with "Detail.didLoad", would show any stray entry.
        EXPECT_EQ(nav->popViewController(animated), nullptr);   // the root stays
    }
}

TEST_F(ControllerTest, PopToRootSkipsTheScreensInBetween)
{
    auto *a = new Screen(QStringLiteral("A"), &journal);
    auto *b = new Screen(QStringLiteral("B"), &journal);
    nav->pushViewController(a, false);
    nav->pushViewController(b, true);   // a push while another runs completes the first
    take();
    // Popped screens come back in stack order from the bottom up, so A comes before B.
    const QList<ViewController *> popped = nav->popToRootViewController(true);
    EXPECT_EQ(popped, (QList<ViewController *>{a, b}));
    const QStringList j = take();
    // Only the first four entries are fixed. The order in which A and B are destroyed is left
    // open.
    EXPECT_EQ(j.mid(0, 4), (QStringList{"B.willDisappear", "Home.willAppear", "B.didDisappear", "Home.didAppear"}));
    EXPECT_FALSE(j.contains("A.willDisappear"));   // A was never in sight
    EXPECT_TRUE(j.contains("A.destroyed") && j.contains("B.destroyed"));
    EXPECT_EQ(TestSurface::navigationStack(), QList<ViewController *>{root});
}

TEST_F(ControllerTest, SetViewControllersReplacesTheStack)
{
    auto *a = new Screen(QStringLiteral("A"), &journal);
    auto *b = new Screen(QStringLiteral("B"), &journal);
    // The root stays at the bottom, and only the new top, B, appears. A is neither loaded nor
    // shown here.
    nav->setViewControllers({root, a, b}, false);
    QStringList j = take();
    EXPECT_TRUE(j.contains("Home.willDisappear"));
    EXPECT_TRUE(j.contains("B.didAppear"));
    EXPECT_FALSE(j.contains("A.willAppear"));
    EXPECT_EQ(nav->topViewController(), b);
    nav->popViewController(false);
    // A loads only when the pop first brings it into sight, before any of its appear calls.
    EXPECT_EQ(take(), (QStringList{"A.didLoad", "B.willDisappear", "A.willAppear", "B.didDisappear",
                                   "A.didAppear", "B.destroyed"}));
}

TEST_F(ControllerTest, ModalOverTheStackIsDismissedWithCompletion)
{
    auto *detail = new Screen(QStringLiteral("Detail"), &journal);
    nav->pushViewController(detail, false);
    take();

    auto *login = new Screen(QStringLiteral("Login"), &journal);
    QPointer<Screen> watch(login);
    bool presentedDone = false;
    detail->presentViewController(login, true, [&] { presentedDone = true; });
    EXPECT_EQ(take(), (QStringList{"Login.didLoad", "Detail.willDisappear", "Login.willAppear",
                                   "Detail.didDisappear", "Login.didAppear"}));
    // The completion has run by the time take has settled.
    EXPECT_TRUE(presentedDone);
    // The whole stack presents; every screen of it reaches the presented one.
    EXPECT_EQ(nav->presentedViewController(), login);
    EXPECT_EQ(login->presentingViewController(), nav);
    EXPECT_EQ(TestSurface::presentedViewController(), login);
    EXPECT_EQ(TestSurface::topViewController(), login);
    EXPECT_EQ(login->view()->frame(), QRectF(0, 0, 320, kit::DeviceInfo::screenHeight()));

    // A second presentation from a presenting screen is refused.
    auto *other = new Screen(QStringLiteral("Other"), &journal);
    // The refused screen is not taken in. The test deletes it itself and clears the journal, so
    // Other's entries cannot reach the next check.
    detail->presentViewController(other, false);
    EXPECT_EQ(nav->presentedViewController(), login);
    delete other;
    journal.clear();

    int dismissed = 0;
    // Dismissal is asked of the presented screen itself. The completion must run exactly once, and
    // the presentation deletes the screen, which the null watch confirms.
    login->dismissViewController(true, [&] { ++dismissed; });   // asked of the presented screen itself
    EXPECT_EQ(take(), (QStringList{"Login.willDisappear", "Detail.willAppear", "Login.didDisappear",
                                   "Detail.didAppear", "Login.destroyed"}));
    EXPECT_EQ(dismissed, 1);
    EXPECT_FALSE(watch);
    EXPECT_EQ(nav->presentedViewController(), nullptr);
    EXPECT_EQ(TestSurface::presentedViewController(), nullptr);
    EXPECT_TRUE(detail->view()->isVisible());
}

TEST_F(ControllerTest, DismissingAScreenInsideAPresentedStack)
{
    auto *picker = new Screen(QStringLiteral("Picker"), &journal);
    auto *pickerNav = new NavigationController(picker);
    // The presented controller is itself a stack, and a second screen is pushed inside it.
    root->presentViewController(pickerNav, false);
    auto *step = new Screen(QStringLiteral("Step"), &journal);
    pickerNav->pushViewController(step, false);
    take();
    // A screen inside a presented stack reports the outer presenter, the fixture's stack, not the
    // stack that holds it.
    EXPECT_EQ(step->presentingViewController(), nav);
    bool done = false;
    // Dismissing from the inner screen removes the whole presented stack, so Picker is destroyed
    // along with Step.
    step->dismissViewController(false, [&] { done = true; });
    const QStringList j = take();
    EXPECT_TRUE(done);
    EXPECT_TRUE(j.contains("Step.willDisappear"));
    EXPECT_TRUE(j.contains("Home.didAppear"));
    EXPECT_TRUE(j.contains("Step.destroyed") && j.contains("Picker.destroyed"));
}

TEST_F(ControllerTest, AControllerWithItsOwnOwnerSurvivesAPop)
{
    QObject owner;
    auto *kept = new Screen(QStringLiteral("Kept"), &journal);
    // A Qt parent of its own keeps the popped screen alive. The pop only clears its navigation
    // controller.
    kept->setParent(&owner);
    nav->pushViewController(kept, false);
    nav->popViewController(false);
    const QStringList j = take();
    EXPECT_FALSE(j.contains("Kept.destroyed"));
    EXPECT_EQ(kept->parent(), &owner);
    EXPECT_EQ(kept->navigationController(), nullptr);
    nav->pushViewController(kept, false);   // and can be shown again
    EXPECT_TRUE(take().contains("Kept.didAppear"));
    // Returns the stack to the root before owner, on leaving scope, deletes kept as its Qt child.
    nav->popViewController(false);
    take();
}

TEST_F(ControllerTest, ShownSystemBarCarriesTitleAndBack)
{
    nav->setNavigationBarHidden(false);
    root->setTitle(QStringLiteral("首页"));
    auto *detail = new Screen(QStringLiteral("Detail"), &journal);
    detail->setTitle(QStringLiteral("详情"));
    nav->pushViewController(detail, false);
    take();
    NavigationBar *bar = nav->navigationBar();
    EXPECT_EQ(bar->titleLabel()->text(), QStringLiteral("详情"));
    // With the bar shown, the pushed screen's content starts 44 points down in window coordinates.
    EXPECT_EQ(detail->view()->convertPoint(QPointF(0, 0), nullptr), QPointF(0, 44));
    ASSERT_FALSE(bar->backButton()->isHidden());
    // A tap on the back button pops. Afterwards the bar shows the root's title, and the back
    // button hides again because nothing is below the root.
    EXPECT_TRUE(TestSurface::tap(bar->backButton()));
    take();
    EXPECT_EQ(nav->topViewController(), root);
    EXPECT_EQ(bar->titleLabel()->text(), QStringLiteral("首页"));
    EXPECT_TRUE(bar->backButton()->isHidden());
}

TEST_F(ControllerTest, HiddenSystemBarIsOnlyBuiltWhenAskedFor)
{
    // The fixture's stack hides its bar before it is shown: no bar exists.
    EXPECT_TRUE(nav->view()->findChildren<NavigationBar *>().isEmpty());
    // No bar exists, so the root's content sits at the window origin.
    EXPECT_EQ(root->view()->convertPoint(QPointF(0, 0), nullptr), QPointF(0, 0));
    // Asked for, it comes hidden, holding the top screen's title.
    root->setTitle(QStringLiteral("首页"));
    NavigationBar *bar = nav->navigationBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isHidden());
    // Asking a second time returns the same bar instead of building another one.
    EXPECT_EQ(nav->navigationBar(), bar);   // one bar, kept
    // A stack whose bar is shown later gets it on top of the screens, the content below it.
    auto *other = new NavigationController(new Screen(QStringLiteral("Other"), &journal));
    other->setNavigationBarHidden(true);
    Window w;
    w.setRootViewController(other);
    w.makeKeyAndVisible();
    ASSERT_TRUE(other->view()->findChildren<NavigationBar *>().isEmpty());
    other->setNavigationBarHidden(false);
    const QList<NavigationBar *> bars = other->view()->findChildren<NavigationBar *>();
    ASSERT_EQ(bars.size(), 1);
    EXPECT_FALSE(bars.first()->isHidden());
    EXPECT_EQ(other->view()->subviews().last(), bars.first());
    EXPECT_EQ(other->topViewController()->view()->convertPoint(QPointF(0, 0), nullptr), QPointF(0, 44));
    EXPECT_TRUE(bars.first()->backButton()->isHidden());
}

TEST_F(ControllerTest, TransitionsMoveAtRealSpeedAndEndInPlace)
{
    // Unlike settle, this lets a transition be seen mid-flight and then waited for in real time.
    TimeScale::setFactor(0.2);   // animations run, five times faster
    auto *detail = new Screen(QStringLiteral("Detail"), &journal);
    nav->pushViewController(detail, true);
    EXPECT_TRUE(nav->isTransitioning());
    // Mid-push, the incoming view's on-screen frame is still offset to the right, and didAppear
    // has not yet been written.
    EXPECT_GT(detail->view()->presentationFrame().x(), 0);   // comes in from the right
    EXPECT_FALSE(journal.contains("Detail.didAppear"));
    ASSERT_TRUE(test::waitUntil([&] { return journal.contains("Detail.didAppear"); }));
    EXPECT_FALSE(nav->isTransitioning());
    EXPECT_EQ(detail->view()->presentationFrame(), QRectF(0, 0, 320, kit::DeviceInfo::screenHeight()));

    auto *modal = new Screen(QStringLiteral("Modal"), &journal);
    bool shown = false;
    detail->presentViewController(modal, true, [&] { shown = true; });
    // The presented view starts below its final place and rises into it.
    EXPECT_GT(modal->view()->presentationFrame().y(), 0);   // slides up from below
    ASSERT_TRUE(test::waitUntil([&] { return shown; }));
    EXPECT_EQ(modal->view()->presentationFrame(), QRectF(0, 0, 320, kit::DeviceInfo::screenHeight()));
    bool gone = false;
    modal->dismissViewController(true, [&] { gone = true; });
    ASSERT_TRUE(test::waitUntil([&] { return gone; }));
    EXPECT_TRUE(detail->isVisible());

    // A pop requested while a push still moves finishes the push first.
    journal.clear();
    auto *third = new Screen(QStringLiteral("Third"), &journal);
    nav->pushViewController(third, true);
    nav->popViewController(true);
    ASSERT_TRUE(test::waitUntil([&] { return journal.contains("Third.destroyed"); }));
    EXPECT_EQ(journal.mid(0, 5), (QStringList{"Third.didLoad", "Detail.willDisappear", "Third.willAppear",
                                              "Detail.didDisappear", "Third.didAppear"}));
    EXPECT_EQ(nav->topViewController(), detail);
    EXPECT_TRUE(detail->view()->isVisible());
    // Even after an interrupted push, the frame comes back to the full window rectangle.
    EXPECT_EQ(detail->view()->frame(), QRectF(0, 0, 320, kit::DeviceInfo::screenHeight()));
}

TEST_F(ControllerTest, PresentingFromViewDidLoadWaitsUntilTheScreenAppears)
{
    // A home screen that presents its login screen as soon as it has loaded.
    struct Home : Screen {
        using Screen::Screen;
        // A separate pointer is needed because the base class keeps its journal private. It must
        // be set before the stack is attached, since viewDidLoad runs at that moment.
        QStringList *j = nullptr;
        void viewDidLoad() override
        {
            Screen::viewDidLoad();
            // The presentation is asked for before Home is in sight. The expected journal shows it
            // running only after Home.didAppear, with the completion last.
            presentViewController(new Screen(QStringLiteral("Login"), j), false, [this] { j->append("presented"); });
        }
    };
    QStringList j;
    Window w;
    auto *home = new Home(QStringLiteral("Home"), &j);
    home->j = &j;
    auto *stack = new NavigationController(home);
    w.setRootViewController(stack);
    w.makeKeyAndVisible();
    settle();
    EXPECT_EQ(j, (QStringList{"Home.didLoad", "Home.willAppear", "Home.didAppear", "Login.didLoad",
                              "Home.willDisappear", "Login.willAppear", "Home.didDisappear", "Login.didAppear",
                              "presented"}));
    // The presented screen becomes a Qt child of the stack, which matches the stack being the
    // presenter.
    EXPECT_EQ(stack->presentedViewController()->parent(), stack);
    window->makeKeyWindow();
}

TEST_F(ControllerTest, DismissingFromBelowTakesTheWholeChain)
{
    auto *b = new Screen(QStringLiteral("B"), &journal);
    auto *c = new Screen(QStringLiteral("C"), &journal);
    // Settles so that B's presentation has finished before C is presented from B.
    root->presentViewController(b, false);
    settle();
    b->presentViewController(c, false);
    take();
    EXPECT_EQ(TestSurface::presentedViewController(), c);
    bool done = false;
    // Asked of the bottom screen, dismissal takes both B and C and runs the completion once the
    // chain is gone.
    root->dismissViewController(true, [&] { done = true; });
    const QStringList j = take();
    EXPECT_TRUE(done);
    EXPECT_TRUE(j.contains("C.destroyed") && j.contains("B.destroyed"));
    // Home reappears once: its first two entries are a single willAppear followed by didAppear.
    EXPECT_EQ(j.filter("Home.").mid(0, 2), (QStringList{"Home.willAppear", "Home.didAppear"}));
    EXPECT_EQ(TestSurface::presentedViewController(), nullptr);
    EXPECT_EQ(TestSurface::topViewController(), root);
}
