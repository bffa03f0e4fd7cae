#include "ui/camera/SignatureView.h"

#include "platform/Image.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

// Draws the strokes above the default image; touches pass through to the pad.
class SignatureInkView : public kit::View {
public:
    SignatureInkView(const QRectF &frame, SignatureView *pad) : kit::View(frame, pad), pad_(pad)
    {
        setUserInteractionEnabled(false);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void drawRect(QPainter &painter, const QRectF &rect) override
    {
        if (!pad_->canvas_.isNull())
            painter.drawImage(rect, pad_->canvas_, rect);
    }

private:
    SignatureView *pad_;
};

namespace {

QPointF midPoint(const QPointF &a, const QPointF &b) { return (a + b) / 2; }

} // namespace

SignatureView::SignatureView(const QRectF &frame, kit::View *parent) : kit::View(frame, parent)
{
    setBackgroundColor(Qt::white);
    strokes_.reserve(15);
    setup();
}

void SignatureView::setup()
{
    lineWidth_ = 3;
    lineColor_ = Qt::black;
    // The earlier signature fills the pad (its own coordinates), under the ink.
    defaultImageView_ = new kit::ImageView(bounds(), this);
    ink_ = new SignatureInkView(bounds(), this);
}

void SignatureView::resizeEvent(QResizeEvent *event)
{
    kit::View::resizeEvent(event);
    if (defaultImageView_)
        defaultImageView_->setFrame(bounds());
    if (ink_)
        ink_->setFrame(bounds());
}

void SignatureView::setDefaultImage(const QImage &image)
{
    defaultImage_ = image;
    defaultImageView_->setImage(image);
}

void SignatureView::ensureCanvas()
{
    const QSize size(std::max(1, int(std::ceil(width()))), std::max(1, int(std::ceil(height()))));
    if (canvas_.size() == size)
        return;
    QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    if (!canvas_.isNull()) {
        QPainter p(&canvas);
        p.drawImage(0, 0, canvas_);
    }
    canvas_ = canvas;
}

QImage SignatureView::strokeImage() const
{
    if (strokes_.isEmpty() && defaultImage_.isNull())
        return {};
    const QSize size(std::max(1, int(std::ceil(width()))), std::max(1, int(std::ceil(height()))));
    QImage image(size, QImage::Format_RGB32);
    image.fill(backgroundColor().isValid() ? backgroundColor() : QColor(Qt::white));
    QPainter p(&image);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!defaultImage_.isNull())
        p.drawImage(defaultImageView_->frame(), defaultImage_);
    if (!canvas_.isNull())
        p.drawImage(0, 0, canvas_);
    p.end();
    return image;
}

int SignatureView::signatureJpegThreshold(const QSize &size)
{
    // The length of a JPEG at quality 0.1 is mostly the blank page: this encoder (libjpeg with its
    // standard tables) spends about 2.7 KB on a blank 548 x 233 pad and 2.4 KB on a 480 x 233 one,
    // far more than an encoder with optimised tables. What tells a signature from a blank pad, a
    // dot or a stroke is the ink on top of that: a straight line across the pad adds about 650
    // bytes, one written character (four strokes) about 570, two characters about 1100 and three
    // about 1700. So the pad counts as signed when its ink adds more than 1000 bytes to the
    // blank page of its size.
    static QMutex mutex;
    static QHash<QPair<int, int>, int> blankLengths;
    QMutexLocker lock(&mutex);
    const QPair<int, int> key(size.width(), size.height());
    auto it = blankLengths.find(key);
    if (it == blankLengths.end()) {
        QImage blank(size, QImage::Format_RGB32);
        blank.fill(Qt::white);
        it = blankLengths.insert(key, int(kit::Image::jpegRepresentation(blank, 0.1).size()));
    }
    return it.value() + signatureInkBytes;
}

bool SignatureView::isValidateSignatureImage(const QImage &image)
{
    if (image.isNull())
        return false;
    return kit::Image::jpegRepresentation(image, 0.1).size() > signatureJpegThreshold(image.size());
}

void SignatureView::touchesBegan(const QPointF &point)
{
    tracking_ = true;
    if (auto *d = delegate_.get())
        d->signatureManager(this, true);
    current_.clear();
    current_.reserve(20);
    current_.append(point);
    // The first step has no earlier point: the touch's previous location is its location.
    lastLocation_ = point;
    previousPoint1_ = point;
    previousPoint2_ = point;
    currentPoint_ = point;
    moveTo(point);
}

void SignatureView::touchesMoved(const QPointF &point)
{
    if (!tracking_)
        return;
    moveTo(point);
}

void SignatureView::moveTo(const QPointF &point)
{
    current_.append(point);
    previousPoint2_ = previousPoint1_;
    previousPoint1_ = lastLocation_;
    currentPoint_ = point;
    lastLocation_ = point;

    const QPointF from = midPoint(previousPoint1_, previousPoint2_);
    const QPointF to = midPoint(currentPoint_, previousPoint1_);
    QPainterPath segment(from);
    segment.quadTo(previousPoint1_, to);

    ensureCanvas();
    QPainter p(&canvas_);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(lineColor_, lineWidth_, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    if (from == to && from == previousPoint1_) {
        // A segment of no length still leaves the round cap's dot.
        p.setPen(Qt::NoPen);
        p.setBrush(lineColor_);
        p.drawEllipse(from, lineWidth_ / 2.0, lineWidth_ / 2.0);
    } else {
        p.drawPath(segment);
    }
    p.end();

    // Only the segment's surroundings are redrawn.
    const qreal grow = 2 * lineWidth_;
    const QRectF dirty = segment.boundingRect().adjusted(-grow, -grow, grow, grow);
    ink_->update(dirty.toAlignedRect());
}

void SignatureView::touchesEnded(const QPointF &point)
{
    if (!tracking_)
        return;
    tracking_ = false;
    current_.append(point);
    strokes_.append(current_);
    current_.clear();
    if (isValidateSignatureImage(strokeImage())) {
        if (auto *d = delegate_.get())
            d->validSignature();
    }
}

void SignatureView::touchesCancelled(const QPointF &)
{
    // The stroke stays unfinished: its ink remains, but it is not kept as a stroke.
    tracking_ = false;
    current_.clear();
}
