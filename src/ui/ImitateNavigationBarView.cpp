/*
 * Builds and restyles a hand-drawn top bar. setupWithBarStyle(2) makes the title label and two
 * buttons once, restyles them, and ends with the arrow style on the left and the text style on the
 * right. The style setters always store their value but touch a button only while the bar style is
 * 2 and that button exists. setupScreenNavigationBar is the per-screen step on top: it recolours
 * the screen's views, then fills the title, right button and left button from a
 * ScreenNavigationBar.
 */
#include "ui/ImitateNavigationBarView.h"

#include "platform/Image.h"

using kit::ControlState;

ImitateNavigationBarView::ImitateNavigationBarView(const QRectF &frame, kit::View *parent) : kit::View(frame, parent)
{
    awakeFromNib();
}

ImitateNavigationBarView::ImitateNavigationBarView(const QRectF &frame, kit::View *parent, FromLayout)
    : kit::View(frame, parent)
{
}

void ImitateNavigationBarView::awakeFromNib()
{
    // The style is stored before building because the button-style setters called at the end of
    // set-up check it, and they would do nothing while it is still 0.
    navigationBarStyle_ = 2;
    setupWithBarStyle(2);
}

void ImitateNavigationBarView::setNavigationBarStyle(int style)
{
    // Style 1 is stored and passed on, but setupWithBarStyle returns at once for it, so the
    // existing parts keep their look.
    if (style != 1 && style != 2)
        return;
    navigationBarStyle_ = style;
    setupWithBarStyle(style);
}

void ImitateNavigationBarView::setupWithBarStyle(int style)
{
    if (style != 2)
        return;
    setBackgroundColor(Palette::bar());
    // The parts are made once; a second set-up restyles them instead of stacking new ones.
    if (!titleLabel_) {
        // Fixed frames for a 320-point-wide bar: two 100-point buttons at either end around a
        // 120-point title, all 44 high.
        titleLabel_ = new kit::Label(QRectF(100, 0, 120, 44));
        leftButton_ = new kit::Button(QRectF(0, 0, 100, 44));
        rightButton_ = new kit::Button(QRectF(220, 0, 100, 44));
        addSubview(titleLabel_);
        addSubview(leftButton_);
        addSubview(rightButton_);
    }
    titleLabel_->setBackgroundColor(Qt::transparent);
    titleLabel_->setFont(kit::boldSystemFont(19));
    titleLabel_->setTextColor(Qt::white);
    titleLabel_->setTextAlignment(kit::TextAlignment::Center);

    // Checked because a button taken away with setLeftButton(nullptr) or setRightButton(nullptr)
    // stays away; a later set-up restyles only what is still there.
    if (leftButton_) {
        leftButton_->titleLabel()->setFont(kit::systemFont(18));
        leftButton_->setTitleColor(Palette::accentBlue(), ControlState::Normal);
        leftButton_->setTitleColor(Palette::accentBluePressed(), ControlState::Highlighted);
        leftButton_->setTitleColor(Palette::rgb(0, 0, 0, 0.2), ControlState::Disabled);
        leftButton_->setTitle(QStringLiteral("返回"), ControlState::Normal);
    }
    if (rightButton_) {
        rightButton_->titleLabel()->setFont(kit::systemFont(18));
        rightButton_->setTitleColor(Palette::accentBlue(), ControlState::Normal);
        rightButton_->setTitleColor(Palette::accentBluePressed(), ControlState::Highlighted);
        rightButton_->setTitleColor(Palette::rgb(34, 115, 146), ControlState::Disabled);
    }
    // Done last, so the arrow images and insets go onto a left button whose fonts and colours are
    // already set; any earlier button-style values are overwritten.
    setLeftButtonStyle(2);
    setRightButtonStyle(1);
}

void ImitateNavigationBarView::replaceButton(QPointer<kit::Button> &slot, kit::Button *button)
{
    // Without this, setting the same button again would remove it and add it back.
    if (slot == button)
        return;
    // The old button leaves the bar (a screen that kept a pointer to it still has a valid one).
    if (slot)
        slot->removeFromSuperview();
    slot = button;
    if (button)
        addSubview(button);
}

void ImitateNavigationBarView::setLeftButton(kit::Button *button) { replaceButton(leftButton_, button); }

