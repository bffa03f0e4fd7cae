/*
 * Builds one remark row: a wrapping content label, a time label under it, a one-point bottom line
 * and a blue selected background. The constructor sets frames for the smallest text height.
 * cellConfigHeightWithDictionary then grows the content label and moves the time label and line
 * down by the measured text height. It uses the same measurement as rowHeight, so the line lands
 * on the row's last point.
 */
#include "portfolio/prospects/RemarkTableViewCell.h"

#include "platform/Image.h"
#include "ui/WidgetLoading.h"

#include <QFontMetricsF>
#include <cmath>

RemarkTableViewCell::RemarkTableViewCell(const QString &reuseIdentifier)
    : kit::TableViewCell(kit::TableViewCellStyle::Default, reuseIdentifier)
{
    setBackgroundColor(Qt::white);
    contentLabel_ = new kit::Label(QRectF(15, 0, 290, 27), contentView());
    contentLabel_->setFont(kit::systemFont(15));
    contentLabel_->setTextColor(Qt::black);
    contentLabel_->setNumberOfLines(0);
    contentLabel_->setBackgroundColor(Qt::transparent);
    timeLabel_ = new kit::Label(QRectF(15, 23, 290, 21), contentView());
    timeLabel_->setFont(kit::systemFont(12));
    timeLabel_->setTextColor(Palette::secondaryText());
    timeLabel_->setBackgroundColor(Qt::transparent);
    // Both line images span the row; the inset one draws from x 16.
    bottomLineView_ = new kit::ImageView(QRectF(0, 48, 320, 1), contentView());
    // Starts with the inset line image; a caller switches to the full-width one for the last row
    // after construction.
    setIsLastRow(false);
    auto *selected = new kit::View(QRectF(0, 0, 320, 49));
    selected->setBackgroundColor(QColor(30, 185, 243));
    setSelectedBackgroundView(selected);
}

void RemarkTableViewCell::setIsLastRow(bool on)
{
    isLastRow_ = on;
    bottomLineView_->setImage(kit::Image::imageNamed(on ? QStringLiteral("1pxLine_320Bottom") : QStringLiteral("1pxLine_304")));
}

qreal RemarkTableViewCell::textHeight(const QString &text)
{
    const QFontMetricsF metrics(kit::systemFont(15));
    // The 290-wide box is effectively unbounded in height, so word wrap decides the height, and
    // rounding up keeps a partial pixel line from being cut off.
    const qreal measured = std::ceil(metrics.boundingRect(QRectF(0, 0, 290, 1e6), Qt::TextWordWrap, text).height());
    return std::max<qreal>(measured, 22);
}

void RemarkTableViewCell::cellConfigHeightWithDictionary(const LatentMerchantRemark &remark)
{
    const qreal h = textHeight(remark.remark);
    QRectF content = contentLabel_->frame();
    // Worked example: at the smallest h of 22 the content label is 27 tall, the time label starts
    // at 23 and the line at 22 + 21 + 5 = 48, which are the constructor's own frames.
    content.setHeight(h + 5);
    contentLabel_->setFrame(content);
    QRectF time = timeLabel_->frame();
    time.moveTop(h + 1);
    timeLabel_->setFrame(time);
    QRectF line = bottomLineView_->frame();
    line.moveTop(h + time.height() + 5);
    bottomLineView_->setFrame(line);
}
