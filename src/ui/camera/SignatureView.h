#pragma once
// The white pad on which the merchant signs with a finger: smooth black strokes of 3 points over
// an optional earlier signature, rendered as an image, and the test whether an image is
// substantial enough to count as a signature.
#include "platform/ui/ImageView.h"

#include <QList>
#include <QPointF>

class SignatureView;

class SignatureViewDelegate : public kit::Protocol {
public:
    // A touch began on the pad (status YES).
    virtual void signatureManager(SignatureView *, bool /*TouchinStatus*/) {}
    // A stroke ended and the pad's image now counts as a signature.
    virtual void validSignature() {}
};

class SignatureView : public kit::View {
    Q_OBJECT
public:
    explicit SignatureView(const QRectF &frame = QRectF(), kit::View *parent = nullptr);

    SignatureViewDelegate *delegate() const { return delegate_.get(); }
    void setDelegate(SignatureViewDelegate *d) { delegate_.reset(d); }
    QColor lineColor() const { return lineColor_; }
    void setLineColor(const QColor &c) { lineColor_ = c; }
    float lineWidth() const { return lineWidth_; }
    void setLineWidth(float w) { lineWidth_ = w; }
    QImage defaultImage() const { return defaultImage_; }
    // Shows an earlier signature under the strokes.
    void setDefaultImage(const QImage &image);
    kit::ImageView *defaultImageView() const { return defaultImageView_; }

    // Everything on the pad (default image and strokes) at the pad's size, or null when no stroke
    // was finished and there is no default image.
    QImage strokeImage() const;
    // Whether the image counts as a signature: its JPEG at quality 0.1 is longer than
    // signatureJpegThreshold bytes for its size.
    static bool isValidateSignatureImage(const QImage &image);
    // The JPEG length (quality 0.1) an image of this size must exceed: that of a blank image of
    // the size plus signatureInkBytes.
    static int signatureJpegThreshold(const QSize &size);
    static constexpr int signatureInkBytes = 1000;

    // The finished strokes, each the points of one finger's path.
    QList<QList<QPointF>> strokes() const { return strokes_; }

    void touchesBegan(const QPointF &point) override;
    void touchesMoved(const QPointF &point) override;
    void touchesEnded(const QPointF &point) override;
    void touchesCancelled(const QPointF &point) override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void setup();
    void moveTo(const QPointF &point);
    void ensureCanvas();

    kit::WeakDelegate<SignatureViewDelegate> delegate_;
    QColor lineColor_ = Qt::black;
    float lineWidth_ = 3;
    QImage defaultImage_;
    kit::ImageView *defaultImageView_ = nullptr;
    class SignatureInkView *ink_ = nullptr;
    QImage canvas_;   // the strokes as drawn, over transparency
    QList<QList<QPointF>> strokes_;
    QList<QPointF> current_;
    bool tracking_ = false;
    QPointF currentPoint_;
    QPointF previousPoint1_;
    QPointF previousPoint2_;
    QPointF lastLocation_;
    friend class SignatureInkView;
};
