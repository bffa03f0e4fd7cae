#pragma once
// CreateMerchantsUploadPhotoViewController: the full-screen document camera through which every
// photo of a merchant application is taken or picked from the album. The head strip shows one
// item per slot, the show view the live picture and one photo page per slot, the foot bar
// "返回", "相册" and "拍照". A photo is written to its slot's file in the record's photo folder as
// soon as it exists; the screen keeps per slot how the photo was obtained ("1" camera, "0" album,
// "3" none) and hands that list to the record when it is left.
//
// In correction mode (setIsModifyMerChants) each slot also carries its audit mark, a rejected
// slot offers the download of the photo submitted earlier from the maker's web site, the record's
// source values stand in for the list, and leaving reports whether every required photo stands.
//
// Opened by the photo overview: setCurrentSelectedIndex(slot, 1-based) before the push.
#include "platform/Http.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "ui/camera/PhotoCustomHeadView.h"
#include "ui/camera/PhotoCaptureSessionManager.h"
#include "ui/camera/PhotoCustomShowView.h"
#include "ui/camera/PhotoStripLanding.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

class MerchantsInfo;
#include "platform/ui/Controls.h"

// What the show view shows (see setPhotoOperationType of the show view).
enum PhotoOperationType : int {
    PhotoOperationShooting = 0,
    PhotoOperationShowPhoto = 1,
    PhotoOperationEmptyPage = 2,
    PhotoOperationShowPhotoToo = 3,
    PhotoOperationSettingUp = 5,
};

// Slot states.
enum PhotoSlotState : int {
    PhotoSlotArmed = 1,
    PhotoSlotShot = 2,
    PhotoSlotPicked = 3,
    PhotoSlotStands = 4,
    PhotoSlotNeedsPhoto = 5,
};

class CreateMerchantsUploadPhotoViewController : public kit::ViewController,
                                                 public SelectedImageScaleDelegate,
                                                 public CGScrollPictureDelegate,
                                                 public kit::ImagePickerControllerDelegate {
    Q_OBJECT
public:
    explicit CreateMerchantsUploadPhotoViewController(QObject *parent = nullptr);
    ~CreateMerchantsUploadPhotoViewController() override;

    // The maker's web site (downloads of submitted photos and their Referer): setting
    // "web/makerSite", else the business server's address.
    static QString makerWebSite();

    unsigned currentSelectedIndex() const { return currentSelectedIndex_; }
    void setCurrentSelectedIndex(unsigned slot) { currentSelectedIndex_ = slot; }
    bool isModifyMerChants() const { return isModifyMerChants_; }
    void setIsModifyMerChants(bool on) { isModifyMerChants_ = on; }
    void setModifyPictureDidFinished(std::function<void(bool)> cb) { modifyPictureDidFinished_ = std::move(cb); }

    int currentPhotoIndex() const { return currentPhotoIndex_; }
    unsigned countPicturetake() const { return countPicturetake_; }
    QList<int> ishasPictureTackeOrSelected() const { return ishasPictureTackeOrSelected_; }
    QStringList isTake() const { return isTake_; }
    int currentOperationType() const { return currentOperationType_; }
    QStringList templateSubTitleArray() const { return templateSubTitleArray_; }
    QStringList backImageUrlStrArr() const { return backImageUrlStrArr_; }

    PhotoCustomHeadView *headView() const { return headView_; }
    PhotoCustomShowView *showView() const { return showView_; }
    PhotoCustomFootView *footView() const { return footView_; }
    kit::Label *subTitleLab() const { return subTitleLab_; }
    kit::Label *numericIndexLab() const { return numericIndexLab_; }
    kit::View *GuideView() const { return guideView_; }
    kit::Button *templateBackBtn() const { return templateBackBtn_; }
    kit::ImagePickerController *imagePickerController() const { return imagePickerController_; }
    kit::View *progressView() const { return progressView_; }
    kit::ImageView *downloadingImageView() const { return downloadingImageView_; }
    // The spinner of a shot in progress, or null.
    kit::ActivityIndicator *shotIndicator() const { return shotIndicator_.view(); }

    // Actions.
    void takePictureBtnPressed(kit::Button *sender = nullptr);
    void takePictureAction();
    void previousBtnPressed(kit::Button *sender = nullptr);
    void previousBtnAction(kit::Button *sender = nullptr);
    void nextBtnAction(kit::Button *sender = nullptr);
    void selectPicture();
    void rephotographBtnAction();
    // A new merchant application without any certificate photo left loses its licence numbers.
    void dropNumbersWithoutCertificate();
    void templeBackAction();
    void GuideEndButtonClicked();
    void downLoadPicture(kit::Button *sender);
    void clanceBackAction();
    void backAction();

    // Delegates.
    void tagForSelectedImage(int slot) override;
    void scrollPictureDidSelectedAtIndex(int slot) override;
    void imagePickerControllerDidFinishPickingMediaWithInfo(kit::ImagePickerController *picker, const QVariantMap &info) override;
    void imagePickerControllerDidCancel(kit::ImagePickerController *picker) override;

    // The slot's file in the record's photo folder (empty outside 1 .. 15).
    QString returnPicturePathWithHeaderImageIndex(int slot) const;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    void updatePictureView();
    void loadAuditStatusPictureToHeaderView();
    void tipNeedModifyPicture();
    void reloadLocalpictureToHeaderViewWithPictureCount(int count);
    void recordTakePictureStatusWithindex(int slot, bool needsPhoto);
    void updateFootViewButtonStatusOrTitils(int type);
    void updateOperationUIWithIndex(int slot);
    void updateTipAndCounter(int slot);
    void photoWritten(int slot, const QImage &image, int outcome);
    void captureFailed();
    void slotFileReplaced(int slot);
    void setSlotState(int slot, int state);
    int slotState(int slot) const;
    void setSource(int slot, const QString &source);
    void buildProgressView();
    void fillSourceList();
    void writeBackSources();
    bool reportCompleteness() const;
    void openLegalPersonStep();

    std::shared_ptr<MerchantsInfo> record_;
    int merchantType_ = 0;
    unsigned currentSelectedIndex_ = 1;
    int currentPhotoIndex_ = 1;
    unsigned countPicturetake_ = 0;
    QList<int> ishasPictureTackeOrSelected_;
    QStringList isTake_;
    int currentOperationType_ = PhotoOperationSettingUp;
    QStringList tipsItemTitles_;
    QStringList templateSubTitleArray_;
    bool isModifyMerChants_ = false;
    std::function<void(bool)> modifyPictureDidFinished_;
    QStringList backImageUrlStrArr_;

    PhotoCustomHeadView *headView_ = nullptr;
    PhotoCustomShowView *showView_ = nullptr;
    PhotoCustomFootView *footView_ = nullptr;
    kit::Label *subTitleLab_ = nullptr;
    kit::Label *numericIndexLab_ = nullptr;
    kit::View *guideView_ = nullptr;
    kit::Button *templateBackBtn_ = nullptr;
    QPointer<kit::ImagePickerController> imagePickerController_;
    kit::View *progressView_ = nullptr;
    kit::ImageView *downloadingImageView_ = nullptr;
    ShotIndicator shotIndicator_;
    QHash<int, int> armedFrom_;   // slot -> its state before the shutter was armed
    QList<kit::HttpRequest::Ptr> downloads_;
};
