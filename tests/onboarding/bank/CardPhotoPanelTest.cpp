// The card-number panel's card photo as a staff member handles it on either screen: zoomed by two
// fingers, a touchpad or Ctrl + wheel between its own size and twice that, moved by a finger only
// while zoomed, upright or turned, and then always covering the well that shows it while each of
// its edges can be brought into view, the sample card shown without a photo left as it is; the
// turn button clear of the bank's name band and of the number field; and the place of the number
// pad drawn as the panel.
#include "BankScreenFixture.h"
#include "onboarding/bank/CreateMerchantsBankInfoViewController.h"

#include <QImage>
#include <QPixmap>
#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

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

    // The colours of the photo's outermost rows and columns, which show whether an edge of the
    // photo has come into the well.
    static constexpr QRgb TopEdge = qRgb(220, 30, 30), BottomEdge = qRgb(30, 30, 220);
    static constexpr QRgb LeftEdge = qRgb(200, 30, 200), RightEdge = qRgb(30, 200, 200);

    // By default of the proportions of the photo's place (320 x 200 points).
    static bool saveCardPhoto(const QSize &size = QSize(400, 250))
    {
        // Stripes, so that a screenshot shows where the photo has moved, inside edges of three
        // pixels' width in colours of their own.
        QImage photo(size, QImage::Format_RGB32);
        photo.fill(Qt::darkGreen);
        for (int y = 0; y < photo.height(); y += 50)
            for (int x = 0; x < photo.width(); ++x)
                for (int t = 0; t < 10; ++t)
                    photo.setPixel(x, y + t, qRgb(240, 200, 40));
        const int Edge = std::max(3, std::max(size.width(), size.height()) / 130);
        for (int t = 0; t < Edge; ++t) {
            for (int x = 0; x < photo.width(); ++x) {
                photo.setPixel(x, t, TopEdge);
                photo.setPixel(x, photo.height() - 1 - t, BottomEdge);
            }
            for (int y = Edge; y < photo.height() - Edge; ++y) {
                photo.setPixel(t, y, LeftEdge);
                photo.setPixel(photo.width() - 1 - t, y, RightEdge);
            }
        }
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
        well = step->bankCardWell();
        unzoomed = card->frame();
    }

    // The middle of the well, where the photo shows: where the fingers go.
    QPointF wellCentre() const { return QPointF(well->width() / 2, well->height() / 2); }
    // A finger's drag by that much from a point of the well, chosen so that the finger stays in
    // the window on the shorter screen too.
    ::testing::AssertionResult dragBy(const QPointF &by) const
    {
        const qreal x = std::clamp(well->width() / 2 - by.x() / 2, 5.0, well->width() - 5);
        const qreal y = by.y() < 0 ? well->height() - 3 : by.y() > 0 ? 3 : well->height() / 2;
        if (!TestSurface::drag(well, QPointF(x, y), by))
            return ::testing::AssertionFailure() << "the card is in no shown window";
        return ::testing::AssertionSuccess();
    }
    // Drags the photo as far as it goes towards a corner (right and down are 1, left and up -1),
    // stroke after stroke of a finger that starts in the well and stays in the window, until a
    // stroke moves it no more.
    ::testing::AssertionResult dragToCorner(int right, int down) const
    {
        const QPointF from(right > 0 ? 5 : well->width() - 5, down > 0 ? 3 : well->height() - 3);
        const QPointF at = well->mapTo(window.get(), from);
        const QPointF by(right > 0 ? window->width() - 5 - at.x() : 5 - at.x(),
                         down > 0 ? window->height() - 5 - at.y() : 5 - at.y());
        for (int stroke = 0; stroke < 12; ++stroke) {
            const QRectF before = card->frame();
            if (!TestSurface::drag(well, from, by))
                return ::testing::AssertionFailure() << "the card is in no shown window";
            if (card->frame() == before)
                return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "the photo still moves after 12 strokes";
    }

    QImage onScreen() const { return test::shownOnScreen(window.get()); }
    // The screen's pixel at a point of the window.
    static QRgb pixelAt(const QImage &screen, const QPointF &inWindow)
    {
        return screen.pixel((inWindow * screen.devicePixelRatio()).toPoint());
    }
    // The edge of the card (0 top, 1 bottom, 2 left, 3 right of the photo) the screen shows at a
    // point of the window, or -1.
    static int edgeAt(const QImage &screen, const QPointF &inWindow)
    {
        const QRgb edges[] = {TopEdge, BottomEdge, LeftEdge, RightEdge};
        const QRgb c = pixelAt(screen, inWindow);
        for (int i = 0; i < 4; ++i)
            if (std::abs(qRed(c) - qRed(edges[i])) < 40 && std::abs(qGreen(c) - qGreen(edges[i])) < 40 &&
                std::abs(qBlue(c) - qBlue(edges[i])) < 40)
                return i;
        return -1;
    }
    // Where the well lies in the window.
    QRect wellInWindow() const { return QRect(well->mapTo(window.get(), QPoint(0, 0)), well->QWidget::size()); }
    // Whether a pixel is the well's background showing: the panel's white, or the light grey the
    // photo's view draws where no photo is. Every colour of the photo, and its blends at an edge,
    // is darker in at least one channel.
    static bool isBackground(QRgb c) { return std::min({qRed(c), qGreen(c), qBlue(c)}) >= 200; }
    int backgroundInWell(const QImage &screen) const
    {
        const QRect r = wellInWindow();
        int count = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                count += isBackground(pixelAt(screen, QPointF(x, y)));
        return count;
    }

    QPointer<CreateMerchantsBankInfoViewController> step;
    kit::ImageView *card = nullptr;
    kit::View *well = nullptr;
    QRectF unzoomed;
};