void ImitateNavigationBarView::setRightButton(kit::Button *button) { replaceButton(rightButton_, button); }

void ImitateNavigationBarView::setLeftButtonStyle(int style)
{
    leftButtonStyle_ = style;
    // The value is kept even when nothing is styled, so leftButtonStyle() reports what was asked.
    if (navigationBarStyle_ != 2 || !leftButton_)
        return;
    kit::Button *b = leftButton_;
    if (style == 2) {
        b->setImage(kit::Image::imageNamed(QStringLiteral("navBar_leftArrow")), ControlState::Normal);
        b->setImage(kit::Image::imageNamed(QStringLiteral("navBar_leftArrow_hl")), ControlState::Highlighted);
        b->setImage(kit::Image::imageNamed(QStringLiteral("navBar_leftArrow_dis")), ControlState::Disabled);
        b->setContentHorizontalAlignment(kit::ContentHorizontalAlignment::Left);
        // With the arrow 8 points in and the title 16 points in, the text sits after the arrow;
        // the text-only branch puts the title 8 points in.
        b->setImageEdgeInsets(kit::EdgeInsets{0, 8, 0, 0});
        b->setTitleEdgeInsets(kit::EdgeInsets{0, 16, 0, 0});
    } else {
        b->setImage(QImage(), ControlState::Normal);
        b->setImage(QImage(), ControlState::Highlighted);
        b->setImage(QImage(), ControlState::Disabled);
        b->setContentHorizontalAlignment(kit::ContentHorizontalAlignment::Left);
        b->setTitleEdgeInsets(kit::EdgeInsets{0, 8, 0, 0});
    }
}

void ImitateNavigationBarView::setRightButtonStyle(int style)
{
    rightButtonStyle_ = style;
    if (navigationBarStyle_ != 2 || !rightButton_)
        return;
    kit::Button *b = rightButton_;
    b->setImage(QImage(), ControlState::Normal);
    b->setImage(QImage(), ControlState::Highlighted);
    b->setImage(QImage(), ControlState::Disabled);
    b->setContentHorizontalAlignment(kit::ContentHorizontalAlignment::Right);
    b->setTitleEdgeInsets(kit::EdgeInsets{0, 0, 0, 8});
}

void ImitateNavigationBarView::setHideBottomLine(bool hide)
{
    hideBottomLine_ = hide;
    if (bottomLineImageView_)
        bottomLineImageView_->setHidden(hide);
}

void setupScreenNavigationBar(ImitateNavigationBarView *bar, kit::View *rootView, kit::View *wrapContentView,
                              const ScreenNavigationBar &look, const QObject *context)
{
    if (rootView)
        rootView->setBackgroundColor(Qt::black);
    if (wrapContentView)
        wrapContentView->setBackgroundColor(Palette::pageBackground());
    if (!bar)
        return;
    // Brought to the front so content views added after the bar do not cover it.
    if (kit::View *parent = bar->superview())
        parent->bringSubviewToFront(bar);

    if (look.boldTitle)
        bar->titleLabel()->setFont(kit::boldSystemFont(17));
    bar->titleLabel()->setText(look.title);

    // With no title and no action, the right button leaves the bar; otherwise it is filled only if
    // the bar still has one.
    if (look.rightTitle.isEmpty() && !look.rightAction) {
        bar->setRightButton(nullptr);
    } else if (kit::Button *right = bar->rightButton()) {
        right->setTitle(look.rightTitle, ControlState::Normal);
        if (look.rightAction)
            right->addTarget(context, look.rightAction);
    }

    if (kit::Button *left = bar->leftButton()) {
        // A presented screen gets the text-only style with "取消", and any other screen gets the
        // arrow style with "返回". The left action is attached only when one is given.
        if (look.presented) {
            bar->setLeftButtonStyle(1);
            left->setTitle(QStringLiteral("取消"), ControlState::Normal);
        } else {
            bar->setLeftButtonStyle(2);
            left->setTitle(QStringLiteral("返回"), ControlState::Normal);
        }
        if (look.leftAction)
            left->addTarget(context, look.leftAction);
    }
    // This runs even when the bar has no left or right button, so the bottom line always ends up
    // hidden.
    bar->setHideBottomLine(true);
}
