#pragma once
// A scroll view that also passes its touches to the view behind it while it rests, so a tap on
// the resting scroll view reaches the screen too (to end editing, for one). A touch that stops a
// moving scroll is not passed on.
#include "platform/ui/ScrollView.h"
#include "ui/WidgetLoading.h"

class TapScrollView : public kit::ScrollView {
    Q_OBJECT
public:
    explicit TapScrollView(const QRectF &frame, kit::View *parent = nullptr) : kit::ScrollView(frame, parent) {}
    TapScrollView(const QRectF &frame, kit::View *parent, FromLayout) : kit::ScrollView(frame, parent) {}
    void awakeFromNib() {}

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // Sends the same touch to the next responder (the superview), which may pass it on further.
    void passToNextResponder(QMouseEvent *event);
    // The current touch began while the scroll was moving: none of it is passed on, though the
    // press itself stops the movement.
    bool touchStoppedScroll_ = false;
};
