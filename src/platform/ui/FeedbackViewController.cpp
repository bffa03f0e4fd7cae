/*
 * Builds the feedback screen, shows the stored conversation as right-aligned message bubbles in a
 * scroll view and appends each sent message. viewDidLoad lays out the bar, the notice, the list
 * and the input row, then loads the stored entries and draws them. sendButtonClicked appends to
 * entries_, writes the whole list through the feedback store, submits the text and redraws.
 * showConversation rebuilds every bubble from entries_ each time, so entries_ is the only source
 * of what is shown.
 */
#include "platform/ui/FeedbackViewController.h"

#include "platform/FeedbackConversation.h"
#include "platform/Vendor.h"

namespace kit {

// Shown in the notice label under the bar, so the screen itself states where messages are kept.
const QString FeedbackViewController::LocalOnlyNotice =
    QStringLiteral("留言只保存在本机，不会发送给任何人。");

namespace {
const QColor BarColour(38, 45, 48);
const QColor PageColour(239, 239, 244);
const QColor BubbleColour(158, 226, 110);
constexpr qreal BarHeight = 44;
constexpr qreal InputHeight = 50;
} // namespace

// Views are created in viewDidLoad, not here, so every QPointer stays null until the view loads.
FeedbackViewController::FeedbackViewController(QObject *parent) : ViewController(parent) {}

QString FeedbackViewController::conversationPath()
{
    return feedback::conversationPath();
}

QList<FeedbackViewController::Entry> FeedbackViewController::storedConversation()
{
    return feedback::storedConversation();
}

bool FeedbackViewController::store(const QList<Entry> &entries)
{
    return feedback::storeConversation(entries);
}

// Vertical layout: bar 0..44, notice 50..86, list from 92 down to h - 50, input row in the last 50
// points. For w = 320 the field spans 8..244 and the send button 250..312.
void FeedbackViewController::viewDidLoad()
{
    View *root = view();
    const qreal w = root->width();
    const qreal h = root->height();
    root->setBackgroundColor(PageColour);

    auto *bar = new View(QRectF(0, 0, w, BarHeight), root);
    bar->setBackgroundColor(BarColour);
    auto *title = new Label(QRectF(60, 0, w - 120, BarHeight), bar);
    title->setText(QStringLiteral("意见反馈"));
    title->setFont(boldSystemFont(17));
    title->setTextColor(Qt::white);
    title->setTextAlignment(TextAlignment::Center);
    auto *back = new Button(QRectF(4, 0, 60, BarHeight), bar);
    back->setTitle(QStringLiteral("返回"));
    back->setTitleColor(QColor(30, 185, 243));
    back->addTarget(this, &FeedbackViewController::backButtonClicked);

    notice_ = new Label(QRectF(10, BarHeight + 6, w - 20, 36), root);
    notice_->setText(LocalOnlyNotice);
    notice_->setNumberOfLines(2);
    notice_->setFont(systemFont(13));
    notice_->setTextColor(QColor(105, 105, 105));
    notice_->setTextAlignment(TextAlignment::Center);

    const qreal listTop = BarHeight + 48;
    list_ = new ScrollView(QRectF(0, listTop, w, h - listTop - InputHeight), root);
    list_->setAlwaysBounceVertical(true);

    auto *inputBar = new View(QRectF(0, h - InputHeight, w, InputHeight), root);
    inputBar->setBackgroundColor(QColor(247, 247, 247));
    input_ = new TextField(QRectF(8, 8, w - 84, InputHeight - 16), inputBar);
    input_->setBorderStyle(TextBorderStyle::RoundedRect);
    input_->setPlaceholder(QStringLiteral("请输入您的意见或建议"));
    send_ = new Button(QRectF(w - 70, 8, 62, InputHeight - 16), inputBar);
    send_->setTitle(QStringLiteral("发送"));
    send_->setTitleColor(Qt::white);
    send_->setBackgroundColor(QColor(30, 185, 243));
    send_->setCornerRadius(4);
    send_->addTarget(this, &FeedbackViewController::sendButtonClicked);

    // Loaded last, once list_ exists; showConversation returns early without it.
    entries_ = storedConversation();
    showConversation();
}

// Bubbles are deleted later by showConversation, so null QPointers are skipped rather than
// returned.
QList<Label *> FeedbackViewController::bubbles() const
{
    QList<Label *> out;
    for (const auto &b : bubbles_)
        if (b)
            out.append(b);
    return out;
}

void FeedbackViewController::showConversation()
{
    if (!list_)
        return;
    // deleteLater keeps a Label alive until the event loop runs, so the old bubbles are dropped
    // from bubbles_ at once and new ones are laid out beside them.
    for (const auto &b : bubbles_)
        if (b)
            b->deleteLater();
    bubbles_.clear();
    const qreal maxWidth = list_->width() - 80;
    qreal y = 10;
    for (const Entry &e : entries_) {
        auto *bubble = new Label(QRectF(0, 0, maxWidth, 0), list_);
        bubble->setFont(systemFont(15));
        bubble->setNumberOfLines(0);
        bubble->setText(e.text);
        bubble->setBackgroundColor(BubbleColour);
        bubble->setCornerRadius(6);
        // Measured 16 points narrower than the bubble to leave 8 points of padding on each side.
        // With a 320-wide list, maxWidth is 240; a 100 x 18 text gives a 116 x 30 bubble at x =
        // 194.
        const QSizeF size = bubble->sizeThatFits(QSizeF(maxWidth - 16, 1e6));
        const qreal bw = std::min(maxWidth, size.width() + 16);
        const qreal bh = size.height() + 12;
        bubble->setTextAlignment(TextAlignment::Center);
        bubble->setFrame(QRectF(list_->width() - 10 - bw, y, bw, bh));
        bubble->setHidden(false);
        bubbles_.append(bubble);
        // Each bubble plus a 10-point gap: three 30-high bubbles end at y = 130.
        y += bh + 10;
    }
    list_->setContentSize(QSizeF(list_->width(), y));
    // Scrolls to the newest message. With y = 130 and a 400-high list the offset stays 0.
    const qreal bottom = std::max<qreal>(0, y - list_->height());
    list_->setContentOffset(QPointF(0, bottom));
}

void FeedbackViewController::sendButtonClicked(Button *)
{
    if (!input_)
        return;
    const QString text = input_->text().trimmed();
    if (text.isEmpty())
        return;
    // The whole list is stored again after each append, then the field is cleared and the bubbles
    // rebuilt.
    entries_.append({text, QDateTime::currentDateTime()});
    store(entries_);
    Feedback::submit(text);
    input_->setText(QString());
    showConversation();
}

void FeedbackViewController::backButtonClicked(Button *)
{
    // Pops when pushed on a navigation stack, dismisses when presented. With neither, a tap does
    // nothing.
    if (NavigationController *nav = navigationController())
        nav->popViewController(true);
    else if (presentingViewController())
        dismissViewController(true);
}

} // namespace kit
