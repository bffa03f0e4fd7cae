#pragma once
// "查看照片": a prospect's shop photo, zoomable. The photo is known by its server path; a copy kept
// in myBusinessPic is shown at once, otherwise it is downloaded from the company's web site
// (/img/<path>) and kept for the next time. A failed download says so; a tap retries.
#include "platform/Error.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ViewController.h"
#include "ui/ImitateNavigationBarView.h"
#include "ui/ScreenRequest.h"
#include "ui/ShowImageScaleView.h"

#include <QImage>
#include <QPointer>
#include <functional>

class MyBusinessCheckImageViewController : public kit::ViewController {
    Q_OBJECT
public:
    // The tag of the failure label.
    static constexpr int FailureLabelTag = 1298;

    explicit MyBusinessCheckImageViewController(QObject *parent = nullptr);

    QString pictureUrl() const { return pictureUrl_; }
    void setPictureUrl(const QString &url) { pictureUrl_ = url; }

    ImitateNavigationBarView *navigationBarView() const { return navigationBarView_; }
    kit::View *wrapContentView() const { return wrapContentView_; }
    ShowImageScaleView *zoomScrollView() const { return zoomScrollView_; }
    kit::ActivityIndicator *showActivity() const { return showActivity_; }

    void getPictureAction();
    using ImageBlock = std::function<void(const QImage &image, const kit::Error &error)>;
    void getSignImageWithResult(ImageBlock block);
    void addCustomView();
    void removeCustomView();
    void reGetPictureAction();
    void backButtonClicked();

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    void setUpUI();

    QString pictureUrl_;
    QPointer<ImitateNavigationBarView> navigationBarView_;
    QPointer<kit::View> wrapContentView_;
    QPointer<ShowImageScaleView> zoomScrollView_;
    QPointer<kit::ActivityIndicator> showActivity_;
    ScreenRequest download_{this};
};
