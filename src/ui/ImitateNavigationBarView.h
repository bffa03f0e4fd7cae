#pragma once
// The dark top bar every screen draws itself (the system bar of the main stack is hidden):
// a centred white title, a left button (as a rule "返回" with a back arrow) and a right button.
// The bar has no behaviour beyond its look; screens attach their actions to its buttons.
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "ui/WidgetLoading.h"

#include <QPointer>
#include <functional>

class ImitateNavigationBarView : public kit::View {
    Q_OBJECT
public:
    // Made in code: styled at once (style 2).
    explicit ImitateNavigationBarView(const QRectF &frame, kit::View *parent = nullptr);
    // Placed by a layout: styled by awakeFromNib(), above whatever the layout put into it.
    ImitateNavigationBarView(const QRectF &frame, kit::View *parent, FromLayout);
    void awakeFromNib();

    // 2 is the bar's one look; 1 stores the value and leaves the bar as it is; others are ignored.
    int navigationBarStyle() const { return navigationBarStyle_; }
    void setNavigationBarStyle(int style);
    // Builds the title label and both buttons for style 2 (other styles build nothing).
    void setupWithBarStyle(int style);

    kit::Button *leftButton() const { return leftButton_; }
    // Replaces the left button (null removes it); a replacement keeps its own frame and look.
    void setLeftButton(kit::Button *button);
    kit::Label *titleLabel() const { return titleLabel_; }
    kit::Button *rightButton() const { return rightButton_; }
    void setRightButton(kit::Button *button);

    // 2: back arrow with text; any other value: text only.
    int leftButtonStyle() const { return leftButtonStyle_; }
    void setLeftButtonStyle(int style);
    // Stored only: the right button has one look.
    int rightButtonStyle() const { return rightButtonStyle_; }
    void setRightButtonStyle(int style);

    bool hideBottomLine() const { return hideBottomLine_; }
    void setHideBottomLine(bool hide);
    // An optional line under the bar; the bar never makes one, a layout may connect one.
    kit::ImageView *bottomLineImageView() const { return bottomLineImageView_; }
    void setBottomLineImageView(kit::ImageView *view) { bottomLineImageView_ = view; }

private:
    void replaceButton(QPointer<kit::Button> &slot, kit::Button *button);

    int navigationBarStyle_ = 0;
    int leftButtonStyle_ = 0;
    int rightButtonStyle_ = 0;
    bool hideBottomLine_ = false;
    QPointer<kit::Button> leftButton_;
    QPointer<kit::Label> titleLabel_;
    QPointer<kit::Button> rightButton_;
    QPointer<kit::ImageView> bottomLineImageView_;
};

// The usual set-up of a screen's top bar, in the order screens do it in viewDidLoad.
struct ScreenNavigationBar {
    QString title;
    // Bold system 17 for the title (some screens).
    bool boldTitle = false;
    // The left button's action: the screen's back action, or `dismiss` for a presented screen.
    std::function<void()> leftAction;
    // Presented screens: text-only left button "取消" instead of the arrow and "返回".
    bool presented = false;
    // The right button's title and action; with neither, the right button is removed.
    QString rightTitle;
    std::function<void()> rightAction;
};

// Black root view, content wrapper in the page background, bar in front, title, right button,
// left button and its action, bottom line hidden. `context` bounds the actions' lifetime.
void setupScreenNavigationBar(ImitateNavigationBarView *bar, kit::View *rootView, kit::View *wrapContentView,
                              const ScreenNavigationBar &look, const QObject *context = nullptr);
