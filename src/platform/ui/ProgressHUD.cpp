/*
 * Shows a modal busy overlay and short self-removing toasts. A ProgressHUD covers its parent view,
 * or the screen when it has none, and centres a translucent rounded box in it. The box holds an
 * indicator chosen by the mode, a bold title and a smaller details label. rebuild swaps the
 * indicator child when the mode changes, and layoutSubviews sizes the box and stacks its contents.
 * show and hide animate alpha through showing_, and the end of a hide hides the view, may delete
 * it, then runs the completion once. A Toast is a Label sized to its text that fades in on the
 * window's overlays and removes itself after its duration.
 */
#include "platform/ui/ProgressHUD.h"

#include "platform/RunLoop.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ViewController.h"

#include <QMouseEvent>
#include <QPainter>

namespace kit {

namespace {
// Margin inside the box around its content; it is also kept twice between the box and the HUD's
// edges, since maxW is width minus 4 margins.
constexpr qreal kMargin = 20;
constexpr qreal kPadding = 4;

// The circular indicator: an empty ring filled clockwise with the progress.
class AnnularView : public View {
public:
    // A fixed 37 by 37 frame, with interaction off so touches reach the HUD.
    explicit AnnularView(View *parent) : View(QRectF(0, 0, 37, 37), parent) { setUserInteractionEnabled(false); }
    float progress = 0;
    void drawRect(QPainter &p, const QRectF &r) override
    {
        // Inset by half of the 5-pixel pen so the stroke stays inside the view.
        const QRectF ring = r.adjusted(2.5, 2.5, -2.5, -2.5);
        p.setPen(QPen(QColor(255, 255, 255, 25), 5));
        p.drawEllipse(ring);
        p.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::FlatCap));
        // Qt angles are in sixteenths of a degree, starting at 12 o'clock; a negative span runs
        // clockwise, so progress 0.25 spans -1440, a quarter turn.
        p.drawArc(ring, 90 * 16, -int(360 * 16 * progress));
    }
};
} // namespace

ProgressHUD::ProgressHUD(View *over) : View(over ? over->bounds() : Window::screenBounds())
{
    // Keeps the overlay covering its superview as that resizes.
    setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    box_ = new View(QRectF(), this);
    box_->setBackgroundColor(QColor(0, 0, 0, 204));
    box_->setCornerRadius(10);
    box_->setUserInteractionEnabled(false);
    label_ = new Label(QRectF(), box_);
    label_->setFont(boldSystemFont(16));
    label_->setTextColor(Qt::white);
    label_->setTextAlignment(TextAlignment::Center);
    label_->setNumberOfLines(0);
    details_ = new Label(QRectF(), box_);
    details_->setFont(boldSystemFont(12));
    details_->setTextColor(Qt::white);
    details_->setTextAlignment(TextAlignment::Center);
    details_->setNumberOfLines(0);
    setHidden(true);
    if (over) {
        // A Window takes the HUD as an overlay rather than a subview.
        if (auto *w = qobject_cast<Window *>(over))
            w->addOverlay(this);
        else
            over->addSubview(this);
    }
    // Creates the indicator for the default Indeterminate mode and lays out the box.
    rebuild();
}

ProgressHUD *ProgressHUD::showHUDAddedTo(View *over, bool animated)
{
    auto *hud = new ProgressHUD(over);
    hud->show(animated);
    return hud;
}

ProgressHUD *ProgressHUD::HUDForView(View *over)
{
    if (!over)
        return nullptr;
    const QList<View *> subs = over->subviews();
    // Walks from the top-most subview down and returns the first HUD still showing, skipping ones
    // already fading out.
    for (int i = int(subs.size()) - 1; i >= 0; --i)
        if (auto *h = qobject_cast<ProgressHUD *>(subs.at(i)); h && h->showing_)
            return h;
    return nullptr;
}

void ProgressHUD::setMode(Mode m)
{
    mode_ = m;
    rebuild();
}

void ProgressHUD::setCustomView(View *view)
{
    // The previous custom view is deleted later unless the same view is set again.
    if (custom_ && custom_ != view)
        custom_->deleteLater();
    custom_ = view;
    if (view)
        box_->addSubview(view);
    rebuild();
}

