#pragma once
// CreateMerchantsUploadShopsPictureViewController: the photos section of a merchant application.
// One slot view per photo of the merchant type (15 for a merchant, 6 for an individual business)
// shows the photo stored in the record's photo folder, or a placeholder; a tap opens the photo
// step at that slot. Opened by the data-entry hub (title "照片资料1/4", the confirm button goes on
// to the legal-person step) or, in correction mode, by the correction form (title "照片资料",
// "完成" returns and reports whether every required photo stands).
//
// The hub opens it with a plain constructor and a push:
//     nav->pushViewController(new CreateMerchantsUploadShopsPictureViewController, true);
// The correction form sets setIsModifyMerChants(true) and setModifyPictureDidFinished(cb) first.
//
// The user default "<record key>isNextStatus" holds whether every required photo stands; it is
// recomputed on every appearance.
#include "onboarding/photos/MerchantPhotoUpload.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"
#include "ui/CommonUIButton.h"
#include "ui/ImitateNavigationBarView.h"
#include "ui/UploadImageUnitView.h"

#include <QImage>
#include <array>
#include <functional>

class CreateMerchantsUploadShopsPictureViewController : public kit::ViewController {
    Q_OBJECT
public:
    explicit CreateMerchantsUploadShopsPictureViewController(QObject *parent = nullptr);
    ~CreateMerchantsUploadShopsPictureViewController() override;

    bool isModifyMerChants() const { return isModifyMerChants_; }
    void setIsModifyMerChants(bool on) { isModifyMerChants_ = on; }
    void setModifyPictureDidFinished(std::function<void(bool)> cb) { modifyPictureDidFinished_ = std::move(cb); }
    bool isNextStatus() const { return isNextStatus_; }
    int currentSelectingImage() const { return currentSelectingImage_; }

    ImitateNavigationBarView *navigationBar() const { return navigationBar_; }
    kit::View *wrapContentView() const { return wrapContentView_; }
    kit::ScrollView *contentWrapper() const { return contentWrapper_; }
    CommonUIButton *sureBtn() const { return sureBtn_; }
    // The slot view and the loaded photo of a photo index (0 to 14).
    UploadImageUnitView *unitView(int photoIndex) const;
    QImage loadedImage(int photoIndex) const;
    UploadImageUnitView *identifyFaceImageUnitView() const { return unitView(0); }
    UploadImageUnitView *PartnersImageUnitView() const { return unitView(13); }
    UploadImageUnitView *supplementaryImageUnitView() const { return unitView(14); }
    const QList<LMRequest::Ptr> &requests() const { return uploads_.requests(); }

    // The key of the completeness flag of the shared record.
    static QString nextStatusKey();

    void updateUI();
    void setupUIByAuditStatus();
    void tapToSelectPicture(UploadImageUnitView *unit);
    void nextStepButtonClicked(int slot);
    void sureButtonClicked();
    void navigationBack();
    void backAction(int auditKey);

    // Slot states.
    void resetUnitViewToTapNone(UploadImageUnitView *unit);
    void resetUnitViewToTapToSelect(UploadImageUnitView *unit);
    void resetUnitViewToTapToRetryUpload(UploadImageUnitView *unit);
    void resetUnitViewToUploading(UploadImageUnitView *unit);
    void tapToRetryUpload(UploadImageUnitView *unit);
    void uploadImage(int photoIndex);

protected:
    void loadView() override;
    void viewWillAppear(bool animated) override;

private:
    void loadPhotos();
    void setupSlot(int photoIndex);
    void openLegalPersonStep();
    int photoIndexOf(const UploadImageUnitView *unit) const;
    bool slotTaken(int photoIndex) const { return !images_[size_t(photoIndex)].isNull(); }

    bool isModifyMerChants_ = false;
    std::function<void(bool)> modifyPictureDidFinished_;
    bool isNextStatus_ = false;
    int currentSelectingImage_ = -1;
    ImitateNavigationBarView *navigationBar_ = nullptr;
    kit::View *wrapContentView_ = nullptr;
    kit::ScrollView *contentWrapper_ = nullptr;
    CommonUIButton *sureBtn_ = nullptr;
    std::array<UploadImageUnitView *, 15> units_{};
    std::array<QImage, 15> images_;
    MerchantPhotoUpload uploads_;
};
