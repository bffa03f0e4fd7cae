/*
 * Builds the submitted-tab row in code. On the left are a name label and a grey time label, on the
 * right a right-aligned status label that keeps to the right edge as the cell widens, and a
 * one-point bottom line keeps to the bottom. The constructor lays out the views before setup picks
 * the bottom-line image and the selection background.
 */
#include "portfolio/MerchantsSubmitTableViewCell.h"

#include "platform/Image.h"
#include "platform/ui/Fonts.h"
#include "portfolio/MerchantListItem.h"

MerchantsSubmitTableViewCell::MerchantsSubmitTableViewCell(kit::TableViewCellStyle style, const QString &reuseIdentifier)
    : kit::TableViewCell(style, reuseIdentifier)
{
    buildLayout();
    setup();
}

MerchantsSubmitTableViewCell *MerchantsSubmitTableViewCell::loadFromLayout(const QString &reuseIdentifier)
{
    return new MerchantsSubmitTableViewCell(kit::TableViewCellStyle::Default, reuseIdentifier);
}

void MerchantsSubmitTableViewCell::buildLayout()
{
    // The 60-point height matches the 60 the list returns for submitted rows.
    setFrame(QRectF(0, 0, 320, 60));
    setBackgroundColor(Qt::white);
    customLabel_ = new kit::Label(QRectF(15, 8, 200, 24), contentView());
    customLabel_->setFont(kit::systemFont(16));
    customLabel_->setBackgroundColor(Qt::transparent);
    timeLabel_ = new kit::Label(QRectF(15, 34, 200, 18), contentView());
    timeLabel_->setFont(kit::systemFont(13));
    timeLabel_->setTextColor(QColor(153, 153, 153));
    timeLabel_->setBackgroundColor(Qt::transparent);
    // Full row height, from x 215 to 305, 15 points short of the 320 edge.
    auditStatusLabel_ = new kit::Label(QRectF(215, 0, 90, 60), contentView());
    auditStatusLabel_->setFont(kit::systemFont(14));
    auditStatusLabel_->setTextAlignment(kit::TextAlignment::Right);
    auditStatusLabel_->setBackgroundColor(Qt::transparent);
    auditStatusLabel_->setAutoresizingMask(kit::FlexibleLeftMargin);
    // At y 59 the one-point line fills the last point of the 60-point row.
    bottomLineView_ = new kit::ImageView(QRectF(0, 59, 320, 1), contentView());
    bottomLineView_->setAutoresizingMask(kit::FlexibleTopMargin);
}

void MerchantsSubmitTableViewCell::setup()
{
    // Every cell starts with the inner line; the list sets the real value for each row.
    setIsLastRow(false);
    // Sized from the frame buildLayout set, so buildLayout must run first.
    auto *selected = new kit::View(QRectF(0, 0, width(), height()));
    selected->setBackgroundColor(QColor(30, 185, 243));
    setSelectedBackgroundView(selected);
}

void MerchantsSubmitTableViewCell::setIsLastRow(bool last)
{
    isLastRow_ = last;
    // The line view is held by QPointer, so it is checked before use.
    if (bottomLineView_)
        bottomLineView_->setImage(kit::Image::imageNamed(last ? QStringLiteral("1pxLine_320Bottom")
                                                              : QStringLiteral("1pxLine_304")));
}

void MerchantsSubmitTableViewCell::setAuditStatus(int status)
{
    const MerchantAuditStatusLook look = merchantAuditStatusLook(status);
    // Text and colour are both set on every call, so a reused cell takes the new row's look.
    auditStatusLabel_->setText(look.text);
    auditStatusLabel_->setTextColor(look.color);
}
