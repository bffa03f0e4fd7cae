#pragma once
// The document camera's capture session: the live picture of the back camera in a preview
// layer, zoom from 1 to 3, focus and exposure at a tapped point, and JPEG stills at the current
// zoom, scaled and cropped to the part of the preview that the camera screen leaves visible.
//
// Threads: set-up, start and stop, zoom and the capture request run on the main thread; focus
// and exposure changes run on the serial queue "session queue"; the capture completion, with the
// scaling, cropping and hand-back of the image, runs on the capture thread, not on the main
// thread. A caller that touches views from its block moves that work to the main thread.
#include "platform/Error.h"
#include "platform/camera/CaptureSession.h"
#include "platform/ui/View.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSizeF>
#include <functional>
#include <memory>

class QThreadPool;
namespace kit {
class Button;
class PinchGestureRecognizer;
struct Notification;
}

class PhotoCaptureSessionManagerDelegate : public kit::Protocol {
public:
    // Called on the capture thread with the finished photo.
    virtual void didCapturePhoto(const QImage & /*image*/) {}
    // Called on the capture thread when a still could not be taken.
    virtual void didFailToCapturePhoto(const kit::Error & /*error*/) {}
};

class PhotoCaptureSessionManager : public QObject {
    Q_OBJECT
public:
    // The block gets the finished photo, or a null image with the error when the capture failed.
    using CaptureBlock = std::function<void(const QImage &image, const kit::Error &error)>;

    explicit PhotoCaptureSessionManager(QObject *parent = nullptr);
    ~PhotoCaptureSessionManager() override;   // stops the session first

    QThreadPool *sessionQueue() const { return sessionQueue_; }
    kit::CaptureSession *session() const { return session_; }
    kit::CaptureVideoPreviewLayer *previewLayer() const { return previewLayer_; }
    std::shared_ptr<kit::CaptureDeviceInput> inputDevice() const { return inputDevice_; }
    std::shared_ptr<kit::CaptureStillImageOutput> stillImageOutput() const { return stillImageOutput_; }
    float preScaleNum() const { return preScaleNum_; }
    void setPreScaleNum(float v) { preScaleNum_ = v; }
    float scaleNum() const { return scaleNum_; }
    void setScaleNum(float v) { scaleNum_ = v; }
    PhotoCaptureSessionManagerDelegate *delegate() const { return delegate_.get(); }
    void setDelegate(PhotoCaptureSessionManagerDelegate *d) { delegate_.reset(d); }
    kit::View *preview() const { return preview_; }

    // The one set-up call: the preview layer goes into parent with previewRect as its frame.
    void configureWithParentLayer(kit::View *parent, const QRectF &previewRect);

    // Captures one still. The photo goes to the block when one is given, else to the delegate,
    // else it is posted as "caputuredPhotoSuccessfully" (userInfo "object": the QImage). A failed
    // capture reaches the block (null image) or the delegate's didFailToCapturePhoto.
    void takePicture(CaptureBlock block = {});

    // Zoom by pinching: ignored while a finger lies outside the preview layer; the end of the
    // gesture keeps the zoom as the start of the next pinch.
    void pinchCameraView(kit::PinchGestureRecognizer *recognizer);
    // Zoom to an absolute factor (the zoom slider).
    void pinchCameraViewWithScalNum(float scale);
    // Applies scaleNum to the preview, lowered to the connection's maximum first.
    void doPinch();

    // Focus and expose at a point of the preview layer (its own coordinates).
    void focusInPoint(const QPointF &point);
    void focusWithMode(kit::FocusMode focusMode, kit::ExposureMode exposureMode, const QPointF &devicePoint,
                       bool monitorSubjectAreaChange);
    void subjectAreaDidChange(const kit::Notification &notification);
    QPointF convertToPointOfInterestFromViewCoordinates(const QPointF &point) const;
    std::shared_ptr<kit::CaptureConnection> findVideoConnection() const;

    // Camera extras no screen uses.
    void switchCamera(bool isFrontCamera);
    void switchFlashMode(kit::Button *button);
    void switchGrid(bool toShow);
    static int avOrientationForDeviceOrientation(int deviceOrientation) { return deviceOrientation; }

    // --- the still's geometry (pure; any thread) ---
    // The part of the photo, in pixels of the photo scaled to twice the preview's size, that the
    // camera screen shows: below the 85-point strip and above the 52-point bar.
    static QRect cropRectForPreviewSize(const QSizeF &previewSize);
    // A camera JPEG turned upright, scaled with aspect fill to twice the preview's size and
    // cropped to cropRectForPreviewSize. Null when the data is not an image.
    static QImage photoFromJPEGData(const QByteArray &jpegData, const QSizeF &previewSize);

private:
    void addVideoInputFrontCamera(bool front);
    static void handBack(const QImage &image, const kit::Error &error, const CaptureBlock &block,
                         const kit::WeakDelegate<PhotoCaptureSessionManagerDelegate> &delegate);

    QThreadPool *sessionQueue_ = nullptr;
    QPointer<kit::CaptureSession> session_;
    QPointer<kit::CaptureVideoPreviewLayer> previewLayer_;
    std::shared_ptr<kit::CaptureDeviceInput> inputDevice_;
    std::shared_ptr<kit::CaptureStillImageOutput> stillImageOutput_;
    float preScaleNum_ = 1;
    float scaleNum_ = 1;
    kit::WeakDelegate<PhotoCaptureSessionManagerDelegate> delegate_;
    QPointer<kit::View> preview_;
};
