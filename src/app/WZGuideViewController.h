#pragma once
// WZGuideViewController: the two-page welcome guide for the first launch. One shared instance for
// the process; its view slides in over the whole window and out again. The enter button on the
// last page hides it and clears the user default "firstLaunch".
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"

#include <QPointer>
#include <QRectF>
#include "platform/ui/Button.h"


class WZGuideViewController : public kit::ViewController, public kit::ScrollViewDelegate {
    Q_OBJECT
public:
    static constexpr double AnimationDuration = 0.4;
    static constexpr int NumberOfPages = 2;

    // The process-wide guide, made on first use.
    static WZGuideViewController *sharedGuide();
    // Back to the first page, then showGuide.
    static void show();
    static void hide();

    kit::ScrollView *pageScroll() const { return pageScroll_; }
    kit::PageControl *pageControl() const { return pageControl_; }
    // The enter button (on the last page).
    kit::Button *enterButton() const { return enterButton_; }
    // The page views, first to last.
    QList<kit::View *> pageViews() const;
    bool animating() const { return animating_; }

    void showGuide();
    void hideGuide();
    void guideShown();
    void guideHidden();
    QRectF onscreenFrame() const;
    QRectF offscreenFrame() const;
    kit::Window *mainWindow() const;
    void pressEnterButton(kit::Button *sender = nullptr);

    void scrollViewDidScroll(kit::ScrollView *scrollView) override;

protected:
    void viewDidLoad() override;

private:
    explicit WZGuideViewController(QObject *parent = nullptr);

    QPointer<kit::ScrollView> pageScroll_;
    QPointer<kit::PageControl> pageControl_;
    QPointer<kit::Button> enterButton_;
    QList<QPointer<kit::View>> pages_;
    bool animating_ = false;
};
