#pragma once
// The identity photo screens of the staff flows, over the document camera: the identity card's
// front, its back and the staff member holding it. Each photo is watermarked, saved to the photo
// album and written as a PNG file at the flow record's path of its slot; when all three slots hold
// a photo, "确定" opens the identity data step.
//
// Two screens of one design: CreateNewUserUploadPhotoViewController (sign-up, on Registerinfo) and
// CertifyUploadPictureViewController (certification, on CertificationPersonInfo). A new photo of a
// slot makes the slot's upload "not sent" again, so the submission sends the new photo, not the
// server path of the one it replaced.
#include "platform/ui/Controls.h"
#include "platform/ui/ViewController.h"
#include "ui/camera/PhotoCaptureSessionManager.h"
#include "ui/camera/PhotoCustomHeadView.h"
#include "ui/camera/PhotoCustomShowView.h"
#include "ui/camera/PhotoStripLanding.h"

#include <QList>
#include <QPointer>
#include <QStringList>

class StaffIdentityPhotoViewController : public kit::ViewController,
                                         public SelectedImageScaleDelegate,
                                         public CGScrollPictureDelegate {
    Q_OBJECT
public:
    // Per slot: no photo, taken here, found on disk when the screen opened.
    enum PictureTakeState : int { NoPhoto = 1, Taken = 2, FoundOnDisk = 4 };
    static constexpr int SlotCount = 3;

    ~StaffIdentityPhotoViewController() override;

    int currentPhotoIndex() const { return currentPhotoIndex_; }
    int currentOperationType() const { return currentOperationType_; }
    QList<int> ishasPictureTackeOrSelected() const { return states_; }
    PhotoCustomHeadView *headView() const { return headView_; }
    PhotoCustomShowView *showView() const { return showView_; }
    PhotoCustomFootView *footView() const { return footView_; }
    kit::Button *templateBackBtn() const { return templateBackBtn_; }
    kit::ActivityIndicator *shotIndicator() const { return shotIndicator_.view(); }
    // The slot's file (slot 1 to 3; empty otherwise).
    QString photoPath(int slot) const;

    void takePictureBtnPressed(kit::Button *sender = nullptr);
    void nextBtnPressed(kit::Button *sender = nullptr);
    void previousBtnPressed(kit::Button *sender = nullptr);
    void rephotographBtnAction();
    void templeBackAction();
    void tagForSelectedImage(int slot) override;
    void scrollPictureDidSelectedAtIndex(int slot) override;

protected:
    explicit StaffIdentityPhotoViewController(QObject *parent = nullptr);

    // The flow: the page id of the identity data step, the record's path of an upload slot (0 to
    // 2), its PNG writer (a plain function, run off the main thread), and the upload state of a
    // slot set back to "not sent".
    using PhotoWriter = bool (*)(const QImage &image, const QString &path);
    virtual int identityStepPageId() const = 0;
    virtual QString recordPhotoPath(int uploadSlot) const = 0;
    virtual PhotoWriter photoWriter() const = 0;
    virtual void markNotSent(int uploadSlot) const = 0;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    void reloadLocalpictureToHeaderViewWithPictureCount(int count);
    void updateFootViewButtonStatusOrTitils(int mode);
    void updateNextStepButtonStatus();
    void updateOperationUIWithIndex(int slot);
    void takePictureAction();
    void photoWritten(int slot, quint64 shot, const QImage &image, bool written);
    void captureFailed();
    void sureAction();

    int currentPhotoIndex_ = 1;
    int currentOperationType_ = 0;
    QList<int> states_;
    QStringList titles_;
    quint64 shots_ = 0;
    QList<quint64> lastShotOfSlot_;

    PhotoCustomHeadView *headView_ = nullptr;
    PhotoCustomShowView *showView_ = nullptr;
    PhotoCustomFootView *footView_ = nullptr;
    QPointer<kit::Button> templateBackBtn_;
    ShotIndicator shotIndicator_;
};

class CreateNewUserUploadPhotoViewController final : public StaffIdentityPhotoViewController {
    Q_OBJECT
public:
    explicit CreateNewUserUploadPhotoViewController(QObject *parent = nullptr);

protected:
    int identityStepPageId() const override { return 2; }
    QString recordPhotoPath(int uploadSlot) const override;
    PhotoWriter photoWriter() const override;
    void markNotSent(int uploadSlot) const override;
};

class CertifyUploadPictureViewController final : public StaffIdentityPhotoViewController {
    Q_OBJECT
public:
    explicit CertifyUploadPictureViewController(QObject *parent = nullptr);

protected:
    int identityStepPageId() const override { return 1; }
    QString recordPhotoPath(int uploadSlot) const override;
    PhotoWriter photoWriter() const override;
    void markNotSent(int uploadSlot) const override;
};
