#include "platform/ui/ScrollView.h"

#include "platform/RunLoop.h"

#include <QApplication>
#include <QChildEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <QWindow>
#include <cmath>
#include <optional>

namespace kit {

namespace {
constexpr qreal kDragThreshold = 6;
constexpr double kSettleSeconds = 0.3;

bool scrollsAlong(const ScrollView *sv, Qt::Orientation o)
{
    if (!sv->isScrollEnabled())
        return false;
    return o == Qt::Vertical ? sv->contentSize().height() > sv->height() || sv->alwaysBounceVertical()
                             : sv->contentSize().width() > sv->width() || sv->alwaysBounceHorizontal();
}

// Touches that start on a control inside a scroll view (a field, a button, a view with a tap
// recogniser) belong to the control only once it is clear they are no scroll: the press is held
// back at the window until the finger lifts (a tap: the control gets the press and the lift, as
// if nothing had been held) or moves more than a few points (a drag: the scroll view gets the
// touch, the control gets nothing, so no field takes the focus or selects text and no button
// fires). A press on a scroll view itself, or on plain content that passes its touches on, goes
// its usual way. The events are watched where the window receives them, before Qt gives a field
// the focus on its press.
class ContentTouches : public QObject {
public:
    static void install()
    {
        static QPointer<ContentTouches> installed;
        if (installed || !qobject_cast<QApplication *>(QCoreApplication::instance()))
            return;
        installed = new ContentTouches(qApp);
        qApp->installEventFilter(installed);
    }

protected:
    // The filter sees every object of the application, the web engine's among them. That library
    // is built without the type information UBSan's vptr check reads, so the check would report
    // a sound call on one of its objects; it stays on for everything else.
#if defined(__clang__) || defined(__GNUC__)
    __attribute__((no_sanitize("vptr")))
#endif
    bool eventFilter(QObject *receiver, QEvent *e) override
    {
        if (replaying_ || !receiver->isWindowType())
            return false;
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            return press(static_cast<QWindow *>(receiver), static_cast<QMouseEvent *>(e));
        case QEvent::MouseMove:
            return move(static_cast<QMouseEvent *>(e));
        case QEvent::MouseButtonRelease:
            return release(static_cast<QMouseEvent *>(e));
        default:
            return false;
        }
    }

private:
    explicit ContentTouches(QObject *parent) : QObject(parent) {}

    struct Touch {
        QPointer<QWindow> window;
        QPointer<QWidget> top;
        QPointer<QWidget> target;
        QPointer<ScrollView> scroll;   // the one that took the drag
        bool scrolling = false;
        QPointF windowPos;
        QPointF globalPos;
        Qt::KeyboardModifiers modifiers;
        const QPointingDevice *device = nullptr;
    };