void ProgressHUD::setLabelText(const QString &text)
{
    label_->setText(text);
    // Lays out at once so the box takes the new text's size without waiting for a layout pass.
    setNeedsLayout();
    layoutSubviews();
}

void ProgressHUD::setDetailsLabelText(const QString &text)
{
    details_->setText(text);
    setNeedsLayout();
    layoutSubviews();
}

void ProgressHUD::setProgress(float p)
{
    progress_ = p;
    if (annular_) {
        // annular_ is only ever created as an AnnularView in rebuild, so the cast holds.
        static_cast<AnnularView *>(annular_)->progress = p;
        annular_->update();
    }
}

void ProgressHUD::rebuild()
{
    // Deletes the indicators that do not belong to the new mode, then creates the missing one; an
    // unchanged mode keeps the existing ones.
    if (spinner_ && mode_ != Mode::Indeterminate) {
        delete spinner_;
        spinner_ = nullptr;
    }
    if (annular_ && mode_ != Mode::AnnularDeterminate) {
        delete annular_;
        annular_ = nullptr;
    }
    if (mode_ == Mode::Indeterminate && !spinner_) {
        spinner_ = new ActivityIndicator(ActivityIndicator::Style::WhiteLarge, box_);
        spinner_->startAnimating();
    }
    if (mode_ == Mode::AnnularDeterminate && !annular_) {
        auto *a = new AnnularView(box_);
        a->progress = progress_;
        annular_ = a;
    }
    // The custom view stays a child of the box in every mode and is only hidden outside
    // CustomView.
    if (custom_)
        custom_->setHidden(mode_ != Mode::CustomView);
    layoutSubviews();
}

void ProgressHUD::layoutSubviews()
{
    View *indicator = mode_ == Mode::Indeterminate        ? static_cast<View *>(spinner_)
                      : mode_ == Mode::AnnularDeterminate ? annular_
                      : mode_ == Mode::CustomView         ? custom_.data()
                                                          : nullptr;
    const qreal maxW = width() - 4 * kMargin;
    const QSizeF ind = indicator ? indicator->frame().size() : QSizeF();
    const QSizeF lab = label_->text().isEmpty() ? QSizeF() : label_->sizeThatFits(QSizeF(maxW, 0));
    const QSizeF det = details_->text().isEmpty() ? QSizeF() : details_->sizeThatFits(QSizeF(maxW, 0));
    // Example: annular 37x37 and a label 100x20 give w = 100 + 40 = 140 and h = 37 + 20 + 40 + 4 =
    // 101.
    qreal w = std::max({ind.width(), std::min(lab.width(), maxW), std::min(det.width(), maxW)}) + 2 * kMargin;
    qreal h = ind.height() + lab.height() + det.height() + 2 * kMargin;
    if (ind.height() > 0 && lab.height() > 0)
        h += kPadding;
    if (det.height() > 0)
        h += kPadding;
    // A square box, at least as big as the indicator with its margins.
    const qreal side = std::max(w, h);
    if (mode_ != Mode::Text) {
        // The width grows towards at most 130, and the height towards the width. In the example, w
        // stays 140 and h becomes 140, a square box. Text mode keeps its tight size.
        w = std::max(w, std::min(side, 2 * kMargin + 90.0));
        h = std::max(h, std::min(side, w));
    }
    box_->setFrame(QRectF((width() - w) / 2, (height() - h) / 2, w, h));
    // Splits the leftover height equally above and below the content; in the example (140 - 61) /
    // 2 = 39.5.
    qreal y = (h - (ind.height() + lab.height() + det.height() + (ind.height() > 0 && lab.height() > 0 ? kPadding : 0) +
                    (det.height() > 0 ? kPadding : 0))) / 2;
    if (indicator) {
        indicator->setFrame(QRectF((w - ind.width()) / 2, y, ind.width(), ind.height()));
        y += ind.height() + (lab.height() > 0 ? kPadding : 0);
    }
    // Labels span the box width less the margins, with height 0 when empty.
    label_->setFrame(QRectF(kMargin, y, w - 2 * kMargin, lab.height()));
    y += lab.height() + (det.height() > 0 ? kPadding : 0);
    details_->setFrame(QRectF(kMargin, y, w - 2 * kMargin, det.height()));
}

void ProgressHUD::drawRect(QPainter &p, const QRectF &r)
{
    if (dim_)
        p.fillRect(r, QColor(0, 0, 0, 90));
}

