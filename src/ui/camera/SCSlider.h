#pragma once
// The thin zoom slider drawn over the live picture: a line, the part filled up to the knob, and
// a knob (a ring with a dot, or a disc) with a shadow. It reports value changes and touches
// through blocks, or through its delegate when no block is set.
#include "platform/ui/Button.h"

#include <functional>

class SCSlider;

class SCSliderDelegate : public kit::Protocol {
public:
    virtual void didChangeValueSCSlider(SCSlider *, float /*value*/) {}
    virtual void didSCSliderTouchEnd(SCSlider *, float /*value*/, bool /*isTouchEnded*/) {}
};

class SCSlider : public kit::Control {
    Q_OBJECT
public:
    using DidChangeValueBlock = std::function<void(float value)>;
    using TouchEndBlock = std::function<void(float value, bool isTouchEnded)>;

    // direction 0: horizontal; any other value: vertical.
    explicit SCSlider(const QRectF &frame = QRectF(), int direction = 0, kit::View *parent = nullptr);

    float minValue() const { return minValue_; }
    void setMinValue(float value);   // a changed minimum also becomes the value
    float maxValue() const { return maxValue_; }
    void setMaxValue(float value);
    float value() const { return value_; }
    void setValue(float value) { setValue(value, true); }
    void setValue(float value, bool shouldCallBack);
    bool showHalfWhenCirlceIsTop() const { return showHalf_; }
    void setShowHalfWhenCirlceIsTop(bool on) { showHalf_ = on; update(); }
    int lineWidth() const { return lineWidth_; }
    void setLineWidth(int w) { lineWidth_ = w; update(); }
    int circleRadius() const { return circleRadius_; }
    void setCircleRadius(int r) { circleRadius_ = r; update(); }
    bool isFullFillCircle() const { return fullFill_; }
    void setIsFullFillCircle(bool on) { fullFill_ = on; update(); }
    bool isSliding() const { return sliding_; }
    void setIsSliding(bool on) { sliding_ = on; }
    int direction() const { return direction_; }
    QColor bgLineColor() const { return bgLineColor_; }
    void setBgLineColor(const QColor &c) { bgLineColor_ = c; update(); }
    QColor slidedLineColor() const { return slidedLineColor_; }
    void setSlidedLineColor(const QColor &c) { slidedLineColor_ = c; update(); }
    QColor circleColor() const { return circleColor_; }
    void setCircleColor(const QColor &c) { circleColor_ = c; update(); }
    // The knob's position as a fraction of the length (0 to 1; a touch may put it outside).
    float scaleNum() const { return scaleNum_; }
    void setScaleNum(float fraction);

    SCSliderDelegate *delegate() const { return delegate_.get(); }
    void setDelegate(SCSliderDelegate *d) { delegate_.reset(d); }
    void buildDidChangeValueBlock(DidChangeValueBlock block);
    void buildTouchEndBlock(TouchEndBlock block);
    // Sets the colours that are valid (an invalid QColor leaves that colour), the rest, and redraws.
    void fillLineColor(const QColor &lineColor, const QColor &slidedLineColor, const QColor &circleColor,
                       bool shouldShowHalf, int lineWidth, int circleRadius, bool isFullFillCircle);

    // Where the knob's centre is drawn, in the slider's coordinates.
    QPointF knobCenter() const;

    void drawRect(QPainter &painter, const QRectF &rect) override;
    void touchesBegan(const QPointF &point) override;
    void touchesMoved(const QPointF &point) override;
    void touchesEnded(const QPointF &point) override;
    void touchesCancelled(const QPointF &point) override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void updateTouchPoint(const QPointF &point);
    void callbackTouchEnd(bool isTouchEnded);
    bool takesTouches() const;
    qreal gap() const { return showHalf_ ? circleRadius_ : 0; }
    qreal inverseGap() const { return showHalf_ ? 0 : circleRadius_; }
    // The end of the filled part along the length.
    qreal filledEnd() const;

    float minValue_ = 0;
    float maxValue_ = 1;
    float value_ = 0;
    float scaleNum_ = 0;
    bool showHalf_ = true;
    int lineWidth_ = 1;
    int circleRadius_ = 10;
    bool fullFill_ = false;
    bool sliding_ = false;
    bool tracking_ = false;
    int direction_ = 0;
    QColor bgLineColor_ = Qt::white;
    QColor slidedLineColor_ = Qt::white;
    QColor circleColor_ = Qt::white;
    DidChangeValueBlock didChangeValueBlock_;
    TouchEndBlock touchEndBlock_;
    kit::WeakDelegate<SCSliderDelegate> delegate_;
};
