/*
 * Tests the comparison-photo page and its zoomable photo viewer. The ComparisonPage fixture writes
 * four JPEGs of different sizes, so the size of the image the page shows reveals which record path
 * it picked for an index. Each page test builds a page, gives it the paths and an index, and only
 * then calls view(), which builds the page from them. ShownViewer puts a ShowImageScaleView on a
 * visible window so double taps travel through real gesture recognition. The ShowImageScaleView
 * tests then check where each double tap lands, the maximum scale, scrolling reach and centring.
 */
#include "UiKitTestSupport.h"
#include "platform/Config.h"
#include "platform/Paths.h"
#include "platform/ui/TestSurface.h"
#include "platform/ui/ViewController.h"
#include "ui/CheckConfirmImageViewController.h"
#include "ui/ShowImageScaleView.h"

#include <QDir>
#include <QPainter>

using namespace uikittest;

namespace {

// The record's photos: each one a JPEG of its own size, so the page's choice can be told.
class ComparisonPage : public ::testing::Test {
protected:
    // Folder under the documents path where SetUp writes the photos each time it runs.
    QString dir;
    // Only four of the record's paths are filled, so every other index has no photo to show.
    CheckConfirmImageViewController::RecordPhotoPaths paths;

    void SetUp() override
    {
        // mkpath also makes missing parent folders, and the folder must exist before writeJpeg can
        // write into it.
        dir = QDir(kit::Paths::documents()).filePath(QStringLiteral("photos"));
        QDir().mkpath(dir);
        // The four sizes differ, so a shown size such as 401×251 can only have come from the face
        // photo.
        paths.identifyFaceImagePath = photo("face.jpg", QSize(401, 251));
        paths.bankCardImagePath = photo("card.jpg", QSize(302, 190));
        paths.businessLicenceImagePath = photo("licence.jpg", QSize(600, 840));
        paths.leaseAgreementImagePath = photo("lease.jpg", QSize(650, 900));
    }
    // PageLookAndViewerHeightPerScreen sets a screen/height override, and clearing overrides here
    // keeps it from reaching later tests.
    void TearDown() override { kit::Config::clearOverrides(); }
    // Returns the path even when the write fails; the failed EXPECT marks the test, and the page
    // then finds no file.
    QString photo(const char *name, QSize size)
    {
        // A document-like picture: a frame, a grid and a corner mark, to be seen in screenshots.
        QImage image(size, QImage::Format_RGB32);
        image.fill(QColor(235, 228, 210));
        QPainter painter(&image);
        painter.setPen(QPen(QColor(160, 60, 60), 6));
        painter.drawRect(QRect(QPoint(8, 8), size - QSize(16, 16)));
        painter.setPen(QPen(QColor(90, 90, 90), 2));
        // Grey lines every 40 px from y = 60, stopping 20 px above the bottom edge; for the
        // 251-high face that is y = 60, 100, 140, 180 and 220.
        for (int y = 60; y < size.height() - 20; y += 40)
            painter.drawLine(30, y, size.width() - 30, y);
        painter.fillRect(QRect(20, 20, 60, 60), QColor(30, 120, 200));
        painter.end();
        const QString path = QDir(dir).filePath(QString::fromLatin1(name));
        EXPECT_TRUE(kit::Image::writeJpeg(image, path, 0.8));
        return path;
    }
    // Reads the size of the picture the viewer's image view holds, not the size of that view's
    // frame.
    static QSize shownSize(CheckConfirmImageViewController &page)
    {
        return page.showImageView()->theImage()->image().size();
    }
};

} // namespace

