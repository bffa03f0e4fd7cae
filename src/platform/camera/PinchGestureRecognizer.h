#pragma once
// A pinch recogniser (UIPinchGestureRecognizer): two fingers moving apart or together give a
// scale relative to their distance when the pinch began. It follows a touch screen's two-finger
// pinch, a touchpad's zoom gesture and, on a mouse, Ctrl + wheel (each notch 10%, the pinch
// ending 0.3 s after the last notch).
#include "platform/ui/View.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <functional>

class QTimer;

namespace kit {

class PinchGestureRecognizer : public QObject {
    Q_OBJECT
public:
    using State = GestureRecognizer::State;
    explicit PinchGestureRecognizer(std::function<void(PinchGestureRecognizer *)> action);

    // Puts the recogniser on view, which owns it from then on.
    void attachTo(View *view);
    View *view() const { return view_; }

    State state() const { return state_; }
    // The distance of the fingers relative to where the pinch began (1 at the start).
    qreal scale() const { return scale_; }
    // Later changes count from the fingers' present distance as this scale: a handler that sets 1
    // after each change gets each step's own factor.
    void setScale(qreal scale);
    int numberOfTouches() const { return int(touches_.size()); }
    // Where touch i is, in the coordinates of view (null: the recogniser's view).
    QPointF locationOfTouch(int index, const View *view = nullptr) const;

    // A pinch in steps, touches in the recogniser view's coordinates (the layer and tests use them):
    // begin runs the action with Began, change with Changed, end with Ended (or Cancelled, Failed).
    void begin(const QList<QPointF> &touches);
    void change(qreal scale, const QList<QPointF> &touches = {});
    void end(State state = State::Ended);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fire();

    std::function<void(PinchGestureRecognizer *)> action_;
    QPointer<View> view_;
    // The watched view as a plain object: the filter still sees events while the view is being
    // destroyed, when it is no longer a View and the typed pointer must not be read.
    QObject *watched_ = nullptr;
    State state_ = State::Possible;
    qreal scale_ = 1;
    QList<QPointF> touches_;
    qreal startDistance_ = 0;
    QTimer *wheelEnd_ = nullptr;
};

} // namespace kit
