// The signature pad: strokes, the pad's image and the test whether it is a signature.
#include "support/Harness.h"

#include "platform/Image.h"
#include "ui/camera/SignatureView.h"

#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Records the status of each signatureManager call in order and counts validSignature calls.
class RecordingPadDelegate : public SignatureViewDelegate {
public:
    void signatureManager(SignatureView *, bool status) override { touches.append(status); }
    void validSignature() override { ++valid; }
    QList<bool> touches;
    int valid = 0;
};

// The pad of the signature page on a 568-point screen.
class SignatureTest : public ::testing::Test {
protected:
    void SetUp() override { pad_.setDelegate(&delegate_); }

    // Replays a stroke: the first point begins it, every later point is a move, and the last point
    // also ends it, so a one-point list begins and ends on the same spot.
    void stroke(const QList<QPointF> &points)
    {
        pad_.touchesBegan(points.first());
        for (int i = 1; i < points.size(); ++i)
            pad_.touchesMoved(points.at(i));
        pad_.touchesEnded(points.last());
    }

    // A hand-written-looking stroke: a wavy line from x0 to x1 around y, one point every 3 points.
    static QList<QPointF> wave(qreal x0, qreal x1, qreal y, qreal amplitude, qreal period)
    {
        QList<QPointF> points;
        // For wave(40, 90, 120, 4, 50), x runs 40, 43 up to 88, which is 17 points, and y swings 4
        // points either side of 120 once every 50 points.
        for (qreal x = x0; x <= x1; x += 3)
            points.append(QPointF(x, y + amplitude * std::sin((x - x0) / period * 2 * M_PI)));
        return points;
    }

    // A looping stroke like a written character: circles drifting right.
    static QList<QPointF> loops(qreal x0, qreal y, qreal radius, int turns)
    {
        QList<QPointF> points;
        // Each turn is 36 steps of 10 degrees plus one closing point; the centre moves 0.9 points
        // right per step, so 2 turns drift about 65 points.
        for (int i = 0; i <= turns * 36; ++i) {
            const qreal a = i * 2 * M_PI / 36;
            points.append(QPointF(x0 + i * 0.9 + radius * std::cos(a), y + radius * std::sin(a)));
        }
        return points;
    }

    // The frame's x is -2, but the stroke image has the pad's 548 by 233 size and ink lands at the
    // touch points' own coordinates, as the tap at (100, 100) shows.
    SignatureView pad_{QRectF(-2, 0, 548, 233)};
    RecordingPadDelegate delegate_;
};

TEST_F(SignatureTest, NewPadIsWhiteWithThreePointBlackInk)
{
    EXPECT_EQ(pad_.backgroundColor(), QColor(Qt::white));
    EXPECT_EQ(pad_.lineWidth(), 3);
    EXPECT_EQ(pad_.lineColor(), QColor(Qt::black));
    EXPECT_EQ(pad_.defaultImageView()->superview(), &pad_);
    EXPECT_EQ(pad_.defaultImageView()->frame(), QRectF(0, 0, 548, 233));
    // With no stroke yet, strokeImage is a null image, not a blank one.
    EXPECT_TRUE(pad_.strokeImage().isNull());
}

TEST_F(SignatureTest, ATapLeavesADotAndIsNoSignature)
{
    // The tap is reported once, with status true, and is kept as one stroke though it never moves.
    stroke({QPointF(100, 100)});
    EXPECT_EQ(delegate_.touches, QList<bool>{true});
    EXPECT_EQ(delegate_.valid, 0);
    ASSERT_EQ(pad_.strokes().size(), 1);
    const QImage image = pad_.strokeImage();
    ASSERT_EQ(image.size(), QSize(548, 233));
    // At most a dot of the line's width.
    int ink = 0;
    // Counting pixels with gray below 128 bounds the dot: at most 16 dark pixels, about a 4 by 4
    // patch for the 3-point line.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ink += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    EXPECT_GT(ink, 0);
    EXPECT_LE(ink, 16);
    EXPECT_LT(qGray(image.pixel(100, 100)), 128);
}

TEST_F(SignatureTest, StrokesAreSmoothedThroughMidpoints)
{
    stroke({QPointF(50, 50), QPointF(150, 50), QPointF(150, 150)});
    const QImage image = pad_.strokeImage();
    // The corner at (150, 50) is cut by the curve from (100, 50) to (150, 100), which passes
    // (137.5, 62.5); the line starts half way along the first move.
    EXPECT_GT(qGray(image.pixel(149, 51)), 200);
    // The curve's midpoint is a quarter of each end plus half of the control point (150, 50): x is
    // 25 + 75 + 37.5 = 137.5 and y is 12.5 + 25 + 25 = 62.5, so pixel (137, 62) is ink.
    EXPECT_LT(qGray(image.pixel(137, 62)), 128);
    EXPECT_LT(qGray(image.pixel(75, 50)), 128);
    EXPECT_GT(qGray(image.pixel(150, 130)), 200) << "the last move only ends the stroke";
}

TEST_F(SignatureTest, ValidSignatureIsReportedAfterEachStrokeOnceEnoughInk)
{
    // Strokes of a written name, one by one; the pad becomes a signature somewhere along the way
    // and stays one.
    const QList<QList<QPointF>> strokes = {
        wave(40, 90, 120, 4, 50),  loops(60, 110, 28, 2), wave(150, 260, 100, 30, 40), loops(280, 120, 30, 3),
        wave(60, 500, 180, 12, 70), loops(400, 90, 26, 4),
    };
    QList<bool> validAfter;
    // After each stroke the validSignature count must rise by one exactly when the pad's current
    // image passes isValidateSignatureImage, so the test follows the pad's own check rather than a
    // fixed stroke number.
    for (const auto &s : strokes) {
        const int before = delegate_.valid;
        stroke(s);
        const bool valid = SignatureView::isValidateSignatureImage(pad_.strokeImage());
        EXPECT_EQ(delegate_.valid - before, valid ? 1 : 0);
        validAfter.append(valid);
    }
    EXPECT_FALSE(validAfter.first()) << "a short first stroke is no signature";
    EXPECT_TRUE(validAfter.last()) << "a written name is one";
    // All false results must come before all true ones: for F, F, T, T, T, T, indexOf(true) is 2
    // and lastIndexOf(false) is 1.
    EXPECT_EQ(validAfter.indexOf(true), validAfter.lastIndexOf(false) + 1) << "once valid, always valid";
}

