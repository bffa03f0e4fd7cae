/*
 * Shows a prospect's shop photo in a zoomable view, reading it from the local copy when one exists
 * and otherwise downloading it. viewDidLoad builds the UI and then calls getPictureAction, which
 * shows the spinner and passes a callback to getSignImageWithResult. That callback either fills
 * the zoom view or adds the failure label and a tap recognizer. A tap calls reGetPictureAction,
 * which clears the recognizers and the label before fetching again. setPictureUrl must be called
 * before the view loads, because the first fetch runs in viewDidLoad.
 */
#include "portfolio/prospects/MyBusinessCheckImageViewController.h"

#include "core/Units.h"
#include "platform/Image.h"
#include "platform/Log.h"
#include "platform/RunLoop.h"
#include "platform/ui/Label.h"
#include "portfolio/prospects/LatentMerchant.h"
#include "ui/WidgetLoading.h"

#include <QFileInfo>

MyBusinessCheckImageViewController::MyBusinessCheckImageViewController(QObject *parent) : kit::ViewController(parent)
{
    setObjectName(QStringLiteral("MyBusinessCheckImageViewController"));
}

void MyBusinessCheckImageViewController::loadView()
{
    const QRectF screen = kit::Window::screenBounds();
    // The width is fixed at 320 points; only the height follows the screen.
    auto *root = new kit::View(QRectF(0, 0, 320, screen.height()));
    setView(root);
    wrapContentView_ = new kit::View(root->bounds(), root);
    wrapContentView_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
    navigationBarView_ = new ImitateNavigationBarView(QRectF(0, 0, 320, 44), root);
}

void MyBusinessCheckImageViewController::viewDidLoad()
{
    setUpUI();
    getPictureAction();
}

void MyBusinessCheckImageViewController::setUpUI()
{
    ScreenNavigationBar look;
    look.title = QStringLiteral("查看照片");
    look.leftAction = [this] { backButtonClicked(); };
    setupScreenNavigationBar(navigationBarView_, view(), wrapContentView_, look, this);

    // The zoom view starts at 66, below the 44-point bar. Its height depends on an exact match
    // with 568, so any other screen height gets 372.
    const bool tall = kit::Window::screenBounds().height() == 568;
    zoomScrollView_ = new ShowImageScaleView(QRectF(0, 66, 320, tall ? 460 : 372), wrapContentView_);
    showActivity_ = new kit::ActivityIndicator(kit::ActivityIndicator::Style::Gray, view());
    showActivity_->setCenter(view()->bounds().center());
    showActivity_->setHidden(true);
}

void MyBusinessCheckImageViewController::backButtonClicked()
{
    if (kit::NavigationController *nav = navigationController())
        nav->popViewController(true);
}

void MyBusinessCheckImageViewController::getPictureAction()
{
    showActivity_->setHidden(false);
    showActivity_->startAnimating();
    // The error is ignored: every failure, including a null image with no error, ends in the
    // failure label.
    getSignImageWithResult([this](const QImage &image, const kit::Error &) {
        if (!image.isNull())
            zoomScrollView_->setPreviewViewImage(image);
        else
            addCustomView();
        // The spinner stops on both paths, whichever image the block receives.
        showActivity_->setHidden(true);
        showActivity_->stopAnimating();
    });
}

void MyBusinessCheckImageViewController::getSignImageWithResult(ImageBlock block)
{
    // The local copy is tried first, using the same path-to-name rule as the save below, so a
    // photo downloaded once opens without the network. An unreadable copy falls through to a
    // download.
    const QString localPath = LatentMerchantPhotos::localCopyPath(pictureUrl_);
    if (!localPath.isEmpty() && QFileInfo::exists(localPath)) {
        const QImage local = kit::Image::readImage(localPath);
        if (!local.isNull()) {
            block(local, kit::Error());
            return;
        }
    }
    const QUrl address = LatentMerchantPhotos::downloadUrl(pictureUrl_);
    // An empty path fails quietly; a non-empty path that downloadUrl refuses is logged first.
    if (pictureUrl_.isEmpty() || address.isEmpty()) {
        if (!pictureUrl_.isEmpty())
            KIT_LOG_WARN("the shop photo's path cannot be fetched: %1", pictureUrl_);
        block(QImage(), kit::Error());
        return;
    }
    // FullyEncoded keeps the per-segment encoding that downloadUrl added.
    LMRequest::Ptr request = LMRequest::requestWithURL(address.toString(QUrl::FullyEncoded), QVariant(), QStringLiteral("GET"));
    if (!request) {
        block(QImage(), kit::Error());
        return;
    }
    request->setRequestPageName(QStringLiteral("请求我的商机图片"));
    // The reply is image bytes, not JSON, so the length, JSON and session checks meant for API
    // replies are all turned off.
    request->setCheckResponseDataLength(false);
    request->setCheckResponseDataJSONData(false);
    request->setCheckSessionTimeout(false);
    // The callback captures this raw pointer rather than request, so the callback itself does not
    // keep the request alive. The body is read through the pointer inside the callback.
    LMRequest *raw = request.get();
    download_.startWithReplyBlock(request, [raw, localPath, block = std::move(block)](const QJsonObject &, const kit::Error &error) {
        if (!error.isNull()) {
            block(QImage(), error);
            return;
        }
        const QImage image = kit::Image::imageWithData(raw->responseData());
        // A body that does not decode as an image is logged with its first 200 characters and
        // reported as a failure.
        if (image.isNull()) {
            KIT_LOG_WARN("请求我的商机图片失败.\n%1", raw->responseString().left(200));
            block(QImage(), kit::Error());
            return;
        }
        // The block runs before the save, so the photo shows without waiting for the write. A copy
        // is kept only when a file name could be made.
        block(image, kit::Error());
        if (!localPath.isEmpty())
            Units::saveMyBusinessImage(image, localPath);
    });
}

void MyBusinessCheckImageViewController::addCustomView()
{
    // The label is found by tag and reused, so repeated failures never stack labels.
    auto *label = dynamic_cast<kit::Label *>(view()->viewWithTag(FailureLabelTag));
    if (!label) {
        label = new kit::Label(QRectF(10, 140, 300, 242));
        label->setBackgroundColor(Qt::transparent);
        label->setAlpha(1.0);
        label->setFont(kit::systemFont(18));
        label->setTextColor(Qt::lightGray);
        label->setTextAlignment(kit::TextAlignment::Center);
        label->setTag(FailureLabelTag);
    }
    label->setText(QStringLiteral("下载图片失败，轻触屏重新下载"));
    // The label goes above the zoom view, inside the same content view that receives the retry
    // tap.
    wrapContentView_->insertSubviewAbove(label, zoomScrollView_);
    // The retry removes the recognizer that calls it: it runs once the tap has been handled.
    wrapContentView_->addTapGesture([this] { kit::after(0, [this] { reGetPictureAction(); }, this); });
}

void MyBusinessCheckImageViewController::removeCustomView()
{
    if (kit::View *label = view()->viewWithTag(FailureLabelTag)) {
        label->removeFromSuperview();
        label->deleteLater();
    }
}

// Every recognizer on the content view is removed, not just the retry tap, so a second failure's
// addCustomView leaves exactly one retry tap.
void MyBusinessCheckImageViewController::reGetPictureAction()
{
    for (kit::GestureRecognizer *recognizer : wrapContentView_->gestureRecognizers())
        wrapContentView_->removeGestureRecognizer(recognizer);
    removeCustomView();
    getPictureAction();
}
