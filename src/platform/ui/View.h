#pragma once
// kit views: a small UIKit-like layer over Qt Widgets.
//
// How a screen is written with this layer
// ---------------------------------------
// A screen is a ViewController subclass (ViewController.h). Its view is made on first use:
// loadView() creates the root view (override it to build your own), then viewDidLoad() runs,
// where the screen places its subviews by frame, in points (1 point = 1 device-independent
// pixel; the window is 320 x 568, or 320 x 480 with the setting "screen/height"):
//
//     class LoginViewController : public kit::ViewController {
//     protected:
//         void viewDidLoad() override {
//             auto *name = new kit::TextField(QRectF(20, 80, 280, 44), view());
//             name->setPlaceholder(QStringLiteral("用户名"));
//             auto *ok = new kit::Button(QRectF(20, 140, 280, 44), view());
//             ok->setTitle(QStringLiteral("登录"), kit::ControlState::Normal);
//             ok->addTarget(this, [this] { loginClicked(); });      // target-action on tap
//         }
//         void viewWillAppear(bool animated) override { /* refresh */ }
//     };
//
//     navigationController()->pushViewController(new NextViewController, true);
//     presentViewController(new PickerViewController, true, [] { /* shown */ });
//
// A view made with a parent view is added to it at once (the parent owns it, as in Qt).
// Note that View's x(), y(), width() and height() answer the frame in points (qreal), and
// window() the kit::Window the view is in; they hide QWidget's functions of the same names.
// Under a test time scale (kit::TimeScale::factor() below 0.05) animations and transitions end
// at once and their completions run on the next loop turn; kit::TestSurface (TestSurface.h)
// taps, types and answers alerts like a user.
// Views are QWidgets: subviews are the child widgets that are kit::Views, in drawing order
// (last is on top). Frames keep the exact point values given (fractions included); the widget
// geometry is the rounded frame. A view removed from its superview is hidden and stays owned by
// that former superview until it is added elsewhere or deleted, so a kept pointer stays valid
// as long as the former superview lives.
//
// Delegates are plain abstract classes deriving from kit::Protocol; views hold them weakly, so a
// delegate that is destroyed first is simply no longer called.
#include <QColor>
#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QTransform>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

namespace kit {

class Window;
class GestureRecognizer;

// Insets of a rectangle, in points (UIEdgeInsets).
struct EdgeInsets {
    qreal top = 0, left = 0, bottom = 0, right = 0;
    bool isZero() const { return top == 0 && left == 0 && bottom == 0 && right == 0; }
    QRectF inset(const QRectF &r) const { return r.adjusted(left, top, -right, -bottom); }
    bool operator==(const EdgeInsets &o) const = default;
};

// A character range of a text, in UTF-16 code units like QString (NSRange).
struct Range {
    int location = 0;
    int length = 0;
    int end() const { return location + length; }
    bool operator==(const Range &o) const = default;
};

// Base of every delegate protocol: lets the views hold their delegate weakly.
class Protocol {
public:
    Protocol() : alive_(std::make_shared<char>(0)) {}
    Protocol(const Protocol &) : alive_(std::make_shared<char>(0)) {}
    Protocol &operator=(const Protocol &) { return *this; }
    virtual ~Protocol() = default;
    std::weak_ptr<void> lifetime() const { return alive_; }

private:
    std::shared_ptr<char> alive_;
};

// A weak reference to a delegate: get() is null once the delegate is destroyed.
template <class P>
class WeakDelegate {
public:
    WeakDelegate() = default;
    WeakDelegate(P *p) { reset(p); }   // NOLINT: implicit by design
    void reset(P *p) { ptr_ = p; life_ = p ? static_cast<const Protocol *>(p)->lifetime() : std::weak_ptr<void>(); }
    P *get() const { return ptr_ && !life_.expired() ? ptr_ : nullptr; }
    P *operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    P *ptr_ = nullptr;
    std::weak_ptr<void> life_;
};

// How content (an image) is fitted into a view's bounds.
enum class ContentMode { ScaleToFill, ScaleAspectFit, ScaleAspectFill, Center, Top, Bottom, Left, Right, TopLeft };

// Which margins and sizes follow the superview's size (UIViewAutoresizing).
enum Autoresizing : unsigned {
    AutoresizingNone = 0,
    FlexibleLeftMargin = 1 << 0,
    FlexibleWidth = 1 << 1,
    FlexibleRightMargin = 1 << 2,
    FlexibleTopMargin = 1 << 3,
    FlexibleHeight = 1 << 4,
    FlexibleBottomMargin = 1 << 5,
};

enum AnimationOptions : unsigned {
    AnimationCurveEaseInOut = 0,
    AnimationCurveEaseIn = 1 << 0,
    AnimationCurveEaseOut = 1 << 1,
    AnimationCurveLinear = 1 << 2,
    AnimationAllowUserInteraction = 1 << 3,
    AnimationBeginFromCurrentState = 1 << 4,
};

class View : public QWidget {
    Q_OBJECT
public:
    // A view with a frame, added to parent when given.
    explicit View(const QRectF &frame = QRectF(), View *parent = nullptr);
    explicit View(View *parent) : View(QRectF(), parent) {}
    ~View() override;

