#pragma once
// Views and screens of kit in a key window of phone size, with animations finishing at once.
#include "platform/QtPrinters.h"
#include "platform/RunLoop.h"
#include "platform/ui/TestSurface.h"
#include "support/ScreenTest.h"

#include <QCoreApplication>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <ostream>

// Readable failure output for the Qt values the tests compare (texts with the other Qt values).
inline void PrintTo(const QRectF &r, std::ostream *os)
{
    *os << "(" << r.x() << ", " << r.y() << ", " << r.width() << " x " << r.height() << ")";
}
inline void PrintTo(const QPointF &p, std::ostream *os) { *os << "(" << p.x() << ", " << p.y() << ")"; }

class UiTest : public test::ScreenTest {};