// Indexes 0, 3, 4 and 8 map to face, card, licence and lease; every other index, including 12 and
// -1, must leave the viewer empty.
TEST_F(ComparisonPage, ShowsThePhotoOfTheChosenIndex)
{
    struct Case {
        int index;
        QSize size;   // empty: no photo
    } cases[] = {{0, QSize(401, 251)}, {3, QSize(302, 190)}, {4, QSize(600, 840)}, {8, QSize(650, 900)},
                 {1, QSize()},         {2, QSize()},         {5, QSize()},         {6, QSize()},
                 {7, QSize()},         {9, QSize()},         {12, QSize()},        {-1, QSize()}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.index);
        // A fresh page for each case, so no image from an earlier case can remain.
        CheckConfirmImageViewController page;
        page.setRecordPhotoPaths(paths);
        page.setSelectingImage(c.index);
        // The paths and index are set before view(), because the page reads them while it builds
        // its view.
        page.view();
        ASSERT_NE(page.showImageView(), nullptr);
        if (c.size.isEmpty()) {
            EXPECT_TRUE(page.showImageView()->theImage()->image().isNull());
            // With no photo, the image view also keeps a zero size, so nothing blank is laid out.
            EXPECT_EQ(page.showImageView()->theImage()->frame().size(), QSizeF(0, 0));
        } else {
            EXPECT_EQ(shownSize(page), c.size);
            // At the opening scale of 1, the scrollable content is exactly the photo's own size.
            EXPECT_EQ(page.showImageView()->theScroll()->contentSize(), QSizeF(c.size));
        }
    }
}

TEST_F(ComparisonPage, MissingFileOrNoRecordShowsAnEmptyViewer)
{
    // The card's path stays in the record, but its file is gone, so loading index 3 finds nothing.
    QFile::remove(paths.bankCardImagePath);
    CheckConfirmImageViewController page;
    page.setRecordPhotoPaths(paths);
    page.setSelectingImage(3);
    page.view();
    EXPECT_TRUE(page.showImageView()->theImage()->image().isNull());

    // A page given no record paths at all must also show an empty viewer and not fail.
    CheckConfirmImageViewController noRecord;
    noRecord.setSelectingImage(0);
    noRecord.view();
    EXPECT_TRUE(noRecord.showImageView()->theImage()->image().isNull());
}

TEST_F(ComparisonPage, PageLookAndViewerHeightPerScreen)
{
    struct Case {
        int screen;
        qreal height;
    } cases[] = {{568, 504}, {480, 416}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.screen);
        // The override is set before the page is built, because the viewer's frame is taken while
        // view() runs.
        kit::Config::setOverride(QStringLiteral("screen/height"), c.screen);
        CheckConfirmImageViewController page;
        page.view();
        EXPECT_EQ(page.showImageView()->frame(), QRectF(0, 44, 320, c.height));
        EXPECT_EQ(page.showImageView()->theScroll()->frame(), QRectF(0, 0, 320, c.height));
        EXPECT_EQ(page.showImageView()->superview(), page.view());
        EXPECT_EQ(page.view()->backgroundColor(), QColor(Qt::black));
        EXPECT_EQ(page.wrapContentView()->backgroundColor(), rgb(239, 239, 244));
        ImitateNavigationBarView *bar = page.navigationBarView();
        EXPECT_EQ(bar->titleLabel()->text(), QStringLiteral("查看对比照片"));
        EXPECT_EQ(bar->titleLabel()->font().pixelSize(), 17);
        EXPECT_TRUE(bar->titleLabel()->font().bold());
        EXPECT_EQ(bar->rightButton(), nullptr);
        EXPECT_EQ(bar->leftButtonStyle(), 2);
        EXPECT_TRUE(bar->hideBottomLine());
    }
}

TEST_F(ComparisonPage, BackButtonPopsThePage)
{
    // A real window and navigation stack are needed, so that the back tap can pop the page.
    kit::Window window;
    auto *root = new kit::ViewController;
    auto *nav = new kit::NavigationController(root);
    // The system bar is hidden because the page draws its own imitation bar, whose left button is
    // tapped below.
    nav->setNavigationBarHidden(true);
    window.setRootViewController(nav);
    window.makeKeyAndVisible();
    // QPointer because the navigation controller now holds the page.
    QPointer<CheckConfirmImageViewController> page = new CheckConfirmImageViewController;
    page->setRecordPhotoPaths(paths);
    page->setSelectingImage(4);
    nav->pushViewController(page, false);
    // Lets the push and layout finish before the top screen is checked and the screenshot is
    // taken.
    kit::TestSurface::settle();
    ASSERT_EQ(nav->topViewController(), page.data());
    test::saveScreenshot(&window, QStringLiteral("comparison_page"));
    EXPECT_TRUE(kit::TestSurface::tap(page->navigationBarView()->leftButton()));
    // The pop may animate, so the test waits for the root to come back instead of checking at
    // once.
    EXPECT_TRUE(test::waitUntil([&] { return nav->topViewController() == root; }));
}