    // --- Geometry (points) ---
    QRectF frame() const { return frame_; }
    virtual void setFrame(const QRectF &frame);
    // Bounds: origin is the scroll offset of the content (0,0 except for scroll views), size the frame's.
    QRectF bounds() const { return QRectF(boundsOrigin_, frame_.size()); }
    void setBounds(const QRectF &bounds);
    QPointF center() const { return frame_.center(); }
    void setCenter(const QPointF &c);
    // Frame accessors (the small frame helpers every screen uses).
    qreal x() const { return frame_.x(); }
    qreal y() const { return frame_.y(); }
    qreal width() const { return frame_.width(); }
    qreal height() const { return frame_.height(); }
    void setOrigin(const QPointF &p) { setFrame(QRectF(p, frame_.size())); }
    void setSize(const QSizeF &s) { setFrame(QRectF(frame_.topLeft(), s)); }
    void setX(qreal v) { setOrigin(QPointF(v, frame_.y())); }
    void setY(qreal v) { setOrigin(QPointF(frame_.x(), v)); }
    void setWidth(qreal v) { setSize(QSizeF(v, frame_.height())); }
    void setHeight(qreal v) { setSize(QSizeF(frame_.width(), v)); }
    qreal maxX() const { return frame_.right(); }
    qreal maxY() const { return frame_.bottom(); }
    // Converts a point or rect in this view's coordinates to another view's (null: the window's).
    QPointF convertPoint(const QPointF &p, const View *to) const;
    QRectF convertRect(const QRectF &r, const View *to) const;
    unsigned autoresizingMask() const { return autoresizing_; }
    void setAutoresizingMask(unsigned mask) { autoresizing_ = mask; }
    bool autoresizesSubviews() const { return autoresizesSubviews_; }
    void setAutoresizesSubviews(bool on) { autoresizesSubviews_ = on; }
    // The size that fits the content (labels, buttons, images); default: the current size.
    virtual QSizeF sizeThatFits(const QSizeF &size) const;
    void sizeToFit();
    // Override to place subviews; runs after the size changes and after setNeedsLayout.
    virtual void layoutSubviews() {}
    void setNeedsLayout();
    void layoutIfNeeded();

    // --- Hierarchy ---
    View *superview() const;
    QList<View *> subviews() const;           // in drawing order, last on top
    void addSubview(View *view);              // adds on top (moves it when already a subview)
    void insertSubview(View *view, int index);
    void insertSubviewBelow(View *view, View *sibling);
    void insertSubviewAbove(View *view, View *sibling);
    void bringSubviewToFront(View *view);
    void sendSubviewToBack(View *view);
    void removeFromSuperview();
    bool isDescendantOfView(const View *view) const;
    // The window the view is in, or null.
    Window *window() const;
    // Depth-first search by tag, this view first; null when none.
    View *viewWithTag(int tag) const;
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    // Subview callbacks.
    virtual void didAddSubview(View *) {}
    virtual void willRemoveSubview(View *) {}
    virtual void didMoveToSuperview() {}
    virtual void didMoveToWindow() {}

