/*
 * Keeps a view tree on top of QWidget, where each view holds a model state (frame_, alpha_,
 * transform_) that setters change at once and a presentation state that the widget geometry and
 * the ViewEffect actually show. View::animate pushes a Transaction on g_open and runs its block;
 * each setter called inside goes through recordAnimation, which cancels any running animation of
 * that property and adds a PropAnimation to g_running tagged with the transaction.
 * AnimationTransaction::start then binds those animations to a shared transaction, starts them,
 * and the completion runs once the last one ends. Mouse events reach the view's gesture
 * recognisers first, then the touches methods, which decide whether Qt passes the event on to the
 * parent widget.
 */
#include "platform/ui/View.h"

#include "platform/RunLoop.h"
#include "platform/ui/ViewController.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGraphicsEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

namespace kit {

// ---------------------------------------------------------------------------------------------
// Alpha and transform are drawn by one graphics effect, installed only while either is in use.
namespace {

// A view's transform as it is drawn: about the centre of the view's rectangle.
QTransform aboutCentre(const QRectF &r, const QTransform &transform)
{
    // Qt maps row vectors, so the left factor applies first: move the centre to the origin,
    // transform, move back. A scale of 2 on the rectangle (0,0,100,50), centre (50,25), sends
    // (100,25) to (50,0), then (100,0), then (150,25).
    const QPointF c = r.center();
    return QTransform::fromTranslate(-c.x(), -c.y()) * transform * QTransform::fromTranslate(c.x(), c.y());
}

// Installed and fed by applyEffect from the view's presentation alpha and transform; the view
// itself is its QObject parent.
class ViewEffect : public QGraphicsEffect {
public:
    explicit ViewEffect(QObject *parent) : QGraphicsEffect(parent) {}
    qreal opacity = 1;
    QTransform transform;

    // A pixel more each way: the view shows at its exact frame, up to a pixel off its widget.
    QRectF boundingRectFor(const QRectF &r) const override
    {
        // Upright views keep Qt's rectangle; a turned one reports the bounding box of its turned
        // frame, so Qt reserves room for the corners that stick out.
        return transform.isIdentity() ? r : View::shownFrame(r, transform).adjusted(-1, -1, 1, 1);
    }

protected:
    void draw(QPainter *painter) override
    {
        // A transparent view hides its subviews too: drawn straight, the subviews would paint with
        // painters of their own, blind to this opacity, so anything not opaque goes through the
        // source's picture, which holds the subviews.
        if (opacity <= 0)
            return;
        painter->save();
        // Multiplied in, so a view at 0.5 inside another drawn at 0.5 shows at 0.25.
        painter->setOpacity(painter->opacity() * opacity);
        if (transform.isIdentity() && opacity >= 1) {
            drawSource(painter);
        } else {
            QPoint offset;
            const QPixmap pm = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
            const QRectF src = sourceBoundingRect(Qt::LogicalCoordinates);
            painter->setRenderHint(QPainter::SmoothPixmapTransform);
            if (!transform.isIdentity()) {
                // The widget is the frame rounded to whole pixels, and the view draws itself at
                // the frame's size from the widget's origin: moved to where the frame lies and
                // turned about the frame's own centre, it covers what View::shownFrame says to the
                // fraction (a view held over an area covers all of it).
                const QRectF exact = exactFrame(src);
                // Combined (the true argument) with the painter's current transform, so the
                // pixmap's own offset still applies after the move and turn.
                painter->setWorldTransform(QTransform::fromTranslate(exact.x(), exact.y()) * aboutCentre(exact, transform), true);
            }
            painter->drawPixmap(offset, pm);
        }
        painter->restore();
    }

private:
    // The view's frame in the coordinates of its widget (src: the widget's rectangle).
    QRectF exactFrame(const QRectF &src) const
    {
        // The effect's parent is its view. Without a superview the widget rectangle is taken as
        // the frame; otherwise only the fraction lost to rounding is recovered: a presentation x
        // of 10.4 with a superview bounds origin of 0 gives a widget at x 10 (applyGeometry
        // rounds), so the frame starts at 0.4 in widget coordinates.
        const auto *view = qobject_cast<const View *>(parent());
        const View *superview = view ? view->superview() : nullptr;
        if (!superview)
            return src;
        const QPointF at = view->presentationFrame().topLeft() - superview->bounds().topLeft() - QPointF(view->geometry().topLeft());
        return QRectF(at, view->presentationFrame().size());
    }
};

// Animations of one view property, grouped by the animate() call that made them.
struct Transaction {
    double duration = 0;
    double delay = 0;
    unsigned options = 0;
    // How many animations of the transaction have not ended yet; set by
    // AnimationTransaction::start before any can end.
    int remaining = 0;
    // Stays true only if every animation of the transaction ran to its end; one cancelled
    // animation makes the completion receive false.
    bool finished = true;
    std::function<void(bool)> completion;
    // Moving the completion out makes it run at most once; it is posted rather than called, so it
    // never runs inside the animation's own signal.
    void one_done(bool ok)
    {
        if (!ok)
            finished = false;
        if (--remaining == 0 && completion) {
            auto fn = std::move(completion);
            const bool f = finished;
            onMainThread([fn, f] { fn(f); });
        }
    }
};

enum class Prop { Frame, Alpha, Transform };

struct PropAnimation;
// A stack, so a nested animate() records into the innermost call, the one at the back.
std::vector<Transaction *> g_open;                       // animate() calls being recorded
// Every animation recorded and not yet ended, whether waiting for its delay or running.
QList<PropAnimation *> g_running;

// Runs a progress value from 0 to 1 (already eased by QVariantAnimation) and interpolates from/to
// itself in applyAt. view is a QPointer, so a destroyed view stops receiving values; tx stays null
// until AnimationTransaction::start binds it.
struct PropAnimation : QVariantAnimation {
    QPointer<View> view;
    Prop prop;
    QVariant from, to;
    std::shared_ptr<Transaction> tx;
    bool done = false;
    bool started = false;

