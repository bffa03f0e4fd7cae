/*
 * Builds the merchant-list cell in code. loadFromLayout adds the name label, the right-aligned
 * time label and the bottom line, then runs awakeFromNib, whose setup gives the line its image and
 * sets a coloured selected background.
 */
#include "ui/MainMerchantsTabelViewCell.h"

#include "platform/Image.h"
#include "platform/ui/Fonts.h"

MainMerchantsTabelViewCell::MainMerchantsTabelViewCell(kit::TableViewCellStyle style, const QString &reuseIdentifier)
    : kit::TableViewCell(style, reuseIdentifier)
{
    setup();
}

MainMerchantsTabelViewCell::MainMerchantsTabelViewCell(const QString &reuseIdentifier, FromLayout)
    : kit::TableViewCell(kit::TableViewCellStyle::Default, reuseIdentifier)
{
}

MainMerchantsTabelViewCell *MainMerchantsTabelViewCell::loadFromLayout(const QString &reuseIdentifier)
{
    auto *cell = new MainMerchantsTabelViewCell(reuseIdentifier, fromLayout);
    cell->setFrame(QRectF(0, 0, 320, 44));
    cell->setBackgroundColor(Qt::white);
    cell->customLabel_ = new kit::Label(QRectF(15, 0, 165, 44), cell->contentView());
    cell->customLabel_->setFont(kit::systemFont(16));
    cell->customLabel_->setBackgroundColor(Qt::transparent);
    cell->timeLabel_ = new kit::Label(QRectF(180, 0, 125, 44), cell->contentView());
    cell->timeLabel_->setFont(kit::systemFont(13));
    cell->timeLabel_->setTextColor(QColor(153, 153, 153));
    cell->timeLabel_->setTextAlignment(kit::TextAlignment::Right);
    cell->timeLabel_->setBackgroundColor(Qt::transparent);
    // The flexible left margin keeps the time label against the right edge when the cell is wider
    // than 320.
    cell->timeLabel_->setAutoresizingMask(kit::FlexibleLeftMargin);
    cell->bottomLineView_ = new kit::ImageView(QRectF(0, 43, 320, 1), cell->contentView());
    cell->bottomLineView_->setAutoresizingMask(kit::FlexibleTopMargin);
    // Runs last, because setup's setIsLastRow(false) can set the line image only once
    // bottomLineView_ exists.
    cell->awakeFromNib();
    return cell;
}

void MainMerchantsTabelViewCell::setup()
{
    // A cell made with a style has no bottom line, so here only the flag is stored.
    setIsLastRow(false);
    // Sized to the cell at set-up time.
    auto *selected = new kit::View(QRectF(0, 0, width(), height()));
    selected->setBackgroundColor(QColor(30, 185, 243));
    setSelectedBackgroundView(selected);
}

void MainMerchantsTabelViewCell::setIsLastRow(bool last)
{
    isLastRow_ = last;
    if (bottomLineView_)
        bottomLineView_->setImage(kit::Image::imageNamed(last ? QStringLiteral("1pxLine_320Bottom")
                                                              : QStringLiteral("1pxLine_304")));
}
