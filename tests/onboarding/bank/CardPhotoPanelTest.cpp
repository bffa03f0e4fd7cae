// The card-number panel's card photo as a staff member handles it on either screen: zoomed by two
// fingers, a touchpad or Ctrl + wheel between its own size and twice that, moved by a finger only
// while zoomed and never off its own place, the sample card shown without a photo left as it is;
// and the turn button clear of the bank's name band and of the number field.
#include "BankScreenFixture.h"
#include "onboarding/bank/CreateMerchantsBankInfoViewController.h"

#include <QCoreApplication>
#include <QImage>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <functional>

using namespace banktest;
using kit::TestSurface;

namespace {

class CardPhotoPanelTest : public BankScreenFixture {
protected:
    void SetUp() override
    {
        BankScreenFixture::SetUp();
        record()->setMerchantType(2);
        record()->setAccountBankCityCode(QStringLiteral("410105"));
    }

    static bool saveCardPhoto()
    {
        // Stripes, so that a screenshot shows where the photo has moved.
        QImage photo(400, 250, QImage::Format_RGB32);
        photo.fill(Qt::darkGreen);
        for (int y = 0; y < photo.height(); y += 50)
            for (int x = 0; x < photo.width(); ++x)
                for (int t = 0; t < 10; ++t)
                    photo.setPixel(x, y + t, qRgb(240, 200, 40));
        return MerchantsInfo::saveImage(photo, record()->bankCardImagePath());
    }

    void openPanel()
    {
        step = new CreateMerchantsBankInfoViewController;
        nav->pushViewController(step, true);
        settle();
        ASSERT_TRUE(test::waitUntil([&] { return step->lists().supportedBankArray().has_value(); }));
        ASSERT_TRUE(TestSurface::tap(step->editAccountNumberButton()));
        settle();
        ASSERT_TRUE(step->accountNumberPanelShowing());
        card = step->bankCardImageView();
        unzoomed = card->frame();
    }

    // What shows of the card, in the card's coordinates.
    QRectF shown() const
    {
        const QRectF well(card->mapFrom(card->superview(), QPointF(0, 0)), card->superview()->size());
        return well & QRectF(QPointF(0, 0), card->size());
    }
    // Its middle: where the fingers go.
    QPointF shownCentre() const { return shown().center(); }
    // A finger's drag by that much from a point on what shows of the card, chosen so that the
    // finger stays in the window on the shorter screen too.
    ::testing::AssertionResult dragBy(const QPointF &by) const
    {
        const QRectF on = shown();
        const qreal x = std::clamp(on.center().x() - by.x() / 2, on.left() + 5, on.right() - 5);
        const qreal y = by.y() < 0 ? on.bottom() - 3 : by.y() > 0 ? on.top() + 3 : on.center().y();
        if (!TestSurface::drag(card, QPointF(x, y), by))
            return ::testing::AssertionFailure() << "the card is in no shown window";
        return ::testing::AssertionSuccess();
    }

