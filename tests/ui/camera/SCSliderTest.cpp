// The zoom slider and the camera's album helper.
#include "support/Harness.h"

#include "platform/camera/PhotoAlbum.h"
#include "platform/Paths.h"
#include "platform/ui/TestSurface.h"
#include "ui/camera/SCCommon.h"
#include "ui/camera/SCSlider.h"

#include <QDir>
#include <QFile>
#include <QThreadPool>
#include <gtest/gtest.h>

namespace {

// The camera's slider: 220 points wide, zoom 1 to 3, callbacks recorded.
class SliderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        slider_.setMinValue(1);
        slider_.setMaxValue(3);
        slider_.buildDidChangeValueBlock([this](float v) { values_.append(v); });
        slider_.buildTouchEndBlock([this](float v, bool ended) { touches_.append({v, ended}); });
        // Touches are taken only by a slider that is not transparent (see
        // TransparentSliderTakesNoTouches), so the fixture sets alpha 1 for every touch test.
        slider_.setAlpha(1);
    }
    // values_ gets each value-block call and touches_ each touch-block call with its ended flag,
    // in order.
    SCSlider slider_{QRectF(50, 331, 220, 40)};
    QList<float> values_;
    QList<QPair<float, bool>> touches_;
};

TEST_F(SliderTest, DefaultsAndCameraSettings)
{
    SCSlider plain;
    EXPECT_EQ(plain.minValue(), 0);
    EXPECT_EQ(plain.maxValue(), 1);
    EXPECT_TRUE(plain.showHalfWhenCirlceIsTop());
    EXPECT_EQ(plain.lineWidth(), 1);
    EXPECT_EQ(plain.circleRadius(), 10);
    EXPECT_FALSE(plain.isFullFillCircle());
    EXPECT_EQ(plain.circleColor(), QColor(Qt::white));
    // The fixture's slider reads 1 without any setValue call, the bottom of its 1 to 3 range.
    EXPECT_EQ(slider_.value(), 1);
}

TEST_F(SliderTest, KnobSitsWhereTheValueSays)
{
    struct Case { float value; qreal knobX; };
    // The knob centres for 1 and 3 are pinned at 11 and 209 points into the 220-point frame, and
    // those for 2 and 1.5 at 99 and 44; setValue with false only places the knob.
    for (const Case c : {Case{1, 11}, Case{2, 99}, Case{3, 209}, Case{1.5f, 44}}) {
        slider_.setValue(c.value, false);
        EXPECT_DOUBLE_EQ(slider_.knobCenter().x(), c.knobX) << c.value;
        EXPECT_DOUBLE_EQ(slider_.knobCenter().y(), 19.5);
    }
    EXPECT_TRUE(values_.isEmpty()) << "moving the knob in code calls nothing back";
    // Without the half-knob inset the line reaches the ends and the knob stops a radius early.
    slider_.fillLineColor(QColor(), QColor(Qt::blue), QColor(), false, 2, 8, true);
    // Moving to 3 first and then back to 2 checks the knob under the new style after a real move;
    // the expected 110 - 1 - 8 is 101.
    slider_.setValue(3, false);
    slider_.setValue(2, false);
    EXPECT_DOUBLE_EQ(slider_.knobCenter().x(), 110 - 1 - 8);
    EXPECT_EQ(slider_.slidedLineColor(), QColor(Qt::blue));
    // fillLineColor takes an invalid QColor() as "keep the current colour", so the background line
    // stays white while the slided line turns blue.
    EXPECT_EQ(slider_.bgLineColor(), QColor(Qt::white)) << "an invalid colour leaves it";
}

TEST_F(SliderTest, ValuesOutsideTheRangeAreClampedSilently)
{
    slider_.setValue(2, false);
    // scaleNum is read after a plain setValue(2, false), so the out-of-range calls below can be
    // compared with it.
    const float knob = slider_.scaleNum();
    // setValue with one argument, here and with -1, clamps to 1..3 without calling back and
    // without moving the knob.
    slider_.setValue(5);
    EXPECT_EQ(slider_.value(), 3);
    EXPECT_EQ(slider_.scaleNum(), knob) << "no redraw of the knob";
    slider_.setValue(-1);
    EXPECT_EQ(slider_.value(), 1);
    EXPECT_TRUE(values_.isEmpty());
}

TEST_F(SliderTest, CallBackFlagDecidesBetweenCallbackAndKnob)
{
    // With callBack true the value goes to the block, and scaleNum keeps its untouched 0, because
    // in this mode the touch places the knob, not setValue.
    slider_.setValue(2.5f, true);
    EXPECT_EQ(values_, QList<float>{2.5f});
    EXPECT_EQ(slider_.scaleNum(), 0) << "the knob stays where the touch put it";
    // A second setValue of the same 2.5 sends no second callback.
    slider_.setValue(2.5f, true);
    EXPECT_EQ(values_.size(), 1) << "the same value changes nothing";
}