    static QWidget *widgetOf(QWindow *window)
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->windowHandle() == window)
                return w;
        return nullptr;
    }

    // The scroll view whose scrolling a press on hit may turn into, when something on the way
    // up to it takes presses; null when the press goes its usual way.
    static ScrollView *holdingScrollView(QWidget *hit)
    {
        if (qobject_cast<ScrollView *>(hit))
            return nullptr;
        ScrollView *sv = nullptr;
        for (QWidget *w = hit->parentWidget(); w && !sv; w = w->parentWidget())
            if (auto *s = qobject_cast<ScrollView *>(w); s && (scrollsAlong(s, Qt::Vertical) || scrollsAlong(s, Qt::Horizontal)))
                sv = s;
        if (!sv)
            return nullptr;
        for (QWidget *w = hit; w != sv; w = w->parentWidget()) {
            auto *v = qobject_cast<View *>(w);
            // A field's or text view's editor, a control, or a view with a recogniser.
            if (!v || qobject_cast<Control *>(v) || !v->gestureRecognizers().isEmpty())
                return sv;
        }
        return nullptr;
    }

    bool press(QWindow *window, QMouseEvent *e)
    {
        if (touch_)
            return true;   // a second press while one is held (a double click's): held with it
        if (e->type() != QEvent::MouseButtonPress || e->button() != Qt::LeftButton || e->buttons() != Qt::LeftButton
            || QApplication::activePopupWidget() || QWidget::mouseGrabber())
            return false;
        QWidget *top = widgetOf(window);
        QWidget *hit = top ? top->childAt(e->position().toPoint()) : nullptr;
        if (!hit || !holdingScrollView(hit))
            return false;
        touch_ = Touch{window, top, hit, nullptr, false, e->position(), e->globalPosition(), e->modifiers(), e->pointingDevice()};
        return true;
    }

    bool move(QMouseEvent *e)
    {
        if (!touch_)
            return false;
        if (!touch_->top || !(e->buttons() & Qt::LeftButton)) {
            touch_.reset();
            return false;
        }
        if (!touch_->scrolling) {
            const QPointF d = e->position() - touch_->windowPos;
            if (QLineF(QPointF(), d).length() < kDragThreshold)
                return true;
            const Qt::Orientation along = std::abs(d.y()) >= std::abs(d.x()) ? Qt::Vertical : Qt::Horizontal;
            ScrollView *sv = nullptr;
            for (QWidget *w = touch_->target; w && !sv; w = w->parentWidget())
                if (auto *s = qobject_cast<ScrollView *>(w); s && scrollsAlong(s, along))
                    sv = s;
            if (!sv) {
                // Nothing scrolls that way: the touch is the control's after all (a field
                // selecting its text sideways).
                const Touch t = *touch_;
                touch_.reset();
                replayPress(t);
                return false;
            }
            touch_->scrolling = true;
            touch_->scroll = sv;
            send(*touch_, QEvent::MouseButtonPress, touch_->windowPos, Qt::LeftButton);
        }
        send(*touch_, QEvent::MouseMove, e->position(), Qt::LeftButton);
        return true;
    }

    bool release(QMouseEvent *e)
    {
        if (!touch_)
            return false;
        if (e->button() != Qt::LeftButton)
            return true;
        const Touch t = *touch_;
        touch_.reset();
        if (t.scrolling) {
            send(t, QEvent::MouseButtonRelease, e->position(), Qt::NoButton);
            return true;
        }
        // A tap: the control gets the press it was held from, then this lift.
        replayPress(t);
        return false;
    }

    void replayPress(const Touch &t)
    {
        if (!t.window)
            return;
        QMouseEvent e(QEvent::MouseButtonPress, t.windowPos, t.windowPos, t.globalPos, Qt::LeftButton, Qt::LeftButton,
                      t.modifiers, t.device ? t.device : QPointingDevice::primaryPointingDevice());
        replaying_ = true;
        QCoreApplication::sendEvent(t.window, &e);
        replaying_ = false;
    }

    // Hands the touch to the scroll view's own handling (momentum, a table's swipe).
    void send(const Touch &t, QEvent::Type type, const QPointF &windowPos, Qt::MouseButtons buttons)
    {
        if (!t.scroll || !t.top)
            return;
        const QPointF local = t.scroll->mapFrom(t.top, windowPos);
        QMouseEvent e(type, local, windowPos, t.top->mapToGlobal(windowPos), Qt::LeftButton, buttons, t.modifiers);
        replaying_ = true;
        QCoreApplication::sendEvent(t.scroll, &e);
        replaying_ = false;
    }

    std::optional<Touch> touch_;
    bool replaying_ = false;
};
} // namespace

ScrollView::ScrollView(const QRectF &frame, View *parent) : View(frame, parent)
{
    setClipsToBounds(true);
    ContentTouches::install();
}

ScrollView::~ScrollView()
{
    if (offsetAnimation_)
        offsetAnimation_->stop();
}

void ScrollView::setContentSize(const QSizeF &size)
{
    contentSize_ = size;
    update();
}

