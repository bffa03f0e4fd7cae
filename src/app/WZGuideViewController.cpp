/*
 * Shows a two-page welcome guide through one process-wide controller whose view slides up over the
 * main window and back down. show and hide go through sharedGuide. showGuide and hideGuide share
 * the animating_ flag, so a call made during a slide is ignored; the completion handlers
 * guideShown and guideHidden clear the flag, and guideHidden also detaches the view. Scrolling
 * updates the page dots, and the enter button on the last page hides the guide and records that
 * the first launch is over.
 */
#include "app/WZGuideViewController.h"

#include "platform/ui/ProgressHUD.h"
#include "app/AppDelegate.h"
#include "platform/Image.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Button.h"

#include <mutex>

WZGuideViewController *WZGuideViewController::sharedGuide()
{
    // Made once under call_once and never deleted, so later calls return the same instance.
    static WZGuideViewController *guide = nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        guide = new WZGuideViewController;
        guide->view()->setBackgroundColor(Qt::white);
    });
    return guide;
}

WZGuideViewController::WZGuideViewController(QObject *parent)
    : kit::ViewController(parent)
{
}

void WZGuideViewController::viewDidLoad()
{
    kit::View *root = view();
    root->setBackgroundColor(Qt::white);
    // A 568-point-tall screen picks the taller images and frames; any other height uses the
    // 480-point set.
    const bool tall = kit::Window::screenBounds().height() == 568;
    const QStringList images = tall ? QStringList{QStringLiteral("iPhone5_1"), QStringLiteral("iPhone5_2")}
                                    : QStringList{QStringLiteral("iPhone4_1"), QStringLiteral("iPhone4_2")};
    root->setFrame(QRectF(0, 0, 320, tall ? 568 : 480));
    const qreal w = root->width();
    const qreal h = root->height();

    pageScroll_ = new kit::ScrollView(QRectF(0, 0, 320, tall ? 568 : 480), root);
    pageScroll_->setPagingEnabled(true);
    // Content is two page widths wide, for example 640 by 568, and paging stops at each 320-point
    // page.
    pageScroll_->setContentSize(QSizeF(w * images.size(), h));
    pageScroll_->setDelegate(this);

    pageControl_ = new kit::PageControl(QRectF(50, tall ? 510 : 426, 220, 36), root);
    pageControl_->setNumberOfPages(NumberOfPages);
    pageControl_->setCurrentPage(0);
    pageControl_->setPageIndicatorTintColor(QColor(169, 169, 169));
    pageControl_->setCurrentPageIndicatorTintColor(QColor(254, 207, 55));
    // The dots only show the page; taps on them are ignored.
    pageControl_->setUserInteractionEnabled(false);

    pages_.clear();
    for (int i = 0; i < images.size(); ++i) {
        auto *page = new kit::View(QRectF(w * i, 0, w, h), pageScroll_);
        page->setBackgroundPatternImage(kit::Image::imageNamed(images[i]));
        pages_.append(page);
        // The enter button goes only on the last page, centred across the view at y 477 or 421.
        if (i == images.size() - 1) {
            enterButton_ = new kit::Button(QRectF(0, 0, 175, 50), page);
            enterButton_->setTitleColor(Qt::white, kit::ControlState::Normal);
            enterButton_->setTitleColor(Qt::white, kit::ControlState::Highlighted);
            enterButton_->setCenter(QPointF(root->center().x(), tall ? 477 : 421));
            enterButton_->addTarget(this, &WZGuideViewController::pressEnterButton);
        }
    }
}

QList<kit::View *> WZGuideViewController::pageViews() const
{
    QList<kit::View *> out;
    // Skips pages that have been deleted.
    for (const QPointer<kit::View> &p : pages_)
        if (p)
            out.append(p);
    return out;
}

void WZGuideViewController::scrollViewDidScroll(kit::ScrollView *scrollView)
{
    // Skips a zero width, which would divide by zero.
    if (!pageControl_ || scrollView->width() <= 0)
        return;
    // The offset divided by the width is truncated: 480 over 320 gives page 1, so a page counts
    // only once it is fully reached.
    pageControl_->setCurrentPage(int(scrollView->contentOffset().x() / scrollView->width()));
}

QRectF WZGuideViewController::onscreenFrame() const
{
    // There is no status bar: the application frame is the whole screen.
    return kit::Window::screenBounds();
}

QRectF WZGuideViewController::offscreenFrame() const
{
    // The window is always upright, so the guide waits below the screen.
    QRectF frame = onscreenFrame();
    // Moves the frame down by its own height; a 320 by 568 screen gives a top of 568, just below
    // the bottom edge.
    frame.moveTop(frame.height());
    return frame;
}

kit::Window *WZGuideViewController::mainWindow() const
{
    // Falls back to the key window; with neither, showGuide does nothing.
    if (kit::Window *window = AppDelegate::sharedAppDelegate()->window())
        return window;
    return kit::Window::keyWindow();
}

void WZGuideViewController::show()
{
    WZGuideViewController *guide = sharedGuide();
    // Calling view() makes sure the view is loaded, so the scroll view exists before its offset is
    // reset to the first page.
    guide->view();
    if (guide->pageScroll_)
        guide->pageScroll_->setContentOffset(QPointF(0, 0));
    guide->showGuide();
}

void WZGuideViewController::hide()
{
    sharedGuide()->hideGuide();
}

void WZGuideViewController::showGuide()
{
    kit::View *v = view();
    // Returns while a slide runs or when the view is already attached, so repeated shows do
    // nothing.
    if (animating_ || v->superview())
        return;
    kit::Window *window = mainWindow();
    if (!window)
        return;
    // Starts below the screen and animates up to the full screen; the guard skips the frame change
    // if the view is gone.
    v->setFrame(offscreenFrame());
    window->addContentView(v);
    v->setHidden(false);
    animating_ = true;
    QPointer<kit::View> guard(v);
    const QRectF target = onscreenFrame();
    kit::View::animate(AnimationDuration, [guard, target] {
        if (guard)
            guard->setFrame(target);
    }, [this](bool) { guideShown(); });
}

void WZGuideViewController::hideGuide()
{
    kit::View *v = view();
    // Returns while a slide runs or when the view is detached, so a hide during the show slide is
    // dropped.
    if (animating_ || !v->superview())
        return;
    animating_ = true;
    QPointer<kit::View> guard(v);
    const QRectF target = offscreenFrame();
    kit::View::animate(AnimationDuration, [guard, target] {
        if (guard)
            guard->setFrame(target);
    }, [this](bool) { guideHidden(); });
}

void WZGuideViewController::guideShown()
{
    animating_ = false;
}

void WZGuideViewController::guideHidden()
{
    animating_ = false;
    // Detaching after the slide lets showGuide attach the view again later.
    view()->removeFromSuperview();
}

void WZGuideViewController::pressEnterButton(kit::Button *)
{
    hideGuide();
    // Stores false under UserDefaultsKeyFirstLaunch and synchronizes at once; the slide down has
    // already started and is not awaited.
    kit::UserDefaults &defaults = kit::UserDefaults::standardUserDefaults();
    defaults.setBool(false, UserDefaultsKeyFirstLaunch);
    defaults.synchronize();
}