    QPointer<CreateMerchantsBankInfoViewController> step;
    kit::ImageView *card = nullptr;
    QRectF unzoomed;
};

QString heightName() { return QString::number(int(kit::Window::screenBounds().height())); }

// Zooms through the window at the middle of what shows of the card.
using Zoom = std::function<void(QWidget *card, const QPointF &at)>;
struct ZoomCase {
    const char *name;
    Zoom zoom;
    qreal width;   // the photo's width afterwards (unzoomed 320)
};

Zoom fingers(qreal scale)
{
    return [scale](QWidget *card, const QPointF &at) { ASSERT_TRUE(TestSurface::pinch(card, at, scale)); };
}

TEST_F(CardPhotoPanelTest, ThePhotoZoomsBetweenItsOwnSizeAndTwiceThat)
{
    ASSERT_TRUE(saveCardPhoto());
    openPanel();
    ASSERT_EQ(unzoomed.width(), 320);
    const ZoomCase cases[] = {
        {"two fingers half as far apart again", fingers(1.5), 480},
        {"two fingers three times as far apart", fingers(3), 640},
        {"two fingers closer", fingers(0.5), 320},
        {"a touchpad's zoom", [](QWidget *c, const QPointF &at) { ASSERT_TRUE(TestSurface::touchpadZoom(c, at, 0.25)); }, 400},
        {"Ctrl + wheel, two notches on", [](QWidget *c, const QPointF &at) {
             ASSERT_TRUE(TestSurface::turnWheel(c, at, -2, Qt::ControlModifier)); }, 320 * 1.21},
        {"Ctrl + wheel, notches back", [](QWidget *c, const QPointF &at) {
             ASSERT_TRUE(TestSurface::turnWheel(c, at, 3, Qt::ControlModifier)); }, 320},
    };
    for (const ZoomCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case from the photo at its own size, as the panel opens it.
        ASSERT_TRUE(TestSurface::tap(step->cancelInputButton()));
        settle();
        ASSERT_TRUE(TestSurface::tap(step->editAccountNumberButton()));
        settle();
        ASSERT_EQ(card->frame(), unzoomed);
        c.zoom(card, shownCentre());
        EXPECT_NEAR(card->frame().width(), c.width, 0.5);
        // The photo keeps its proportions and still covers its own place.
        EXPECT_NEAR(card->frame().height() / card->frame().width(), unzoomed.height() / unzoomed.width(), 1e-6);
        EXPECT_TRUE(card->frame().contains(unzoomed)) << "the zoomed photo leaves part of its place empty";
        if (c.width == 320) {
            EXPECT_EQ(card->frame(), unzoomed);
        }
    }
    // A zoomed photo pinched smaller than its own size takes its own place again.
    ASSERT_TRUE(TestSurface::pinch(card, shownCentre(), 2));
    ASSERT_EQ(card->frame().width(), 640);
    ASSERT_TRUE(dragBy(QPointF(70, 30)));
    ASSERT_NE(card->frame().center(), unzoomed.center());
    ASSERT_TRUE(TestSurface::pinch(card, shownCentre(), 0.25));
    EXPECT_EQ(card->frame(), unzoomed);
    test::saveScreenshot(window.get(), QStringLiteral("card_photo_%1").arg(heightName()));
}

// A zoomed photo follows the finger but never shows an empty edge: its frame x stays between
// (its place's right - its width) and its place's x, its y between (its place's bottom - its
// height) and its place's y.
TEST_F(CardPhotoPanelTest, AZoomedPhotoMovesOnlyOverItsOwnPlace)
{
    ASSERT_TRUE(saveCardPhoto());
    openPanel();
    // At its own size it does not move at all.
    ASSERT_TRUE(dragBy(QPointF(60, 40)));
    EXPECT_EQ(card->frame(), unzoomed);

    ASSERT_TRUE(TestSurface::pinch(card, shownCentre(), 2));
    const QRectF zoomed = card->frame();
    ASSERT_EQ(zoomed.size(), unzoomed.size() * 2);
    const qreal left = unzoomed.right() - zoomed.width(), top = unzoomed.bottom() - zoomed.height();
    struct Move {
        const char *name;
        QPointF by;
        QPointF to;   // the frame's top left afterwards
    };
    const QPointF z = zoomed.topLeft();
    const qreal y0 = unzoomed.top();
    const Move moves[] = {
        {"a little right and down", {60, 40}, {z.x() + 60, z.y() + 40}},
        {"far right: held at its place's left", {150, 0}, {0, z.y() + 40}},
        {"far down: held at its place's top", {0, 100}, {0, y0}},
        {"left", {-200, 0}, {-200, y0}},
        {"far left: held at its place's right", {-200, 0}, {left, y0}},
        {"up", {0, -100}, {left, y0 - 100}},
        {"up to the edge", {0, -100}, {left, top}},
        {"far up: held at its place's bottom", {0, -100}, {left, top}},
        {"back a little", {-30, 25}, {left, top + 25}},
    };
    for (const Move &m : moves) {
        SCOPED_TRACE(m.name);
        ASSERT_TRUE(dragBy(m.by));
        EXPECT_EQ(card->frame().topLeft(), m.to);
        EXPECT_EQ(card->frame().size(), zoomed.size());
    }
    test::saveScreenshot(window.get(), QStringLiteral("card_photo_moved_%1").arg(heightName()));
    // Turning puts the photo back in its place at its own size.
    ASSERT_TRUE(TestSurface::tap(step->rotateBtn()));
    EXPECT_EQ(card->frame(), unzoomed);
}

TEST_F(CardPhotoPanelTest, TheSampleCardShownWithoutAPhotoStaysPut)
{
    openPanel();
    const QImage sample = card->image();
    ASSERT_FALSE(sample.isNull());
    const Zoom gestures[] = {
        fingers(2),
        [](QWidget *c, const QPointF &at) { ASSERT_TRUE(TestSurface::touchpadZoom(c, at, 1)); },
        [](QWidget *c, const QPointF &at) { ASSERT_TRUE(TestSurface::turnWheel(c, at, -5, Qt::ControlModifier)); },
        [](QWidget *c, const QPointF &at) { ASSERT_TRUE(TestSurface::drag(c, at, QPointF(60, 30))); },
    };
    for (const Zoom &g : gestures) {
        g(card, shownCentre());
        EXPECT_EQ(card->frame(), unzoomed);
    }
    EXPECT_EQ(card->image().cacheKey(), sample.cacheKey());
}

// A turned photo zooms and moves like an upright one; a drag that leaves the photo over the number
// field neither edits the number nor takes the keyboard from it; and the panel opened again shows
// the photo upright at its own size.
TEST_F(CardPhotoPanelTest, ATurnedPhotoZoomsAndMovesAndOpensAgainUprightAtItsOwnSize)
{
    ASSERT_TRUE(saveCardPhoto());
    openPanel();
    TestSurface::typeText(step->accountNumberTextField(), QStringLiteral("6202"));
    ASSERT_TRUE(test::waitUntil([&] { return !step->isFindingBank(); }));
    ASSERT_TRUE(TestSurface::tap(step->rotateBtn()));
    ASSERT_FALSE(card->transform().isIdentity());
    ASSERT_TRUE(TestSurface::pinch(card, shownCentre(), 40));
    EXPECT_EQ(card->frame().size(), unzoomed.size() * 2);
    EXPECT_TRUE(card->frame().contains(unzoomed));
    ASSERT_TRUE(dragBy(QPointF(40, 20)));
    EXPECT_TRUE(card->frame().contains(unzoomed));

    // From the photo down onto the number field.
    kit::TextField *field = step->accountNumberTextField();
    const QString typed = field->text();
    const QPointF onField =
        card->mapFrom(window.get(), field->mapTo(window.get(), QPointF(field->width() / 2, field->height() / 2)));
    const QPointF from(shownCentre().x(), shown().bottom() - 3);
    ASSERT_TRUE(TestSurface::drag(card, from, onField - from));
    EXPECT_TRUE(card->frame().contains(unzoomed));
    EXPECT_EQ(field->text(), typed);
    EXPECT_TRUE(field->isFirstResponder());

    ASSERT_TRUE(TestSurface::tap(step->cancelInputButton()));
    settle();
    ASSERT_TRUE(TestSurface::tap(step->editAccountNumberButton()));
    settle();
    EXPECT_EQ(card->frame(), unzoomed);
    EXPECT_TRUE(card->transform().isIdentity());
    // And a turn from there is a first quarter again.
    ASSERT_TRUE(TestSurface::tap(step->rotateBtn()));
    QTransform quarter;
    quarter.rotate(90);
    EXPECT_EQ(card->transform(), quarter);
}

// What the screen shows of the photo's well, after each turn, zoom and move, is what a fresh
// paint of the window gives: a turned photo leaves none of its earlier places behind.
TEST_F(CardPhotoPanelTest, ATurnedPhotoLeavesNothingBehindWhereItWas)
{
    ASSERT_TRUE(saveCardPhoto());
    openPanel();
    QWidget *top = card->window();
    const QRect well(card->superview()->mapTo(top, QPoint(0, 0)), card->superview()->size());
    // Pixels of the well that the screen shows otherwise than a fresh paint of the window.
    auto stale = [&] {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        const QImage screen = top->windowHandle()->screen()->grabWindow(top->winId()).toImage().convertToFormat(QImage::Format_RGB32);
        const QImage fresh = top->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const qreal ratio = screen.devicePixelRatio();
        int count = 0;
        for (int y = well.top(); y <= well.bottom(); ++y)
            for (int x = well.left(); x <= well.right(); ++x) {
                const QPoint at = QPointF(QPointF(x, y) * ratio).toPoint();
                if (screen.pixel(at) != fresh.pixel(at))
                    ++count;
            }
        return count;
    };
    ASSERT_EQ(stale(), 0);
    struct Step {
        const char *name;
        std::function<void()> act;
    };
    const Step steps[] = {
        {"a quarter turn", [&] { ASSERT_TRUE(TestSurface::tap(step->rotateBtn())); }},
        {"zoomed by Ctrl + wheel", [&] { ASSERT_TRUE(TestSurface::turnWheel(card, shownCentre(), -4, Qt::ControlModifier)); }},
        {"moved left and down", [&] { ASSERT_TRUE(dragBy(QPointF(-60, 15))); }},
        {"moved right and up", [&] { ASSERT_TRUE(dragBy(QPointF(90, -20))); }},
        {"a second turn", [&] { ASSERT_TRUE(TestSurface::tap(step->rotateBtn())); }},
        {"a third turn", [&] { ASSERT_TRUE(TestSurface::tap(step->rotateBtn())); }},
        {"zoomed by two fingers", [&] { ASSERT_TRUE(TestSurface::pinch(card, shownCentre(), 1.6)); }},
        {"moved again", [&] { ASSERT_TRUE(dragBy(QPointF(-80, 10))); }},
        {"zoomed back to its own size", [&] { ASSERT_TRUE(TestSurface::pinch(card, shownCentre(), 0.2)); }},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        s.act();
        EXPECT_EQ(stale(), 0) << "pixels left from where the photo was";
    }
    test::saveScreenshot(top, QStringLiteral("card_photo_turned_moved_%1").arg(heightName()));
}

// With a photo and a bank found, the turn button, which sits where the number pad leaves room,
// lies clear of the bank's name band and of the number field, and takes its own touches.
TEST_F(CardPhotoPanelTest, TheTurnButtonLiesClearOfTheBankNameAndTheNumber)
{
    ASSERT_TRUE(saveCardPhoto());
    openPanel();
    TestSurface::typeText(step->accountNumberTextField(), QStringLiteral("6202000000000000"));
    ASSERT_TRUE(test::waitUntil([&] { return !step->isFindingBank(); }));
    settle();
    ASSERT_FALSE(step->bankNameBg()->isHidden());
    ASSERT_FALSE(step->rotateBtn()->isHidden());
    QWidget *panel = step->accountNumberInputWrapperView();
    auto inPanel = [panel](kit::View *v) { return QRectF(v->mapTo(panel, QPointF(0, 0)), v->size()); };
    const QRectF turn = inPanel(step->rotateBtn());
    EXPECT_FALSE(turn.intersects(inPanel(step->bankNameBg()))) << "over the bank's name band";
    EXPECT_FALSE(turn.intersects(inPanel(step->accountNumberTextField()))) << "over the number field";
    // Where the number pad leaves room: its bottom 70 points above the pad.
    EXPECT_EQ(step->rotateBtn()->mapTo(window.get(), QPointF(0, 0)).y() + turn.height(),
              window->height() - kit::NumberPadHeight - 70);
    EXPECT_TRUE(TestSurface::reach(step->rotateBtn()));
    EXPECT_TRUE(TestSurface::reach(step->accountNumberTextField()));
    test::saveScreenshot(window.get(), QStringLiteral("card_panel_%1").arg(heightName()));
}

} // namespace