    void applyAt(qreal t)
    {
        if (!view)
            return;
        switch (prop) {
        case Prop::Frame: {
            const QRectF a = from.toRectF(), b = to.toRectF();
            // Each component moves linearly with t: x from 0 to 100 at t 0.25 gives 25.
            view->setPresentationFrame(QRectF(a.x() + (b.x() - a.x()) * t, a.y() + (b.y() - a.y()) * t,
                                              a.width() + (b.width() - a.width()) * t,
                                              a.height() + (b.height() - a.height()) * t));
            break;
        }
        case Prop::Alpha:
            view->setPresentationAlpha(from.toReal() + (to.toReal() - from.toReal()) * t);
            break;
        case Prop::Transform: {
            const QTransform a = from.value<QTransform>(), b = to.value<QTransform>();
            auto l = [t](qreal x, qreal y) { return x + (y - x) * t; };
            // Interpolated element by element, not by angle: halfway from the identity to a
            // quarter turn gives m11 0.5 and m12 ±0.5, a 45° turn drawn at about 0.71 of the size.
            view->setPresentationTransform(QTransform(l(a.m11(), b.m11()), l(a.m12(), b.m12()), l(a.m13(), b.m13()),
                                                      l(a.m21(), b.m21()), l(a.m22(), b.m22()), l(a.m23(), b.m23()),
                                                      l(a.m31(), b.m31()), l(a.m32(), b.m32()), l(a.m33(), b.m33())));
            break;
        }
        }
    }
    // Ends the animation: at its final values (finish) or where a newer one takes over (cancel).
    void end(bool finishedNaturally, bool jumpToEnd)
    {
        // The done flag makes a second call (the finished signal after finishAnimations, say) do
        // nothing. A cancel leaves the presentation where it stands, and the newer animation
        // starts from exactly there, since recordAnimation passes the current presentation value
        // as from.
        if (done)
            return;
        done = true;
        g_running.removeAll(this);
        stop();
        if (jumpToEnd)
            applyAt(1.0);
        if (tx)
            tx->one_done(finishedNaturally);
        deleteLater();
    }

