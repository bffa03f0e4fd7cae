/*
 * Builds a screen layer on top of View: controllers build their views on first use, track a
 * four-state appearance cycle, and present and dismiss screens that fill the window. A navigation
 * controller slides a stack of screens inside a container below an optional bar. Presentation
 * always starts from the top of a controller's parent chain (its presentation root), and the
 * presented view goes into that root's window below any overlays. A root not yet in a window keeps
 * one waiting presentation and replays it after its viewDidAppear. Push, pop and stack replacement
 * all go through transition(), which stores a one-shot finisher that a new call runs first. A
 * controller adopted by a container is deleted with deleteLater when removed, while one owned
 * elsewhere only has its view detached.
 */
#include "platform/ui/ViewController.h"

#include "platform/Config.h"
#include "platform/RunLoop.h"

#include <QDebug>
#include <QPainter>

namespace kit {

namespace {
// Duration shared by the present, dismiss, push and pop slides; when not animated, or when
// View::animationsRun() is false, a zero duration is passed instead.
constexpr double kTransitionSeconds = 0.3;
// Makes a screen's view follow its container's size in both directions.
constexpr unsigned kFill = FlexibleWidth | FlexibleHeight;

// Deletes a controller the container adopted; one with an owner of its own is left alone.
void releaseIfOwnedBy(ViewController *c, QObject *owner)
{
    // A null controller is ignored, so callers can pass QPointers that have already cleared.
    if (!c)
        return;
    // Only a controller whose QObject parent is exactly owner counts as adopted; clearing the
    // parent first keeps the owner's own destruction from deleting it before deleteLater runs.
    if (c->parent() == owner) {
        c->setParent(nullptr);
        c->deleteLater();
    } else if (c->isViewLoaded()) {
        // A controller owned elsewhere survives, but its view is taken out of its superview so it
        // stops drawing there.
        c->view()->removeFromSuperview();
    }
}
} // namespace

// --- ViewController ---------------------------------------------------------------------------

ViewController::ViewController(QObject *parent) : QObject(parent) {}

// view_ is a QPointer, so a view already destroyed elsewhere is skipped rather than deleted twice.
ViewController::~ViewController()
{
    // A presented screen we adopted is a QObject child and goes with us, its view with it.
    if (view_)
        delete view_.data();
}

// Builds the view at most once: loadView may install one through setView; if it installs none, a
// white view of the screen bounds is used, and viewDidLoad runs after the loading flag is cleared.
View *ViewController::view()
{
    // loadingView_ stops a loadView that calls view() from recursing; such a call returns whatever
    // setView has installed so far, which may be null.
    if (!view_ && !loadingView_) {
        loadingView_ = true;
        loadView();
        if (!view_) {
            auto *v = new View(Window::screenBounds());
            v->setBackgroundColor(Qt::white);
            setView(v);
        }
        loadingView_ = false;
        // viewDidLoad sees the final view, so it can call view() freely.
        viewDidLoad();
    }
    return view_;
}

void ViewController::setView(View *view)
{
    // Setting the same view again does nothing; a different earlier view is deleted with
    // deleteLater rather than at once.
    if (view_ == view)
        return;
    if (view_)
        view_->deleteLater();
    view_ = view;
}

void ViewController::loadView()
{
    auto *v = new View(Window::screenBounds());
    v->setBackgroundColor(Qt::white);
    setView(v);
}

void ViewController::setTitle(const QString &title)
{
    title_ = title;
    // Only a screen inside a navigation controller refreshes the bar, and updateBar shows the top
    // screen's title, so a retitled screen lower in the stack shows its title only once it is on
    // top.
    if (NavigationController *nav = navigationController())
        nav->updateBar();
}

NavigationController *ViewController::navigationController() const
{
    // Walks parent_ links set by adoptChild, not QObject parents, so a presented screen whose
    // QObject parent is its presenter is not counted as inside the presenter's stack.
    for (ViewController *p = parent_; p; p = p->parent_)
        if (auto *nav = qobject_cast<NavigationController *>(p))
            return nav;
    return nullptr;
}

ViewController *ViewController::presentingViewController() const
{
    // Falls back through parent_, so a screen pushed inside a presented navigation controller
    // reports the screen that presented the whole stack.
    if (presenting_)
        return presenting_;
    return parent_ ? parent_->presentingViewController() : nullptr;
}

bool ViewController::isViewInWindow() const
{
    // Never loads the view; returns false before loading.
    return view_ && view_->window() != nullptr;
}

// The top of the parent_ chain; presentation state lives there, so presenting from a screen inside
// a stack covers the whole stack.
ViewController *ViewController::presentationRoot()
{
    ViewController *c = this;
    while (c->parent_)
        c = c->parent_;
    return c;
}

void ViewController::beginAppearanceTransition(bool appearing, bool animated)
{
    // animated is stored before the early returns, so the later did-callback always gets the last
    // value passed.
    pendingAnimated_ = animated;
    if (appearing) {
        // A repeat call for a direction already underway or finished returns early, so each
        // will-callback fires once per transition.
        if (appearance_ == Appearance::Appeared || appearance_ == Appearance::Appearing)
            return;
        appearance_ = Appearance::Appearing;
        // Appearing forces the view to load, so viewWillAppear can rely on it.
        view();
        viewWillAppear(animated);
    } else {
        if (appearance_ == Appearance::Disappeared || appearance_ == Appearance::Disappearing)
            return;
        appearance_ = Appearance::Disappearing;
        viewWillDisappear(animated);
    }
}

void ViewController::endAppearanceTransition()
{
    // Completes only a transition in progress; in a settled state nothing happens. Example:
    // Disappeared, begin(true) gives Appearing, end gives Appeared and viewDidAppear.
    if (appearance_ == Appearance::Appearing) {
        appearance_ = Appearance::Appeared;
        viewDidAppear(pendingAnimated_);
        // A presentation deferred because the screen had no window is replayed through
        // onMainThread; both screens are held by QPointer, so the replay is dropped if either was
        // deleted.
        if (pendingPresentation_) {
            QPointer<ViewController> self(this), next(pendingPresentation_);
            const bool animated = pendingPresentationAnimated_;
            auto completion = std::move(pendingPresentationCompletion_);
            // The slot is cleared before the replay, so presentViewController can store a new
            // waiting presentation if the screen is still windowless.
            pendingPresentation_ = nullptr;
            onMainThread([self, next, animated, completion] {
                if (self && next)
                    self->presentViewController(next, animated, completion);
            });
        }
    } else if (appearance_ == Appearance::Disappearing) {
        appearance_ = Appearance::Disappeared;
        viewDidDisappear(pendingAnimated_);
    }
}

void ViewController::presentViewController(ViewController *controller, bool animated, std::function<void()> completion)
{
    // Null and self-presentation are ignored without a log.
    if (!controller || controller == this)
        return;
    ViewController *root = presentationRoot();
    // One presented screen per root; a second request is logged and its completion never runs.
    if (root->presented_) {
        qWarning() << "kit: a screen that already presents one cannot present another; ignored";
        return;
    }
    // A controller that is already presented or already a child in a container is refused.
    if (controller->presenting_ || controller->parent_) {
        qWarning() << "kit: the screen to present is already shown elsewhere; ignored";
        return;
    }
    // isViewLoaded is checked first, so asking for the window never triggers loadView.
    Window *window = root->isViewLoaded() ? root->view()->window() : nullptr;
    if (!window) {
        // Not in a window yet: present once the screen has appeared.
        if (root->pendingPresentation_) {
            qWarning() << "kit: a presentation is already waiting for this screen; ignored";
            return;
        }
        // Only one presentation may wait; adopting the controller now ties an unowned one's
        // lifetime to the root even if the replay never happens.
        root->pendingPresentation_ = controller;
        root->pendingPresentationAnimated_ = animated;
        root->pendingPresentationCompletion_ = std::move(completion);
        if (!controller->parent())
            controller->setParent(root);
        return;
    }
    // The links are set before any callbacks, so the presented screen already sees its presenter
    // in viewWillAppear.
    root->presented_ = controller;
    controller->presenting_ = root;
    if (!controller->parent())
        controller->setParent(root);
    controller->beingPresented_ = true;

    View *v = controller->view();
    // The target rectangle is the window's size at the origin, so the presented view fills the
    // window whatever the root's own frame is.
    const QRectF full(QPointF(0, 0), window->frame().size());
    v->setAutoresizingMask(kFill);
    window->addContentView(v);
    v->setHidden(false);
    // The root goes through disappearance only if it is visible or coming in. Begin order: the
    // root's viewWillDisappear, then the presented screen's viewWillAppear.
    const bool covering = root->isVisible() || root->appearance_ == Appearance::Appearing;
    if (covering)
        root->beginAppearanceTransition(false, animated);
    controller->beginAppearanceTransition(true, animated);

    QPointer<ViewController> presented(controller), presenter(root);
    // With motion, the view starts one full height lower (at y = 568 for a 568-point window) and
    // slides to y = 0; otherwise the zero-duration animation just sets the final frame.
    const bool moving = animated && View::animationsRun();
    if (moving)
        v->setFrame(full.translated(0, full.height()));
    View::animate(moving ? kTransitionSeconds : 0, 0, AnimationCurveEaseOut,
        [v, full] { v->setFrame(full); },
        [presented, presenter, covering, completion](bool) {
            // End calls follow the begin order: the presenter's viewDidDisappear, then the
            // presented screen's viewDidAppear, then completion.
            if (presenter && covering) {
                presenter->endAppearanceTransition();
                // The covered screen leaves the window's drawing until it is uncovered.
                if (presenter->isViewLoaded() && presenter->presented_ == presented)
                    presenter->view()->setHidden(true);
            }
            if (presented) {
                presented->endAppearanceTransition();
                presented->beingPresented_ = false;
            }
            // completion runs even if both screens were deleted during the slide.
            if (completion)
                completion();
        });
}

void ViewController::dismissViewController(bool animated, std::function<void()> completion)
{
    // A screen that presents nothing hands the call up, first to its container parent, else to its
    // presenter, which then dismisses it; with neither, completion is dropped.
    if (!presented_) {
        if (parent_) {
            parent_->dismissViewController(animated, std::move(completion));
            return;
        }
        if (presenting_) {
            presenting_->dismissViewController(animated, std::move(completion));
            return;
        }
        return;
    }
    ViewController *target = presented_;
    // A dismissal already running for this target is ignored, and its completion never runs.
    if (target->beingDismissed_)
        return;
    // Screens presented on top of the one dismissed go with it, without being seen.
    QList<QPointer<ViewController>> chain;
    // Collects the dismissed screen and every screen stacked above it. Example: A presents B,
    // which presents C; dismissing on A gives chain [B, C].
    for (ViewController *c = target; c; c = c->presented_)
        chain.append(c);
    // Walks from the top down to index 1, tearing each upper screen down without animation. Index
    // 0, the target, is left for the slide. For [B, C]: C ends its appearance, B's link is
    // cleared, and C is released if B adopted it.
    for (int i = int(chain.size()) - 1; i > 0; --i) {
        ViewController *c = chain.at(i);
        // Entries are QPointers and may have cleared if a callback deleted a screen.
        if (!c)
            continue;
        ViewController *below = chain.at(i - 1);
        c->beginAppearanceTransition(false, false);
        c->endAppearanceTransition();
        below->presented_ = nullptr;
        c->presenting_ = nullptr;
        if (c->isViewLoaded())
            c->view()->setHidden(true);
        releaseIfOwnedBy(c, below);
    }
    target->beingDismissed_ = true;
    View *v = target->view();
    // The presenter's view, hidden while it was covered, is shown again so it is visible beneath
    // the sliding view.
    if (isViewLoaded())
        view()->setHidden(false);
    v->setHidden(false);
    // The presenter comes back in only if it is not already Appeared. Begin order: the dismissed
    // screen's viewWillDisappear, then the presenter's viewWillAppear.
    const bool uncovering = appearance_ != Appearance::Appeared;
    target->beginAppearanceTransition(false, animated);
    if (uncovering)
        beginAppearanceTransition(true, animated);

    QPointer<ViewController> presenter(this), dismissed(target);
    const bool moving = animated && View::animationsRun();
    // The slide moves the view down by its own height from its current frame; without motion the
    // block changes nothing and only the completion matters.
    const QRectF f = v->frame();
    View::animate(moving ? kTransitionSeconds : 0, 0, AnimationCurveEaseIn,
        [v, f, moving] {
            if (moving)
                v->setFrame(f.translated(0, f.height()));
        },
        [presenter, dismissed, uncovering, completion](bool) {
            // End order: the dismissed screen's viewDidDisappear, the presenter's link cleared,
            // the presenter's viewDidAppear, then release and completion.
            if (dismissed) {
                dismissed->endAppearanceTransition();
                dismissed->beingDismissed_ = false;
                if (dismissed->isViewLoaded())
                    dismissed->view()->setHidden(true);
            }
            if (presenter) {
                // presented_ stays set until here, so during the slide the presenter still refuses
                // a new presentation.
                presenter->presented_ = nullptr;
                if (uncovering)
                    presenter->endAppearanceTransition();
            }
            if (dismissed) {
                dismissed->presenting_ = nullptr;
                // The dismissed screen is deleted only if the presenter adopted it; otherwise its
                // view is removed from its superview.
                releaseIfOwnedBy(dismissed, presenter);
            }
            if (completion)
                completion();
        });
}

void ViewController::adoptChild(ViewController *child)
{
    // The container link is always set, but the QObject parent only when there is none, so an
    // externally owned controller keeps its owner and the container never deletes it.
    child->parent_ = this;
    if (!child->parent())
        child->setParent(this);
}

void ViewController::releaseChild(ViewController *child)
{
    if (!child)
        return;
    // Clears the container link only if it still points here, then deletes or detaches the
    // controller through releaseIfOwnedBy.
    if (child->parent_ == this)
        child->parent_ = nullptr;
    releaseIfOwnedBy(child, this);
}

// --- NavigationBar ----------------------------------------------------------------------------

NavigationBar::NavigationBar(const QRectF &frame, View *parent) : View(frame, parent)
{
    setBackgroundColor(QColor(38, 45, 48));
    // The title is inset 60 points on each side, matching the 60-point back button, and widens
    // with the bar.
    title_ = new Label(QRectF(60, 0, frame.width() - 120, frame.height()), this);
    title_->setFont(boldSystemFont(19));
    title_->setTextColor(Qt::white);
    title_->setTextAlignment(TextAlignment::Center);
    title_->setAutoresizingMask(FlexibleWidth);
    back_ = new Button(QRectF(0, 0, 60, frame.height()), this);
    back_->setTitle(QStringLiteral("返回"));
    back_->setTitleColor(QColor(30, 185, 243));
    back_->setTitleColor(QColor(19, 100, 144), ControlState::Highlighted);
    back_->titleLabel()->setFont(systemFont(17));
    setAutoresizingMask(FlexibleWidth);
}

void NavigationBar::setBackgroundImage(const QImage &image)
{
    background_ = image;
    // update() asks for a repaint, so drawRect picks up the new image.
    update();
}

void NavigationBar::drawRect(QPainter &painter, const QRectF &rect)
{
    // With no image set, only the background color shows.
    if (!background_.isNull())
        drawImage(painter, background_, rect);
}

// --- NavigationController ---------------------------------------------------------------------

NavigationController::NavigationController(ViewController *root, QObject *parent) : ViewController(parent)
{
    // A null root leaves the stack empty; a non-null root is adopted like any pushed screen.
    if (root) {
        adoptChild(root);
        stack_.append(root);
    }
}

QList<ViewController *> NavigationController::viewControllers() const
{
    QList<ViewController *> out;
    // stack_ holds QPointers, so screens deleted elsewhere are skipped rather than returned as
    // null.
    for (const auto &c : stack_)
        if (c)
            out.append(c);
    return out;
}

ViewController *NavigationController::topViewController() const
{
    // Searches downward past cleared entries, so the top is the highest screen still alive.
    for (int i = int(stack_.size()) - 1; i >= 0; --i)
        if (stack_.at(i))
            return stack_.at(i);
    return nullptr;
}

ViewController *NavigationController::visibleViewController() const
{
    ViewController *top = topViewController();
    // Starts from what the navigation controller itself presents, else its top screen, and follows
    // presented_ links to the last one.
    ViewController *c = presentedViewController() ? presentedViewController() : top;
    while (c && c->presentedViewController())
        c = c->presentedViewController();
    return c;
}

QRectF NavigationController::contentFrame() const
{
    // Before the view exists, the answer is the full screen bounds.
    if (!isViewLoaded())
        return Window::screenBounds();
    // view() is non-const; the view is already loaded here, so nothing is built.
    const QRectF b = const_cast<NavigationController *>(this)->view()->bounds();
    // The bar takes a fixed 44 points. Example: 320x568 bounds give a content frame of (0, 44,
    // 320, 524), or the whole 320x568 when the bar is hidden.
    return barHidden_ ? QRectF(QPointF(0, 0), b.size()) : QRectF(0, 44, b.width(), b.height() - 44);
}

void NavigationController::loadView()
{
    auto *root = new View(Window::screenBounds());
    root->setBackgroundColor(Qt::black);
    // setView must come before contentFrame, which reads the loaded view's bounds; called earlier,
    // it would return the full screen and ignore the bar.
    container_ = new View(QRectF(QPointF(0, 0), root->frame().size()), root);
    container_->setAutoresizingMask(kFill);
    setView(root);
    container_->setFrame(contentFrame());
    // A hidden bar is only built when someone asks for it: most stacks never show theirs.
    if (!barHidden_)
        makeBar();
    // Only the top screen's view is loaded and placed; lower screens build theirs when they are
    // shown.
    if (ViewController *top = topViewController()) {
        View *v = top->view();
        v->setAutoresizingMask(kFill);
        container_->addSubview(v);
        v->setFrame(QRectF(QPointF(0, 0), container_->frame().size()));
        v->setHidden(false);
    }
    updateBar();
}

// Does nothing; sizes follow through the autoresizing masks on the container and the screen views.
void NavigationController::viewWillLayoutSubviews() {}

void NavigationController::makeBar()
{
    // The bar is a subview of the root view at its top edge, and its back button pops with
    // animation.
    View *root = view();
    bar_ = new NavigationBar(QRectF(0, 0, root->width(), 44), root);
    bar_->backButton()->addTarget(this, [this] { popViewController(true); });
    bar_->setHidden(barHidden_);
    updateBar();
}

NavigationBar *NavigationController::navigationBar()
{
    // Loads the view first, so the bar can be built even while hidden; it keeps the hidden flag.
    view();
    if (!bar_)
        makeBar();
    return bar_;
}

void NavigationController::setNavigationBarHidden(bool hidden, bool)
{
    // The animated argument is not used, so the change is immediate. Before the view loads only
    // the flag is stored, and loadView applies it.
    barHidden_ = hidden;
    if (!isViewLoaded())
        return;
    if (bar_)
        bar_->setHidden(hidden);
    else if (!hidden)
        makeBar();
    container_->setFrame(contentFrame());
}

void NavigationController::updateBar()
{
    if (!bar_)
        return;
    ViewController *top = topViewController();
    bar_->titleLabel()->setText(top ? top->title() : QString());
    // The back button shows only with two or more entries; the count includes entries whose
    // QPointer has cleared.
    bar_->backButton()->setHidden(stack_.size() < 2);
}

void NavigationController::beginAppearanceTransition(bool appearing, bool animated)
{
    ViewController::beginAppearanceTransition(appearing, animated);
    // Forwards to the top screen only; lower screens in the stack get no appearance calls.
    if (ViewController *top = topViewController())
        top->beginAppearanceTransition(appearing, animated);
}

void NavigationController::endAppearanceTransition()
{
    ViewController::endAppearanceTransition();
    if (ViewController *top = topViewController())
        top->endAppearanceTransition();
}

void NavigationController::finishRunningTransition()
{
    // Moves the finisher out before calling it, so a re-entrant call finds nothing to run.
    if (transitioning_ && finishTransition_) {
        auto fn = std::move(finishTransition_);
        finishTransition_ = nullptr;
        fn();
    }
}

// Puts to's view in the container, fires the begin calls when the stack is in sight, and stores a
// finisher that settles frames, ends appearances and releases removed screens; the animation
// completion runs it, unless finishRunningTransition has run it earlier.
void NavigationController::transition(ViewController *from, ViewController *to, bool animated, bool forward,
                                      QList<ViewController *> removed)
{
    const bool inSight = isVisible() || appearance_ == Appearance::Appearing;
    // Without a view nothing is shown, so removed screens are released at once and no appearance
    // calls happen.
    if (!isViewLoaded()) {
        for (ViewController *c : removed)
            releaseChild(c);
        return;
    }
    View *toView = to ? to->view() : nullptr;
    const QRectF full(QPointF(0, 0), container_->frame().size());
    if (toView) {
        toView->setAutoresizingMask(kFill);
        container_->addSubview(toView);
        toView->setHidden(false);
        toView->setFrame(full);
    }
    View *fromView = from && from->isViewLoaded() ? from->view() : nullptr;
    // Going back, the leaving view is raised above the uncovered one so it slides off to the right
    // over it.
    if (fromView && !forward)
        container_->bringSubviewToFront(fromView);
    transitioning_ = true;
    // Appearance calls happen only while the navigation controller is visible or appearing.
    if (inSight) {
        if (from)
            from->beginAppearanceTransition(false, animated);
        if (to)
            to->beginAppearanceTransition(true, animated);
    }
    updateBar();

    QPointer<ViewController> fromP(from), toP(to);
    QList<QPointer<ViewController>> gone;
    for (ViewController *c : removed)
        gone.append(c);
    // done guards against a second run, since the finisher is both stored in finishTransition_ and
    // called by the animation completion.
    auto done = std::make_shared<bool>(false);
    QPointer<NavigationController> self(this);
    finishTransition_ = [self, fromP, toP, gone, inSight, done, full] {
        if (*done || !self)
            return;
        *done = true;
        self->transitioning_ = false;
        self->finishTransition_ = nullptr;
        // The container's size now: a screen that turned the window while appearing (or one that
        // turned it back while leaving) changed it during the transition.
        const QRectF now = self->container_ ? QRectF(QPointF(0, 0), self->container_->frame().size()) : full;
        if (fromP && fromP->isViewLoaded()) {
            fromP->view()->finishAnimations();
            fromP->view()->setHidden(true);
            // The leaving view is hidden and reset to the full frame, so it is in place if shown
            // again.
            fromP->view()->setFrame(now);
        }
        if (toP && toP->isViewLoaded()) {
            toP->view()->finishAnimations();
            toP->view()->setFrame(now);
        }
        if (inSight) {
            if (fromP)
                fromP->endAppearanceTransition();
            if (toP)
                toP->endAppearanceTransition();
        }
        // Removed screens are released only after their disappear calls.
        for (const auto &c : gone)
            self->releaseChild(c);
    };
    const bool moving = animated && View::animationsRun();
    const qreal w = full.width();
    // Push: the new view starts one width to the right (x = 320) and the old one moves to x =
    // -320/3, about -106.7. Pop mirrors this: the new view starts at about -106.7 and the old one
    // leaves to x = 320.
    if (moving) {
        if (toView)
            toView->setFrame(forward ? full.translated(w, 0) : full.translated(-w / 3, 0));
    }
    // The copy keeps the finisher callable after finishTransition_ is cleared.
    auto finish = finishTransition_;
    View::animate(moving ? kTransitionSeconds : 0, 0, AnimationCurveEaseInOut,
        [toView, fromView, full, forward, w, moving] {
            if (!moving)
                return;
            if (toView)
                toView->setFrame(full);
            if (fromView)
                fromView->setFrame(forward ? full.translated(-w / 3, 0) : full.translated(w, 0));
        },
        [finish](bool) { finish(); });
}

void NavigationController::pushViewController(ViewController *controller, bool animated)
{
    // A null controller also lands here and logs the same message.
    if (!controller || stack_.contains(controller)) {
        qWarning() << "kit: pushing a screen that is already on the stack; ignored";
        return;
    }
    // A running transition is completed first, so from is the settled top.
    finishRunningTransition();
    ViewController *from = topViewController();
    adoptChild(controller);
    stack_.append(controller);
    transition(from, controller, animated, true, {});
}

ViewController *NavigationController::popViewController(bool animated)
{
    finishRunningTransition();
    // The root cannot be popped; at least two entries are needed.
    if (stack_.size() < 2)
        return nullptr;
    ViewController *from = topViewController();
    stack_.removeLast();
    // The popped screen is returned, but the finisher releases it, so an adopted one is deleted
    // later through deleteLater.
    transition(from, topViewController(), animated, false, {from});
    return from;
}

QList<ViewController *> NavigationController::popToViewController(ViewController *controller, bool animated)
{
    finishRunningTransition();
    // A screen not on the stack, or already on top, gives an empty list and no change. Example:
    // for stack [A, B, C], popping to A removes [B, C].
    const int i = int(stack_.indexOf(controller));
    if (i < 0 || i == stack_.size() - 1)
        return {};
    QList<ViewController *> removed;
    for (int k = i + 1; k < stack_.size(); ++k)
        if (stack_.at(k))
            removed.append(stack_.at(k));
    ViewController *from = topViewController();
    // mid(0, i + 1) keeps everything from the root up to and including the target.
    stack_ = stack_.mid(0, i + 1);
    transition(from, controller, animated, false, removed);
    return removed;
}

QList<ViewController *> NavigationController::popToRootViewController(bool animated)
{
    // An empty stack has no root to pop to.
    if (stack_.isEmpty())
        return {};
    return popToViewController(stack_.first(), animated);
}

void NavigationController::setViewControllers(const QList<ViewController *> &controllers, bool animated)
{
    finishRunningTransition();
    ViewController *from = topViewController();
    QList<ViewController *> removed;
    // Screens absent from the new list are released; screens in both lists keep their ownership.
    for (const auto &c : stack_)
        if (c && !controllers.contains(c.data()))
            removed.append(c);
    stack_.clear();
    for (ViewController *c : controllers) {
        adoptChild(c);
        stack_.append(c);
    }
    ViewController *to = topViewController();
    // If the top did not change, nothing animates: removed screens are released at once and the
    // bar is refreshed.
    if (to == from) {
        for (ViewController *c : removed)
            releaseChild(c);
        updateBar();
        return;
    }
    // forward is true when the old top stays somewhere in the new list, which gives the push
    // direction; otherwise the change slides like a pop.
    const bool forward = !removed.contains(from);
    // A screen that stays on the stack but leaves the top is hidden, not released.
    transition(from, to, animated, forward || !removed.contains(from), removed);
}

// --- Window -----------------------------------------------------------------------------------

namespace {
// Holds the key window weakly, so it reads null once that window is destroyed.
QPointer<Window> g_keyWindow;
} // namespace

Window::Window(const QRectF &frame) : View(frame, nullptr)
{
    setBackgroundColor(Qt::white);
    setWindowTitle(QStringLiteral("Miravo"));
    // The widget size is fixed to the frame; setOrientation changes it.
    setFixedSize(int(frame.width()), int(frame.height()));
}

Window::~Window()
{
    // The root screen goes with the window when the window owns it; its view is our child.
    if (root_ && root_->parent() == this)
        delete root_.data();
}

QRectF Window::screenBounds()
{
    const int h = Config::value(QStringLiteral("screen/height"), 568).toInt();
    // Only a setting of exactly 480 gives 480; any other value gives 568, and the width is always
    // 320.
    return QRectF(0, 0, 320, h == 480 ? 480 : 568);
}

Window *Window::keyWindow()
{
    return g_keyWindow;
}

void Window::setRootViewController(ViewController *controller)
{
    if (root_ == controller)
        return;
    // When the window is visible, the old root runs an unanimated disappear pair before it is
    // detached, and the window deletes it only if it owns it.
    if (root_) {
        if (isVisible()) {
            root_->beginAppearanceTransition(false, false);
            root_->endAppearanceTransition();
        }
        ViewController *old = root_;
        root_ = nullptr;
        releaseIfOwnedBy(old, this);
    }
    root_ = controller;
    if (!controller)
        return;
    // The window adopts only a controller with no owner of its own.
    if (!controller->parent())
        controller->setParent(this);
    View *v = controller->view();
    v->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    addContentView(v);
    v->setHidden(false);
    v->setFrame(QRectF(QPointF(0, 0), frame().size()));
    // The new root runs an unanimated appear pair only when the window is already visible;
    // otherwise makeKeyAndVisible runs it later.
    if (isVisible()) {
        controller->beginAppearanceTransition(true, false);
        controller->endAppearanceTransition();
    }
}

void Window::makeKeyAndVisible()
{
    makeKeyWindow();
    setHidden(false);
    show();
    // The root appears only if it is not already visible, so a second call does not repeat
    // viewDidAppear.
    if (root_ && !root_->isVisible()) {
        root_->beginAppearanceTransition(true, false);
        root_->endAppearanceTransition();
    }
}

void Window::makeKeyWindow()
{
    g_keyWindow = this;
}

void Window::addOverlay(View *overlay)
{
    // Overlays are marked with a dynamic property, which overlays() filters on.
    overlay->setProperty("kitOverlay", true);
    addSubview(overlay);
}

QList<View *> Window::overlays() const
{
    QList<View *> out;
    for (View *v : subviews())
        if (v->property("kitOverlay").toBool())
            out.append(v);
    return out;
}

void Window::addContentView(View *view)
{
    addSubview(view);
    const QList<View *> over = overlays();
    // With overlays present, the new view is stacked under the first one found.
    if (!over.isEmpty())
        view->stackUnder(over.first());
}

QRectF Window::boundsForOrientation(Orientation orientation)
{
    const QRectF portrait = screenBounds();
    // Landscape swaps the portrait sides: 320x568 becomes 568x320.
    return orientation == Orientation::Portrait ? portrait : QRectF(0, 0, portrait.height(), portrait.width());
}

void Window::setOrientation(Orientation orientation)
{
    // Setting the current orientation again does nothing.
    if (orientation_ == orientation)
        return;
    orientation_ = orientation;
    const QRectF turned = boundsForOrientation(orientation);
    // The old size is kept to recognize overlays that filled the window. Example: an overlay of
    // exactly 320x568 becomes 568x320, while one of any other size keeps its frame.
    const QSizeF before = frame().size();
    setFixedSize(int(turned.width()), int(turned.height()));
    // The window is resized in place, keeping its origin.
    setFrame(QRectF(frame().topLeft(), turned.size()));
    // Overlays that covered the window (a tip, an alert) cover it again.
    for (View *overlay : overlays())
        if (overlay->frame().size() == before)
            overlay->setFrame(QRectF(QPointF(0, 0), turned.size()));
}

ViewController *Window::topViewController() const
{
    // Follows presented_ links from the root to the last presented screen, or returns null when
    // there is no root.
    ViewController *c = root_;
    while (c && c->presentedViewController())
        c = c->presentedViewController();
    return c;
}

} // namespace kit
