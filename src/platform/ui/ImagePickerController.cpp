/*
 * Presents either a grid of the photo album's pictures or a camera preview with a shutter, and
 * hands the chosen picture to the delegate. loadView builds the fixed bar and an empty content
 * view. viewWillAppear calls rebuild, which clears content_ and fills it for the current
 * sourceType_. choosePhotoAtIndex, takePicture and cancel are the only ways out, each through the
 * delegate; with no delegate they do nothing and the picker stays.
 */
#include "platform/ui/ImagePickerController.h"

#include "platform/Image.h"
#include "platform/camera/CaptureDevice.h"
#include "platform/camera/PhotoAlbum.h"
#include "platform/ui/Label.h"

#include <algorithm>

namespace kit {

namespace {
constexpr qreal kBarHeight = 64;
constexpr int kColumns = 4;
constexpr qreal kGap = 2;
} // namespace

ImagePickerController::ImagePickerController(QObject *parent) : ViewController(parent)
{
    setObjectName(QStringLiteral("ImagePickerController"));
}

ImagePickerController::~ImagePickerController() = default;

// The photo library counts as always available; the camera only when a video capture device is
// found.
bool ImagePickerController::isSourceTypeAvailable(SourceType type)
{
    if (type == SourceType::PhotoLibrary)
        return true;
    return CaptureDevice::defaultDeviceWithMediaType(MediaType::Video) != nullptr;
}

void ImagePickerController::loadView()
{
    const QRectF screen = Window::screenBounds();
    auto *root = new View(QRectF(0, 0, screen.width(), screen.height()));
    root->setBackgroundColor(Qt::white);
    setView(root);

    auto *bar = new View(QRectF(0, 0, screen.width(), kBarHeight), root);
    bar->setBackgroundColor(QColor(247, 247, 247));
    // Found again by this object name in rebuild, which sets its text for the source type.
    auto *title = new Label(QRectF(70, 20, screen.width() - 140, 44), bar);
    title->setTextAlignment(TextAlignment::Center);
    title->setFont(boldSystemFont(17));
    title->setObjectName(QStringLiteral("pickerTitle"));
    cancelButton_ = new Button(QRectF(screen.width() - 70, 20, 60, 44), bar);
    cancelButton_->setTitle(QStringLiteral("取消"));
    cancelButton_->setTitleColor(QColor(0, 122, 255));
    cancelButton_->addTarget(this, &ImagePickerController::cancel);

    // Everything below the bar lives here, so rebuild can clear it without touching the bar.
    content_ = new View(QRectF(0, kBarHeight, screen.width(), screen.height() - kBarHeight), root);
}

void ImagePickerController::viewWillAppear(bool)
{
    // Rebuilding on every appearance makes a changed source type, or new photos in the album, show
    // when the picker is presented again.
    rebuild();
}

// The picker shows what the album or the camera holds when it appears.
void ImagePickerController::rebuild()
{
    // A copy of the list is walked, since removeFromSuperview changes the subviews.
    const auto children = content_->subviews();
    for (View *v : children) {
        v->removeFromSuperview();
        v->deleteLater();
    }
    cells_.clear();
    paths_.clear();
    // Reset because the views they pointed to were just scheduled for deletion.
    grid_ = nullptr;
    cameraView_ = nullptr;
    shutterButton_ = nullptr;
    const qreal w = content_->width();
    const qreal h = content_->height();
    if (auto *title = view()->findChild<Label *>(QStringLiteral("pickerTitle")))
        title->setText(sourceType_ == SourceType::Camera ? QStringLiteral("拍照") : QStringLiteral("相机胶卷"));

    if (sourceType_ == SourceType::Camera) {
        content_->setBackgroundColor(Qt::black);
        cameraView_ = new ImageView(QRectF(0, 0, w, h - 80), content_);
        cameraView_->setContentMode(ContentMode::ScaleAspectFit);
        if (auto device = CaptureDevice::defaultDeviceWithMediaType(MediaType::Video)) {
            const QImage frame = device->sensorFrame();
            // The sensor frame is turned 90 degrees, as takePicture turns the picture it hands on.
            if (!frame.isNull())
                cameraView_->setImage(Image::rotated(frame, 90));
        }
        shutterButton_ = new Button(QRectF((w - 80) / 2, h - 70, 80, 60), content_);
        shutterButton_->setTitle(QStringLiteral("拍照"));
        shutterButton_->setTitleColor(Qt::white);
        shutterButton_->addTarget(this, &ImagePickerController::takePicture);
        return;
    }

    content_->setBackgroundColor(Qt::white);
    grid_ = new ScrollView(QRectF(0, 0, w, h), content_);
    QStringList photos = PhotoAlbum::photos();
    // PhotoAlbum's order is reversed so the grid starts from its last picture.
    std::reverse(photos.begin(), photos.end());
    // Four squares with five 2-point gaps: for w = 320 each side is (320 - 10) / 4 = 77.5.
    const qreal side = (w - kGap * (kColumns + 1)) / kColumns;
    for (int i = 0; i < photos.size(); ++i) {
        const QImage picture = Image::readImage(photos.at(i));
        if (picture.isNull())
            continue;
        // The grid position comes from the count of pictures kept, not i, so an unreadable file
        // leaves no hole and n stays the index into paths_ that the tap passes on.
        const int n = int(paths_.size());
        auto *cell = new ImageView(QRectF(kGap + (n % kColumns) * (side + kGap), kGap + (n / kColumns) * (side + kGap), side, side), grid_);
        cell->setContentMode(ContentMode::ScaleAspectFill);
        cell->setClipsToBounds(true);
        // Thumbnails are cut at twice the cell side, 155 x 155 for a 77.5 side.
        cell->setImage(Image::scaledAndCropped(picture, QSize(int(side * 2), int(side * 2))));
        cell->setUserInteractionEnabled(true);
        cell->addTapGesture([this, n] { choosePhotoAtIndex(n); });
        paths_.append(photos.at(i));
        cells_.append(cell);
    }
    // Rows rounded up: 9 pictures give 3 rows, 2 + 3 x 79.5 = 240.5 points, and the content is
    // never shorter than the view.
    const int rows = int((paths_.size() + kColumns - 1) / kColumns);
    grid_->setContentSize(QSizeF(w, std::max(h, kGap + rows * (side + kGap))));
    if (paths_.isEmpty()) {
        auto *empty = new Label(QRectF(0, 100, w, 30), content_);
        empty->setTextAlignment(TextAlignment::Center);
        empty->setTextColor(QColor(142, 142, 147));
        empty->setText(QStringLiteral("没有照片"));
    }
}

void ImagePickerController::choosePhotoAtIndex(int index)
{
    if (index < 0 || index >= paths_.size())
        return;
    // The full picture is read again from its path; if that now fails, the tap is ignored.
    const QImage picture = Image::readImage(paths_.at(index));
    if (picture.isNull())
        return;
    finishWith(picture, paths_.at(index));
}

void ImagePickerController::takePicture()
{
    auto device = CaptureDevice::defaultDeviceWithMediaType(MediaType::Video);
    if (!device)
        return;
    const QImage frame = device->sensorFrame();
    if (frame.isNull())
        return;
    // Called only after the frame is read, so the picture handed on is the one read here.
    device->advanceScene();
    finishWith(Image::rotated(frame, 90), QString());
}

void ImagePickerController::finishWith(const QImage &image, const QString &path)
{
    // The path key is added only for album pictures; takePicture passes an empty path.
    QVariantMap info{{ImagePickerControllerOriginalImage, image}};
    if (!path.isEmpty())
        info.insert(ImagePickerControllerReferenceURL, path);
    if (auto *d = delegate_.get())
        d->imagePickerControllerDidFinishPickingMediaWithInfo(this, info);
}

void ImagePickerController::cancel()
{
    if (auto *d = delegate_.get())
        d->imagePickerControllerDidCancel(this);
}

} // namespace kit