    // Qt's animation timer gives an animation its first step one timer interval (16 ms) after it
    // starts, so the frame drawn in between still shows the old state. The next loop turn shows
    // where the animation stands by then instead, as a display-linked animation would; the
    // animation's own clock is left alone.
    void showFirstStepOnNextTurn()
    {
        // The elapsed clock starts now, so the first step is measured from the moment the
        // animation started.
        QElapsedTimer clock;
        clock.start();
        QTimer::singleShot(0, this, [this, clock] {
            // Nothing to do once the animation has ended or Qt has already delivered a real step.
            if (done || currentTime() > 0)
                return;
            // A 300 ms animation seen 6 ms later is at progress 0.02, which is then eased; the
            // max(1, …) keeps a zero duration from dividing by zero.
            const qreal progress = std::min<qreal>(1.0, qreal(clock.elapsed()) / std::max(1, duration()));
            if (progress > 0)
                applyAt(easingCurve().valueForProgress(progress));
        });
    }

protected:
    void updateCurrentValue(const QVariant &value) override
    {
        // Values that arrive before begin() has started the animation are ignored, so the start
        // values stay shown through any delay.
        if (!done && started)
            applyAt(value.toReal());
    }
};

// At most one match per view and property: recordAnimation ends the previous one before adding
// another.
PropAnimation *runningFor(const View *view, Prop prop)
{
    for (PropAnimation *a : std::as_const(g_running))
        if (a->view == view && a->prop == prop)
            return a;
    return nullptr;
}

// Records a change of prop inside an animate() block; returns false when it must apply at once.
bool recordAnimation(View *view, Prop prop, const QVariant &from, const QVariant &to)
{
    // Cancelled even when the new value is not animated, so an older animation cannot later
    // overwrite a value set directly.
    if (PropAnimation *old = runningFor(view, prop))
        old->end(false, false);
    // False tells the setter to apply the value to the presentation at once: outside animate(), or
    // when the time scale is too small for animations to run.
    if (g_open.empty() || !View::animationsRun())
        return false;
    Transaction *tx = g_open.back();
    auto *a = new PropAnimation;
    a->view = view;
    a->prop = prop;
    a->from = from;
    a->to = to;
    a->setStartValue(0.0);
    a->setEndValue(1.0);
    // At least 1 ms, so every recorded animation still runs and emits finished.
    a->setDuration(std::max(1, TimeScale::toMilliseconds(tx->duration)));
    // InOutQuad unless an option says otherwise; the options are tested linear, ease in, ease out,
    // so when several are set the first of these wins.
    QEasingCurve curve(QEasingCurve::InOutQuad);
    if (tx->options & AnimationCurveLinear)
        curve = QEasingCurve(QEasingCurve::Linear);
    else if (tx->options & AnimationCurveEaseIn)
        curve = QEasingCurve(QEasingCurve::InQuad);
    else if (tx->options & AnimationCurveEaseOut)
        curve = QEasingCurve(QEasingCurve::OutQuad);
    a->setEasingCurve(curve);
    // The transaction object is shared by its animations once animate() hands it over.
    a->setProperty("kitTx", QVariant::fromValue(reinterpret_cast<quintptr>(tx)));
    g_running.append(a);
    return true;
}

} // namespace

// Binds the animations recorded during one animate() call to their transaction and starts them.
class AnimationTransaction {
public:
    static void start(Transaction *raw)
    {
        // From here the transaction belongs to its animations: each holds a copy of the shared
        // pointer, and the transaction is freed when the last of them is deleted.
        auto tx = std::shared_ptr<Transaction>(raw);
        QList<PropAnimation *> mine;
        for (PropAnimation *a : std::as_const(g_running)) {
            // The null-tx test skips animations already bound: a freed transaction's address can
            // come back for a new one while an older animation still carries the old tag.
            if (a->property("kitTx").value<quintptr>() == reinterpret_cast<quintptr>(raw) && !a->tx) {
                a->tx = tx;
                mine.append(a);
            }
        }
        tx->remaining = int(mine.size());
        // Nothing recorded (the block changed nothing animatable, or animations cannot run): the
        // completion still comes on the next turn, with true, and the transaction is freed when tx
        // goes out of scope.
        if (mine.isEmpty()) {
            if (tx->completion) {
                auto fn = tx->completion;
                onMainThread([fn] { fn(true); });
            }
            return;
        }
        for (PropAnimation *a : mine) {
            // The setters changed only the model values, so the presentation is set to the start
            // values here and shows them during any delay.
            a->applyAt(0.0);
            // A natural finish jumps to the exact final values, whatever the last delivered step
            // was.
            QObject::connect(a, &QAbstractAnimation::finished, a, [a] { a->end(true, true); });
        }
        // Held as QPointers, so an animation cancelled and deleted during the delay is skipped.
        auto begin = [mine = QList<QPointer<PropAnimation>>(mine.begin(), mine.end())] {
            for (const auto &a : mine)
                if (a && !a->done) {
                    a->started = true;
                    a->start();
                    a->showFirstStepOnNextTurn();
                }
        };
        if (tx->delay > 0)
            after(tx->delay, begin);
        else
            begin();
    }
};

bool View::animationsRun()
{
    // Below a factor of 0.05 every change applies at once and completions report true on the next
    // turn.
    return TimeScale::factor() >= 0.05;
}

void View::animate(double duration, double delay, unsigned options, const std::function<void()> &animations,
                   std::function<void(bool)> completion)
{
    auto *tx = new Transaction;
    tx->duration = duration;
    tx->delay = delay;
    tx->options = options;
    tx->completion = std::move(completion);
    // With neither duration nor delay, the block runs with no transaction open, so its setters
    // apply directly, though they still cancel running animations of the same properties.
    if (duration <= 0 && delay <= 0) {
        // Nothing to animate: apply at once, complete on the next turn.
        if (animations)
            animations();
        if (tx->completion) {
            auto fn = std::move(tx->completion);
            onMainThread([fn] { fn(true); });
        }
        delete tx;
        return;
    }
    // Open only while the block runs; popped before start so that changes made by the completion
    // or later code are not recorded into it.
    g_open.push_back(tx);
    if (animations)
        animations();
    g_open.pop_back();
    AnimationTransaction::start(tx);
}

bool View::isAnimating() const
{
    // True also for animations still waiting out their delay.
    for (PropAnimation *a : std::as_const(g_running))
        if (a->view == this)
            return true;
    return false;
}

void View::finishAnimations()
{
    // A copy, since end() removes each animation from g_running while the loop runs.
    const auto all = g_running;
    for (PropAnimation *a : all)
        if (a->view == this)
            a->end(true, true);
}

// Used by TestSurface::settle.
void finishAllAnimations()
{
    // A copy, for the same reason as in finishAnimations; every animation jumps to its end and
    // reports a natural finish.
    const auto all = g_running;
    for (PropAnimation *a : all)
        a->end(true, true);
}

// ---------------------------------------------------------------------------------------------

View::View(const QRectF &frame, View *parent)
    : QWidget(nullptr), frame_(frame), presentation_(frame)
{
    setAttribute(Qt::WA_NoSystemBackground, false);
    setFocusPolicy(Qt::NoFocus);
    // The widget is created without a parent; addSubview then reparents it, and a view without a
    // superview only takes its size from the frame.
    if (parent)
        parent->addSubview(this);
    else
        applyGeometry();
}

View::~View()
{
    {
        // This view's animations are cancelled, not finished, so their transactions report false
        // and no applyAt reaches the dying view.
        const auto all = g_running;
        for (PropAnimation *a : all)
            if (a->view == this)
                a->end(false, false);
    }
    // Subviews removed from this view and never given a new parent are deleted with it; one added
    // elsewhere since has a parent widget and is left alone, and windows are never deleted here.
    for (const QPointer<View> &v : std::as_const(formerSubviews_))
        if (v && !v->parentWidget() && !qobject_cast<Window *>(v.data()))
            delete v.data();
    recognizers_.clear();
}

void View::setFrame(const QRectF &frame)
{
    // The model frame changes at once; subviews are autoresized against the model sizes, not
    // against what is shown during an animation.
    const QRectF old = frame_;
    frame_ = frame;
    if (old.size() != frame.size() && autoresizesSubviews_)
        autoresizeChildren(old.size(), frame.size());
    if (!recordAnimation(this, Prop::Frame, presentation_, frame))
        setPresentationFrame(frame);
    // Only a change of size asks for layout; a pure move does not.
    if (old.size() != frame.size())
        setNeedsLayout();
}

void View::setBounds(const QRectF &b)
{
    // A new size keeps the centre: frame (0,0,100,100) given bounds of size 50×50 becomes
    // (25,25,50,50).
    if (b.size() != frame_.size()) {
        const QPointF c = frame_.center();
        setFrame(QRectF(c.x() - b.width() / 2, c.y() - b.height() / 2, b.width(), b.height()));
    }
    // A new bounds origin shifts where every subview's widget sits, as a scroll offset does.
    if (b.topLeft() != boundsOrigin_) {
        boundsOrigin_ = b.topLeft();
        relayoutChildrenGeometry();
    }
}

void View::setCenter(const QPointF &c)
{
    setOrigin(QPointF(c.x() - frame_.width() / 2, c.y() - frame_.height() / 2));
}

void View::setPresentationFrame(const QRectF &r)
{
    presentation_ = r;
    applyGeometry();
}

void View::applyGeometry()
{
    // The superview's bounds origin is subtracted, so subviews of a scrolled view move with the
    // scroll.
    QPointF origin;
    if (View *s = superview())
        origin = s->boundsOrigin_;
    const qreal x = presentation_.x() - origin.x(), y = presentation_.y() - origin.y();
    // The edges are rounded, not the size, so views that touch keep touching: x 10.4 and width
    // 20.3 give left 10, right lround(30.7) = 31, width 21.
    const int l = int(std::lround(x)), t = int(std::lround(y));
    const int r = int(std::lround(x + presentation_.width())), b = int(std::lround(y + presentation_.height()));
    // Marks the resize as ours, so resizeEvent does not mistake it for an outside resize and
    // overwrite frame_.
    syncingGeometry_ = true;
    // A window only resizes; its position is left to the platform.
    if (isWindow())
        resize(std::max(0, r - l), std::max(0, b - t));
    else
        setGeometry(l, t, std::max(0, r - l), std::max(0, b - t));
    syncingGeometry_ = false;
}

void View::relayoutChildrenGeometry()
{
    for (View *v : subviews())
        v->applyGeometry();
}

QPointF View::convertPoint(const QPointF &p, const View *to) const
{
    // Through window coordinates, using the frames (not the rounded widgets).
    QPointF w = p;
    // Each level takes off its bounds origin and adds its frame origin, ending at the window
    // (whose frame is not added) or at the top view. A view at (10,20) in a window with bounds
    // origin (0,5) maps (1,1) to (11,21), then to (11,16).
    for (const View *v = this; v; v = v->superview()) {
        w -= v->boundsOrigin_;
        if (v->isWindow() || !v->superview()) {
            if (!v->isWindow())
                w += v->frame_.topLeft();
            break;
        }
        w += v->frame_.topLeft();
    }
    if (!to)
        return w;
    // The target's origin converted the same way is subtracted; both views are taken to share the
    // same top.
    const QPointF toOrigin = to->convertPoint(QPointF(0, 0), nullptr);
    return w - toOrigin;
}

QRectF View::convertRect(const QRectF &r, const View *to) const
{
    // Only the origin is converted; the size and any transform are left out.
    return QRectF(convertPoint(r.topLeft(), to), r.size());
}

QSizeF View::sizeThatFits(const QSizeF &) const
{
    return frame_.size();
}

void View::sizeToFit()
{
    setSize(sizeThatFits(QSizeF(0, 0)));
}

void View::setNeedsLayout()
{
    // Coalesced: one LayoutRequest stays posted until it is handled, however many calls come in.
    if (needsLayout_)
        return;
    needsLayout_ = true;
    QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
}

void View::layoutIfNeeded()
{
    // Runs pending layouts now, down the whole tree; a LayoutRequest still queued then finds
    // needsLayout_ false and does nothing.
    if (needsLayout_) {
        needsLayout_ = false;
        layoutSubviews();
    }
    for (View *v : subviews())
        v->layoutIfNeeded();
}

void View::autoresizeChildren(const QSizeF &oldSize, const QSizeF &newSize)
{
    // The change on each axis is split equally among the flexible parts of that axis.
    const qreal dw = newSize.width() - oldSize.width(), dh = newSize.height() - oldSize.height();
    for (View *v : subviews()) {
        const unsigned m = v->autoresizing_;
        if (m == AutoresizingNone)
            continue;
        QRectF f = v->frame_;
        auto share = [](unsigned mask, unsigned a, unsigned b, unsigned c) {
            return int((mask & a) != 0) + int((mask & b) != 0) + int((mask & c) != 0);
        };
        // A width that grows by 30 with a flexible left margin and width gives nx 2 and part 15:
        // the view moves right 15 and widens 15. With only the right margin flexible, nx is 1 and
        // nothing moves, the margin taking all 30.
        const int nx = share(m, FlexibleLeftMargin, FlexibleWidth, FlexibleRightMargin);
        if (nx > 0) {
            const qreal part = dw / nx;
            if (m & FlexibleLeftMargin)
                f.moveLeft(f.left() + part);
            if (m & FlexibleWidth)
                f.setWidth(f.width() + part);
        }
        const int ny = share(m, FlexibleTopMargin, FlexibleHeight, FlexibleBottomMargin);
        if (ny > 0) {
            const qreal part = dh / ny;
            if (m & FlexibleTopMargin)
                f.moveTop(f.top() + part);
            if (m & FlexibleHeight)
                f.setHeight(f.height() + part);
        }
        // Through setFrame, so inside animate() the child's change animates too and its own
        // subviews autoresize in turn.
        v->setFrame(f);
    }
}

View *View::superview() const
{
    // A view whose parent widget is not a View, or that has none, has no superview.
    return qobject_cast<View *>(parentWidget());
}

QList<View *> View::subviews() const
{
    // Windows among the children are left out.
    QList<View *> out;
    for (QObject *o : children())
        if (auto *v = qobject_cast<View *>(o); v && !v->isWindow())
            out.append(v);
    return out;
}

void View::adopt(View *view)
{
    // A view already in this superview is not reparented; the callers only restack it.
    View *old = view->superview();
    if (old != this) {
        if (old)
            old->willRemoveSubview(view);
        const bool wasVisible = !view->hidden_;
        // Reparenting hides a widget in Qt, so visibility is restored from hidden_.
        view->setParent(this);
        view->setVisible(wasVisible);
        view->applyGeometry();
        // Once adopted, the view no longer belongs to this view's formerSubviews_, so this view's
        // destructor leaves it.
        formerSubviews_.removeAll(view);
        didAddSubview(view);
        view->didMoveToSuperview();
        // didMoveToWindow reaches every view in the moved subtree, depth first.
        std::function<void(View *)> moved = [&moved](View *v) {
            v->didMoveToWindow();
            for (View *c : v->subviews())
                moved(c);
        };
        moved(view);
    }
}

void View::addSubview(View *view)
{
    // Null and the view itself are ignored; a view already here is moved to the front.
    if (!view || view == this)
        return;
    adopt(view);
    view->raise();
}

// The index counts the other subviews: with [a, b, c], inserting v at 1 puts it under b, giving
// [a, v, b, c]. A negative index means the back; one past the end leaves v in front.
void View::insertSubview(View *view, int index)
{
    if (!view || view == this)
        return;
    QList<View *> before = subviews();
    before.removeAll(view);
    adopt(view);
    view->raise();
    if (index < 0)
        index = 0;
    if (index < before.size())
        view->stackUnder(before.at(index));
}

void View::insertSubviewBelow(View *view, View *sibling)
{
    // A sibling that is not a subview here puts the view in front instead.
    if (!sibling || sibling->superview() != this) {
        addSubview(view);
        return;
    }
    adopt(view);
    view->stackUnder(sibling);
}

void View::insertSubviewAbove(View *view, View *sibling)
{
    if (!sibling || sibling->superview() != this) {
        addSubview(view);
        return;
    }
    QList<View *> list = subviews();
    list.removeAll(view);
    // Placed under the view after the sibling; with the sibling last, i + 1 equals the count and
    // the view stays in front.
    const int i = int(list.indexOf(sibling));
    insertSubview(view, i + 1);
}

void View::bringSubviewToFront(View *view)
{
    if (view && view->superview() == this)
        view->raise();
}

void View::sendSubviewToBack(View *view)
{
    if (view && view->superview() == this)
        view->lower();
}

void View::removeFromSuperview()
{
    View *s = superview();
    if (!s)
        return;
    s->willRemoveSubview(this);
    // A first responder anywhere in the removed subtree resigns first.
    if (View *r = findFirstResponder())
        r->resignFirstResponder();
    const bool keepHidden = hidden_;
    // Hidden before losing its parent, so it does not show as a top-level window of its own;
    // hidden_ is kept so that adding it again restores its visibility.
    QWidget::setVisible(false);
    setParent(nullptr);
    hidden_ = keepHidden;
    // The former superview deletes it in its destructor unless it gets a new parent by then.
    s->formerSubviews_.append(this);
    didMoveToSuperview();
}

bool View::isDescendantOfView(const View *view) const
{
    // A view counts as its own descendant.
    for (const View *v = this; v; v = v->superview())
        if (v == view)
            return true;
    return false;
}

Window *View::window() const
{
    // The nearest window up the chain, the view itself included.
    for (const View *v = this; v; v = v->superview())
        if (auto *w = qobject_cast<const Window *>(v))
            return const_cast<Window *>(w);
    return nullptr;
}

View *View::viewWithTag(int tag) const
{
    // Depth first, the view itself before its subviews; the first match wins.
    if (tag_ == tag)
        return const_cast<View *>(this);
    for (View *v : subviews())
        if (View *found = v->viewWithTag(tag))
            return found;
    return nullptr;
}

void View::setHidden(bool hidden)
{
    hidden_ = hidden;
    if (hidden) {
        // Hiding resigns a first responder anywhere in the hidden subtree.
        if (View *r = findFirstResponder())
            r->resignFirstResponder();
    }
    if (!parentWidget()) {
        // A view outside any window only shows as part of one; a window shows itself.
        if (hidden || qobject_cast<Window *>(this))
            QWidget::setVisible(!hidden);
        return;
    }
    QWidget::setVisible(!hidden);
}

void View::setAlpha(qreal alpha)
{
    // Clamped, so 1.5 is stored as 1 and -0.2 as 0.
    alpha = std::clamp(alpha, 0.0, 1.0);
    alpha_ = alpha;
    if (!recordAnimation(this, Prop::Alpha, presentationAlpha_, alpha))
        setPresentationAlpha(alpha);
}

void View::setPresentationAlpha(qreal a)
{
    presentationAlpha_ = a;
    applyEffect();
}

void View::setTransform(const QTransform &t)
{
    transform_ = t;
    if (!recordAnimation(this, Prop::Transform, QVariant::fromValue(presentationTransform_), QVariant::fromValue(t)))
        setPresentationTransform(t);
}

void View::setPresentationTransform(const QTransform &t)
{
    presentationTransform_ = t;
    applyEffect();
}

void View::applyEffect()
{
    // The effect exists only while something is transparent or turned; setGraphicsEffect(nullptr)
    // removes and deletes it.
    const bool needed = presentationAlpha_ < 1.0 || !presentationTransform_.isIdentity();
    auto *effect = dynamic_cast<ViewEffect *>(graphicsEffect());
    if (!needed) {
        if (effect)
            setGraphicsEffect(nullptr);
    } else {
        if (!effect) {
            effect = new ViewEffect(this);
            setGraphicsEffect(effect);
        }
        effect->opacity = presentationAlpha_;
        effect->transform = presentationTransform_;
        effect->update();
    }
    // Nearly transparent views take no touches, like the platform.
    setAttribute(Qt::WA_TransparentForMouseEvents, !interaction_ || alpha_ < 0.01);
    update();
    repaintShownArea();
}

void View::setBackgroundColor(const QColor &color)
{
    background_ = color;
    // A colour clears the pattern; a pattern set later keeps the colour but is drawn instead of
    // it.
    pattern_ = QImage();
    update();
}

void View::setBackgroundPatternImage(const QImage &image)
{
    pattern_ = image;
    update();
}

void View::setCornerRadius(qreal r)
{
    cornerRadius_ = r;
    update();
}

void View::setBorder(qreal width, const QColor &color)
{
    borderWidth_ = width;
    borderColor_ = color;
    update();
}

void View::setContentMode(ContentMode m)
{
    contentMode_ = m;
    update();
}

void View::drawRect(QPainter &, const QRectF &) {}

void View::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Antialiasing at first only for rounded corners.
    p.setRenderHint(QPainter::Antialiasing, cornerRadius_ > 0);
    // Drawn at the size on screen, which differs from the frame while a size animates.
    const QRectF r(QPointF(0, 0), presentation_.size());
    if (cornerRadius_ > 0) {
        QPainterPath shape;
        shape.addRoundedRect(r, cornerRadius_, cornerRadius_);
        if (!pattern_.isNull())
            p.fillPath(shape, QBrush(pattern_));
        else if (background_.isValid() && background_.alpha() > 0)
            p.fillPath(shape, background_);
        // Clipping is set only for rounded views, after the background, so drawRect draws inside
        // the rounded shape.
        if (clipsToBounds_)
            p.setClipPath(shape);
    } else if (!pattern_.isNull()) {
        // A square view fills its rectangle directly: no path to build and scan per frame.
        p.fillRect(r, QBrush(pattern_));
    } else if (background_.isValid() && background_.alpha() > 0) {
        p.fillRect(r, background_);
    }
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    drawRect(p, r);
    if (borderWidth_ > 0 && borderColor_.isValid()) {
        // The border is never clipped and lies inside the rectangle: a width of 2 is stroked along
        // a line inset by 1.
        p.setClipping(false);
        QPen pen(borderColor_, borderWidth_);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        const qreal h = borderWidth_ / 2;
        if (cornerRadius_ > 0)
            p.drawRoundedRect(r.adjusted(h, h, -h, -h), cornerRadius_, cornerRadius_);
        else
            p.drawRect(r.adjusted(h, h, -h, -h));
    }
}

