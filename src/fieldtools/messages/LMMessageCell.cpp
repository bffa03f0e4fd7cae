/*
 * Builds a fixed 320-wide message row by hand: a top rule, a read mark, a title, a right-aligned
 * time, and a hidden wrapping text label under the 44-point band. The list controller calls
 * setMessage, the row-position setters and setExpand for each row, and it decides the row's
 * height. layoutSubviews keeps the bottom rule on the row's last line whatever that height turns
 * out to be.
 */
#include "fieldtools/messages/LMMessageCell.h"

#include "platform/Image.h"
#include "ui/WidgetLoading.h"

#include <QFontMetricsF>
#include <cmath>

const QString LMMessageCell::reuseIdentifier = QStringLiteral("MessageCellIdentifier");

namespace {
constexpr qreal ContentWidth = 275;
constexpr qreal LineInsetX = 20;

// Loaded once on first use and shared by every cell, for both the top and the bottom rule.
const QImage &lineImage()
{
    static const QImage image = kit::Image::imageNamed(QStringLiteral("1pxLine_320Top"));
    return image;
}
} // namespace

LMMessageCell::LMMessageCell(const QString &identifier)
    : kit::TableViewCell(kit::TableViewCellStyle::Default, identifier)
{
    setFrame(QRectF(0, 0, 320, 44));
    kit::View *content = contentView();
    topLineImageView_ = new kit::ImageView(QRectF(0, 0, 320, 1), content);
    readLogoImageView_ = new kit::ImageView(QRectF(6, 17, 10, 10), content);
    titleLabel_ = new kit::Label(QRectF(LineInsetX, 0, 220, 44), content);
    titleLabel_->setFont(kit::systemFont(16));
    timeLabel_ = new kit::Label(QRectF(245, 0, 65, 44), content);
    timeLabel_->setFont(kit::systemFont(13));
    timeLabel_->setTextAlignment(kit::TextAlignment::Right);
    // Starts at y 44 with zero height. setMessage gives it its height, and it only shows once
    // setExpand(true) is called.
    contentLabel_ = new kit::Label(QRectF(LineInsetX, 44, ContentWidth, 0), content);
    contentLabel_->setFont(kit::systemFont(15));
    contentLabel_->setNumberOfLines(0);
    contentLabel_->setLineBreakMode(kit::LineBreakMode::CharWrap);
    contentLabel_->setTextColor(Palette::secondaryText());
    contentLabel_->setHidden(true);
    bottomLineImgVIew_ = new kit::ImageView(QRectF(LineInsetX, 43, 320, 1), content);
    bottomLineImgVIew_->setImage(lineImage());

    // Set-up: no row flags, grey selection, a black title cut at its tail, the time in grey.
    auto *selected = new kit::View(QRectF(0, 0, 320, 44));
    selected->setBackgroundColor(Palette::selectedRow());
    setSelectedBackgroundView(selected);
    titleLabel_->setTextColor(Qt::black);
    titleLabel_->setLineBreakMode(kit::LineBreakMode::TruncateTail);
    timeLabel_->setTextColor(Palette::rgb(184, 184, 184));
    setBackgroundColor(Qt::white);
}

qreal LMMessageCell::contentHeight(const QString &content)
{
    const QFontMetricsF metrics(kit::systemFont(15));
    // The box is effectively unbounded in height, so only the 275-point width limits the text. The
    // result is rounded up, e.g. 37.2 becomes 38.
    const QRectF box = metrics.boundingRect(QRectF(0, 0, ContentWidth, 1e6), Qt::TextWrapAnywhere, content);
    return std::ceil(box.height());
}

QString LMMessageCell::timeText(const QDateTime &createTime, const QDateTime &now)
{
    if (!createTime.isValid())
        return {};
    static const QString dayFormat = QStringLiteral("yyyy-MM-dd");
    const QDateTime local = createTime.toLocalTime();
    // Dates are compared as local day strings. A message from earlier today shows its hour and
    // minute; one from yesterday shows its month and day.
    if (local.toString(dayFormat) == now.toLocalTime().toString(dayFormat))
        return local.toString(QStringLiteral("HH:mm"));
    return local.toString(QStringLiteral("MM-dd"));
}

void LMMessageCell::showReadMark(bool hasBeenRead)
{
    static const QImage unread = kit::Image::imageNamed(QStringLiteral("unread_icon"));
    readLogoImageView_->setImage(hasBeenRead ? QImage() : unread);
}

void LMMessageCell::setMessage(const LMMessageModel::Ptr &message)
{
    message_ = message;
    // A null message is stored, but the labels keep whatever they last showed.
    if (!message)
        return;
    showReadMark(message->hasBeenRead());
    titleLabel_->setText(message->title());
    timeLabel_->setText(timeText(message->createTime()));
    contentLabel_->setText(message->content());
    // The label ends at 44 + height + 5. The controller makes an expanded row 65 + the same
    // height, so the label fits inside the row with 16 points to spare.
    contentLabel_->setHeight(contentHeight(message->content()) + 5);
}

void LMMessageCell::setIsFirstRow(bool first)
{
    isFirstRow_ = first;
    // Only the first row draws a top rule. Other rows get an empty image, so a reused cell drops a
    // rule it showed before.
    topLineImageView_->setImage(first ? lineImage() : QImage());
}

void LMMessageCell::setIslastRow(bool last)
{
    islastRow_ = last;
    // The last row's rule starts at x 0. Every other row's rule starts at 20, so the lines between
    // rows are inset.
    bottomLineImgVIew_->setX(last ? 0 : LineInsetX);
    bottomLineImgVIew_->setImage(lineImage());
}

void LMMessageCell::setExpand(bool expand)
{
    expand_ = expand;
    contentLabel_->setHidden(!expand);
}

void LMMessageCell::layoutSubviews()
{
    kit::TableViewCell::layoutSubviews();
    // The bottom line follows the row's height (an expanded row is taller).
    if (bottomLineImgVIew_)
        bottomLineImgVIew_->setY(height() - 1);
}
