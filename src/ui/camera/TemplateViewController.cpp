/*
 * Builds and runs the sample-photo screen. loadView creates the fixed 320-wide layout, and
 * viewDidLoad fills it from the three string arrays and currentSelectedIndex_, so the arrays must
 * be set before the view loads. Pages, strip items and currentSelectedIndex_ all count from 1. A
 * tap on a strip item (tagForSelectedImage) or a finished swipe (scrollViewDidEndDecelerating)
 * moves the selection, and both refresh the title and subtitle through showTexts. The guide and
 * its status-bar mask are created without a parent and are only attached while the guide is shown.
 */
#include "ui/camera/TemplateViewController.h"

#include "platform/Image.h"
#include "platform/UserDefaults.h"
#include "ui/camera/CameraLayout.h"
#include "ui/camera/MRZoomScrollView.h"
#include "ui/camera/XHVisibleCenterScroll.h"

#include <QPointer>
#include <algorithm>
#include <cmath>

namespace {
const QString FirstTemplateViewKey = QStringLiteral("firstTemplateView");
// The root view's top strip that the content area starts below and the guide's mask covers.
constexpr qreal StatusBarHeight = 20;
// How much of a sample's plain bottom margin the subtitle's band covers.
constexpr qreal SubtitleMarginCovered = 48;
} // namespace

TemplateViewController::TemplateViewController(QObject *parent) : kit::ViewController(parent) {}

// A view still in the hierarchy is destroyed by its parent, so only a view that has no parent is
// deleted here; QPointer skips a view that is already gone.
TemplateViewController::~TemplateViewController()
{
    // The guide and the mask belong to the screen also while they are not shown.
    for (QPointer<kit::View> v : {QPointer<kit::View>(guideView_), QPointer<kit::View>(guideStatusBarMaskView_)})
        if (v && !v->parentWidget())
            delete v.data();
}

void TemplateViewController::loadView()
{
    // The screen's layout: the content area below the status bar, the strip at its top, the
    // subtitle line and the arrows over the pager, and the first-use guide.
    const qreal screen = CameraLayout::screenHeight();
    // Fixed 320-point width; only the height follows the screen.
    auto *root = new kit::View(QRectF(0, 0, 320, screen));
    setView(root);
    wrapContentView_ = new kit::View(QRectF(0, StatusBarHeight, 320, screen - StatusBarHeight), root);
    const qreal contentHeight = wrapContentView_->height();

    // Sits behind the pager at the same origin (85, below the 85-high strip);
    // updateOperationUIWithIndex puts the current sample into it.
    showImageView_ = new kit::ImageView(QRectF(0, 85, 320, contentHeight - 85), wrapContentView_);
    showImageView_->setContentMode(kit::ContentMode::ScaleAspectFit);
    headView_ = new PhotoCustomHeadView(QRectF(0, 0, 320, 85), wrapContentView_);

    // Created without a parent: _initUI adds it after subTitleFoot_, so that it lies on top of
    // that band.
    subTitleLab_ = new kit::Label(QRectF(10, contentHeight - 64, 300, 54));
    subTitleLab_->setNumberOfLines(0);
    subTitleLab_->setFont(kit::systemFont(14));
    subTitleLab_->setTextColor(QColor(105, 105, 105));
    subTitleLab_->setTextAlignment(kit::TextAlignment::Center);
    subTitleLab_->setBackgroundColor(Qt::transparent);

    leftImg_ = new kit::ImageView(kit::Image::imageNamed(QStringLiteral("leftArrow")));
    rightImg_ = new kit::ImageView(kit::Image::imageNamed(QStringLiteral("rightArrow")));

    // Covers the content area only; on newer systems addGuideView adds guideStatusBarMaskView_ to
    // hide the status bar as well.
    guideView_ = new kit::View(QRectF(0, 0, 320, contentHeight));
    guideView_->setBackgroundColor(QColor(0, 0, 0, 191));
    auto *guideText = new kit::Label(QRectF(20, contentHeight / 2 - 80, 280, 100), guideView_);
    guideText->setNumberOfLines(0);
    guideText->setTextAlignment(kit::TextAlignment::Center);
    guideText->setTextColor(Qt::white);
    guideText->setFont(kit::systemFont(16));
    guideText->setText(QStringLiteral("左右滑动或点击上方小图，查看每张照片的拍摄样例"));
    guideEndButton_ = new kit::Button(QRectF(100, contentHeight / 2 + 40, 120, 40), guideView_);
    guideEndButton_->setTitle(QStringLiteral("我知道了"));
    guideEndButton_->setTitleColor(Qt::white);
    guideEndButton_->titleLabel()->setFont(kit::boldSystemFont(17));
    guideEndButton_->setBorder(1, Qt::white);
    guideEndButton_->setCornerRadius(6);
    guideEndButton_->addTarget(this, &TemplateViewController::GuideEndButtonClicked);
}