QRectF View::shownFrame(const QRectF &frame, const QTransform &transform)
{
    // The bounding box of the frame turned about its own centre: a 100×50 frame given a quarter
    // turn shows as 50×100 about the same centre.
    return transform.isIdentity() ? frame : aboutCentre(frame, transform).mapRect(frame);
}

// Where a turned view shows in its parent, in whole pixels.
static QRect shownInParent(const QRect &geometry, const QTransform &transform)
{
    // A pixel more for the exact frame, one for the smoothing.
    return View::shownFrame(QRectF(geometry), transform).toAlignedRect().adjusted(-2, -2, 2, 2);
}

// Qt repaints what a moved, resized or newly turned widget leaves from its frame alone (the
// effect is asked for the bounds of a frame already cut by the parent's clip, which it turns
// about the wrong centre), so the corners of a turned view outside its frame would stay on the
// screen as they were: the parent repaints where the view showed and where it shows now.
void View::repaintShownArea()
{
    // Before the first call there is no stored area, so the current geometry stands in for where
    // it showed.
    const QRect before = shownArea_.isNull() ? geometry() : shownArea_;
    const bool wasTurned = shownTurned_;
    shownTurned_ = !presentationTransform_.isIdentity();
    shownArea_ = shownTurned_ ? shownInParent(geometry(), presentationTransform_) : geometry();
    QWidget *parent = parentWidget();
    // An upright view that stays upright: Qt's own repaint is right.
    if (!parent || (!wasTurned && !shownTurned_) || before == shownArea_)
        return;
    // Both the old and the new area, so the parent clears what the corners left and draws where
    // they now stand.
    parent->update(QRegion(before) + QRegion(shownArea_));
}

