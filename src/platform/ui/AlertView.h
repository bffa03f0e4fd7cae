#pragma once
// Alerts and action sheets, drawn as overlays inside the key window (never a native modal
// dialog, never blocking the run loop). show() returns at once; the answer comes later through
// the delegate and/or the std::function callback with the tapped button's index.
//
// Button indexes follow the platform: an alert numbers the cancel button 0 (when it has one)
// and the other buttons after it, in order; an action sheet numbers the destructive button
// first, then the others, and the cancel button last. After a tap the view hides, calls
// clickedButton, willDismiss and didDismiss, and deletes itself on a later loop turn.
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace kit {

class AlertView;
class ActionSheet;
class Window;

class AlertViewDelegate : public Protocol {
public:
    virtual void clickedButtonAtIndex(AlertView *, int /*buttonIndex*/) {}
    virtual void willDismissWithButtonIndex(AlertView *, int /*buttonIndex*/) {}
    virtual void didDismissWithButtonIndex(AlertView *, int /*buttonIndex*/) {}
    virtual void alertViewCancel(AlertView *) {}
};

// What alerts and sheets share: buttons, the callback, showing and dismissing.
class ButtonOverlay : public View {
    Q_OBJECT
public:
    int numberOfButtons() const { return int(buttons_.size()); }
    QString buttonTitleAtIndex(int index) const;
    int cancelButtonIndex() const { return cancelIndex_; }
    // Adds a button; returns its index.
    int addButtonWithTitle(const QString &title);
    // Called with the index of the tapped button (after the delegate's clickedButton).
    void setClickedHandler(std::function<void(int)> handler) { handler_ = std::move(handler); }
    bool isVisible() const { return shown_; }
    // Dismisses in code: willDismiss and didDismiss are called with index, but not
    // clickedButton nor the handler (those answer a user's tap only), like the platform.
    void dismissWithClickedButtonIndex(int index, bool animated = true);
    // What a user's tap on button index does: clickedButton, the handler, then the dismissal.
    void tapButtonAtIndex(int index);
    // The button widgets, by index (for tests).
    Button *buttonAtIndex(int index) const;

signals:
    void dismissed(int buttonIndex);

protected:
    explicit ButtonOverlay(const QString &title);
    void showIn(Window *window);
    virtual void notifyClicked(int index) = 0;
    virtual void notifyWillDismiss(int index) = 0;
    virtual void notifyDidDismiss(int index) = 0;
    virtual void buildPanel() = 0;
    void mousePressEvent(QMouseEvent *event) override;

    QString title_;
    QStringList buttons_;
    QList<Button *> buttonViews_;
    int cancelIndex_ = -1;
    View *panel_ = nullptr;
    bool shown_ = false;
    bool done_ = false;
    std::function<void(int)> handler_;
};

class AlertView : public ButtonOverlay {
    Q_OBJECT
public:
    // cancel: empty for none; others: in order.
    AlertView(const QString &title, const QString &message, AlertViewDelegate *delegate,
              const QString &cancelButtonTitle, const QStringList &otherButtonTitles = {});
    // Shows an alert answered by handler (may be empty); returns it while it is up.
    static QPointer<AlertView> show(const QString &title, const QString &message, const QString &cancelButtonTitle,
                                    const QStringList &otherButtonTitles = {}, std::function<void(int)> handler = {});

    QString title() const { return title_; }
    QString message() const { return message_; }
    void setMessage(const QString &m) { message_ = m; }
    AlertViewDelegate *delegate() const { return delegate_.get(); }
    void setDelegate(AlertViewDelegate *d) { delegate_.reset(d); }
    int firstOtherButtonIndex() const;
    // Shows the alert over the key window (centred box over a dimmed screen).
    void show();
    // The alert on top of the key window, or null (tests).
    static AlertView *visibleAlert();

protected:
    void notifyClicked(int index) override;
    void notifyWillDismiss(int index) override;
    void notifyDidDismiss(int index) override;
    void buildPanel() override;

private:
    QString message_;
    WeakDelegate<AlertViewDelegate> delegate_;
};

class ActionSheetDelegate : public Protocol {
public:
    virtual void clickedButtonAtIndex(ActionSheet *, int /*buttonIndex*/) {}
    virtual void willDismissWithButtonIndex(ActionSheet *, int /*buttonIndex*/) {}
    virtual void didDismissWithButtonIndex(ActionSheet *, int /*buttonIndex*/) {}
    virtual void actionSheetCancel(ActionSheet *) {}
};

class ActionSheet : public ButtonOverlay {
    Q_OBJECT
public:
    ActionSheet(const QString &title, ActionSheetDelegate *delegate, const QString &cancelButtonTitle,
                const QString &destructiveButtonTitle = {}, const QStringList &otherButtonTitles = {});

    QString title() const { return title_; }
    ActionSheetDelegate *delegate() const { return delegate_.get(); }
    void setDelegate(ActionSheetDelegate *d) { delegate_.reset(d); }
    int destructiveButtonIndex() const { return destructiveIndex_; }
    int firstOtherButtonIndex() const;
    // Shows the sheet from the bottom of the view's window (the key window when null).
    void showInView(View *view = nullptr);
    static ActionSheet *visibleSheet();

protected:
    void notifyClicked(int index) override;
    void notifyWillDismiss(int index) override;
    void notifyDidDismiss(int index) override;
    void buildPanel() override;

private:
    WeakDelegate<ActionSheetDelegate> delegate_;
    int destructiveIndex_ = -1;
    QString cancelTitle_;
};

} // namespace kit