// The viewer on a shown screen, where a finger's double tap reaches its photo through the window.
struct ShownViewer {
    kit::Window window;
    kit::ViewController *root = new kit::ViewController;
    ShowImageScaleView *viewer = nullptr;

    // The window is shown before the viewer is added, and settle() then lets layout finish, so
    // taps have a laid-out target.
    explicit ShownViewer(const QRectF &frame)
    {
        window.setRootViewController(root);
        window.makeKeyAndVisible();
        viewer = new ShowImageScaleView(frame);
        root->view()->addSubview(viewer);
        kit::TestSurface::settle();
    }
    // Two taps on the photo's middle, as quickly as a finger makes them.
    ::testing::AssertionResult doubleTap()
    {
        // Two single taps in a row; the first failed tap is returned as is, so the failure message
        // says why.
        for (int i = 0; i < 2; ++i)
            if (auto tapped = kit::TestSurface::tapGesture(viewer->theImage()); !tapped)
                return tapped;
        return ::testing::AssertionSuccess();
    }
};

TEST(ShowImageScaleView, DoubleTapSteps)
{
    struct Case {
        const char *name;
        // The pinch is simulated by setting the zoom scale directly, which the viewer treats as
        // the end of a pinch.
        qreal pinchedTo;   // 0: no pinch first
        qreal target;
    } cases[] = {{"from 1", 0, 3.0},        {"pinch 2.5", 2.5, 3.0}, {"pinch 1.5", 1.5, 1.0},
                 {"pinch 2.0", 2.0, 3.0},   {"pinch 3", 3.0, 1.0},   {"pinch 1", 1.0, 3.0},
                 {"pinch below 1", 0.5, 3.0}};
    QImage photo(400, 300, QImage::Format_RGB32);
    photo.fill(Qt::darkGreen);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new viewer for each case, so each case starts from scale 1.
        ShownViewer shown(QRectF(0, 44, 320, 416));
        ShowImageScaleView &viewer = *shown.viewer;
        viewer.setPreviewViewImage(photo);
        EXPECT_EQ(viewer.currentScale(), 1.0);
        if (c.pinchedTo > 0)
            viewer.theScroll()->setZoomScale(c.pinchedTo);   // as a pinch ends: the scale is stored
        // Even the 0.5 pinch must leave the stored scale at 1 or above.
        EXPECT_GE(viewer.currentScale(), 1.0);               // never below the minimum
        const QList<kit::GestureRecognizer *> taps = viewer.theImage()->gestureRecognizers();
        // Exactly one recogniser, and it waits for two taps, so the double tap below is what
        // changes the scale.
        ASSERT_EQ(taps.size(), 1);
        EXPECT_EQ(taps.first()->numberOfTapsRequired(), 2);
        ASSERT_TRUE(shown.doubleTap());
        EXPECT_EQ(viewer.currentScale(), c.target);
        EXPECT_EQ(viewer.theScroll()->zoomScale(), c.target);
    }
}

