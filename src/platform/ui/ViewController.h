#pragma once
// Screens (UIViewController), the navigation stack (UINavigationController) and the window.
//
// Life cycle: view() builds the view on first use (loadView, then viewDidLoad). Appearance
// calls come in pairs around every transition: viewWillAppear / viewDidAppear on the screen
// coming into sight, viewWillDisappear / viewDidDisappear on the one leaving, in the order
// leaving-will, coming-will, leaving-did, coming-did.
//
// Ownership: a controller pushed or presented without a QObject parent is adopted by its
// navigation controller or presenter and deleted (deleteLater) after it is popped or dismissed;
// a controller with an owner of its own is left to that owner. Keep a QPointer to learn when a
// controller is gone.
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace kit {

class NavigationController;
class Window;

class ViewController : public QObject {
    Q_OBJECT
public:
    explicit ViewController(QObject *parent = nullptr);
    ~ViewController() override;

    // The root view, loaded on first use.
    View *view();
    bool isViewLoaded() const { return view_ != nullptr; }
    // Replaces the root view (from loadView); the controller owns it.
    void setView(View *view);

    QString title() const { return title_; }
    void setTitle(const QString &title);

    // The navigation controller this screen is in (directly or through its parents), or null.
    NavigationController *navigationController() const;
    ViewController *parentViewController() const { return parent_; }

    // Modal presentation: the presented screen covers the window, sliding up when animated.
    // A controller that already presents one refuses another (logged) and calls nothing back.
    // A screen not yet in a window (presenting from viewDidLoad) presents once it has appeared.
    // completion runs after the presented screen's viewDidAppear.
    void presentViewController(ViewController *controller, bool animated, std::function<void()> completion = {});
    // Dismisses the screen this one presents; called on a presented screen (or a screen inside
    // one) that presents nothing, dismisses that screen itself. completion runs after the
    // uncovered screen's viewDidAppear.
    void dismissViewController(bool animated, std::function<void()> completion = {});
    ViewController *presentedViewController() const { return presented_; }
    // The screen that presented this one (or the one its parent was presented by).
    ViewController *presentingViewController() const;
    // Whether the screen is in sight (between viewDidAppear and viewWillDisappear).
    bool isVisible() const { return appearance_ == Appearance::Appeared; }
    bool isBeingPresented() const { return beingPresented_; }
    bool isBeingDismissed() const { return beingDismissed_; }
    // Whether this screen's view is in a window.
    bool isViewInWindow() const;

    // Appearance forwarding of containers: override to pass calls to children (the layer does it
    // for navigation controllers).
    virtual void beginAppearanceTransition(bool appearing, bool animated);
    virtual void endAppearanceTransition();

protected:
    // Creates the view; default: an empty white view of the window's size. Override to build one.
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool) {}
    virtual void viewDidAppear(bool) {}
    virtual void viewWillDisappear(bool) {}
    virtual void viewDidDisappear(bool) {}
    // The view's size changed; place subviews.
    virtual void viewWillLayoutSubviews() {}

private:
    friend class NavigationController;
    friend class Window;
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
    void adoptChild(ViewController *child);
    void releaseChild(ViewController *child);
    ViewController *presentationRoot();

    QPointer<View> view_;
    QString title_;
    QPointer<ViewController> parent_;
    QPointer<ViewController> presented_;
    QPointer<ViewController> presenting_;
    Appearance appearance_ = Appearance::Disappeared;
    bool pendingAnimated_ = false;
    bool beingPresented_ = false;
    bool beingDismissed_ = false;
    bool loadingView_ = false;
    QPointer<ViewController> pendingPresentation_;
    bool pendingPresentationAnimated_ = false;
    std::function<void()> pendingPresentationCompletion_;
};

// The system bar of a navigation controller (hidden on the app's main stack; every screen there
// draws its own). Shows the top screen's title and a back button when there is a screen to go back to.
class NavigationBar : public View {
    Q_OBJECT
public:
    explicit NavigationBar(const QRectF &frame, View *parent = nullptr);
    Label *titleLabel() const { return title_; }
    Button *backButton() const { return back_; }
    void setBackgroundImage(const QImage &image);
    void drawRect(QPainter &painter, const QRectF &rect) override;

private:
    Label *title_;
    Button *back_;
    QImage background_;
};

class NavigationController : public ViewController {
    Q_OBJECT
public:
    explicit NavigationController(ViewController *root = nullptr, QObject *parent = nullptr);

    QList<ViewController *> viewControllers() const;
    // Replaces the stack; the new top appears (and the old one disappears) when in sight.
    void setViewControllers(const QList<ViewController *> &controllers, bool animated = false);
    ViewController *topViewController() const;
    // The top screen, or what it presents.
    ViewController *visibleViewController() const;

    void pushViewController(ViewController *controller, bool animated);
    // Returns the popped screen (deleted on a later loop turn when the stack owned it), or null at the root.
    ViewController *popViewController(bool animated);
    QList<ViewController *> popToViewController(ViewController *controller, bool animated);
    QList<ViewController *> popToRootViewController(bool animated);

    bool isNavigationBarHidden() const { return barHidden_; }
    void setNavigationBarHidden(bool hidden, bool animated = false);
    NavigationBar *navigationBar();
    // Whether a push or pop is running.
    bool isTransitioning() const { return transitioning_; }

    void beginAppearanceTransition(bool appearing, bool animated) override;
    void endAppearanceTransition() override;

protected:
    void loadView() override;
    void viewWillLayoutSubviews() override;

private:
    friend class ViewController;
    void transition(ViewController *from, ViewController *to, bool animated, bool forward,
                    QList<ViewController *> removed);
    void finishRunningTransition();
    void updateBar();
    void makeBar();
    QRectF contentFrame() const;

    QList<QPointer<ViewController>> stack_;
    NavigationBar *bar_ = nullptr;
    View *container_ = nullptr;
    bool barHidden_ = false;
    bool transitioning_ = false;
    std::function<void()> finishTransition_;
};

// The one top-level window: 320 points wide, 568 high (480 with kit::Config "screen/height").
class Window : public View {
    Q_OBJECT
public:
    explicit Window(const QRectF &frame = screenBounds());
    ~Window() override;

    // The screen's size in points, from the settings.
    static QRectF screenBounds();
    // The window most recently made key that still exists (null when none).
    static Window *keyWindow();

    ViewController *rootViewController() const { return root_; }
    // Sets the root screen; the window owns it when it has no owner.
    void setRootViewController(ViewController *controller);
    void makeKeyAndVisible();
    void makeKeyWindow();
    bool isKeyWindow() const { return keyWindow() == this; }

    // Overlays (alerts, busy tips, toasts) stay above every screen, presented ones included.
    void addOverlay(View *overlay);
    QList<View *> overlays() const;
    // Adds a screen view below the overlays (used for presentation).
    void addContentView(View *view);
    // The top-most presented screen, else the root.
    ViewController *topViewController() const;

    // The way the phone is held. Turned to landscape, the window is the screen's height wide and
    // 320 points high, and the root screen's view (with whatever follows its size) takes the new
    // size; turned back, everything takes its portrait size again. Pages that need the width
    // (a signature) turn it when they appear and turn it back when they go.
    enum class Orientation { Portrait, Landscape };
    Orientation orientation() const { return orientation_; }
    void setOrientation(Orientation orientation);
    // The window's frame for an orientation.
    static QRectF boundsForOrientation(Orientation orientation);

private:
    QPointer<ViewController> root_;
    Orientation orientation_ = Orientation::Portrait;
};

} // namespace kit
