/*
 * Shows one photo of the application full screen in a zoomable view under a drawn top bar. The
 * opener sets the photo paths and the index before the page loads. viewDidLoad maps the index to a
 * file, reads it and hands the image to the view, and the back action pops the page.
 */
#include "ui/CheckConfirmImageViewController.h"

#include "platform/Image.h"

#include <QFileInfo>

namespace {
// Only a screen height of exactly 568 counts as tall.
bool isTallScreen() { return kit::Window::screenBounds().height() == 568; }
} // namespace

QString CheckConfirmImageViewController::photoPathForSelectingImage(int selectingImage) const
{
    switch (selectingImage) {
    case 0: return photoPaths_.identifyFaceImagePath;
    case 3: return photoPaths_.bankCardImagePath;
    case 4: return photoPaths_.businessLicenceImagePath;
    case 8: return photoPaths_.leaseAgreementImagePath;
    default: return {};
    }
}

CheckConfirmImageViewController::CheckConfirmImageViewController(QObject *parent) : kit::ViewController(parent) {}

void CheckConfirmImageViewController::loadView()
{
    const QRectF screen = kit::Window::screenBounds();
    auto *root = new kit::View(QRectF(0, 0, screen.width(), screen.height()));
    wrapContentView_ = new kit::View(QRectF(0, 44, screen.width(), screen.height() - 44), root);
    wrapContentView_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
    // The bar is built with the layout constructor, so awakeFromNib is called by hand straight
    // after.
    navigationBarView_ = new ImitateNavigationBarView(QRectF(0, 0, 320, 44), root, fromLayout);
    navigationBarView_->awakeFromNib();
    setView(root);
}

void CheckConfirmImageViewController::viewDidLoad()
{
    ScreenNavigationBar look;
    look.title = QStringLiteral("查看对比照片");
    look.boldTitle = true;
    look.leftAction = [this] { backButtonClicked(); };
    setupScreenNavigationBar(navigationBarView_, view(), wrapContentView_, look, this);

    // 416 points high on the 480 layout, 504 on the tall one.
    showImageView_ = new ShowImageScaleView(QRectF(0, 44, 320, isTallScreen() ? 504 : 416), view());

    QImage image;
    const QString path = photoPathForSelectingImage(selectingImage_);
    // An empty path, or one that is not a regular file, leaves the image null, and the view is
    // given that null image.
    if (!path.isEmpty() && QFileInfo(path).isFile())
        image = kit::Image::readImage(path);
    showImageView_->setPreviewViewImage(image);
}

void CheckConfirmImageViewController::backButtonClicked()
{
    // Does nothing when the page is not on a navigation stack.
    if (kit::NavigationController *nav = navigationController())
        nav->popViewController(true);
}
