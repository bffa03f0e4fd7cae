/*
 * Modal overlays that lay a panel of titled buttons over a window. ButtonOverlay holds the titles
 * and runs showing, taps and dismissal, while AlertView and ActionSheet each build their own panel
 * and forward events to their delegate. A button's index is its position in buttons_ in the order
 * titles were added; each buildPanel rebuilds buttonViews_ to match those indices. A tap calls
 * notifyClicked, then the clicked handler, then dismissal, which runs will-dismiss, fades out,
 * runs did-dismiss, emits dismissed and deletes the overlay; each step checks a QPointer because
 * any callback may destroy it.
 */
#include "platform/ui/AlertView.h"

#include "platform/ui/ViewController.h"

#include <QDebug>
#include <QMouseEvent>

namespace kit {

namespace {
const QColor kButtonBlue(0, 122, 255);
const QColor kLine(200, 200, 205);

Button *makeButton(const QString &title, View *parent, bool bold, const QColor &color)
{
    auto *b = new Button(QRectF(), parent);
    b->setTitle(title);
    b->setTitleColor(color);
    // The highlighted state darkens the title colour as feedback while pressed.
    b->setTitleColor(color.darker(150), ControlState::Highlighted);
    b->titleLabel()->setFont(bold ? boldSystemFont(17) : systemFont(17));
    return b;
}
} // namespace

// --- ButtonOverlay ----------------------------------------------------------------------------

ButtonOverlay::ButtonOverlay(const QString &title) : View(QRectF()), title_(title)
{
    setBackgroundColor(QColor(0, 0, 0, 100));
}

QString ButtonOverlay::buttonTitleAtIndex(int index) const
{
    // An index out of range gives an empty title.
    return buttons_.value(index);
}

int ButtonOverlay::addButtonWithTitle(const QString &title)
{
    buttons_.append(title);
    // The returned index is the button's position, the same index later passed to taps and
    // callbacks.
    return int(buttons_.size()) - 1;
}

Button *ButtonOverlay::buttonAtIndex(int index) const
{
    // Null for an index out of range or before buildPanel has run.
    return buttonViews_.value(index);
}

void ButtonOverlay::showIn(Window *window)
{
    // With no window the overlay warns and deletes itself, so it is never shown.
    if (!window) {
        qWarning() << "kit: no key window to show" << title_ << "in";
        deleteLater();
        return;
    }
    // Covers the whole window and resizes with it.
    setFrame(QRectF(QPointF(0, 0), window->frame().size()));
    setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    // The panel is built after the frame is set, because its layout reads this view's width and
    // height.
    buildPanel();
    // Typing stops while an alert or a sheet is up.
    window->endEditing(true);
    window->addOverlay(this);
    setHidden(false);
    shown_ = true;
    // Fades in from fully transparent over 0.2 seconds.
    setAlpha(0);
    animate(0.2, [this] { setAlpha(1); });
}

void ButtonOverlay::tapButtonAtIndex(int index)
{
    // Taps after dismissal has begun, or with an index out of range, are ignored.
    if (done_ || index < 0 || index >= buttons_.size())
        return;
    // Each step after a callback checks the guard, since the delegate or handler may destroy the
    // overlay.
    QPointer<ButtonOverlay> self(this);
    notifyClicked(index);
    if (self && handler_)
        handler_(index);
    if (self)
        dismissWithClickedButtonIndex(index, true);
}

void ButtonOverlay::dismissWithClickedButtonIndex(int index, bool animated)
{
    if (done_)
        return;
    // Set first so repeated dismissals and late taps do nothing.
    done_ = true;
    QPointer<ButtonOverlay> self(this);
    notifyWillDismiss(index);
    if (!self)
        return;
    // No taps reach the buttons during the fade-out.
    setUserInteractionEnabled(false);
    // A non-animated dismissal uses zero duration but still goes through the same completion.
    animate(animated ? 0.2 : 0, 0, AnimationCurveEaseIn, [this] { setAlpha(0); }, [self, index](bool) {
        if (!self)
            return;
        self->shown_ = false;
        self->setHidden(true);
        self->notifyDidDismiss(index);
        if (!self)
            return;
        emit self->dismissed(index);
        if (self) {
            self->removeFromSuperview();
            self->deleteLater();
        }
    });
}

// Accepting every press keeps touches from reaching the screen behind.
void ButtonOverlay::mousePressEvent(QMouseEvent *e)
{
    // The screen behind takes no touches while the overlay is up.
    e->accept();
}

// --- AlertView --------------------------------------------------------------------------------

AlertView::AlertView(const QString &title, const QString &message, AlertViewDelegate *delegate,
                     const QString &cancelButtonTitle, const QStringList &otherButtonTitles)
    : ButtonOverlay(title), message_(message), delegate_(delegate)
{
    // Cancel, when given, takes index 0 and the others follow: cancel "No" with others ["Yes"]
    // gives 0 and 1.
    if (!cancelButtonTitle.isEmpty())
        cancelIndex_ = addButtonWithTitle(cancelButtonTitle);
    for (const QString &t : otherButtonTitles)
        addButtonWithTitle(t);
}

QPointer<AlertView> AlertView::show(const QString &title, const QString &message, const QString &cancelButtonTitle,
                                    const QStringList &otherButtonTitles, std::function<void(int)> handler)
{
    // Built without a delegate; the handler alone receives the clicked index.
    auto *a = new AlertView(title, message, nullptr, cancelButtonTitle, otherButtonTitles);
    a->setClickedHandler(std::move(handler));
    // The returned pointer goes null once the alert is deleted, after dismissal or after a show
    // with no window.
    QPointer<AlertView> p(a);
    a->show();
    return p;
}

int AlertView::firstOtherButtonIndex() const
{
    if (buttons_.isEmpty())
        return -1;
    // The first other button is index 1 when cancel holds 0, else 0; -1 when no such button
    // exists.
    const int first = cancelIndex_ == 0 ? 1 : 0;
    return first < buttons_.size() ? first : -1;
}

void AlertView::show()
{
    // Showing again while already shown does nothing.
    if (shown_)
        return;
    showIn(Window::keyWindow());
}

AlertView *AlertView::visibleAlert()
{
    Window *w = Window::keyWindow();
    if (!w)
        return nullptr;
    const QList<View *> over = w->overlays();
    // Searched from the topmost overlay down, skipping alerts that are hidden or dismissing.
    for (int i = int(over.size()) - 1; i >= 0; --i)
        if (auto *a = qobject_cast<AlertView *>(over.at(i)); a && a->shown_ && !a->done_)
            return a;
    return nullptr;
}

void AlertView::buildPanel()
{
    // Rebuilt from scratch each time, so the old panel and its button views go away.
    delete panel_;
    buttonViews_.clear();
    const qreal W = 270, pad = 16;
    panel_ = new View(QRectF(0, 0, W, 0), this);
    panel_->setBackgroundColor(QColor(248, 248, 248, 250));
    panel_->setCornerRadius(10);
    panel_->setClipsToBounds(true);
    qreal y = 20;
    if (!title_.isEmpty()) {
        auto *t = new Label(QRectF(pad, y, W - 2 * pad, 0), panel_);
        t->setFont(boldSystemFont(17));
        t->setNumberOfLines(0);
        t->setTextAlignment(TextAlignment::Center);
        t->setText(title_);
        // Titles wrap onto as many lines as needed within the padded width.
        t->setHeight(t->sizeThatFits(QSizeF(W - 2 * pad, 0)).height());
        y += t->height() + 6;
    }
    if (!message_.isEmpty()) {
        auto *m = new Label(QRectF(pad, y, W - 2 * pad, 0), panel_);
        m->setFont(systemFont(14));
        m->setNumberOfLines(0);
        m->setTextAlignment(TextAlignment::Center);
        m->setText(message_);
        m->setHeight(m->sizeThatFits(QSizeF(W - 2 * pad, 0)).height());
        y += m->height();
    }
    // Bottom margin after the text, above the first button row.
    y += 20;
    auto line = [this](const QRectF &r) {
        auto *l = new View(r, panel_);
        l->setBackgroundColor(kLine);
    };
    const int n = int(buttons_.size());
    for (int i = 0; i < n; ++i)
        buttonViews_.append(nullptr);
    // Exactly two buttons share a single row in index order, so a cancel at index 0 lands on the
    // left.
    if (n == 2) {
        // Two buttons share one row: cancel on the left, like the platform.
        line(QRectF(0, y, W, 0.5));
        // Vertical divider at the middle, 135 points in on the 270-wide panel.
        line(QRectF(W / 2, y, 0.5, 44));
        for (int i = 0; i < 2; ++i) {
            auto *b = makeButton(buttons_.at(i), panel_, i == cancelIndex_, kButtonBlue);
            b->setFrame(QRectF(i * W / 2, y, W / 2, 44));
            b->addTarget(this, [this, i] { tapButtonAtIndex(i); });
            buttonViews_[i] = b;
        }
        y += 44;
    } else {
        // Stacked: the other buttons first, cancel at the bottom.
        QList<int> order;
        // Stacked order puts cancel last: cancel 0 with others 1 and 2 gives the rows 1, 2, 0.
        for (int i = 0; i < n; ++i)
            if (i != cancelIndex_)
                order.append(i);
        if (cancelIndex_ >= 0)
            order.append(cancelIndex_);
        for (int i : order) {
            line(QRectF(0, y, W, 0.5));
            auto *b = makeButton(buttons_.at(i), panel_, i == cancelIndex_, kButtonBlue);
            b->setFrame(QRectF(0, y, W, 44));
            b->addTarget(this, [this, i] { tapButtonAtIndex(i); });
            buttonViews_[i] = b;
            y += 44;
        }
    }
    // The final running height becomes the panel's height.
    panel_->setHeight(y);
    // Flexible margins on every side keep the panel centred when the window resizes.
    panel_->setAutoresizingMask(FlexibleLeftMargin | FlexibleRightMargin | FlexibleTopMargin | FlexibleBottomMargin);
    panel_->setCenter(QPointF(width() / 2, height() / 2));
}

void AlertView::notifyClicked(int index)
{
    if (auto *d = delegate_.get())
        d->clickedButtonAtIndex(this, index);
}

void AlertView::notifyWillDismiss(int index)
{
    if (auto *d = delegate_.get())
        d->willDismissWithButtonIndex(this, index);
}

void AlertView::notifyDidDismiss(int index)
{
    if (auto *d = delegate_.get())
        d->didDismissWithButtonIndex(this, index);
}

// --- ActionSheet ------------------------------------------------------------------------------

ActionSheet::ActionSheet(const QString &title, ActionSheetDelegate *delegate, const QString &cancelButtonTitle,
                         const QString &destructiveButtonTitle, const QStringList &otherButtonTitles)
    : ButtonOverlay(title), delegate_(delegate), cancelTitle_(cancelButtonTitle)
{
    // Sheet indices run destructive first, then the others, then cancel: "Delete", ["Share"],
    // "Cancel" gives 0, 1, 2.
    if (!destructiveButtonTitle.isEmpty())
        destructiveIndex_ = addButtonWithTitle(destructiveButtonTitle);
    for (const QString &t : otherButtonTitles)
        addButtonWithTitle(t);
    if (!cancelButtonTitle.isEmpty())
        cancelIndex_ = addButtonWithTitle(cancelButtonTitle);
}

int ActionSheet::firstOtherButtonIndex() const
{
    // Skips a destructive button at 0; -1 when that slot is missing or is cancel.
    const int first = destructiveIndex_ == 0 ? 1 : 0;
    return first < buttons_.size() && first != cancelIndex_ ? first : -1;
}

void ActionSheet::showInView(View *view)
{
    if (shown_)
        return;
    // Uses the given view's window, else the key window.
    Window *w = view ? view->window() : nullptr;
    showIn(w ? w : Window::keyWindow());
}

ActionSheet *ActionSheet::visibleSheet()
{
    Window *w = Window::keyWindow();
    if (!w)
        return nullptr;
    const QList<View *> over = w->overlays();
    for (int i = int(over.size()) - 1; i >= 0; --i)
        if (auto *a = qobject_cast<ActionSheet *>(over.at(i)); a && a->shown_ && !a->done_)
            return a;
    return nullptr;
}

void ActionSheet::buildPanel()
{
    delete panel_;
    buttonViews_.clear();
    // The panel is inset 8 points from each side of the overlay.
    const qreal W = width() - 16;
    panel_ = new View(QRectF(8, 0, W, 0), this);
    const int n = int(buttons_.size());
    for (int i = 0; i < n; ++i)
        buttonViews_.append(nullptr);
    auto *group = new View(QRectF(0, 0, W, 0), panel_);
    group->setBackgroundColor(QColor(248, 248, 248, 250));
    group->setCornerRadius(10);
    qreal y = 0;
    if (!title_.isEmpty()) {
        auto *t = new Label(QRectF(16, 10, W - 32, 0), group);
        t->setFont(systemFont(13));
        t->setTextColor(QColor(143, 143, 143));
        t->setNumberOfLines(0);
        t->setTextAlignment(TextAlignment::Center);
        t->setText(title_);
        t->setHeight(t->sizeThatFits(QSizeF(W - 32, 0)).height());
        // Buttons start below the title and its 10-point margins.
        y = t->height() + 20;
    }
    for (int i = 0; i < n; ++i) {
        if (i == cancelIndex_)
            continue;
        // A separator goes above each button except the first when there is no title above it.
        if (y > 0) {
            auto *l = new View(QRectF(0, y, W, 0.5), group);
            l->setBackgroundColor(kLine);
        }
        // The destructive button's title is drawn red, the others blue.
        auto *b = makeButton(buttons_.at(i), group, false, i == destructiveIndex_ ? QColor(255, 59, 48) : kButtonBlue);
        b->setFrame(QRectF(0, y, W, 57));
        b->addTarget(this, [this, i] { tapButtonAtIndex(i); });
        buttonViews_[i] = b;
        y += 57;
    }
    group->setHeight(y);
    // Cancel stands apart as its own white rounded button, 8 points below the group.
    if (cancelIndex_ >= 0) {
        y += 8;
        auto *b = makeButton(buttons_.at(cancelIndex_), panel_, true, kButtonBlue);
        b->setBackgroundColor(Qt::white);
        b->setCornerRadius(10);
        b->setFrame(QRectF(0, y, W, 57));
        const int i = cancelIndex_;
        b->addTarget(this, [this, i] { tapButtonAtIndex(i); });
        buttonViews_[i] = b;
        y += 57;
    }
    y += 8;
    panel_->setHeight(y);
    // Pinned to the bottom; the flexible top margin keeps it there when the window resizes.
    panel_->setY(height() - y);
    panel_->setAutoresizingMask(FlexibleTopMargin | FlexibleWidth);
}

void ActionSheet::notifyClicked(int index)
{
    // Nothing is forwarded when there is no delegate.
    if (auto *d = delegate_.get())
        d->clickedButtonAtIndex(this, index);
}

void ActionSheet::notifyWillDismiss(int index)
{
    if (auto *d = delegate_.get())
        d->willDismissWithButtonIndex(this, index);
}

void ActionSheet::notifyDidDismiss(int index)
{
    if (auto *d = delegate_.get())
        d->didDismissWithButtonIndex(this, index);
}

} // namespace kit