QString heightName() { return QString::number(int(kit::Window::screenBounds().height())); }

// Zooms through the window at a point of the well that shows the card.
using Zoom = std::function<void(QWidget *well, const QPointF &at)>;
struct ZoomCase {
    const char *name;
    Zoom zoom;
    qreal width;   // the photo's width afterwards (unzoomed 320)
};

Zoom fingers(qreal scale)
{
    return [scale](QWidget *well, const QPointF &at) { ASSERT_TRUE(TestSurface::pinch(well, at, scale)); };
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
        c.zoom(well, wellCentre());
        EXPECT_NEAR(card->frame().width(), c.width, 0.5);
        // The photo keeps its proportions and still covers its own place.
        EXPECT_NEAR(card->frame().height() / card->frame().width(), unzoomed.height() / unzoomed.width(), 1e-6);
        EXPECT_TRUE(card->frame().contains(unzoomed)) << "the zoomed photo leaves part of its place empty";
        if (c.width == 320) {
            EXPECT_EQ(card->frame(), unzoomed);
        }
    }
    // A zoomed photo pinched smaller than its own size takes its own place again.
    ASSERT_TRUE(TestSurface::pinch(well, wellCentre(), 2));
    ASSERT_EQ(card->frame().width(), 640);
    ASSERT_TRUE(dragBy(QPointF(70, 30)));
    ASSERT_NE(card->frame().center(), unzoomed.center());
    ASSERT_TRUE(TestSurface::pinch(well, wellCentre(), 0.25));
    EXPECT_EQ(card->frame(), unzoomed);
    test::saveScreenshot(window.get(), QStringLiteral("card_photo_%1").arg(heightName()));
}

// A zoomed photo follows the finger but never shows an empty edge of the well that shows it: its
// frame x stays between (the well's width - its width) and 0, its y between (the well's height -
// its height) and 0. So its top and bottom rows come into the well too, where at its own size the
// shorter screen's well shows only the card's middle.
TEST_F(CardPhotoPanelTest, AZoomedPhotoMovesOnlyOverItsWell)
{
    ASSERT_TRUE(saveCardPhoto());
    openPanel();
    // At its own size it does not move at all.
    ASSERT_TRUE(dragBy(QPointF(60, 40)));
    EXPECT_EQ(card->frame(), unzoomed);

    ASSERT_TRUE(TestSurface::pinch(well, wellCentre(), 2));
    const QRectF zoomed = card->frame();
    ASSERT_EQ(zoomed.size(), unzoomed.size() * 2);
    const qreal left = well->width() - zoomed.width(), top = well->height() - zoomed.height();
    struct Move {
        const char *name;
        QPointF by;
        int strokes;
        QPointF to;   // the frame's top left afterwards
    };
    const QPointF z = zoomed.topLeft();
    const Move moves[] = {
        {"a little right and down", {60, 40}, 1, {z.x() + 60, z.y() + 40}},
        {"far right: held at the well's left", {150, 0}, 1, {0, z.y() + 40}},
        {"far down: held at the well's top", {0, 200}, 1, {0, 0}},
        {"left", {-200, 0}, 1, {-200, 0}},
        {"far left: held at the well's right", {-200, 0}, 1, {left, 0}},
        {"up", {0, -100}, 1, {left, -100}},
        {"far up: held at the well's bottom", {0, -100}, 4, {left, top}},
        {"back a little", {-30, 25}, 1, {left, top + 25}},
    };
    for (const Move &m : moves) {
        SCOPED_TRACE(m.name);
        for (int i = 0; i < m.strokes; ++i)
            ASSERT_TRUE(dragBy(m.by));
        EXPECT_EQ(card->frame().topLeft(), m.to);
        EXPECT_EQ(card->frame().size(), zoomed.size());
    }
    test::saveScreenshot(window.get(), QStringLiteral("card_photo_moved_%1").arg(heightName()));
    // Turning puts the photo back in its place at its own size.
    ASSERT_TRUE(TestSurface::tap(step->rotateBtn()));
    EXPECT_EQ(card->frame(), unzoomed);
}

