#pragma once
// CreateMerchantsUploadPictureViewController: "个人照片", the legal person's four personal photos
// (ID card front and back, holding the ID card, bank card), each picked with the system image
// picker and uploaded at once (upload_merchant_file); "下一步" goes on to the photo overview.
// No screen opens it yet.
#include "onboarding/photos/MerchantPhotoUpload.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"
#include "ui/ImitateNavigationBarView.h"
#include "ui/UploadImageUnitView.h"

#include <QImage>
#include <QPointer>
#include <array>

class CreateMerchantsUploadPictureViewController : public kit::ViewController,
                                                   public kit::ImagePickerControllerDelegate,
                                                   public kit::ActionSheetDelegate {
    Q_OBJECT
public:
    // The picked photo is stored as a JPEG of this quality, redrawn to fit this size. The JPEG
    // pass runs on the full picture before it is reduced, so its blocks shrink with it: an
    // identity card that fills the frame keeps its name and number readable at 320 points
    // (colours flatten to grey), which is what the audit reads.
    static constexpr double PickedPhotoQuality = 0.01;
    static constexpr int PickedPhotoSide = 320;

    explicit CreateMerchantsUploadPictureViewController(QObject *parent = nullptr);
    ~CreateMerchantsUploadPictureViewController() override;

    ImitateNavigationBarView *navigationBar() const { return navigationBar_; }
    kit::ScrollView *contentWrapper() const { return contentWrapper_; }
    UploadImageUnitView *unitView(int photoIndex) const;
    QImage loadedImage(int photoIndex) const;
    int currentSelectingImage() const { return currentSelectingImage_; }
    kit::ImagePickerController *imagePickerController() const { return imagePickerController_; }
    const QList<LMRequest::Ptr> &requests() const { return uploads_.requests(); }

    // The picked image as stored: JPEG at PickedPhotoQuality, decoded, redrawn upright to fit
    // PickedPhotoSide x PickedPhotoSide.
    static QImage compressPickedImage(const QImage &picked);

    void setupUIByAuditStatus();
    void tapToSelectPicture(int photoIndex);
    void nextStepButtonClicked();
    void updateNextStepButtonState();

    void imagePickerControllerDidFinishPickingMediaWithInfo(kit::ImagePickerController *picker, const QVariantMap &info) override;
    void imagePickerControllerDidCancel(kit::ImagePickerController *picker) override;
    void clickedButtonAtIndex(kit::ActionSheet *sheet, int buttonIndex) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void setupSlot(int photoIndex);
    void retryState(int photoIndex);
    void selectState(int photoIndex);

    ImitateNavigationBarView *navigationBar_ = nullptr;
    kit::View *wrapContentView_ = nullptr;
    kit::ScrollView *contentWrapper_ = nullptr;
    std::array<UploadImageUnitView *, 4> units_{};
    std::array<QImage, 4> images_;
    int currentSelectingImage_ = -1;
    QPointer<kit::ImagePickerController> imagePickerController_;
    MerchantPhotoUpload uploads_;
};
