/*
 * A table cell with a label, a bottom hairline and an accessory image. A cell built in code gets
 * only the selection background from setup(). loadFromLayout skips setup() and instead builds the
 * label and the line in a 320 by 44 frame before calling awakeFromNib. setAccessoryType places the
 * accessory for both kinds of cell.
 */
#include "ui/StatusFollowTableViewCell.h"

#include "ui/CellAccessory.h"

StatusFollowTableViewCell::StatusFollowTableViewCell(kit::TableViewCellStyle style, const QString &reuseIdentifier)
    : kit::TableViewCell(style, reuseIdentifier)
{
    setup();
}

// Runs no setup(); loadFromLayout adds the subviews itself.
StatusFollowTableViewCell::StatusFollowTableViewCell(const QString &reuseIdentifier, FromLayout)
    : kit::TableViewCell(kit::TableViewCellStyle::Default, reuseIdentifier)
{
}

StatusFollowTableViewCell *StatusFollowTableViewCell::loadFromLayout(const QString &reuseIdentifier)
{
    auto *cell = new StatusFollowTableViewCell(reuseIdentifier, fromLayout);
    cell->setFrame(QRectF(0, 0, 320, 44));
    cell->contentLabel_ = new kit::Label(QRectF(15, 0, 180, 44), cell->contentView());
    cell->contentLabel_->setFont(kit::systemFont(16));
    cell->contentLabel_->setBackgroundColor(Qt::transparent);
    // The follow-up list's rows are taller than the layout's: the text stays centred in them.
    cell->contentLabel_->setAutoresizingMask(kit::FlexibleHeight);
    // Sits at y 43, the last point of the 44-point row; the flexible top margin keeps it on the
    // bottom edge when the row grows.
    cell->bottomLineView_ = new kit::ImageView(QRectF(0, 43, 320, 1), cell->contentView());
    cell->bottomLineView_->setImage(kit::Image::imageNamed(QStringLiteral("1pxLine_304")));
    cell->bottomLineView_->setAutoresizingMask(kit::FlexibleTopMargin);
    cell->awakeFromNib();
    return cell;
}

void StatusFollowTableViewCell::setup() { cellaccessory::setSelectionBackground(this); }

void StatusFollowTableViewCell::setAccessoryType(kit::TableViewCellAccessory type)
{
    // Centred in the row's height, and kept so when the row is given another height.
    cellaccessory::apply(this, accessoryImageView_, type, QRectF(200, (contentView()->height() - 14) / 2, 18, 14));
    if (accessoryImageView_)
        accessoryImageView_->setAutoresizingMask(kit::FlexibleTopMargin | kit::FlexibleBottomMargin);
}
