/*
 * Owns a camera session whose preview layer sits in a parent view, and takes stills that it hands
 * back through a block, a weak delegate or a notification. configureWithParentLayer must run
 * first: it builds the serial session queue, the session, the preview layer, the back-camera input
 * and the JPEG still output that findVideoConnection searches. photoFromJPEGData crops each still
 * to the part of the preview between the strip and the bar and turns it upright, off the main
 * thread. scaleNum_ and preScaleNum_ hold the zoom: doPinch caps it by the device and scales the
 * preview layer, and takePicture applies it to the still.
 */
#include "ui/camera/PhotoCaptureSessionManager.h"

#include "platform/Image.h"
#include "platform/JpegCodec.h"
#include "platform/NotificationCenter.h"
#include "platform/camera/PinchGestureRecognizer.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "ui/camera/CameraLayout.h"
#include "ui/camera/SCCommon.h"

#include <QBuffer>
#include <QImageReader>
#include <QThreadPool>
#include <QTransform>
#include <algorithm>
#include <cmath>

namespace {

// The zoom range of both the preview and the still, shared by both pinch entry points.
constexpr float MinimumZoom = 1;
constexpr float MaximumZoom = 3;

// Maps the stored bitmap (size w x h) onto the upright picture, as the EXIF orientation says.
QTransform uprightTransform(kit::ImageOrientation o, qreal w, qreal h)
{
    using O = kit::ImageOrientation;
    // QTransform(m11, m12, m21, m22, dx, dy) maps (x, y) to (m11·x + m21·y + dx, m12·x + m22·y +
    // dy). For Right on a 1280 x 720 bitmap, (x, y) goes to (720 - y, x). The stored top-left
    // therefore lands at the top-right of a 720 x 1280 upright picture.
    switch (o) {
    case O::UpMirrored: return QTransform(-1, 0, 0, 1, w, 0);
    case O::Down: return QTransform(-1, 0, 0, -1, w, h);
    case O::DownMirrored: return QTransform(1, 0, 0, -1, 0, h);
    case O::LeftMirrored: return QTransform(0, 1, 1, 0, 0, 0);
    case O::Right: return QTransform(0, 1, -1, 0, h, 0);
    case O::RightMirrored: return QTransform(0, -1, -1, 0, h, w);
    case O::Left: return QTransform(0, -1, 1, 0, 0, w);
    case O::Up: break;
    }
    return QTransform();
}

} // namespace

PhotoCaptureSessionManager::PhotoCaptureSessionManager(QObject *parent) : QObject(parent) {}

PhotoCaptureSessionManager::~PhotoCaptureSessionManager()
{
    // The session stops first, and the queue is then drained, so no queued focus change is still
    // running when this body ends. The queue itself, a child object, is deleted after this body.
    if (session_)
        session_->stopRunning();
    if (sessionQueue_)
        sessionQueue_->waitForDone();
    delete session_;
}

void PhotoCaptureSessionManager::configureWithParentLayer(kit::View *parent, const QRectF &previewRect)
{
    preview_ = parent;
    if (!sessionQueue_) {
        sessionQueue_ = new QThreadPool(this);
        sessionQueue_->setObjectName(QStringLiteral("session queue"));
        sessionQueue_->setMaxThreadCount(1);   // serial: one change after the other
    }
    // The session exists before the preview layer and the input, which both need it.
    session_ = new kit::CaptureSession(this);
    session_->setSessionPreset(kit::CaptureSessionPresetiFrame1280x720);
    previewLayer_ = new kit::CaptureVideoPreviewLayer(session_, parent);
    previewLayer_->setVideoGravity(kit::VideoGravity::ResizeAspectFill);
    previewLayer_->setFrame(previewRect);
    // false asks for the back camera; addVideoInputFrontCamera falls back to a front one when
    // there is none.
    addVideoInputFrontCamera(false);
    stillImageOutput_ = std::make_shared<kit::CaptureStillImageOutput>();
    stillImageOutput_->setOutputSettings({{kit::VideoCodecKey, kit::VideoCodecJPEG}});
    // Without a still output there is no connection, and takePicture then reports the camera as
    // not available.
    if (session_->canAddOutput(stillImageOutput_))
        session_->addOutput(stillImageOutput_);
}

