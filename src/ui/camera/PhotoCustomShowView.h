#pragma once
// The camera screens' middle view. Shooting (face 0), it shows the live picture with a focus
// marker that follows taps and a zoom slider that shows while pinching. Reviewing (faces 1 to 3),
// it shows a black panel with a pager of the taken photos, one page per slot, each with a
// watermark, an upload mark and a download button, and a bar of back, retake and next buttons.
//
// Pages are addressed by their tag, counted from 1; the mark of page t has tag t + 40, its
// download button t + 80 and its watermark t + 120.
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"

#include <QPointer>

class PhotoCaptureSessionManager;
class SCSlider;
class MRZoomScrollView;
namespace kit { class PinchGestureRecognizer; }

class CGScrollPictureDelegate : public kit::Protocol {
public:
    // The page (counted from 1) the user flicked the pager to.
    virtual void scrollPictureDidSelectedAtIndex(int /*index*/) {}
};

class PhotoCustomShowView : public kit::View, public kit::ScrollViewDelegate {
    Q_OBJECT
public:
    // Without a frame: (0, 0, 320, screen height - 85).
    explicit PhotoCustomShowView(kit::View *parent = nullptr);
    explicit PhotoCustomShowView(const QRectF &frame, kit::View *parent = nullptr);
    ~PhotoCustomShowView() override;

    CGScrollPictureDelegate *delegate() const { return delegate_.get(); }
    void setDelegate(CGScrollPictureDelegate *d) { delegate_.reset(d); }
    int photoOperationType() const { return photoOperationType_; }
    // 0 shooting; 1, 2 and 3 reviewing; any other value changes nothing.
    void setPhotoOperationType(int type);
    // Out of line: the manager's type is only declared here.
    PhotoCaptureSessionManager *captureManager() const;
    kit::ImageView *focusImageView() const { return focusImageView_; }
    SCSlider *scSlider() const { return scSlider_; }
    kit::View *showPictureView() const { return showPictureView_; }
    kit::View *containerPreviewImageView() const { return containerPreviewImageView_; }
    kit::ScrollView *imageScrollView() const { return imageScrollView_; }
    unsigned pictureNumbers() const { return pictureNumbers_; }
    void setPictureNumbers(unsigned n) { pictureNumbers_ = n; }
    kit::Button *leftOneButton() const { return leftOneButton_; }
    kit::Button *leftTwoButton() const { return leftTwoButton_; }
    kit::Button *cameraButton() const { return cameraButton_; }
    kit::Button *rightTwoButton() const { return rightTwoButton_; }
    QRectF previewRect() const { return previewRect_; }

    // Builds the pages (once) and sizes the pager's content.
    void initNeedImageView();
    // The page shows the image and the pager centres it (no delegate call).
    void setShowImage(const QImage &image, int index);
    QImage getShowImageWithindex(int index) const;
    // State 1: "upload_OK"; 0: "upload_error" and the download button; other: the mark hides.
    void setShowModifyTipsImage(int state, int index);
    void hideShowSignTipsImageWithIndex(int index);
    void captureManagerSessionStartRunning();
    void captureManagerSessionStopRunning();

    void handlePinch(kit::PinchGestureRecognizer *recognizer);
    void setSliderAlpha(bool isTouchEnded);
    kit::PinchGestureRecognizer *pinchRecognizer() const { return pinch_; }

    // The page, mark, download button and watermark of a page tag, or null.
    MRZoomScrollView *pageView(int index) const;
    kit::ImageView *pageTipsImageView(int index) const;
    kit::Button *pageDownloadButton(int index) const;
    kit::ImageView *pageWatermarkView(int index) const;

    // Pager delegate: a flick that comes to rest tells the delegate the page.
    void scrollViewDidEndDecelerating(kit::ScrollView *scrollView) override;
    // Tap to focus.
    void touchesBegan(const QPointF &point) override;

private:
    void _initView();
    // A point of this view in the preview layer's own coordinates (through its place and zoom).
    QPointF pointInPreviewLayer(const QPointF &point) const;

    kit::WeakDelegate<CGScrollPictureDelegate> delegate_;
    int photoOperationType_ = 0;
    QPointer<PhotoCaptureSessionManager> captureManager_;
    kit::ImageView *focusImageView_ = nullptr;
    SCSlider *scSlider_ = nullptr;
    kit::View *showPictureView_ = nullptr;
    kit::View *containerPreviewImageView_ = nullptr;
    kit::ScrollView *imageScrollView_ = nullptr;
    unsigned pictureNumbers_ = 0;
    kit::Button *leftOneButton_ = nullptr;
    kit::Button *leftTwoButton_ = nullptr;
    kit::Button *cameraButton_ = nullptr;
    kit::Button *rightTwoButton_ = nullptr;
    QRectF previewRect_;
    kit::PinchGestureRecognizer *pinch_ = nullptr;
    QList<MRZoomScrollView *> pages_;
    QList<kit::ImageView *> marks_;
    QList<kit::Button *> downloads_;
    QList<kit::ImageView *> watermarks_;
    QPointer<QTimer> sliderFade_;
};
