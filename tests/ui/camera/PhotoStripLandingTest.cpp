// The camera screens' way from the shutter to the strip: the shot spinner and the photo's flight.
#include "CameraTestScene.h"
#include "support/Harness.h"

#include "platform/RunLoop.h"
#include "platform/ui/ImageView.h"
#include "ui/camera/PhotoStripLanding.h"

#include <QCoreApplication>
#include <QEvent>
#include <utility>
#include <gtest/gtest.h>

namespace {

class StripLandingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kit::TimeScale::setFactor(0);
        camera_ = cameratest::useCodedCamera(test::sandboxHome() + QStringLiteral("/scene"));
        QStringList titles;
        for (int i = 1; i <= 8; ++i)
            titles.append(QStringLiteral("照片%1").arg(i));
        strip->setTipsItemTitlesArray(titles);
        strip->initUIImageView();
        show->setPictureNumbers(8);
        show->initNeedImageView();
    }
    // The image views standing on the screen itself: only a flying copy does.
    int copiesOnScreen() const
    {
        int n = 0;
        for (kit::View *v : screen.subviews())
            n += qobject_cast<kit::ImageView *>(v) != nullptr;
        return n;
    }
    static QImage photo()
    {
        QImage img(640, 862, QImage::Format_RGB32);
        img.fill(Qt::darkGreen);
        return img;
    }

    std::shared_ptr<kit::CaptureDevice> camera_;
    kit::View screen{QRectF(0, 0, 320, 568)};
    PhotoCustomHeadView *strip = new PhotoCustomHeadView(QRectF(0, 0, 320, 85), &screen);
    PhotoCustomShowView *show = new PhotoCustomShowView(QRectF(0, 85, 320, 431), &screen);
};

// The photo lands in its slot's square, which becomes the marked one, and only then does the
// screen's own step run; a slot sharing another slot's square lands the same way.
TEST_F(StripLandingTest, ThePhotoLandsInItsSquareAndThenTheScreenStepRuns)
{
    struct Case {
        const char *name;
        int slot;
        int square;
    } cases[] = {{"own square", 3, 3}, {"shared square", 7, 4}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        strip->markItemAtIndex(1);
        strip->setItemImage(photo(), 1);
        show->setShowImage(photo(), c.slot);
        QObject screenObject;
        int landed = 0;
        bool squareFilledFirst = false;
        flyPhotoIntoStrip({&screen, strip, show, c.slot, c.square}, photo(), &screenObject, [&] {
            ++landed;
            squareFilledFirst = !strip->itemShowsPlaceholder(c.slot);
        });
        EXPECT_EQ(landed, 0);   // not before its delay
        ASSERT_TRUE(test::waitUntil([&] { return landed > 0; }));
        QCoreApplication::processEvents();
        EXPECT_EQ(landed, 1);
        EXPECT_TRUE(squareFilledFirst);
        EXPECT_EQ(strip->itemBorderColor(c.slot), QColor(30, 185, 243));
        EXPECT_EQ(strip->itemBorderColor(1), QColor(Qt::lightGray));
        EXPECT_TRUE(test::waitUntil([&] { return copiesOnScreen() == 0; }));
    }
}

// Runs once, the moment a view is added to the watched one.
class OnChildAdded : public QObject {
public:
    std::function<void()> run;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::ChildAdded && run)
            std::exchange(run, nullptr)();
        return false;
    }
};

// A screen that goes while its photo is on its way - before the flight, or as the flying copy
// appears: the flight ends without the screen's step, and the copy does not stay behind.
TEST_F(StripLandingTest, AScreenGoneBeforeTheLandingRunsNothing)
{
    for (bool goneInFlight : {false, true}) {
        SCOPED_TRACE(goneInFlight ? "gone during the flight" : "gone during the delay");
        auto screenObject = std::make_unique<QObject>();
        show->setShowImage(photo(), 2);
        int landed = 0;
        OnChildAdded watch;
        screen.installEventFilter(&watch);
        flyPhotoIntoStrip({&screen, strip, show, 2, 2}, photo(), screenObject.get(), [&] { ++landed; });
        if (goneInFlight)
            watch.run = [&] { screenObject.reset(); };
        else
            screenObject.reset();
        EXPECT_TRUE(test::waitUntil([&] { return !screenObject && copiesOnScreen() == 0; }));
        QCoreApplication::processEvents();
        screen.removeEventFilter(&watch);
        EXPECT_EQ(landed, 0);
    }
}

// The spinner stays while any shot is on its way, and an extra end does not hide the next shot's.
TEST_F(StripLandingTest, TheSpinnerStaysUntilTheLastShotIsBack)
{
    ShotIndicator spinner;
    EXPECT_EQ(spinner.view(), nullptr);
    spinner.shotStarted(&screen);
    spinner.shotStarted(&screen);
    ASSERT_TRUE(spinner.view());
    EXPECT_EQ(spinner.view()->superview(), &screen);
    EXPECT_EQ(spinner.view()->frame(), QRectF(142, 266, 37, 37));
    EXPECT_EQ(screen.subviews().last(), spinner.view());   // above the strip and the big view
    spinner.shotEnded();
    EXPECT_TRUE(spinner.view() && spinner.view()->isAnimating());
    spinner.shotEnded();
    EXPECT_EQ(spinner.view(), nullptr);
    spinner.shotEnded();
    spinner.shotStarted(&screen);
    ASSERT_TRUE(spinner.view());
    spinner.shotEnded();
    EXPECT_EQ(spinner.view(), nullptr);
}

} // namespace
