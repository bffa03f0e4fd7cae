/*
 * Fills the view with grey 220. The layout constructor leaves it unstyled until awakeFromNib runs
 * setup.
 */
#pragma once
// A thin light-grey line placed by layouts.
#include "platform/ui/View.h"
#include "ui/WidgetLoading.h"

class CommonDashLine : public kit::View {
    Q_OBJECT
public:
    explicit CommonDashLine(const QRectF &frame, kit::View *parent = nullptr) : kit::View(frame, parent) { setup(); }
    CommonDashLine(const QRectF &frame, kit::View *parent, FromLayout) : kit::View(frame, parent) {}
    void awakeFromNib() { setup(); }

private:
    void setup() { setBackgroundColor(Palette::rgb(220, 220, 220)); }
};