QPointF ScrollView::maximumContentOffset() const
{
    return QPointF(std::max(-inset_.left, contentSize_.width() + inset_.right - width()),
                   std::max(-inset_.top, contentSize_.height() + inset_.bottom - height()));
}

QRectF ScrollView::showableArea() const
{
    const QPointF least(-inset_.left, -inset_.top);
    const QRectF scrolled(least, QRectF(maximumContentOffset(), frame().size()).bottomRight());
    return scrolled.united(bounds());
}

QPointF ScrollView::clamped(const QPointF &p) const
{
    const QPointF mx = maximumContentOffset();
    return QPointF(std::clamp(p.x(), -inset_.left, mx.x()), std::clamp(p.y(), -inset_.top, mx.y()));
}

void ScrollView::applyOffset(const QPointF &offset)
{
    if (offset == contentOffset())
        return;
    setBounds(QRectF(offset, frame().size()));
    contentOffsetChanged();
    update();
    if (auto *d = delegate_.get())
        d->scrollViewDidScroll(this);
}

void ScrollView::setContentOffset(const QPointF &offset, bool animated)
{
    if (offsetAnimation_) {
        offsetAnimation_->stop();
        offsetAnimation_->deleteLater();
        offsetAnimation_ = nullptr;
    }
    // Content put in place stops any slowing down, whose end (stopped, not finished) never comes.
    if (decelerating_) {
        decelerating_ = false;
        update();
    }
    if (!animated) {
        applyOffset(offset);
        return;
    }
    QPointer<ScrollView> self(this);
    animateOffsetTo(offset, [self] {
        if (auto *d = self ? self->delegate_.get() : nullptr)
            d->scrollViewDidEndScrollingAnimation(self);
    });
}

void ScrollView::animateOffsetTo(const QPointF &target, std::function<void()> done)
{
    if (offsetAnimation_) {
        offsetAnimation_->stop();
        offsetAnimation_->deleteLater();
        offsetAnimation_ = nullptr;
    }
    QPointer<ScrollView> self(this);
    if (!animationsRun() || target == contentOffset()) {
        applyOffset(target);
        if (done)
            onMainThread([self, done] {
                if (self)
                    done();
            });
        return;
    }
    auto *a = new QVariantAnimation(this);
    a->setStartValue(contentOffset());
    a->setEndValue(target);
    a->setDuration(std::max(1, TimeScale::toMilliseconds(kSettleSeconds)));
    a->setEasingCurve(QEasingCurve::OutCubic);
    connect(a, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { applyOffset(v.toPointF()); });
    connect(a, &QVariantAnimation::finished, this, [this, a, done] {
        if (offsetAnimation_ == a)
            offsetAnimation_ = nullptr;
        a->deleteLater();
        if (done)
            done();
    });
    offsetAnimation_ = a;
    a->start();
}

void ScrollView::scrollRectToVisible(const QRectF &rect, bool animated)
{
    QPointF o = contentOffset();
    if (rect.bottom() > o.y() + height())
        o.setY(rect.bottom() - height());
    if (rect.top() < o.y())
        o.setY(rect.top());
    if (rect.right() > o.x() + width())
        o.setX(rect.right() - width());
    if (rect.left() < o.x())
        o.setX(rect.left());
    setContentOffset(clamped(o), animated);
}

void ScrollView::setZoomScale(qreal scale, bool)
{
    scale = std::clamp(scale, minZoom_, maxZoom_);
    auto *d = delegate_.get();
    View *v = d ? d->viewForZoomingInScrollView(this) : nullptr;
    if (!v)
        return;
    if (zoomBaseSize_.isEmpty())
        zoomBaseSize_ = QSizeF(v->width() / zoomScale_, v->height() / zoomScale_);
    zoomScale_ = scale;
    const QSizeF s(zoomBaseSize_.width() * scale, zoomBaseSize_.height() * scale);
    // The zoomed view is centred while smaller than the bounds.
    const qreal x = std::max(0.0, (width() - s.width()) / 2), y = std::max(0.0, (height() - s.height()) / 2);
    v->setFrame(QRectF(x, y, s.width(), s.height()));
    setContentSize(s);
    applyOffset(clamped(contentOffset()));
    d->scrollViewDidZoom(this);
}