void ProgressHUD::show(bool animated)
{
    // Cancels a pending delayed hide, so an old timer cannot hide a HUD shown again.
    if (hideTimer_)
        delete hideTimer_.data();
    showing_ = true;
    // Refits to the superview's current size each time it is shown.
    if (View *s = superview())
        setFrame(QRectF(QPointF(0, 0), s->frame().size()));
    layoutSubviews();
    setHidden(false);
    if (animated) {
        setAlpha(0);
        animate(0.3, [this] { setAlpha(1); });
    } else {
        setAlpha(1);
    }
}

void ProgressHUD::hide(bool animated)
{
    // Repeated hides are ignored once showing_ is false.
    if (!showing_)
        return;
    showing_ = false;
    if (hideTimer_)
        delete hideTimer_.data();
    QPointer<ProgressHUD> self(this);
    animate(animated ? 0.3 : 0, 0, AnimationCurveEaseIn, [this] { setAlpha(0); }, [self](bool) {
        // self guards against deletion during the fade. The showing_ check lets a show() made
        // while fading out keep the HUD up.
        if (!self || self->showing_)
            return;
        self->setHidden(true);
        // The completion is moved out first, so it runs only once.
        auto done = std::move(self->completion_);
        if (self->removeOnHide_) {
            self->removeFromSuperview();
            self->deleteLater();
        }
        if (done)
            done();
    });
}

void ProgressHUD::hide(bool animated, double delay)
{
    if (hideTimer_)
        delete hideTimer_.data();
    // The timer is kept so that show, hide or another delayed hide can cancel it.
    hideTimer_ = after(delay, [this, animated] { hide(animated); }, this);
}

void ProgressHUD::mousePressEvent(QMouseEvent *e)
{
    // Modal: the screen behind takes no touches while the tip is up.
    e->accept();
}

// --- Toast ------------------------------------------------------------------------------------

Toast::Toast(const QString &text, Position position) : Label(QRectF()), position_(position)
{
    setText(text);
    setFont(systemFont(15));
    setTextColor(Qt::white);
    setTextAlignment(TextAlignment::Center);
    setNumberOfLines(0);
    setBackgroundColor(QColor(0, 0, 0, 180));
    setCornerRadius(8);
    setUserInteractionEnabled(false);
}

QPointer<Toast> Toast::show(const QString &text, double duration, Position position, View *view)
{
    // Uses the view's window when it has one, else the key window; with none, nothing is shown and
    // a null pointer is returned.
    Window *w = view ? view->window() : Window::keyWindow();
    if (!w)
        w = Window::keyWindow();
    if (!w)
        return {};
    auto *t = new Toast(text, position);
    const qreal maxW = w->width() - 60;
    // Measured 20 narrower than the cap for 10 points of side padding; the height gets 8 above and
    // below.
    const QSizeF s = t->sizeThatFits(QSizeF(maxW - 20, 0));
    const qreal tw = std::min(maxW, s.width() + 20), th = s.height() + 16;
    // Top and bottom toasts sit 80 points from that edge of the window.
    qreal y = position == Position::Top ? 80 : position == Position::Center ? (w->height() - th) / 2 : w->height() - 80 - th;
    t->setFrame(QRectF((w->width() - tw) / 2, y, tw, th));
    w->addOverlay(t);
    t->setHidden(false);
    QPointer<Toast> p(t);
    t->setAlpha(0);
    animate(0.2, [t] { t->setAlpha(1); });
    // The QPointer skips a toast deleted early; otherwise the toast fades out and deletes itself.
    after(duration, [p] {
        if (!p)
            return;
        animate(0.3, 0, AnimationCurveEaseIn, [p] { p->setAlpha(0); }, [p](bool) {
            if (p) {
                p->removeFromSuperview();
                p->deleteLater();
            }
        });
    }, t);
    return p;
}

QList<Toast *> Toast::visibleToasts()
{
    QList<Toast *> out;
    // Only the key window's overlays are searched, and hidden toasts are left out.
    if (Window *w = Window::keyWindow())
        for (View *v : w->overlays())
            if (auto *t = qobject_cast<Toast *>(v); t && !t->isHidden())
                out.append(t);
    return out;
}

} // namespace kit