void TemplateViewController::viewDidLoad() { _initUI(); }

void TemplateViewController::_initUI()
{
    const bool tall = CameraLayout::isTallScreen();
    const qreal contentHeight = wrapContentView_->height();
    view()->setBackgroundColor(Qt::black);
    wrapContentView_->setBackgroundColor(QColor(239, 239, 244));

    headView_->setTipsItemTitlesArray(templateTitleArray_);
    headView_->setDelegate(this);
    headView_->initUIImageView();

    // On the tall screen the pager is 463 high; otherwise it fills the content area below the
    // strip.
    const qreal pagerHeight = tall ? 463 : wrapContentView_->height() - 85;
    imageScrollView_ = new kit::ScrollView(QRectF(0, 85, 320, pagerHeight));
    // One 320-wide page per title, so a title without an image name still gets an empty page.
    imageScrollView_->setContentSize(QSizeF(templateTitleArray_.size() * 320.0, pagerHeight));
    imageScrollView_->setPagingEnabled(true);
    imageScrollView_->setUserInteractionEnabled(true);
    imageScrollView_->setShowsHorizontalScrollIndicator(false);
    imageScrollView_->setShowsVerticalScrollIndicator(false);
    imageScrollView_->setDelegate(this);
    // On the shorter screen a sample is narrower than its page. The pager has the page's own
    // colour, so that around a sample nothing shows of what lies behind it: the mirror of the
    // current sample, larger and filled only once a swipe ends, made a page reached by a swipe
    // look wider than the same page opened on.
    imageScrollView_->setBackgroundColor(wrapContentView_->backgroundColor());
    wrapContentView_->addSubview(imageScrollView_);

    for (int i = 0; i < templateTitleArray_.size(); ++i) {
        auto *page = new MRZoomScrollView(QRectF(), imageScrollView_);
        page->setFrame(QRectF(imageScrollView_->width() * i, 0, imageScrollView_->width(), pagerHeight));
        // The tag is the 1-based index that the strip and currentSelectedIndex_ use.
        page->setTag(i + 1);
        page->imageView()->setContentMode(kit::ContentMode::ScaleAspectFit);
        if (i < templateImageArray_.size())
            page->imageView()->setImage(kit::Image::imageNamed(templateImageArray_.at(i)));
        pages_.append(page);
    }

    // The samples end in a plain dark margin, and on the shorter screen they are narrower than
    // the pager: the subtitle would lie half on a sample and half on the light page around it.
    // A band of the page's own colour over the pager's foot, from the samples' margin down,
    // gives it one background on either screen; swipes on it still reach the pager.
    const qreal imageBottom = 85 + (pages_.isEmpty() ? pagerHeight : pages_.first()->imageView()->frame().bottom());
    // The band starts at whichever is higher, 48 points above the samples' bottom or the
    // subtitle's top. For example, with contentHeight 548 the subtitle's top is 484; if the sample
    // ends at 548, 548 - 48 = 500, so the band starts at 484.
    const qreal footTop = std::min(imageBottom - SubtitleMarginCovered, subTitleLab_->frame().top());
    subTitleFoot_ = new kit::View(QRectF(0, footTop, 320, contentHeight - footTop), wrapContentView_);
    subTitleFoot_->setBackgroundColor(wrapContentView_->backgroundColor());
    // Without this the band would take the touches meant for the pager below it.
    subTitleFoot_->setUserInteractionEnabled(false);
    wrapContentView_->addSubview(subTitleLab_);
    // Both arrows are centred vertically on the pager, 4 points in from either side.
    const qreal arrowY = 85 + pagerHeight / 2;
    leftImg_->setCenter(QPointF(4 + leftImg_->width() / 2, arrowY));
    rightImg_->setCenter(QPointF(316 - rightImg_->width() / 2, arrowY));
    wrapContentView_->addSubview(leftImg_);
    wrapContentView_->addSubview(rightImg_);

    backButton_ = kit::Button::buttonWithType(kit::Button::Type::Custom);
    backButton_->setBackgroundColor(QColor(30, 185, 243));
    backButton_->setFrame(QRectF(250, 90, 60, 44));
    backButton_->setTitle(QStringLiteral("返回"));
    backButton_->titleLabel()->setFont(kit::boldSystemFont(18));
    backButton_->setTitleColor(Qt::white, kit::ControlState::Normal);
    backButton_->setTitleColor(Qt::lightGray, kit::ControlState::Highlighted);
    backButton_->setTitleColor(QColor(0, 0, 0, 51), kit::ControlState::Disabled);
    wrapContentView_->addSubview(backButton_);
    backButton_->addTarget(this, &TemplateViewController::backAction);

    // Only indices present in both arrays get a strip image.
    for (int i = 0; i < templateImageArray_.size() && i < templateTitleArray_.size(); ++i)
        headView_->setItemImage(templateImageArray_.at(i), i + 1);

    headView_->resetAllItemImageLayerLightGrayBorderColor();
    headView_->setSelecedtItemImageLayerRedBorderColorAtIndex(int(currentSelectedIndex_));
    showTexts(currentSelectedIndex_);

    // An index outside 1..page count only skips this step; showTexts already ignored it, and the
    // strip is given the index as it is.
    if (currentSelectedIndex_ >= 1 && currentSelectedIndex_ <= unsigned(pages_.size())) {
        auto *page = pages_.at(currentSelectedIndex_ - 1);
        // The page shows the strip item's image rather than the one loaded by name.
        page->imageView()->setImage(squareImage(currentSelectedIndex_));
        XHVisibleCenterScroll::scrollRectToVisibleCenteredOn(imageScrollView_, page->frame(), false);
    }

    guideStatusBarMaskView_ = new kit::View(QRectF(0, 0, 320, StatusBarHeight));
    guideStatusBarMaskView_->setBackgroundColor(QColor(0, 0, 0, 191));

    // The guide appears while this default is true; GuideEndButtonClicked stores false.
    if (kit::UserDefaults::standardUserDefaults().boolForKey(FirstTemplateViewKey))
        addGuideView();
}