void View::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    repaintShownArea();
    // Ignores resizes made by applyGeometry and those during an animation, when the widget follows
    // the presentation, not the frame.
    if (syncingGeometry_ || isAnimating())
        return;
    // Someone else (the platform, for a window) resized the widget: follow it.
    const QSizeF s(width(), height());
    // Compared after rounding, since the widget size is whole pixels: a frame width of 99.6 and a
    // widget of 100 count as the same.
    if (std::lround(frame_.width()) != int(s.width()) || std::lround(frame_.height()) != int(s.height())) {
        const QSizeF old = frame_.size();
        // Both the model and the presentation take the new size, so the two stay equal.
        frame_.setSize(s);
        presentation_.setSize(s);
        if (autoresizesSubviews_)
            autoresizeChildren(old, s);
        setNeedsLayout();
    }
}

void View::moveEvent(QMoveEvent *e)
{
    QWidget::moveEvent(e);
    repaintShownArea();
}

bool View::event(QEvent *e)
{
    switch (e->type()) {
    case QEvent::LayoutRequest:
        // The request posted by setNeedsLayout; consumed here, so QWidget's own layout handling
        // never sees it.
        if (needsLayout_) {
            needsLayout_ = false;
            layoutSubviews();
        }
        return true;
    case QEvent::Show:
        // Pending layout runs before the view first shows; the event then goes on to QWidget.
        if (needsLayout_) {
            needsLayout_ = false;
            layoutSubviews();
        }
        break;
    default:
        break;
    }
    return QWidget::event(e);
}