void PhotoCaptureSessionManager::addVideoInputFrontCamera(bool front)
{
    std::shared_ptr<kit::CaptureDevice> backCamera, frontCamera;
    // Every device not at the back counts as front. With several devices on one side, the last one
    // listed wins.
    for (const auto &device : kit::CaptureDevice::devicesWithMediaType(kit::MediaType::Video)) {
        if (device->position() == kit::CaptureDevicePosition::Back)
            backCamera = device;
        else
            frontCamera = device;
    }
    // A front request with no front device leaves chosen empty. A back request uses the front
    // device when no back one exists.
    const auto chosen = front ? frontCamera : (backCamera ? backCamera : frontCamera);
    kit::Error error;
    const auto input = kit::CaptureDeviceInput::deviceInputWithDevice(chosen, &error);
    // On failure the session and inputDevice_ stay as they were.
    if (!input)
        return;
    if (session_ && session_->canAddInput(input)) {
        session_->addInput(input);
        inputDevice_ = input;
    }
}

std::shared_ptr<kit::CaptureConnection> PhotoCaptureSessionManager::findVideoConnection() const
{
    if (!stillImageOutput_)
        return nullptr;
    // Returns the first connection that has any video input port.
    for (const auto &connection : stillImageOutput_->connections())
        for (const auto &port : connection->inputPorts())
            if (port->mediaType() == kit::MediaType::Video)
                return connection;
    return nullptr;
}

QRect PhotoCaptureSessionManager::cropRectForPreviewSize(const QSizeF &previewSize)
{
    // The photo is twice the preview's size; the screen covers the preview's top with the strip
    // and its bottom with the bar, so the photo keeps what lies between them.
    const int width = int(std::lround(2 * previewSize.width()));
    // Example: a 320 x 548 preview gives width 640, top 170 and height 2 x (548 - 85 - 52) = 822.
    // A preview shorter than 137 points gives height 0, an empty crop and a null photo.
    const int top = 2 * CameraLayout::stripHeight;
    const int height = int(std::lround(2 * (previewSize.height() - CameraLayout::stripHeight - CameraLayout::barHeight)));
    return QRect(0, top, width, std::max(0, height));
}

