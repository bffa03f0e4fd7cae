#pragma once
// The comparison page: one photo of the current application, full screen and zoomable, so the
// staff member can compare it with what they typed. Pushed on the stack, left with "返回".
#include "platform/ui/ViewController.h"
#include "ui/ImitateNavigationBarView.h"
#include "ui/ShowImageScaleView.h"

#include <QPointer>
#include <QString>

class CheckConfirmImageViewController : public kit::ViewController {
    Q_OBJECT
public:
    // The photo files of the current application, as the application record holds them.
    struct RecordPhotoPaths {
        QString identifyFaceImagePath;
        QString bankCardImagePath;
        QString businessLicenceImagePath;
        QString leaseAgreementImagePath;
    };

    explicit CheckConfirmImageViewController(QObject *parent = nullptr);

    // The opener hands over the record's photo files before the page shows.
    RecordPhotoPaths recordPhotoPaths() const { return photoPaths_; }
    void setRecordPhotoPaths(const RecordPhotoPaths &paths) { photoPaths_ = paths; }
    // The file shown for a photo index: 0 identity card front, 3 bank card, 4 business licence,
    // 8 lease agreement; empty for any other index.
    QString photoPathForSelectingImage(int selectingImage) const;

    int selectingImage() const { return selectingImage_; }
    void setSelectingImage(int index) { selectingImage_ = index; }

    kit::View *wrapContentView() const { return wrapContentView_; }
    ImitateNavigationBarView *navigationBarView() const { return navigationBarView_; }
    ShowImageScaleView *showImageView() const { return showImageView_; }

    // Pops the page, animated.
    void backButtonClicked();

protected:
    // The page's layout: content area and top bar.
    void loadView() override;
    void viewDidLoad() override;

private:
    int selectingImage_ = 0;
    RecordPhotoPaths photoPaths_;
    QPointer<kit::View> wrapContentView_;
    QPointer<ImitateNavigationBarView> navigationBarView_;
    QPointer<ShowImageScaleView> showImageView_;
};