void View::setUserInteractionEnabled(bool on)
{
    interaction_ = on;
    // Shares the rule in applyEffect: a disabled or nearly transparent view lets touches through
    // to what is under it.
    setAttribute(Qt::WA_TransparentForMouseEvents, !interaction_ || alpha_ < 0.01);
}

void View::addGestureRecognizer(GestureRecognizer *recognizer)
{
    if (!recognizer)
        return;
    // A recogniser moves from another view rather than being shared.
    if (recognizer->view_ && recognizer->view_ != this)
        recognizer->view_->removeGestureRecognizer(recognizer);
    recognizer->view_ = this;
    // Kept out of Qt's QObject tree; recognizers_ holds it instead.
    recognizer->setParent(nullptr);
    recognizers_.emplace_back(recognizer);
}

void View::removeGestureRecognizer(GestureRecognizer *recognizer)
{
    // Erased from recognizers_, the list through which the view holds its recognisers.
    for (auto it = recognizers_.begin(); it != recognizers_.end(); ++it)
        if (it->get() == recognizer) {
            recognizers_.erase(it);
            return;
        }
}

QList<GestureRecognizer *> View::gestureRecognizers() const
{
    QList<GestureRecognizer *> out;
    for (const auto &r : recognizers_)
        out.append(r.get());
    return out;
}

