#pragma once
// The check mark the list cells draw themselves in place of the table cell's own accessory.
#include "platform/Image.h"
#include "platform/ui/TableView.h"

#include <QPointer>

namespace cellaccessory {

// Checkmark: adds the "cellCheck" image at frame once; any other type removes it.
inline void apply(kit::TableViewCell *cell, QPointer<kit::ImageView> &slot, kit::TableViewCellAccessory type,
                  const QRectF &frame)
{
    if (type == kit::TableViewCellAccessory::Checkmark) {
        if (!slot) {
            slot = new kit::ImageView(frame, cell->contentView());
            slot->setImage(kit::Image::imageNamed(QStringLiteral("cellCheck")));
        }
        return;
    }
    if (slot) {
        slot->removeFromSuperview();
        slot->deleteLater();
        slot = nullptr;
    }
}

// The selection background of the app's list cells.
inline void setSelectionBackground(kit::TableViewCell *cell)
{
    auto *selected = new kit::View(QRectF(0, 0, cell->width(), cell->height()));
    selected->setBackgroundColor(QColor(217, 217, 217));
    cell->setSelectedBackgroundView(selected);
}

} // namespace cellaccessory