// Upright and turned by one or three quarters, a photo at twice its size dragged to each corner
// of the well shows no pixel of the well's background there (the screen is read), and it brings
// an edge of the card to each side of the well: its top and bottom rows come into the well as
// much as its left and right columns.
TEST_F(CardPhotoPanelTest, AZoomedPhotoCoversTheWellAndEachEdgeComesIntoIt)
{
    ASSERT_TRUE(saveCardPhoto());
    openPanel();
    for (const int turns : {0, 1, 3}) {
        SCOPED_TRACE(QStringLiteral("%1 quarter turns").arg(turns).toStdString());
        // Each case from the photo as the panel opens it.
        ASSERT_TRUE(TestSurface::tap(step->cancelInputButton()));
        settle();
        ASSERT_TRUE(TestSurface::tap(step->editAccountNumberButton()));
        settle();
        for (int i = 0; i < turns; ++i)
            ASSERT_TRUE(TestSurface::tap(step->rotateBtn()));
        ASSERT_TRUE(TestSurface::turnWheel(well, wellCentre(), -8, Qt::ControlModifier));
        ASSERT_EQ(card->frame().size(), unzoomed.size() * 2);

        const QRect r = wellInWindow();
        const QPointF top(r.center().x(), r.top()), bottom(r.center().x(), r.bottom()),
            leftSide(r.left(), r.center().y()), rightSide(r.right(), r.center().y());
        // The edge of the card seen at the well's top, bottom, left and right side.
        int seen[4] = {-1, -1, -1, -1};
        for (const int right : {1, -1}) {
            for (const int down : {1, -1}) {
                SCOPED_TRACE(QStringLiteral("dragged %1 and %2").arg(right > 0 ? "right" : "left", down > 0 ? "down" : "up").toStdString());
                ASSERT_TRUE(dragToCorner(right, down));
                const QImage screen = onScreen();
                EXPECT_EQ(backgroundInWell(screen), 0) << "the well's background shows";
                // Dragged down, the card's edge that shows on top comes to the well's top; and so on.
                const int side = down > 0 ? 0 : 1, across = right > 0 ? 2 : 3;
                for (const auto &[which, at] : {std::pair{side, down > 0 ? top : bottom}, std::pair{across, right > 0 ? leftSide : rightSide}}) {
                    const int edge = edgeAt(screen, at);
                    EXPECT_NE(edge, -1) << "no edge of the card at the well's side " << which;
                    if (seen[which] == -1)
                        seen[which] = edge;
                    EXPECT_EQ(edge, seen[which]) << "the well's side " << which << " shows two edges of the card";
                }
            }
        }
        // Each of the card's four edges came to a side of the well.
        std::sort(std::begin(seen), std::end(seen));
        EXPECT_EQ(std::vector<int>(std::begin(seen), std::end(seen)), (std::vector<int>{0, 1, 2, 3}));
        test::saveScreenshot(window.get(), QStringLiteral("card_photo_corner_%1_%2").arg(turns).arg(heightName()));
    }
}

// A turned photo zoomed too little to fill the well's width stands in the middle of it, with as
// much background at its left as at its right, wherever it is dragged; it still moves up and down,
// and its edges come to the well's top and bottom.
TEST_F(CardPhotoPanelTest, ATurnedPhotoNarrowerThanTheWellStaysInItsMiddle)
{
    ASSERT_TRUE(saveCardPhoto());
    openPanel();
    ASSERT_TRUE(TestSurface::tap(step->rotateBtn()));
    ASSERT_TRUE(TestSurface::turnWheel(well, wellCentre(), -2, Qt::ControlModifier));
    ASSERT_GT(card->frame().width(), unzoomed.width());
    const QRect r = wellInWindow();
    for (const int right : {1, -1}) {
        for (const int down : {1, -1}) {
            SCOPED_TRACE(QStringLiteral("dragged %1 and %2").arg(right > 0 ? "right" : "left", down > 0 ? "down" : "up").toStdString());
            const QRectF before = card->frame();
            ASSERT_TRUE(dragToCorner(right, down));
            EXPECT_NE(card->frame().top(), before.top()) << "the photo did not move up or down";
            const QImage screen = onScreen();
            // Background from each side of the well's middle row to the photo.
            int leftStrip = 0, rightStrip = 0;
            while (leftStrip < r.width() && isBackground(pixelAt(screen, QPointF(r.left() + leftStrip, r.center().y()))))
                ++leftStrip;
            while (rightStrip < r.width() && isBackground(pixelAt(screen, QPointF(r.right() - rightStrip, r.center().y()))))
                ++rightStrip;
            EXPECT_GT(leftStrip, 0);
            EXPECT_NEAR(leftStrip, rightStrip, 1) << "the photo is not in the middle of the well";
            // Its edge at the well's top or bottom, not the well's background.
            const QPointF end(r.center().x(), down > 0 ? r.top() : r.bottom());
            EXPECT_FALSE(isBackground(pixelAt(screen, end))) << "the well's background shows at its edge";
        }
    }
}

