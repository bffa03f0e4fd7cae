#pragma once
// The sample photos: a strip with one sample per slot, a pager of the samples, the slot's title
// and subtitle, and a blue "返回" button that closes the screen. On first use a guide explains
// the screen until the user closes it (user default `firstTemplateView`).
//
// The presenter sets the arrays and currentSelectedIndex (counted from 1) and presents it modally.
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"
#include "ui/camera/PhotoCustomHeadView.h"

#include <QStringList>

class TemplateViewController : public kit::ViewController, public SelectedImageScaleDelegate, public kit::ScrollViewDelegate {
    Q_OBJECT
public:
    explicit TemplateViewController(QObject *parent = nullptr);
    ~TemplateViewController() override;

    QStringList templateImageArray() const { return templateImageArray_; }
    void setTemplateImageArray(const QStringList &names) { templateImageArray_ = names; }
    QStringList templateTitleArray() const { return templateTitleArray_; }
    void setTemplateTitleArray(const QStringList &titles) { templateTitleArray_ = titles; }
    QStringList templateSubTitleArray() const { return templateSubTitleArray_; }
    void setTemplateSubTitleArray(const QStringList &subtitles) { templateSubTitleArray_ = subtitles; }
    unsigned currentSelectedIndex() const { return currentSelectedIndex_; }
    void setCurrentSelectedIndex(unsigned index) { currentSelectedIndex_ = index; }

    kit::View *wrapContentView() const { return wrapContentView_; }
    PhotoCustomHeadView *headView() const { return headView_; }
    kit::ImageView *showImageView() const { return showImageView_; }
    kit::Label *subTitleLab() const { return subTitleLab_; }
    // The band of the page's colour that the subtitle stands on.
    kit::View *subTitleFoot() const { return subTitleFoot_; }
    kit::Button *backButton() const { return backButton_; }
    kit::ScrollView *imageScrollView() const { return imageScrollView_; }
    kit::View *GuideView() const { return guideView_; }
    kit::View *GuideStatusBarMaskView() const { return guideStatusBarMaskView_; }
    kit::ImageView *leftImg() const { return leftImg_; }
    kit::ImageView *rightImg() const { return rightImg_; }
    // The guide's end button (from the layout).
    kit::Button *guideEndButton() const { return guideEndButton_; }

    void backAction();
    void tagForSelectedImage(int tag) override;
    void scrollViewDidEndDecelerating(kit::ScrollView *scrollView) override;
    void updateOperationUIWithIndex(unsigned index);
    void addGuideView();
    void removeGuideView();
    void GuideEndButtonClicked();

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    void _initUI();
    void showTexts(unsigned index);
    QImage squareImage(unsigned index) const;

    QStringList templateImageArray_;
    QStringList templateTitleArray_;
    QStringList templateSubTitleArray_;
    unsigned currentSelectedIndex_ = 1;
    kit::View *wrapContentView_ = nullptr;
    PhotoCustomHeadView *headView_ = nullptr;
    kit::ImageView *showImageView_ = nullptr;
    kit::Label *subTitleLab_ = nullptr;
    kit::View *subTitleFoot_ = nullptr;
    kit::Button *backButton_ = nullptr;
    kit::ScrollView *imageScrollView_ = nullptr;
    kit::View *guideView_ = nullptr;
    kit::View *guideStatusBarMaskView_ = nullptr;
    kit::Button *guideEndButton_ = nullptr;
    kit::ImageView *leftImg_ = nullptr;
    kit::ImageView *rightImg_ = nullptr;
    QList<class MRZoomScrollView *> pages_;
};
