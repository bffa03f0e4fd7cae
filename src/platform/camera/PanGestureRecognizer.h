#pragma once
// A pan recogniser (UIPanGestureRecognizer): one finger pressed on the view and dragged gives the
// distance it has moved since the pan began. It follows a mouse drag with the left button and a
// touch screen's single finger; a second finger ends the pan (a pinch takes over). The pan begins
// once the finger has moved 10 points, so that a tap on the view stays a tap.
#include "platform/ui/View.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <functional>

namespace kit {

class PanGestureRecognizer : public QObject {
    Q_OBJECT
public:
    using State = GestureRecognizer::State;
    explicit PanGestureRecognizer(std::function<void(PanGestureRecognizer *)> action);

    // Puts the recogniser on view, which owns it from then on.
    void attachTo(View *view);
    View *view() const { return view_; }

    State state() const { return state_; }
    // How far the finger has moved since the pan began (or since the last setTranslation), in
    // points; views in this kit do not scale their coordinates, so it is the same in each of them.
    QPointF translation() const { return translation_; }
    void setTranslation(const QPointF &translation);
    // Where the finger is, in the coordinates of view (null: the recogniser's view).
    QPointF locationInView(const View *view = nullptr) const;

    // A pan in steps, points in global (screen) coordinates (the layer and tests use them):
    // press puts the finger down, move moves it (the action runs with Began once it has moved far
    // enough, then with Changed), release lifts it (Ended), cancel ends a running pan (Cancelled).
    void press(const QPointF &global);
    void move(const QPointF &global);
    void release(const QPointF &global);
    void cancel();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fire(State state);

    std::function<void(PanGestureRecognizer *)> action_;
    QPointer<View> view_;
    // The watched view as a plain object: the filter still sees events while the view is being
    // destroyed, when it is no longer a View and the typed pointer must not be read.
    QObject *watched_ = nullptr;
    State state_ = State::Possible;
    bool tracking_ = false;
    QPointF start_;        // where the finger went down (global)
    QPointF last_;         // where it is now (global)
    QPointF reference_;    // where the translation counts from (global)
    QPointF translation_;
};

} // namespace kit