GestureRecognizer *View::addTapGesture(std::function<void()> fn, int taps)
{
    // fn is tested when the tap fires, so an empty function just does nothing.
    auto *g = new GestureRecognizer(GestureRecognizer::Kind::Tap, [fn](GestureRecognizer *) { if (fn) fn(); });
    g->setNumberOfTapsRequired(taps);
    addGestureRecognizer(g);
    return g;
}

GestureRecognizer *View::addLongPressGesture(std::function<void()> fn, double minimumPressSeconds)
{
    auto *g = new GestureRecognizer(GestureRecognizer::Kind::LongPress, [fn](GestureRecognizer *r) {
        // Only the Began state calls fn; Changed and Ended are ignored.
        if (fn && r->state() == GestureRecognizer::State::Began)
            fn();
    });
    g->setMinimumPressDuration(minimumPressSeconds);
    addGestureRecognizer(g);
    return g;
}

// The base versions mark the touch as passed on; a subclass that overrides one without calling the
// base keeps the event.
void View::touchesBegan(const QPointF &) { touchForwarded_ = true; }
void View::touchesMoved(const QPointF &) { touchForwarded_ = true; }
void View::touchesEnded(const QPointF &) { touchForwarded_ = true; }
void View::touchesCancelled(const QPointF &) { touchForwarded_ = true; }

bool View::recognizersPress(const QPointF &p)
{
    bool consumed = false;
    // The call comes before ||, so every recogniser sees the press even after one has taken it.
    for (const auto &r : recognizers_)
        consumed = r->handlePress(p) || consumed;
    return consumed;
}

bool View::recognizersMove(const QPointF &p)
{
    bool consumed = false;
    for (const auto &r : recognizers_)
        consumed = r->handleMove(p) || consumed;
    return consumed;
}

bool View::recognizersRelease(const QPointF &p)
{
    // Actions can remove the view; the raw pointers are copied first and the loop stops once the
    // view is gone.
    QPointer<View> self(this);
    std::vector<GestureRecognizer *> rs;
    for (const auto &r : recognizers_)
        rs.push_back(r.get());
    bool consumed = false;
    for (GestureRecognizer *r : rs) {
        if (!self)
            return consumed;
        consumed = r->handleRelease(p) || consumed;
    }
    return consumed;
}

void View::recognizersCancel()
{
    // Tracking stops and any pending long press is dropped; only recognisers past Possible report
    // Cancelled.
    for (const auto &r : recognizers_) {
        r->tracking_ = false;
        if (r->pressTimer_)
            delete r->pressTimer_.data();
        if (r->state_ != GestureRecognizer::State::Possible)
            r->fire(r->location_, GestureRecognizer::State::Cancelled);
    }
}

void View::passTapToSuperviews(const QPointF &p)
{
    QPointer<View> self(this);
    // Each superview's recognisers get the press and release at the point in its widget
    // coordinates; the walk stops at the first that takes them or when a view is destroyed.
    for (QPointer<View> v = superview(); v && self; v = v->superview()) {
        const QPointF q = mapTo(v.data(), p);
        bool taken = v->recognizersPress(q);
        if (!v)
            return;
        taken = v->recognizersRelease(q) || taken;
        if (taken || !v)
            return;
    }
}

void View::mousePressEvent(QMouseEvent *e)
{
    const QPointF p = e->position();
    const bool consumed = recognizersPress(p);
    touchForwarded_ = false;
    touchesBegan(p);
    // Ignored, Qt hands the press on to the parent widget; kept when a recogniser took it or
    // touchesBegan is overridden.
    if (touchForwarded_ && !consumed)
        e->ignore();
    else
        e->accept();
}

void View::mouseMoveEvent(QMouseEvent *e)
{
    const QPointF p = e->position();
    const bool consumed = recognizersMove(p);
    touchForwarded_ = false;
    touchesMoved(p);
    // A touch this view passes on goes on to the superview that took its press.
    if (touchForwarded_ && !consumed)
        e->ignore();
    else
        e->accept();
}

void View::mouseReleaseEvent(QMouseEvent *e)
{
    const QPointF p = e->position();
    QPointer<View> self(this);
    // The touch ends first, then recognisers act (their action may remove the view).
    touchForwarded_ = false;
    // The touch ends before recognisers act, since their action may remove the view.
    touchesEnded(p);
    if (!self)
        return;
    const bool consumed = recognizersRelease(p);
    if (!self)
        return;
    // As for the press: a release this view passes on reaches the superview's recognisers.
    if (touchForwarded_ && !consumed)
        e->ignore();
    else
        e->accept();
}