TEST(ShowImageScaleView, RepeatedDoubleTapsAlternateAndRespectTheMaximum)
{
    QImage photo(200, 100, QImage::Format_RGB32);
    photo.fill(Qt::gray);
    ShownViewer shown(QRectF(0, 0, 320, 416));
    ShowImageScaleView &viewer = *shown.viewer;
    viewer.setPreviewViewImage(photo);
    viewer.setPreviewViewImage(photo);   // a second photo adds no second recogniser
    ASSERT_EQ(viewer.theImage()->gestureRecognizers().size(), 1);
    // Lowering the maximum to 2 changes where the taps land: the first goes to 2, the second back
    // to 1, the third to 2 again.
    viewer.setMaxScale(2.0);
    EXPECT_EQ(viewer.theScroll()->maximumZoomScale(), 2.0);
    const qreal expected[] = {2.0, 1.0, 2.0};
    for (qreal scale : expected) {
        ASSERT_TRUE(shown.doubleTap());
        EXPECT_EQ(viewer.theScroll()->zoomScale(), scale);
    }
    // After three taps the scale is 2, so the 200×100 photo is drawn at 400×200.
    EXPECT_EQ(viewer.theImage()->frame().size(), QSizeF(400, 200));
}

TEST(ShowImageScaleView, LargePhotoCanBeScrolledToEveryCorner)
{
    QImage photo(1000, 800, QImage::Format_RGB32);
    photo.fill(Qt::white);
    ShowImageScaleView viewer(QRectF(0, 44, 320, 416));
    viewer.setPreviewViewImage(photo);
    kit::ScrollView *scroll = viewer.theScroll();
    kit::ImageView *image = viewer.theImage();
    // The 1000×800 photo is larger than the 320×416 viewer, yet it is shown at its natural size
    // and not shrunk to fit.
    EXPECT_EQ(image->frame().size(), QSizeF(1000, 800));   // natural size, not fitted

    for (qreal zoom : {1.0, 3.0}) {   // as opened, then zoomed in
        SCOPED_TRACE(zoom);
        if (zoom != 1.0)
            scroll->setZoomScale(zoom);
        const QRectF photoRect = image->frame();
        const QSizeF content = scroll->contentSize();
        // The photo lies inside the scrollable content, so both its corners can come into view.
        EXPECT_GE(photoRect.left(), 0);
        EXPECT_GE(photoRect.top(), 0);
        EXPECT_LE(photoRect.right(), content.width());
        EXPECT_LE(photoRect.bottom(), content.height());
        // At zoom 3 the frame is 3000×2400, the natural size times the zoom.
        EXPECT_EQ(photoRect.size(), QSizeF(1000 * zoom, 800 * zoom));
        scroll->setContentOffset(QPointF(0, 0));
        EXPECT_TRUE(QRectF(scroll->bounds()).contains(photoRect.topLeft()));
        scroll->setContentOffset(scroll->maximumContentOffset());
        // The half-point margin allows for rounding when the scroll view stops at its largest
        // offset.
        EXPECT_TRUE(QRectF(scroll->bounds()).adjusted(0, 0, 0.5, 0.5).contains(photoRect.bottomRight()));
    }
}

TEST(ShowImageScaleView, SmallPhotoIsCentred)
{
    QImage photo(100, 60, QImage::Format_RGB32);
    photo.fill(Qt::red);
    ShowImageScaleView viewer(QRectF(0, 44, 320, 416));
    viewer.setPreviewViewImage(photo);
    // Centred in the 320×416 viewer: (320 − 100) / 2 = 110 across and (416 − 60) / 2 = 178 down,
    // so no scrolling is needed.
    EXPECT_EQ(viewer.theImage()->frame(), QRectF(110, 178, 100, 60));
    EXPECT_EQ(viewer.theScroll()->contentOffset(), QPointF(0, 0));
    // A tall photo narrower than the viewer: centred across, from the top down.
    QImage tall(200, 900, QImage::Format_RGB32);
    tall.fill(Qt::red);
    ShowImageScaleView other(QRectF(0, 44, 320, 416));
    other.setPreviewViewImage(tall);
    // (320 − 200) / 2 = 60 across, but 900 is taller than 416, so the photo starts at y = 0 and
    // scrolls.
    EXPECT_EQ(other.theImage()->frame(), QRectF(60, 0, 200, 900));
    // First sight: the middle of the photo.
    EXPECT_EQ(other.theScroll()->contentOffset(), QPointF(0, (900 - 416) / 2.0));
}