    // --- Appearance ---
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);
    qreal alpha() const { return alpha_; }
    void setAlpha(qreal alpha);
    QColor backgroundColor() const { return background_; }
    void setBackgroundColor(const QColor &color);            // invalid or transparent: none
    void setBackgroundPatternImage(const QImage &image);     // tiled pattern, like a pattern colour
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool opaque) { opaque_ = opaque; }
    // A transform drawn about the view's centre (scale, rotation, translation); does not change frame.
    QTransform transform() const { return transform_; }
    void setTransform(const QTransform &t);
    // Where a view of this frame and transform shows in its superview: the bounds of the frame
    // transformed about its own centre (a turned view shows turned in its place).
    static QRectF shownFrame(const QRectF &frame, const QTransform &transform);
    bool clipsToBounds() const { return clipsToBounds_; }
    void setClipsToBounds(bool clips) { clipsToBounds_ = clips; }   // Qt always clips children to their parent
    // Rounded corners and a border, drawn with the background.
    qreal cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(qreal r);
    void setBorder(qreal width, const QColor &color);
    ContentMode contentMode() const { return contentMode_; }
    void setContentMode(ContentMode m);
    // Redraws the view.
    void setNeedsDisplay() { update(); }
    // Override to draw the view's own content (after the background); points in view coordinates.
    virtual void drawRect(QPainter &painter, const QRectF &rect);

    // --- Interaction ---
    bool isUserInteractionEnabled() const { return interaction_; }
    void setUserInteractionEnabled(bool on);
    bool isExclusiveTouch() const { return true; }
    // Takes ownership.
    void addGestureRecognizer(GestureRecognizer *recognizer);
    void removeGestureRecognizer(GestureRecognizer *recognizer);
    QList<GestureRecognizer *> gestureRecognizers() const;
    // Convenience: a tap (or long press) recogniser calling fn; returns it.
    GestureRecognizer *addTapGesture(std::function<void()> fn, int taps = 1);
    GestureRecognizer *addLongPressGesture(std::function<void()> fn, double minimumPressSeconds = 0.5);
    // Raw touches for the few views that track them (signature pads, sliders). Points are in this
    // view's coordinates. A view that does not override them passes its touches to its superview.
    virtual void touchesBegan(const QPointF &point);
    virtual void touchesMoved(const QPointF &point);
    virtual void touchesEnded(const QPointF &point);
    virtual void touchesCancelled(const QPointF &point);
    // Resigns the first responder among this view and its subviews; returns true when none is left.
    bool endEditing(bool force = true);
    // The first responder among this view and its subviews, or null.
    View *findFirstResponder() const;
    // Whether the user sees some of the view or can bring it into sight: neither it nor any view
    // it is in is hidden, and part of it lies inside every view it is in (each clips what it
    // holds), its window included. A scroll view counts all it can scroll to, since a screen
    // scrolls its form to the field that begins editing. A view not in a window is judged by the
    // views it is in. Alpha is not looked at.
    bool isWithinSight() const;
    // The part of the view's own coordinates that it can show: its bounds; a scroll view, what
    // any of its content offsets shows.
    virtual QRectF showableArea() const { return bounds(); }
    // Text input views answer these (TextField, TextView). A hidden view, or one out of sight
    // (isWithinSight), does not become first responder.
    virtual bool isFirstResponder() const { return false; }
    virtual bool becomeFirstResponder() { return false; }
    virtual bool resignFirstResponder() { return true; }

    // --- Animation ---
    // Changes of frame, alpha and transform made inside `animations` animate from their current
    // values over `duration` seconds after `delay` (both multiplied by kit::TimeScale). The new
    // values are the views' values at once (frame() answers the end value); only the drawing moves.
    // completion(finished) runs on a later loop turn when all have ended; finished is false when
    // a later animation of the same property took over. Under a test time scale (factor below
    // 0.05) nothing moves: the final values are drawn at once and completion follows on the next turn.
    static void animate(double duration, double delay, unsigned options, const std::function<void()> &animations,
                        std::function<void(bool finished)> completion = {});
    static void animate(double duration, const std::function<void()> &animations,
                        std::function<void(bool finished)> completion = {})
    { animate(duration, 0, AnimationCurveEaseInOut, animations, std::move(completion)); }
    // True while an animation of this view runs.
    bool isAnimating() const;
    // Ends every running animation of this view at its final values.
    void finishAnimations();
    // Whether animations run at all (false under a test time scale).
    static bool animationsRun();

    // --- Internal (used by the layer) ---
    // The point geometry as drawn (may differ from frame() during an animation).
    QRectF presentationFrame() const { return presentation_; }
    void setPresentationFrame(const QRectF &r);
    void setPresentationAlpha(qreal a);
    void setPresentationTransform(const QTransform &t);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;
    // Called when a subview's geometry must be recomputed (bounds origin changed).
    void relayoutChildrenGeometry();
    // The view's recognisers fed with a touch (view coordinates), for views that handle their
    // touches themselves; true when one of them took it. A release may remove the view.
    bool recognizersPress(const QPointF &p);
    bool recognizersMove(const QPointF &p);
    bool recognizersRelease(const QPointF &p);
    // The touch turned into something else (a scroll): no recogniser acts on it.
    void recognizersCancel();
    // A tap the view took itself and did not use (a scroll view's background): the recognisers
    // of the views around it see it, nearest first, until one of them takes it.
    void passTapToSuperviews(const QPointF &p);

