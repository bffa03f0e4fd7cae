#pragma once
// CertificationUploadPersonImageViewController: the one-page form of the real-name certification
// that an older SMS-code page opens: the three identity photos, each uploaded as soon as it is
// picked (upload_file with access_token and this page's own image names), and "确定" submits the
// certification with the data already in CertificationPersonInfo and this page's own keys.
// Its photo tiles are CertificationUploadImageView.
#include "core/LMRequest.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"
#include "ui/ImitateNavigationBarView.h"
#include "ui/ScreenRequest.h"

#include <QList>
#include <QPointer>
#include <functional>
#include <memory>

class CertificationPersonInfo;

// One photo tile: the thumbnail with its overlay, a status image, the title and "点击上传".
class CertificationUploadImageView : public kit::View {
    Q_OBJECT
public:
    explicit CertificationUploadImageView(const QRectF &frame, kit::View *parent = nullptr);

    static kit::View *uploadingOverlayView();
    static kit::View *retryUploadOverlayView();
    static kit::View *notPassAuditOverView();
    static QImage uploadStatusOKImage();
    static QImage uploadStatusErrorImage();

    kit::ImageView *imageView() const { return imageView_; }
    kit::ImageView *statusImageView() const { return statusImageView_; }
    kit::Label *imageNameLabel() const { return imageNameLabel_; }
    kit::View *overlayView() const { return overlay_; }
    // Replaces the overlay inside the image area (null: none).
    void setImageOverlayView(kit::View *overlay);
    // What a tap on the tile does now.
    void setTapAction(std::function<void()> action) { tapAction_ = std::move(action); }
    void tap() { if (tapAction_) tapAction_(); }

private:
    QPointer<kit::View> imageArea_;
    QPointer<kit::ImageView> imageView_;
    QPointer<kit::ImageView> statusImageView_;
    QPointer<kit::Label> imageNameLabel_;
    QPointer<kit::View> overlay_;
    std::function<void()> tapAction_;
};

class CertificationUploadPersonImageViewController : public kit::ViewController,
                                                     public kit::ActionSheetDelegate,
                                                     public kit::ImagePickerControllerDelegate {
    Q_OBJECT
public:
    explicit CertificationUploadPersonImageViewController(QObject *parent = nullptr);
    ~CertificationUploadPersonImageViewController() override;

    // The tile of a slot: 0 identity front, 1 back, 2 holding the card.
    CertificationUploadImageView *tile(int slot) const { return tiles_.value(slot); }
    ImitateNavigationBarView *navigationBarView() const { return navigationBarView_; }
    int currentSelectingImage() const { return currentSelectingImage_; }
    bool isSubmitting() const { return runningRequest_.isRunning(); }

    void tapToSelectPicture(int slot);
    void tapToRetryUpload(int slot);
    // A photo for the slot being selected: fitted, written to the slot's file and uploaded.
    void pictureTaken(const QImage &image);
    void nextStepAction();

    void clickedButtonAtIndex(kit::ActionSheet *sheet, int buttonIndex) override;
    void imagePickerControllerDidFinishPickingMediaWithInfo(kit::ImagePickerController *picker, const QVariantMap &info) override;
    void imagePickerControllerDidCancel(kit::ImagePickerController *picker) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    void uploadImageUI();
    void uploadImage(int slot);
    void updateNextButtonState();
    void submitPersonInfo();

    std::shared_ptr<CertificationPersonInfo> record_;
    int currentSelectingImage_ = -1;
    QList<CertificationUploadImageView *> tiles_;
    QList<LMRequest::Ptr> requests_;
    ScreenRequest runningRequest_{this};
    QPointer<ImitateNavigationBarView> navigationBarView_;
    QPointer<kit::ScrollView> scrollView_;
    QPointer<kit::ImagePickerController> imagePickerController_;
};