QImage PhotoCaptureSessionManager::photoFromJPEGData(const QByteArray &jpegData, const QSizeF &previewSize)
{
    const QRect crop = cropRectForPreviewSize(previewSize);
    // A zero preview size, as when takePicture found no preview layer, also gives an empty crop.
    if (crop.isEmpty())
        return {};
    const kit::ImageOrientation orientation = kit::Image::exifOrientation(jpegData);

    // Work out, in the stored bitmap, the part that ends up in the crop, and decode and scale
    // only that part: the photo scaled with aspect fill to twice the preview's size, then
    // cropped, is that part scaled to the crop's size.
    auto sourceOf = [&](const QSize &stored) {
        const QTransform toUpright = uprightTransform(orientation, stored.width(), stored.height());
        const QSizeF upright = kit::isSideways(orientation) ? QSizeF(stored.height(), stored.width()) : QSizeF(stored);
        const QSizeF target(2 * previewSize.width(), 2 * previewSize.height());
        // Aspect fill takes the larger factor so the picture covers the target. Example: a 1280 x
        // 720 still turned Right, with a 320 x 548 preview, is 720 x 1280 upright against a 640 x
        // 1096 target, so scale = max(0.889, 0.856) = 0.889.
        const qreal scale = std::max(target.width() / upright.width(), target.height() / upright.height());
        const QPointF origin((target.width() - upright.width() * scale) / 2, (target.height() - upright.height() * scale) / 2);
        // Continuing the example: origin is (0, -20.9), so the part starts at y (170 + 20.9) /
        // 0.889 = 214.8 and measures 720 x 924.8 in the upright picture. The inverse transform
        // then carries it back into stored coordinates.
        const QRectF uprightPart((crop.x() - origin.x()) / scale, (crop.y() - origin.y()) / scale,
                                 crop.width() / scale, crop.height() / scale);
        // toAlignedRect rounds outward, and the intersection keeps the rectangle inside the
        // bitmap.
        return toUpright.inverted().mapRect(uprightPart).toAlignedRect().intersected(QRect(QPoint(0, 0), stored));
    };

    // The camera's stills: decoded, turned and scaled in one pass as the rows come out of the
    // decoder. This runs for every shutter press, on the capture thread.
    {
        kit::JpegRegionReader jpeg(jpegData);
        const QSize stored = jpeg.size();
        // An unknown size or a null result from this reader falls through to Qt's reader below.
        if (stored.isValid() && !stored.isEmpty()) {
            const QRect source = sourceOf(stored);
            // An empty source means the crop misses the picture, so null is returned without
            // trying the other reader.
            if (source.isEmpty())
                return {};
            QImage photo = jpeg.readUpright(source, orientation, crop.size());
            if (!photo.isNull())
                return photo;
        }
    }

    // Anything else Qt can read (other formats, JPEGs without an RGB conversion).
    QBuffer buffer;
    buffer.setData(jpegData);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Left off because sourceOf works in stored coordinates and applyOrientation turns the part
    // afterwards; with it on, the picture would be turned twice.
    reader.setAutoTransform(false);
    const QSize stored = reader.size();
    if (!stored.isValid() || stored.isEmpty())
        return {};
    const QRect source = sourceOf(stored);
    if (source.isEmpty())
        return {};
    // The clip rectangle lets the reader decode only that part where its format allows.
    reader.setClipRect(source);
    const QImage part = reader.read();
    if (part.isNull())
        return {};
    // Turned upright right after decoding, then scaled.
    return kit::Image::applyOrientation(part, orientation).scaled(crop.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void PhotoCaptureSessionManager::handBack(const QImage &image, const kit::Error &error, const CaptureBlock &block,
                                          const kit::WeakDelegate<PhotoCaptureSessionManagerDelegate> &delegate)
{
    // A block gets both success and failure, and nothing else hears of the shot. With no block, a
    // live delegate gets the matching callback. With neither, only a successful photo is posted as
    // "caputuredPhotoSuccessfully", with the image under "object"; a failure goes nowhere. This
    // all runs on whichever thread called handBack.
    if (block) {
        block(image, error);
        return;
    }
    if (auto *d = delegate.get()) {
        if (image.isNull())
            d->didFailToCapturePhoto(error);
        else
            d->didCapturePhoto(image);
        return;
    }
    if (!image.isNull())
        kit::NotificationCenter::defaultCenter().postNotificationName(
            QStringLiteral("caputuredPhotoSuccessfully"), nullptr, {{QStringLiteral("object"), QVariant::fromValue(image)}});
}

void PhotoCaptureSessionManager::takePicture(CaptureBlock block)
{
    const auto connection = findVideoConnection();
    // A copy of the weak delegate: if the delegate is gone by completion, handBack treats it as
    // absent.
    const auto delegate = delegate_;
    // What the completion needs is copied now: it runs on the capture thread, maybe after this
    // manager is gone.
    const QSizeF previewSize = previewLayer_ ? previewLayer_->bounds().size() : QSizeF();
    if (!connection || !stillImageOutput_) {
        // No camera: the caller still hears of the failure, from a worker thread like a capture.
        const kit::Error error(kit::CaptureErrorDomain, kit::CaptureDeviceNotAvailable, QStringLiteral("no camera"));
        // Queued on the global pool, so the block never runs inside takePicture itself.
        QThreadPool::globalInstance()->start([block, delegate, error] {
            handBack({}, error, block, delegate);
        });
        return;
    }
    // The current zoom also goes to the still, so the photo matches the zoomed preview.
    connection->setVideoScaleAndCropFactor(scaleNum_);
    stillImageOutput_->captureStillImageAsynchronouslyFromConnection(
        connection, [block, delegate, previewSize](const QByteArray &jpeg, const kit::Error &error) {
            QImage photo;
            kit::Error failure = error;
            // A capture error passes through unchanged. Only a successful capture whose data
            // yields no photo becomes CaptureNoPicture.
            if (error.isNull()) {
                photo = photoFromJPEGData(kit::CaptureStillImageOutput::jpegStillImageNSDataRepresentation(jpeg), previewSize);
                if (photo.isNull())
                    failure = kit::Error(kit::CaptureErrorDomain, kit::CaptureNoPicture, QStringLiteral("the still could not be read"));
            }
            handBack(photo, failure, block, delegate);
        });
}

void PhotoCaptureSessionManager::pinchCameraView(kit::PinchGestureRecognizer *recognizer)
{
    if (!recognizer)
        return;
    // The zoom changes only when there is a preview and every touch falls inside the layer's
    // bounds.
    bool allInside = previewLayer_ && preview_;
    for (int i = 0; allInside && i < recognizer->numberOfTouches(); ++i) {
        const QPointF inPreview = recognizer->locationOfTouch(i, preview_);
        // Into the preview layer's own space, through its zoom.
        const QRectF frame = previewLayer_->frame();
        const QPointF centre = frame.center();
        const QTransform zoom = previewLayer_->transform();
        // Undoes the layer's zoom about its frame centre. Example: with centre (160, 274) and
        // scale 2, a touch at (200, 274) has offset 40, which halves to 20, giving (180, 274).
        const QPointF unzoomed = zoom.inverted().map(inPreview - centre) + centre;
        const QPointF inLayer = unzoomed - frame.topLeft();
        if (!previewLayer_->bounds().contains(inLayer))
            allInside = false;
    }
    if (allInside) {
        // The recognizer's scale counts from the start of the gesture, so it multiplies the scale
        // kept at that start, not the current one. Example: kept 2 times a pinch of 2 gives 4,
        // clamped to 3.
        scaleNum_ = std::clamp(float(preScaleNum_ * recognizer->scale()), MinimumZoom, MaximumZoom);
        doPinch();
    }
    const auto state = recognizer->state();
    // Once the gesture ends in any way, its result becomes the base for the next pinch.
    if (state == kit::PinchGestureRecognizer::State::Ended || state == kit::PinchGestureRecognizer::State::Cancelled
        || state == kit::PinchGestureRecognizer::State::Failed)
        preScaleNum_ = scaleNum_;
}

void PhotoCaptureSessionManager::pinchCameraViewWithScalNum(float scale)
{
    // Sets the zoom directly, as if a pinch had just finished.
    scaleNum_ = std::clamp(scale, MinimumZoom, MaximumZoom);
    doPinch();
    preScaleNum_ = scale;
}

void PhotoCaptureSessionManager::doPinch()
{
    // Without a camera there is no connection, hence no limit but the zoom's own.
    if (const auto connection = findVideoConnection()) {
        // The device's own maximum can only lower the zoom below the clamp of 3.
        const double maximum = connection->videoMaxScaleAndCropFactor();
        if (scaleNum_ > maximum)
            scaleNum_ = float(maximum);
    }
    if (!previewLayer_)
        return;
    const float s = scaleNum_;
    // A guarded copy, because the animation block may run after the layer is deleted.
    QPointer<kit::CaptureVideoPreviewLayer> layer = previewLayer_;
    kit::View::animate(0.025, [layer, s] {
        if (layer)
            layer->setTransform(QTransform::fromScale(s, s));
    });
}

void PhotoCaptureSessionManager::focusInPoint(const QPointF &point)
{
    // Runs one auto-focus at the tapped point, with continuous exposure there. Subject-area
    // monitoring is switched on so that subjectAreaDidChange can take over.
    const QPointF devicePoint = convertToPointOfInterestFromViewCoordinates(point);
    focusWithMode(kit::FocusMode::AutoFocus, kit::ExposureMode::ContinuousAutoExposure, devicePoint, true);
}

void PhotoCaptureSessionManager::focusWithMode(kit::FocusMode focusMode, kit::ExposureMode exposureMode,
                                               const QPointF &devicePoint, bool monitorSubjectAreaChange)
{
    // Both exist only after configureWithParentLayer has added a camera input.
    if (!sessionQueue_ || !inputDevice_)
        return;
    const auto device = inputDevice_->device();
    // Runs on the serial queue, so focus changes happen one after the other, off the main thread.
    // The task holds the device by shared pointer and does not touch this manager.
    sessionQueue_->start([device, focusMode, exposureMode, devicePoint, monitorSubjectAreaChange] {
        // A device that cannot be locked is left untouched.
        if (!device || !device->lockForConfiguration())
            return;
        if (device->isFocusPointOfInterestSupported() && device->isFocusModeSupported(focusMode)) {
            device->setFocusMode(focusMode);
            device->setFocusPointOfInterest(devicePoint);
        }
        if (device->isExposurePointOfInterestSupported() && device->isExposureModeSupported(exposureMode)) {
            device->setExposureMode(exposureMode);
            device->setExposurePointOfInterest(devicePoint);
        }
        device->setSubjectAreaChangeMonitoringEnabled(monitorSubjectAreaChange);
        device->unlockForConfiguration();
    });
}

void PhotoCaptureSessionManager::subjectAreaDidChange(const kit::Notification &)
{
    // Returns to continuous focus and exposure at the picture's centre, with monitoring off until
    // the next tap.
    focusWithMode(kit::FocusMode::ContinuousAutoFocus, kit::ExposureMode::ContinuousAutoExposure, QPointF(0.5, 0.5), false);
}

QPointF PhotoCaptureSessionManager::convertToPointOfInterestFromViewCoordinates(const QPointF &point) const
{
    const QPointF centre(0.5, 0.5);
    if (!previewLayer_)
        return centre;
    const QSizeF frameSize = previewLayer_->bounds().size();
    const qreal W = frameSize.width(), H = frameSize.height();
    const qreal x = point.x(), y = point.y();
    if (W <= 0 || H <= 0)
        return centre;
    const kit::VideoGravity gravity = previewLayer_->videoGravity();
    if (gravity == kit::VideoGravity::Resize)
        return QPointF(y / H, 1 - x / W);

    // The clean aperture of the video port of the session's last input.
    std::shared_ptr<kit::CaptureInputPort> port;
    if (session_) {
        const auto inputs = session_->inputs();
        if (!inputs.isEmpty())
            for (const auto &p : inputs.last()->ports())
                if (p->mediaType() == kit::MediaType::Video) {
                    port = p;
                    break;
                }
    }
    // Without a video port or a usable clean aperture, the centre is returned.
    if (!port)
        return centre;
    const QSizeF aperture = port->formatDescription().cleanAperture;
    const qreal aw = aperture.width(), ah = aperture.height();
    if (aw <= 0 || ah <= 0)
        return centre;
    // The ratios are compared crosswise, because the aperture's width runs along the view's
    // height.
    const qreal apertureRatio = ah / aw;
    const qreal viewRatio = W / H;

    if (gravity == kit::VideoGravity::ResizeAspect) {
        // Letterboxed: the bars lie at the sides or at the top and bottom, and a point inside a
        // bar returns the centre.
        if (viewRatio > apertureRatio) {
            const qreal pictureWidth = H * apertureRatio;
            const qreal bar = (W - pictureWidth) / 2;
            if (x >= bar && x <= bar + pictureWidth)
                return QPointF(y / H, 1 - (x - bar) / pictureWidth);
        } else {
            const qreal pictureHeight = W / apertureRatio;
            const qreal bar = (H - pictureHeight) / 2;
            if (y >= bar && y <= bar + pictureHeight)
                return QPointF((y - bar) / pictureHeight, 1 - x / W);
        }
        return centre;
    }
    if (gravity == kit::VideoGravity::ResizeAspectFill) {
        if (viewRatio > apertureRatio) {
            // Example: a 1280 x 720 aperture in a 320 x 548 layer gives 320 / 548 = 0.584 >
            // 0.5625. The picture is then 1280 x 320 / 720 = 568.9 high, and (160, 274) gives
            // ((274 + 10.4) / 568.9, 160 / 320) = (0.5, 0.5).
            const qreal h2 = aw * (W / ah);
            return QPointF((y + (h2 - H) / 2) / h2, (W - x) / W);
        }
        const qreal w2 = ah * (H / aw);
        return QPointF(y / H, 1 - (x + (w2 - W) / 2) / w2);
    }
    return centre;
}

void PhotoCaptureSessionManager::switchCamera(bool isFrontCamera)
{
    if (!inputDevice_ || !session_)
        return;
    // The removal and the addition happen inside one configuration and are applied together at
    // commit.
    session_->beginConfiguration();
    session_->removeInput(inputDevice_);
    addVideoInputFrontCamera(isFrontCamera);
    session_->commitConfiguration();
}

void PhotoCaptureSessionManager::switchFlashMode(kit::Button *button)
{
    // Uses the default video device, not the session's input.
    const auto device = kit::CaptureDevice::defaultDeviceWithMediaType(kit::MediaType::Video);
    if (!device) {
        kit::AlertView::show(QStringLiteral("提示信息"), QStringLiteral("您的设备没有拍照功能"), QStringLiteral("确定"));
        return;
    }
    // If the device cannot be locked, nothing changes and no alert shows.
    if (!device->lockForConfiguration())
        return;
    if (device->hasFlash()) {
        QString imageName;
        // Each tap steps Off to On to Auto and back to Off, and the button's image shows the new
        // mode.
        switch (device->flashMode()) {
        case kit::FlashMode::Off:
            device->setFlashMode(kit::FlashMode::On);
            imageName = QStringLiteral("flashing_on.png");
            break;
        case kit::FlashMode::On:
            device->setFlashMode(kit::FlashMode::Auto);
            imageName = QStringLiteral("flashing_auto.png");
            break;
        case kit::FlashMode::Auto:
            device->setFlashMode(kit::FlashMode::Off);
            imageName = QStringLiteral("flashing_off.png");
            break;
        }
        if (button)
            button->setImage(kit::Image::imageNamed(imageName), kit::ControlState::Normal);
    } else {
        kit::AlertView::show(QStringLiteral("提示信息"), QStringLiteral("您的设备没有闪光灯功能"), QStringLiteral("确定"));
    }
    device->unlockForConfiguration();
}

void PhotoCaptureSessionManager::switchGrid(bool toShow)
{
    if (!preview_ || !previewLayer_)
        return;
    if (toShow) {
        // Four white lines, each framed through drawALineWithFrame, cut a 320-point square at the
        // bottom of the layer into thirds. Example with a 548-point layer: the square spans y 228
        // to 548, the rows sit at 334.7 and 441.3, and the columns at x 106.7 and 213.3.
        const qreal S = CameraLayout::applicationFrameWidth;
        const qreal P = previewLayer_->bounds().height();
        const QColor white(Qt::white);
        SCCommon::drawALineWithFrame(QRectF(0, (P - S) + S / 3, S, 1), white, preview_);
        SCCommon::drawALineWithFrame(QRectF(0, (P - S) + 2 * S / 3, S, 1), white, preview_);
        SCCommon::drawALineWithFrame(QRectF(S / 3, P - S, 1, S), white, preview_);
        SCCommon::drawALineWithFrame(QRectF(2 * S / 3, P - S, 1, S), white, preview_);
        return;
    }
    // Hiding deletes every subview of the preview other than the layer whose frame is 1 point wide
    // or high, grid line or not.
    for (kit::View *sub : preview_->subviews())
        if (sub != previewLayer_ && (sub->frame().width() == 1 || sub->frame().height() == 1))
            delete sub;
}