private:
    friend class GestureRecognizer;
    friend class AnimationTransaction;
    void applyGeometry();
    void applyEffect();
    void repaintShownArea();
    void autoresizeChildren(const QSizeF &oldSize, const QSizeF &newSize);
    void adopt(View *view);

    QRectF frame_;
    QRectF presentation_;
    QPointF boundsOrigin_;
    int tag_ = 0;
    bool hidden_ = false;
    bool interaction_ = true;
    bool opaque_ = false;
    bool clipsToBounds_ = false;
    bool autoresizesSubviews_ = true;
    bool needsLayout_ = false;
    bool touchForwarded_ = false;
    bool syncingGeometry_ = false;
    unsigned autoresizing_ = AutoresizingNone;
    qreal alpha_ = 1.0;
    qreal presentationAlpha_ = 1.0;
    qreal cornerRadius_ = 0;
    qreal borderWidth_ = 0;
    QColor borderColor_;
    QColor background_;
    QImage pattern_;
    QTransform transform_;
    QTransform presentationTransform_;
    QRect shownArea_;   // where the view last showed in its parent (repaintShownArea)
    bool shownTurned_ = false;
    ContentMode contentMode_ = ContentMode::ScaleToFill;
    std::vector<std::unique_ptr<GestureRecognizer>> recognizers_;
    QList<QPointer<View>> formerSubviews_;
};

// Tap and long-press recognisers (UITapGestureRecognizer, UILongPressGestureRecognizer).
class GestureRecognizer : public QObject {
    Q_OBJECT
public:
    enum class Kind { Tap, LongPress };
    enum class State { Possible, Began, Changed, Ended, Cancelled, Failed };
    GestureRecognizer(Kind kind, std::function<void(GestureRecognizer *)> action);
    ~GestureRecognizer() override;

    Kind kind() const { return kind_; }
    State state() const { return state_; }
    View *view() const { return view_; }
    int numberOfTapsRequired() const { return taps_; }
    void setNumberOfTapsRequired(int n) { taps_ = n; }
    double minimumPressDuration() const { return minPress_; }
    void setMinimumPressDuration(double s) { minPress_ = s; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool on) { enabled_ = on; }
    // Where the touch is, in the coordinates of view (null: the recogniser's view).
    QPointF locationInView(const View *view) const;
    // Runs the action as if recognised at point (view coordinates); tests and the layer use it.
    void fire(const QPointF &point, State state = State::Ended);

    // Fed by the view's mouse events; true when consumed.
    bool handlePress(const QPointF &p);
    bool handleMove(const QPointF &p);
    bool handleRelease(const QPointF &p);

private:
    friend class View;
    Kind kind_;
    std::function<void(GestureRecognizer *)> action_;
    View *view_ = nullptr;
    State state_ = State::Possible;
    int taps_ = 1;
    int tapCount_ = 0;
    double minPress_ = 0.5;
    bool enabled_ = true;
    bool tracking_ = false;
    QPointF start_;
    QPointF location_;
    QPointer<QTimer> pressTimer_;
    qint64 lastTapMs_ = -1000000;   // long before any tap (kit::RunLoopClock time)
};

} // namespace kit