TEST_F(SignatureTest, CancelledTouchLeavesNoStroke)
{
    // A cancel drops the stroke in progress, so nothing is stored, the image stays null and no
    // validity is reported.
    pad_.touchesBegan(QPointF(10, 10));
    pad_.touchesMoved(QPointF(40, 40));
    pad_.touchesCancelled(QPointF(40, 40));
    EXPECT_TRUE(pad_.strokes().isEmpty());
    EXPECT_TRUE(pad_.strokeImage().isNull());
    EXPECT_EQ(delegate_.valid, 0);
}

TEST_F(SignatureTest, DefaultImageShowsUnderTheStrokes)
{
    // earlier is a 548 by 233 white image with a blue 40-point square at (300, 100).
    QImage earlier(548, 233, QImage::Format_RGB32);
    earlier.fill(Qt::white);
    {
        QPainter p(&earlier);
        p.fillRect(QRect(300, 100, 40, 40), Qt::blue);
    }
    // The default image alone already makes strokeImage non-null and shows through wherever there
    // is no ink.
    pad_.setDefaultImage(earlier);
    QImage image = pad_.strokeImage();
    ASSERT_EQ(image.size(), QSize(548, 233));
    EXPECT_EQ(image.pixelColor(320, 120), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(20, 20), QColor(Qt::white));
    stroke({QPointF(290, 120), QPointF(320, 120), QPointF(350, 120)});
    image = pad_.strokeImage();
    // The stroke along y 120 crosses the square's middle; y 105 lies 15 points above the 3-point
    // line, so that pixel keeps the default image's blue.
    EXPECT_LT(qGray(image.pixel(320, 120)), 40) << "ink over the earlier signature";
    EXPECT_EQ(image.pixelColor(320, 105), QColor(Qt::blue));
}

// Three characters of a name, four strokes each, about 70 points wide.
QList<QList<QPointF>> writtenName()
{
    QList<QList<QPointF>> strokes;
    for (int ch = 0; ch < 3; ++ch) {
        // The characters centre at x 100, 240 and 380 on y 120, each made of a slanted bar, a wavy
        // downstroke, a half-circle bowl below the centre and a sloping base.
        const qreal cx = 100 + ch * 140, cy = 120;
        QList<QPointF> across, down, bowl, base;
        for (qreal x = cx - 40; x <= cx + 40; x += 3)
            across.append(QPointF(x, cy - 30 + 0.1 * (x - cx)));
        for (qreal y = cy - 50; y <= cy + 50; y += 3)
            down.append(QPointF(cx + 3 * std::sin(y / 10), y));
        for (int i = 0; i <= 40; ++i)
            bowl.append(QPointF(cx + 30 * std::cos(i * M_PI / 20), cy + 20 + 20 * std::sin(i * M_PI / 20)));
        for (qreal x = cx - 45; x <= cx + 45; x += 3)
            base.append(QPointF(x, cy + 50 - 0.2 * (x - cx)));
        strokes << across << down << bowl << base;
    }
    return strokes;
}

TEST(SignatureValidityTest, OneCharacterIsNotEnoughAWrittenNameIs)
{
    // The same name is written on a 548- and a 480-wide pad, so the result is checked at both
    // widths.
    for (const qreal width : {548.0, 480.0}) {
        SignatureView pad(QRectF(0, 0, width, 233));
        RecordingPadDelegate delegate;
        pad.setDelegate(&delegate);
        const auto strokes = writtenName();
        for (int i = 0; i < strokes.size(); ++i) {
            pad.touchesBegan(strokes.at(i).first());
            // Unlike the fixture's stroke, this also sends the first point as a move.
            for (const QPointF &p : strokes.at(i))
                pad.touchesMoved(p);
            pad.touchesEnded(strokes.at(i).last());
            // i == 3 is the fourth stroke, the one that completes the first character.
            if (i == 3) {
                EXPECT_EQ(delegate.valid, 0) << "one character on a pad " << width << " wide";
            }
        }
        EXPECT_GT(delegate.valid, 0) << "three characters on a pad " << width << " wide";
        // The stored signature, read back, still counts.
        const QImage stored = kit::Image::imageWithData(kit::Image::jpegRepresentation(pad.strokeImage(), 0.7));
        EXPECT_TRUE(SignatureView::isValidateSignatureImage(stored));
    }
}

TEST(SignatureValidityTest, BlankAndThinImagesAreNoSignature)
{
    for (const QSize size : {QSize(548, 233), QSize(480, 233)}) {
        QImage white(size, QImage::Format_RGB32);
        white.fill(Qt::white);
        EXPECT_FALSE(SignatureView::isValidateSignatureImage(white)) << size.width();
        QImage line = white;
        {
            QPainter p(&line);
            p.setPen(QPen(Qt::black, 3));
            p.drawLine(40, 120, 300, 120);
        }
        EXPECT_FALSE(SignatureView::isValidateSignatureImage(line)) << "a straight line, " << size.width();
    }
    EXPECT_FALSE(SignatureView::isValidateSignatureImage(QImage()));
}

} // namespace
