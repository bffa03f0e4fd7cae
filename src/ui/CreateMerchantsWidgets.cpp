/*
 * Builds the onboarding widgets in code. Each cell's loadFromLayout uses the layout constructor,
 * which skips setup, adds the labels and divider, and then calls awakeFromNib so that setup can
 * style the divider that now exists. Both cells draw their check mark and selection background
 * through cellaccessory. Their dividers switch between a short and a full-width line image
 * depending on whether the row is last.
 */
#include "ui/CreateMerchantsWidgets.h"

#include "platform/Image.h"
#include "ui/CellAccessory.h"

namespace {
// The last row takes the full-width line image, and every other row takes the 304-wide one.
QImage bottomLine(bool last)
{
    return kit::Image::imageNamed(last ? QStringLiteral("1pxLine_320Bottom") : QStringLiteral("1pxLine_304"));
}
} // namespace

// --- CreateMerchantsSectionHeaderView ------------------------------------------------------------

CreateMerchantsSectionHeaderView::CreateMerchantsSectionHeaderView(const QRectF &frame, kit::View *parent)
    : kit::View(frame, parent)
{
    setup();
}

void CreateMerchantsSectionHeaderView::setup()
{
    setBackgroundColor(Palette::rgb(245, 245, 250));
    // Centred in the header's own height: the CJK glyphs fill the whole em box, so any lower and
    // their bottoms run into the line the lists draw under the header.
    label_ = new kit::Label(QRectF(15, 0, width(), height()), this);
    label_->setFont(kit::systemFont(17));
    label_->setTextAlignment(kit::TextAlignment::Left);
    label_->setBackgroundColor(Qt::transparent);
    label_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleRightMargin);
}

void CreateMerchantsSectionHeaderView::setSectionTitle(const QString &title)
{
    // The title is stored even before setup, but the label shows it only if the label exists at
    // that moment.
    sectionTitle_ = title;
    if (label_)
        label_->setText(title);
}

// --- CreateMerchantsProgressView -----------------------------------------------------------------

CreateMerchantsProgressView::CreateMerchantsProgressView(const QRectF &frame, kit::View *parent)
    : kit::View(frame, parent)
{
    setup();
}

void CreateMerchantsProgressView::setup()
{
    setBackgroundColor(Palette::rgb(200, 206, 218));
    // The bar starts 4 points left of the track, so only its right end shows rounded.
    progressView_ = new kit::View(QRectF(-4, 0, 0, height()), this);
    progressView_->setBackgroundColor(Palette::accentBlue());
    progressView_->setCornerRadius(2);
    progressView_->setClipsToBounds(true);
    // The stored progress goes back to 0 whenever setup runs.
    currrentProgress_ = 0;
}

void CreateMerchantsProgressView::setValue(float value)
{
    currrentProgress_ = value;
    // The 4 extra points make up for the bar's start at x -4. On a 300-point track, 0.5 gives
    // width 154, ending at x 150, and 0 gives width 4, ending at x 0.
    if (progressView_)
        progressView_->setWidth(qreal(value) * width() + 4);
}

// --- CreateMerchantsTableviewCell ----------------------------------------------------------------

CreateMerchantsTableviewCell::CreateMerchantsTableviewCell(kit::TableViewCellStyle style, const QString &reuseIdentifier)
    : kit::TableViewCell(style, reuseIdentifier)
{
    setup();
}

CreateMerchantsTableviewCell::CreateMerchantsTableviewCell(const QString &reuseIdentifier, FromLayout)
    : kit::TableViewCell(kit::TableViewCellStyle::Default, reuseIdentifier)
{
}

CreateMerchantsTableviewCell *CreateMerchantsTableviewCell::loadFromLayout(const QString &reuseIdentifier)
{
    auto *cell = new CreateMerchantsTableviewCell(reuseIdentifier, fromLayout);
    // The 320 x 44 frame is set first, so setup's selection background gets that size.
    cell->setFrame(QRectF(0, 0, 320, 44));
    cell->customLabel_ = new kit::Label(QRectF(15, 0, 260, 44), cell->contentView());
    cell->customLabel_->setFont(kit::systemFont(16));
    cell->customLabel_->setBackgroundColor(Qt::transparent);
    // The divider is made before awakeFromNib, because setIsLastRow sets its image only if the
    // divider exists. Its flexible top margin keeps it at the bottom as the cell grows.
    cell->bottomLineView_ = new kit::ImageView(QRectF(0, 43, 320, 1), cell->contentView());
    cell->bottomLineView_->setAutoresizingMask(kit::FlexibleTopMargin);
    cell->awakeFromNib();
    return cell;
}

void CreateMerchantsTableviewCell::setup()
{
    setIsLastRow(false);
    cellaccessory::setSelectionBackground(this);
}

void CreateMerchantsTableviewCell::setIsLastRow(bool last)
{
    isLastRow_ = last;
    if (bottomLineView_)
        bottomLineView_->setImage(bottomLine(last));
}

void CreateMerchantsTableviewCell::setAccessoryType(kit::TableViewCellAccessory type)
{
    // y 15 centres the 14-point mark in the 44-point row: (44 - 14) / 2 = 15.
    cellaccessory::apply(this, accessoryImageView_, type, QRectF(285, 15, 18, 14));
}

