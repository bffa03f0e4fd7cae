#pragma once
// Text drawing shared by the text fields' placeholders.
#include "platform/ui/Label.h"

#include <QFont>
#include <QPainter>
#include <QRectF>

namespace textdrawing {

inline Qt::Alignment horizontalAlignment(kit::TextAlignment a)
{
    switch (a) {
    case kit::TextAlignment::Center: return Qt::AlignHCenter;
    case kit::TextAlignment::Right: return Qt::AlignRight;
    default: return Qt::AlignLeft;
    }
}

// One line of text in rect, truncated at the tail, at the given vertical position inside rect.
inline void drawLine(QPainter &painter, const QRectF &rect, const QString &text, const QFont &font,
                     kit::TextAlignment alignment, const QColor &color, bool centredVertically)
{
    const QFontMetricsF fm(font);
    const qreal textHeight = fm.height();
    // Centred: y = (rectangle height - text height) / 2, whatever the field's height.
    const qreal y = centredVertically ? (rect.height() - textHeight) / 2 : rect.y();
    const QRectF line(rect.x(), y, rect.width(), textHeight);
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(line, int(horizontalAlignment(alignment) | Qt::AlignTop),
                     fm.elidedText(text, Qt::ElideRight, rect.width()));
    painter.restore();
}

} // namespace textdrawing