QImage TemplateViewController::squareImage(unsigned index) const
{
    auto *square = headView_->itemImageView(int(index));
    // A null image when the strip has no item for the index.
    return square ? square->image() : QImage();
}

void TemplateViewController::showTexts(unsigned index)
{
    // Out-of-range indices, including 0, leave both labels unchanged.
    if (index < 1 || index > unsigned(templateTitleArray_.size()))
        return;
    headView_->tipsItemTextLabel()->setText(templateTitleArray_.at(index - 1));
    // When the subtitles are fewer than the titles, the last subtitle shown stays.
    if (!templateSubTitleArray_.isEmpty() && index <= unsigned(templateSubTitleArray_.size()))
        subTitleLab_->setText(templateSubTitleArray_.at(index - 1));
}

void TemplateViewController::backAction() { dismissViewController(true); }

void TemplateViewController::tagForSelectedImage(int tag)
{
    // The range check uses the title count, which is also the number of pages built in _initUI.
    if (tag < 1 || tag > templateTitleArray_.size())
        return;
    currentSelectedIndex_ = unsigned(tag);
    showTexts(currentSelectedIndex_);
    auto *page = pages_.at(tag - 1);
    page->imageView()->setImage(squareImage(currentSelectedIndex_));
    // Jumps without animation, so no deceleration callback follows.
    XHVisibleCenterScroll::scrollRectToVisibleCenteredOn(imageScrollView_, page->frame(), false);
}

void TemplateViewController::scrollViewDidEndDecelerating(kit::ScrollView *scrollView)
{
    if (scrollView != imageScrollView_ || imageScrollView_->width() <= 0)
        return;
    // The page under the left edge, counted from 1: for an offset of 640 and a width of 320,
    // floor(2) + 1 = 3.
    const int index = int(std::floor(imageScrollView_->contentOffset().x() / imageScrollView_->width())) + 1;
    if (index < 1 || index > templateTitleArray_.size())
        return;
    currentSelectedIndex_ = unsigned(index);
    updateOperationUIWithIndex(currentSelectedIndex_);
}

void TemplateViewController::updateOperationUIWithIndex(unsigned index)
{
    headView_->resetAllItemImageLayerLightGrayBorderColor();
    headView_->setSelecedtItemImageLayerRedBorderColorAtIndex(int(index));
    showTexts(index);
    // Fills the view behind the pager, not the page's own image view.
    showImageView_->setImage(squareImage(index));
}

void TemplateViewController::addGuideView()
{
    // Already attached and visible: adding it again is skipped.
    if (guideView_->superview() == wrapContentView_ && !guideView_->isHidden())
        return;
    wrapContentView_->addSubview(guideView_);
    guideView_->setHidden(false);
    // The status-bar mask goes on the root view, because the content area starts below the status
    // bar.
    if (CameraLayout::isSystemNewerThan7()) {
        view()->addSubview(guideStatusBarMaskView_);
        guideStatusBarMaskView_->setHidden(false);
    }
}

void TemplateViewController::removeGuideView()
{
    guideView_->removeFromSuperview();
    guideStatusBarMaskView_->removeFromSuperview();
}

void TemplateViewController::GuideEndButtonClicked()
{
    // Clearing the default keeps the guide from being shown on later loads.
    kit::UserDefaults::standardUserDefaults().setBool(false, FirstTemplateViewKey);
    removeGuideView();
}