// --- CycleRateViewCell ---------------------------------------------------------------------------

CycleRateViewCell::CycleRateViewCell(kit::TableViewCellStyle style, const QString &reuseIdentifier)
    : kit::TableViewCell(style, reuseIdentifier)
{
    setup();
}

CycleRateViewCell::CycleRateViewCell(const QString &reuseIdentifier, FromLayout)
    : kit::TableViewCell(kit::TableViewCellStyle::Default, reuseIdentifier)
{
}

CycleRateViewCell *CycleRateViewCell::loadFromLayout(const QString &reuseIdentifier)
{
    auto *cell = new CycleRateViewCell(reuseIdentifier, fromLayout);
    cell->setFrame(QRectF(0, 0, 320, 61));
    // Every label of the cell shares the 15-point font and a clear background.
    auto label = [cell](const QRectF &frame, const QString &text) {
        auto *l = new kit::Label(frame, cell->contentView());
        l->setFont(kit::systemFont(15));
        l->setBackgroundColor(Qt::transparent);
        l->setText(text);
        return l;
    };
    cell->cycleTitleLabel_ = label(QRectF(15, 8, 80, 21), QStringLiteral("结算周期："));
    // The value labels start empty, 80 points to the right of their titles.
    cell->cycleLabel_ = label(QRectF(95, 8, 180, 21), QString());
    cell->rateTitleLabel_ = label(QRectF(15, 32, 80, 21), QStringLiteral("费率："));
    cell->rateLabel_ = label(QRectF(95, 32, 180, 21), QString());
    // At y 60 the one-point divider is the last line of the 61-point row.
    cell->bottomLineView_ = new kit::ImageView(QRectF(0, 60, 320, 1), cell->contentView());
    cell->bottomLineView_->setAutoresizingMask(kit::FlexibleTopMargin);
    cell->awakeFromNib();
    return cell;
}

void CycleRateViewCell::setup()
{
    setIsLastRow(false);
    cellaccessory::setSelectionBackground(this);
}

void CycleRateViewCell::setIsLastRow(bool last)
{
    isLastRow_ = last;
    if (bottomLineView_)
        bottomLineView_->setImage(bottomLine(last));
}

void CycleRateViewCell::setIsSelected(bool selected)
{
    // This colouring follows the cell's own flag, apart from the table's selection. All four
    // labels turn accent blue when it is set and black when it is cleared.
    isSelected_ = selected;
    const QColor colour = selected ? Palette::accentBlue() : QColor(Qt::black);
    // A label that has not been made yet (a null pointer) is skipped.
    for (kit::Label *l : {cycleTitleLabel_.data(), cycleLabel_.data(), rateTitleLabel_.data(), rateLabel_.data()})
        if (l)
            l->setTextColor(colour);
}

void CycleRateViewCell::setAccessoryType(kit::TableViewCellAccessory type)
{
    // (61 - 14) / 2 is 23.5, so the mark is placed at 23.
    cellaccessory::apply(this, accessoryImageView_, type, QRectF(285, 23, 18, 14));
}

// --- NavigationBarTipsView -----------------------------------------------------------------------

NavigationBarTipsView::NavigationBarTipsView(const QRectF &frame, kit::View *parent) : kit::View(frame, parent)
{
    setup();
}

void NavigationBarTipsView::setup()
{
    setBackgroundColor(Palette::pageBackground());
    // The title spans the full 320 points, while the explanation is inset 15 points on each side.
    titleLabel_ = new kit::Label(QRectF(0, 9, 320, 32), this);
    titleLabel_->setFont(kit::boldSystemFont(24));
    titleLabel_->setTextAlignment(kit::TextAlignment::Center);
    titleLabel_->setBackgroundColor(Qt::transparent);
    contentLabel_ = new kit::Label(QRectF(15, 42, 290, 21), this);
    contentLabel_->setFont(kit::systemFont(15));
    contentLabel_->setTextAlignment(kit::TextAlignment::Center);
    contentLabel_->setTextColor(Palette::secondaryText());
    contentLabel_->setBackgroundColor(Qt::transparent);
    // The label allows any number of lines, but its frame stays 21 points high as set here.
    contentLabel_->setNumberOfLines(0);
    // The full-width line sits at y 82, kept at the bottom by its flexible top margin.
    auto *line = new kit::ImageView(QRectF(0, 82, 320, 1), this);
    line->setImage(kit::Image::imageNamed(QStringLiteral("1pxLine_320Bottom")));
    line->setAutoresizingMask(kit::FlexibleTopMargin);
}

// --- Label styles --------------------------------------------------------------------------------

CreateMerchantsCommonGrayLabel::CreateMerchantsCommonGrayLabel(const QRectF &frame, kit::View *parent)
    : kit::Label(frame, parent)
{
    // Code-made labels take their colour at once, and layout-made ones only in awakeFromNib.
    setup();
}

CreateMerchantscommonGreenLabel::CreateMerchantscommonGreenLabel(const QRectF &frame, kit::View *parent)
    : kit::Label(frame, parent)
{
    setup();
}