TEST_F(SliderTest, TouchesSetTheValueAndReportTheirEnd)
{
    // The touch at x 55 yields 1.5; the begin, the move and the end each reach the touch block,
    // and only the end carries ended true.
    slider_.touchesBegan(QPointF(55, 20));
    EXPECT_FLOAT_EQ(slider_.value(), 1.5f);
    EXPECT_TRUE(slider_.isSliding());
    slider_.touchesMoved(QPointF(300, 20));   // past the right end
    EXPECT_GT(slider_.scaleNum(), 1);
    EXPECT_EQ(slider_.value(), 3);
    slider_.touchesEnded(QPointF(300, 20));
    EXPECT_FALSE(slider_.isSliding());
    // Only the begin's value reaches the value block: the move's value is clamped to 3, and
    // clamped values call nothing back, as in ValuesOutsideTheRangeAreClampedSilently.
    EXPECT_EQ(values_, QList<float>{1.5f}) << "the clamped value calls nothing back";
    ASSERT_EQ(touches_.size(), 3);
    EXPECT_EQ(touches_.at(0), qMakePair(1.5f, false));
    EXPECT_EQ(touches_.at(1), qMakePair(3.0f, false));
    EXPECT_EQ(touches_.at(2), qMakePair(3.0f, true));
}

class RecordingSliderDelegate : public SCSliderDelegate {
public:
    void didChangeValueSCSlider(SCSlider *, float value) override { values.append(value); }
    void didSCSliderTouchEnd(SCSlider *, float, bool ended) override { ends.append(ended); }
    QList<float> values;
    QList<bool> ends;
};

// With no block set, the delegate hears values and ends; on a 200-wide slider with the default
// 0..1 range, x 50 gives 50 / 200 = 0.25 and x 100 gives 0.5, and a cancel reports ended true like
// an end.
TEST(SliderDelegateTest, DelegateHearsWhenNoBlockIsSet)
{
    SCSlider slider(QRectF(0, 0, 200, 40));
    RecordingSliderDelegate delegate;
    slider.setDelegate(&delegate);
    slider.setAlpha(1);
    slider.touchesBegan(QPointF(50, 10));
    slider.touchesCancelled(QPointF(100, 10));
    EXPECT_EQ(delegate.values, (QList<float>{0.25f, 0.5f}));
    EXPECT_EQ(delegate.ends, (QList<bool>{false, true}));
}

TEST(SliderDelegateTest, TransparentSliderTakesNoTouches)
{
    SCSlider slider(QRectF(0, 0, 200, 40));
    QList<float> values;
    slider.buildDidChangeValueBlock([&](float v) { values.append(v); });
    slider.setAlpha(0);
    // At alpha 0 neither the begin nor the end is handled, so no value is reported and sliding
    // never starts.
    slider.touchesBegan(QPointF(50, 10));
    slider.touchesEnded(QPointF(50, 10));
    EXPECT_TRUE(values.isEmpty());
    EXPECT_FALSE(slider.isSliding());
}

TEST(AlbumTest, SavedPhotosGoToTheSandboxAlbumAndFailuresAlertOnce)
{
    kit::Window window;
    window.makeKeyAndVisible();
    QImage photo(64, 48, QImage::Format_RGB32);
    photo.fill(Qt::cyan);
    // Saved from a background queue, as the photo step does.
    QThreadPool::globalInstance()->start([photo] { SCCommon::saveImageToPhotoAlbum(photo); });
    // The save runs on a pool thread, so the test waits until the album lists one photo, then
    // spins 30 more so a late failure alert would have time to show.
    ASSERT_TRUE(test::waitUntil([] { return kit::PhotoAlbum::photos().size() == 1; }));
    test::spin(30);
    EXPECT_FALSE(kit::TestSurface::visibleAlert());
    // The saved file lies under the library path and reads back at the photo's 64 by 48 size.
    EXPECT_TRUE(kit::PhotoAlbum::photos().first().startsWith(kit::Paths::library()));
    EXPECT_EQ(QImage(kit::PhotoAlbum::photos().first()).size(), QSize(64, 48));

    // An album that cannot be made (a file stands where its folder goes).
    QDir(kit::PhotoAlbum::folder()).removeRecursively();
    // Removing the album folder and writing an empty file at its path makes creating the folder
    // fail, which must raise one alert with a single button.
    QFile blocker(kit::PhotoAlbum::folder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SCCommon::saveImageToPhotoAlbum(photo);
    ASSERT_TRUE(test::waitUntil([] { return kit::TestSurface::visibleAlert() != nullptr; }));
    auto *alert = kit::TestSurface::visibleAlert();
    EXPECT_EQ(alert->title(), QStringLiteral("出错了!"));
    EXPECT_EQ(alert->message(), QStringLiteral("亲，保存不成功"));
    EXPECT_EQ(kit::TestSurface::alertButtonTitles(), QStringList{QStringLiteral("确定")});
    // Tapping button 0 dismisses the alert; after spinning, none is visible, so no second alert
    // followed.
    kit::TestSurface::tapAlertButton(0);
    test::spin(30);
    EXPECT_FALSE(kit::TestSurface::visibleAlert());
}

TEST(AlbumTest, HelpersDrawLinesAndColourImages)
{
    kit::View host(QRectF(0, 0, 100, 100));
    // drawALineWithFrame returns the line view it adds to the host, with the given frame and
    // colour.
    auto *line = SCCommon::drawALineWithFrame(QRectF(0, 33, 100, 1), Qt::white, &host);
    EXPECT_EQ(line->superview(), &host);
    EXPECT_EQ(line->frame(), QRectF(0, 33, 100, 1));
    EXPECT_EQ(line->backgroundColor(), QColor(Qt::white));
    // createImageWithColor gives an image of the given size filled with the colour; pixel (2, 1)
    // is the bottom-right corner of the 3 by 2 image.
    const QImage red = SCCommon::createImageWithColor(Qt::red, QSizeF(3, 2));
    EXPECT_EQ(red.size(), QSize(3, 2));
    EXPECT_EQ(red.pixelColor(2, 1), QColor(Qt::red));
}

} // namespace