void ScrollView::beginDrag()
{
    if (offsetAnimation_) {
        offsetAnimation_->stop();
        offsetAnimation_->deleteLater();
        offsetAnimation_ = nullptr;
    }
    decelerating_ = false;
    dragging_ = true;
    tracking_ = true;
    dragStartOffset_ = contentOffset();
    if (auto *d = delegate_.get())
        d->scrollViewWillBeginDragging(this);
}

void ScrollView::dragBy(const QPointF &delta)
{
    if (!dragging_)
        beginDrag();
    const QPointF mx = maximumContentOffset();
    const bool canX = contentSize_.width() > width() || alwaysBounceH_;
    const bool canY = contentSize_.height() > height() || alwaysBounceV_;
    QPointF o = contentOffset();
    auto step = [this](qreal cur, qreal d, qreal lo, qreal hi) {
        qreal next = cur - d;
        if (!bounces_)
            return std::clamp(next, lo, std::max(lo, hi));
        // Past an edge the content follows the finger at half speed.
        if (next < lo || next > hi)
            next = cur - d / 2;
        return next;
    };
    if (canX)
        o.setX(step(o.x(), delta.x(), -inset_.left, mx.x()));
    if (canY)
        o.setY(step(o.y(), delta.y(), -inset_.top, mx.y()));
    applyOffset(o);
}

void ScrollView::endDrag(const QPointF &velocity)
{
    if (!dragging_)
        return;
    dragging_ = false;
    tracking_ = false;
    // The position bar shows only while the content moves: it goes now unless the content
    // carries on (and then when it rests).
    update();
    auto target = [this, velocity]() {
        const QPointF o = contentOffset();
        if (paging_) {
            const qreal pw = std::max(1.0, width()), ph = std::max(1.0, height());
            auto page = [](qreal off, qreal start, qreal size, qreal v) {
                qreal p = std::round(off / size);
                if (std::abs(v) > 200)
                    p = v > 0 ? std::floor(start / size) + 1 : std::ceil(start / size) - 1;
                return p * size;
            };
            return clamped(QPointF(page(o.x(), dragStartOffset_.x(), pw, velocity.x()),
                                   page(o.y(), dragStartOffset_.y(), ph, velocity.y())));
        }
        // Momentum carries on for a while, then the content settles inside its range.
        return clamped(QPointF(o.x() + velocity.x() * 0.3, o.y() + velocity.y() * 0.3));
    };
    QPointF t = target();
    QPointer<ScrollView> self(this);
    if (auto *d = delegate_.get())
        d->scrollViewDidEndDragging(this, t != contentOffset());
    if (!self)
        return;
    // The delegate may have changed the insets (a refresh header holding its place).
    t = target();
    if (t == contentOffset())
        return;
    decelerating_ = true;
    if (auto *d = delegate_.get())
        d->scrollViewWillBeginDecelerating(this);
    animateOffsetTo(t, [self] {
        if (!self)
            return;
        self->decelerating_ = false;
        self->update();
        if (auto *d = self->delegate_.get())
            d->scrollViewDidEndDecelerating(self);
    });
}

void ScrollView::drawRect(QPainter &painter, const QRectF &rect)
{
    if (!(dragging_ || decelerating_))
        return;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 90));
    if (showsV_ && contentSize_.height() > height()) {
        const qreal h = std::max(20.0, rect.height() * height() / contentSize_.height());
        const qreal y = (rect.height() - h) * std::clamp(contentOffset().y() / (contentSize_.height() - height()), 0.0, 1.0);
        painter.drawRoundedRect(QRectF(rect.right() - 5, y, 3, h), 1.5, 1.5);
    }
    if (showsH_ && contentSize_.width() > width()) {
        const qreal w = std::max(20.0, rect.width() * width() / contentSize_.width());
        const qreal x = (rect.width() - w) * std::clamp(contentOffset().x() / (contentSize_.width() - width()), 0.0, 1.0);
        painter.drawRoundedRect(QRectF(x, rect.bottom() - 5, w, 3), 1.5, 1.5);
    }
}