bool View::endEditing(bool)
{
    // The argument is not used; true when nothing in the subtree is first responder.
    if (View *r = findFirstResponder())
        return r->resignFirstResponder();
    return true;
}

namespace {

// Clips r to area along one axis: what is left when some of r lies inside area (r of no length
// counts when its position does); false when nothing is.
bool clipAxis(qreal &lo, qreal &hi, qreal areaLo, qreal areaHi)
{
    // lo 5, hi 15 against 10..20 leaves 10..15. A zero-length r at 20 against 10..20 counts (l = h
    // = 20), one at 25 does not.
    const qreal l = std::max(lo, areaLo), h = std::min(hi, areaHi);
    if (!(l < h || (lo == hi && l <= h)))
        return false;
    lo = l;
    hi = h;
    return true;
}

bool clipTo(QRectF &r, const QRectF &area)
{
    qreal l = r.left(), rt = r.right(), t = r.top(), b = r.bottom();
    // Both axes must keep something, or r is left unchanged and false returned.
    if (!clipAxis(l, rt, area.left(), area.right()) || !clipAxis(t, b, area.top(), area.bottom()))
        return false;
    r = QRectF(QPointF(l, t), QPointF(rt, b));
    return true;
}

} // namespace

bool View::isWithinSight() const
{
    if (hidden_)
        return false;
    // What is left of the view, in the coordinates of the view it is in.
    QRectF seen = frame_;
    // seen holds what is left of the view in each superview's coordinates as the walk goes up.
    for (const View *up = superview(); up; up = up->superview()) {
        if (up->hidden_)
            return false;
        const QRectF area = up->showableArea();
        if (!clipTo(seen, area))
            return false;
        // An area other than bounds (a scroll view's) replaces seen with the whole superview
        // frame, since scrolling can bring anything inside into view.
        if (area != up->bounds())
            seen = up->frame_;   // scrolled to, it shows somewhere in the scroll view
        else
            seen.translate(up->frame_.topLeft() - up->boundsOrigin_);
    }
    return true;
}

View *View::findFirstResponder() const
{
    // Depth first, the view itself before its subviews.
    if (isFirstResponder())
        return const_cast<View *>(this);
    for (View *v : subviews())
        if (View *r = v->findFirstResponder())
            return r;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------

GestureRecognizer::GestureRecognizer(Kind kind, std::function<void(GestureRecognizer *)> action)
    : kind_(kind), action_(std::move(action))
{
}

GestureRecognizer::~GestureRecognizer()
{
    // A pending long-press timer goes with the recogniser.
    if (pressTimer_)
        delete pressTimer_.data();
}

QPointF GestureRecognizer::locationInView(const View *view) const
{
    // location_ is in its own view's coordinates; with no view or the same view it is returned as
    // it is.
    if (!view || view == view_ || !view_)
        return location_;
    return view_->convertPoint(location_, view);
}

void GestureRecognizer::fire(const QPointF &point, State state)
{
    location_ = point;
    state_ = state;
    if (action_)
        action_(this);
    // Ended and Cancelled drop back to Possible only after the action, which still sees the final
    // state.
    if (state == State::Ended || state == State::Cancelled)
        state_ = State::Possible;
}

bool GestureRecognizer::handlePress(const QPointF &p)
{
    // A disabled recogniser takes nothing, so the touch can pass on.
    if (!enabled_)
        return false;
    tracking_ = true;
    start_ = p;
    location_ = p;
    if (kind_ == Kind::LongPress) {
        if (pressTimer_)
            delete pressTimer_.data();
        // Fires Began after minPress_ only if the touch is still down; the timer is tied to the
        // view and goes with it.
        pressTimer_ = after(minPress_, [this] {
            if (tracking_)
                fire(location_, State::Began);
        }, view_);
    }
    return true;
}

bool GestureRecognizer::handleMove(const QPointF &p)
{
    if (!tracking_)
        return false;
    location_ = p;
    // Movement counts only past 10 points from where the press began.
    if (QLineF(start_, p).length() > 10) {
        if (kind_ == Kind::LongPress && state_ == State::Began) {
            fire(p, State::Changed);
            // Set back to Began, so later moves keep reporting Changed and the release reports
            // Ended.
            state_ = State::Began;
        } else if (state_ == State::Possible) {
            // A tap or press not yet begun stops tracking, so the release returns false and passes
            // on.
            tracking_ = false;   // moved too far: not a tap or a press
            if (pressTimer_)
                delete pressTimer_.data();
        }
    }
    return true;
}

bool GestureRecognizer::handleRelease(const QPointF &p)
{
    if (!tracking_)
        return false;
    tracking_ = false;
    location_ = p;
    if (pressTimer_)
        delete pressTimer_.data();
    // A long press released before its timer fires reports nothing, but the release is still
    // taken.
    if (kind_ == Kind::LongPress) {
        if (state_ == State::Began)
            fire(p, State::Ended);
        return true;
    }
    const qint64 now = RunLoopClock::milliseconds();
    // Taps within 350 ms of the previous one count up: with taps_ 2, the first release counts 1
    // and fires nothing, the second counts 2, fires Ended and resets to 0.
    tapCount_ = (now - lastTapMs_ < 350) ? tapCount_ + 1 : 1;
    lastTapMs_ = now;
    if (tapCount_ >= taps_) {
        tapCount_ = 0;
        fire(p, State::Ended);
    }
    return true;
}

} // namespace kit
