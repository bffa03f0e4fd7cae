#pragma once
// How the shared widgets come into being, and the app's palette.
//
// A widget is either made in code with a frame - its constructor styles it at once through its
// setup() - or placed by a screen's layout code: the layout makes it with the FromLayout tag (no
// styling yet), gives it its frame and whatever the layout puts into it, and then finishes it with
// awakeFromNib(), which runs the same setup(). Both ways give the same widget.
#include <QColor>

struct FromLayout {
    explicit FromLayout() = default;
};
inline constexpr FromLayout fromLayout{};

// The app's colours (8-bit RGB).
struct Palette {
    static QColor rgb(int r, int g, int b, qreal alpha = 1.0)
    {
        QColor c(r, g, b);
        c.setAlphaF(alpha);
        return c;
    }
    static QColor pageBackground() { return rgb(239, 239, 244); }
    static QColor accentBlue() { return rgb(30, 185, 243); }
    static QColor accentBluePressed() { return rgb(19, 100, 144); }
    static QColor bar() { return rgb(38, 45, 48); }
    static QColor secondaryText() { return rgb(105, 105, 105); }
    static QColor errorRed() { return rgb(178, 56, 56); }
    static QColor selectedRow() { return rgb(217, 217, 217); }
};