void ScrollView::mousePressEvent(QMouseEvent *e)
{
    pressPos_ = e->position();
    lastPos_ = e->position();
    lastMoveMs_ = RunLoopClock::milliseconds();
    velocity_ = QPointF();
    mouseDragStarted_ = false;
    handedTo_ = nullptr;
    tracking_ = true;
    if (decelerating_ && offsetAnimation_) {
        // A touch stops a moving list where it is.
        offsetAnimation_->stop();
        offsetAnimation_->deleteLater();
        offsetAnimation_ = nullptr;
        decelerating_ = false;
        update();
    }
    e->accept();
    recognizersPress(e->position());
    touchesBegan(e->position());
}

void ScrollView::mouseMoveEvent(QMouseEvent *e)
{
    if (!tracking_)
        return;
    if (handedTo_) {
        forwardTouch(QEvent::MouseMove, e->position(), Qt::LeftButton);
        return;
    }
    recognizersMove(e->position());
    touchesMoved(e->position());
    const QPointF p = e->position();
    if (!mouseDragStarted_ && QLineF(pressPos_, p).length() >= kDragThreshold) {
        // A drag this view cannot follow goes to the nearest scroll view around it that can.
        const QPointF d = p - pressPos_;
        const Qt::Orientation along = std::abs(d.y()) >= std::abs(d.x()) ? Qt::Vertical : Qt::Horizontal;
        if (!scrollsAlong(this, along))
            for (QWidget *w = parentWidget(); w; w = w->parentWidget())
                if (auto *outer = qobject_cast<ScrollView *>(w); outer && scrollsAlong(outer, along)) {
                    recognizersCancel();
                    handedTo_ = outer;
                    forwardTouch(QEvent::MouseButtonPress, pressPos_, Qt::LeftButton);
                    forwardTouch(QEvent::MouseMove, p, Qt::LeftButton);
                    return;
                }
    }
    if (!scrollEnabled_)
        return;
    if (!mouseDragStarted_) {
        if (QLineF(pressPos_, p).length() < kDragThreshold)
            return;
        mouseDragStarted_ = true;
        beginDrag();
    }
    const qint64 now = RunLoopClock::milliseconds();
    const QPointF d = p - lastPos_;
    if (now > lastMoveMs_)
        velocity_ = -d * (1000.0 / double(now - lastMoveMs_));
    lastMoveMs_ = now;
    lastPos_ = p;
    dragBy(d);
}