// A photo of other proportions than its place, as the camera takes it (upright, taller than
// wide) or very wide, shows inside its view with the view's ground beside it. Zoomed to twice its
// size, upright or turned, what covers the well is the photo itself: along each side where the
// picture is at least as long as the well, a drag to any corner leaves no background there and
// brings the card's edge to the well's side; along a side where it is shorter, it stands in the
// middle of the well.
TEST_F(CardPhotoPanelTest, APhotoOfOtherProportionsCoversTheWellByThePictureItself)
{
    const struct {
        const char *name;
        QSize size;
    } photos[] = {{"as the camera takes it", {640, 862}}, {"very wide", {1000, 200}}};
    for (const auto &p : photos) {
        SCOPED_TRACE(p.name);
        ASSERT_TRUE(saveCardPhoto(p.size));
        for (const int turns : {0, 1, 3}) {
            SCOPED_TRACE(QStringLiteral("%1 quarter turns").arg(turns).toStdString());
            if (step) {
                ASSERT_TRUE(TestSurface::tap(step->cancelInputButton()));
                settle();
                ASSERT_TRUE(TestSurface::tap(step->editAccountNumberButton()));
                settle();
            } else {
                openPanel();
            }
            ASSERT_EQ(card->image().size(), p.size);
            for (int i = 0; i < turns; ++i)
                ASSERT_TRUE(TestSurface::tap(step->rotateBtn()));
            ASSERT_TRUE(TestSurface::turnWheel(well, wellCentre(), -8, Qt::ControlModifier));
            ASSERT_EQ(card->frame().size(), unzoomed.size() * 2);
            // The picture's size on the screen: fitted into the photo's place, twice that, turned.
            QSizeF picture = QSizeF(p.size).scaled(unzoomed.size(), Qt::KeepAspectRatio) * 2;
            if (turns % 2)
                picture.transpose();
            const QRect r = wellInWindow();
            const bool coversAcross = picture.width() >= r.width(), coversDown = picture.height() >= r.height();
            for (const int right : {1, -1}) {
                for (const int down : {1, -1}) {
                    SCOPED_TRACE(QStringLiteral("dragged %1 and %2").arg(right > 0 ? "right" : "left", down > 0 ? "down" : "up").toStdString());
                    ASSERT_TRUE(dragToCorner(right, down));
                    const QImage screen = onScreen();
                    // Background from each end of the well's middle row and middle column. (A
                    // picture fitted at a fraction of a point blends its last pixel row with the
                    // view's ground: the card's edge is looked for a pixel inside the well.)
                    auto strip = [&](QPointF at, const QPointF &step, int length) {
                        int n = 0;
                        for (; n < length && isBackground(pixelAt(screen, at)); ++n)
                            at += step;
                        return n;
                    };
                    const int y = r.center().y(), x = r.center().x();
                    const int left = strip(QPointF(r.left(), y), {1, 0}, r.width());
                    const int rightStrip = strip(QPointF(r.right(), y), {-1, 0}, r.width());
                    const int top = strip(QPointF(x, r.top()), {0, 1}, r.height());
                    const int bottom = strip(QPointF(x, r.bottom()), {0, -1}, r.height());
                    if (coversAcross) {
                        EXPECT_EQ(left + rightStrip, 0) << "background at the well's sides: " << left << " left, " << rightStrip << " right";
                        EXPECT_NE(edgeAt(screen, QPointF(right > 0 ? r.left() + 1 : r.right() - 1, y)), -1) << "no edge of the card at the well's side";
                    } else {
                        EXPECT_LT(left, r.width() / 2) << "the photo is out of the well";
                        EXPECT_NEAR(left, rightStrip, 1) << "the photo is not in the middle of the well";
                    }
                    if (coversDown) {
                        EXPECT_EQ(top + bottom, 0) << "background at the well's top and bottom: " << top << " and " << bottom;
                        EXPECT_NE(edgeAt(screen, QPointF(x, down > 0 ? r.top() + 1 : r.bottom() - 1)), -1) << "no edge of the card at the well's end";
                    } else {
                        EXPECT_LT(top, r.height() / 2) << "the photo is out of the well";
                        EXPECT_NEAR(top, bottom, 1) << "the photo is not in the middle of the well";
                    }
                    if (coversAcross && coversDown) {
                        EXPECT_EQ(backgroundInWell(screen), 0) << "the well's background shows";
                    }
                }
            }
            test::saveScreenshot(window.get(), QStringLiteral("card_photo_proportions_%1_%2_%3")
                                                   .arg(p.size.width()).arg(turns).arg(heightName()));
        }
    }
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
        g(well, wellCentre());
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
    ASSERT_TRUE(TestSurface::pinch(well, wellCentre(), 40));
    EXPECT_EQ(card->frame().size(), unzoomed.size() * 2);
    EXPECT_EQ(backgroundInWell(onScreen()), 0);
    ASSERT_TRUE(dragBy(QPointF(40, 20)));
    EXPECT_EQ(backgroundInWell(onScreen()), 0);

    // From the photo down onto the number field.
    kit::TextField *field = step->accountNumberTextField();
    const QString typed = field->text();
    const QPointF onField =
        well->mapFrom(window.get(), field->mapTo(window.get(), QPointF(field->width() / 2, field->height() / 2)));
    const QPointF from(wellCentre().x(), well->height() - 3);
    ASSERT_TRUE(TestSurface::drag(well, from, onField - from));
    EXPECT_EQ(backgroundInWell(onScreen()), 0);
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
    QWidget *top = window.get();
    const QRect shownWell = wellInWindow();
    // Pixels of the well that the screen shows otherwise than a fresh paint of the window.
    auto stale = [&] {
        const QImage screen = onScreen();
        const QImage fresh = top->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int count = 0;
        for (int y = shownWell.top(); y <= shownWell.bottom(); ++y)
            for (int x = shownWell.left(); x <= shownWell.right(); ++x)
                count += pixelAt(screen, QPointF(x, y)) != pixelAt(fresh, QPointF(x, y));
        return count;
    };
    ASSERT_EQ(stale(), 0);
    struct Step {
        const char *name;
        std::function<void()> act;
    };
    const Step steps[] = {
        {"a quarter turn", [&] { ASSERT_TRUE(TestSurface::tap(step->rotateBtn())); }},
        {"zoomed by Ctrl + wheel", [&] { ASSERT_TRUE(TestSurface::turnWheel(well, wellCentre(), -4, Qt::ControlModifier)); }},
        {"moved left and down", [&] { ASSERT_TRUE(dragBy(QPointF(-60, 15))); }},
        {"moved right and up", [&] { ASSERT_TRUE(dragBy(QPointF(90, -20))); }},
        {"a second turn", [&] { ASSERT_TRUE(TestSurface::tap(step->rotateBtn())); }},
        {"a third turn", [&] { ASSERT_TRUE(TestSurface::tap(step->rotateBtn())); }},
        {"zoomed by two fingers", [&] { ASSERT_TRUE(TestSurface::pinch(well, wellCentre(), 1.6)); }},
        {"moved again", [&] { ASSERT_TRUE(dragBy(QPointF(-80, 10))); }},
        {"zoomed back to its own size", [&] { ASSERT_TRUE(TestSurface::pinch(well, wellCentre(), 0.2)); }},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        s.act();
        EXPECT_EQ(stale(), 0) << "pixels left from where the photo was";
    }
    test::saveScreenshot(top, QStringLiteral("card_photo_turned_moved_%1").arg(heightName()));
}

// Below the number block, where a phone's number pad stands, the screen shows the panel's own
// ground at either height: the page under the panel is faded out, and its black must not show.
TEST_F(CardPhotoPanelTest, ThePlaceOfTheNumberPadShowsThePanel)
{
    openPanel();
    kit::View *block = step->bankNumberBg();
    ASSERT_LE(block->mapTo(window.get(), QPointF(0, block->height())).y(), window->height() - kit::NumberPadHeight);
    EXPECT_TRUE(showsOnlyThePanelBelow(step->accountNumberInputWrapperView(), block));
    test::saveScreenshot(window.get(), QStringLiteral("card_panel_pad_place_%1").arg(heightName()));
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