void ScrollView::forwardTouch(QEvent::Type type, const QPointF &local, Qt::MouseButtons buttons)
{
    if (!handedTo_)
        return;
    const QPointF there = mapTo(handedTo_, local);
    QMouseEvent e(type, there, mapTo(QWidget::window(), local), mapToGlobal(local), Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(handedTo_, &e);
}

void ScrollView::mouseReleaseEvent(QMouseEvent *e)
{
    if (handedTo_) {
        tracking_ = false;
        forwardTouch(QEvent::MouseButtonRelease, e->position(), Qt::NoButton);
        handedTo_ = nullptr;
        return;
    }
    tracking_ = false;
    QPointer<ScrollView> self(this);
    touchesEnded(e->position());
    if (!self)
        return;
    if (mouseDragStarted_) {
        // A drag is no tap: the recognisers let it go.
        recognizersCancel();
        mouseDragStarted_ = false;
        const bool stale = RunLoopClock::milliseconds() - lastMoveMs_ > 100;
        endDrag(stale ? QPointF() : velocity_);
    } else {
        // A tap: the view's own handling first (a table selects its row), then its recognisers
        // (a tap on a form's background ends editing). A tap on the background that none of them
        // takes reaches the recognisers of the views around, as a plain view's touch does.
        const bool used = scrollViewTapped(e->position());
        if (!self)
            return;
        if (!recognizersRelease(e->position()) && !used && self)
            passTapToSuperviews(e->position());
    }
}

void ScrollView::endTouchWithoutTap(const QPointF &point)
{
    tracking_ = false;
    QPointer<ScrollView> self(this);
    touchesEnded(point);
    if (self)
        recognizersCancel();
}

namespace {
// The height of a row a wheel notch counts in (a plain table row).
constexpr qreal WheelRowHeight = 44;
// How far a wheel turned at the end pulls the content past it: beyond a list footer's trigger.
constexpr qreal WheelPastEnd = 80;
} // namespace

void ScrollView::wheelEvent(QWheelEvent *e)
{
    if (!scrollEnabled_) {
        // As with a drag: a list laid out at its full height in a page lets the page scroll.
        e->ignore();
        return;
    }
    // A touchpad (a device that reports scroll phases) gives the distance itself in pixels. A
    // wheel gives notches of 120 in angleDelta, and may add tiny pixel deltas (X11) that are no
    // distance at all: a notch scrolls the system's lines per notch (three by default) rows.
    const bool touchpad = e->phase() != Qt::NoScrollPhase
        || (e->device() && e->device()->type() == QInputDevice::DeviceType::TouchPad);
    const QPointF d = touchpad && !e->pixelDelta().isNull()
        ? QPointF(e->pixelDelta())
        : QPointF(e->angleDelta()) / 120.0 * QApplication::wheelScrollLines() * WheelRowHeight;
    const QPointF before = contentOffset();
    applyOffset(clamped(before - d));
    // Turned on down at the end of the content, the wheel does what a drag past the end does (a
    // list's footer loads its next page): the content is pulled past its end and let go.
    if (d.y() < 0 && contentOffset().y() == before.y() && before.y() >= maximumContentOffset().y() && bounces_
        && (contentSize_.height() > height() || alwaysBounceV_)) {
        beginDrag();
        dragBy(QPointF(0, -2 * WheelPastEnd));   // past an edge the content follows at half speed
        endDrag();
    }
    e->accept();
}

// --- PageControl ------------------------------------------------------------------------------

PageControl::PageControl(const QRectF &frame, View *parent) : Control(frame, parent) {}

void PageControl::setNumberOfPages(int n)
{
    pages_ = std::max(0, n);
    current_ = std::clamp(current_, 0, std::max(0, pages_ - 1));
    update();
}

void PageControl::setCurrentPage(int p)
{
    current_ = std::clamp(p, 0, std::max(0, pages_ - 1));
    update();
}

void PageControl::drawRect(QPainter &painter, const QRectF &rect)
{
    if (pages_ == 0 || (hidesForSingle_ && pages_ == 1))
        return;
    const qreal dot = 7, gap = 9;
    const qreal total = pages_ * dot + (pages_ - 1) * gap;
    qreal x = rect.center().x() - total / 2;
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < pages_; ++i) {
        painter.setBrush(i == current_ ? currentTint_ : tint_);
        painter.drawEllipse(QRectF(x, rect.center().y() - dot / 2, dot, dot));
        x += dot + gap;
    }
}

void PageControl::mouseReleaseEvent(QMouseEvent *e)
{
    const bool inside = rect().contains(e->position().toPoint());
    Control::mouseReleaseEvent(e);
    if (!inside || !isEnabled() || pages_ == 0)
        return;
    const int before = current_;
    setCurrentPage(e->position().x() < width() / 2 ? current_ - 1 : current_ + 1);
    if (current_ != before)
        sendActionsForControlEvents(ControlEvent::ValueChanged);
}

} // namespace kit
