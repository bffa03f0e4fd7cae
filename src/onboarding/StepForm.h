#pragma once
// What the data-entry steps share in building and checking their forms.
#include "core/merchants/CoordinateToCity.h"

#include <QRectF>
#include <QString>
#include <functional>

class CheckConfirmImageViewController;
class MerchantsInfo;
class RegisterFormRow;
class TapScrollView;
namespace kit { class Button; class Label; class ScrollView; class View; class ViewController; }

namespace stepform {

// Whether the window is the 568-point tall layout.
bool isTallScreen();

// The frame of a step's layout: a black root of the screen's size, the page below the top bar
// and the scrolling form in it (a tap on the resting form reaches the root, to end editing).
struct StepFrame {
    kit::View *root;
    kit::View *wrapContentView;
    TapScrollView *contentWrapper;
};
// Makes the frame and gives it to the screen as its view.
StepFrame makeStepFrame(kit::ViewController *screen);
// A form row placed by the layout.
RegisterFormRow *makeFormRow(const QRectF &frame, kit::View *parent);
// The grey title over a block of rows.
kit::Label *makeBlockTitle(const QRectF &frame, kit::View *parent, const QString &text);
// The small blue text button that opens a photo beside the form.
kit::Button *makePhotoLinkButton(const QRectF &frame, kit::View *parent, const QString &title);

// Opens (or closes) the row's error strip. The block that holds the row grows (or shrinks) with
// it: a view draws nothing outside its bounds, so a block that kept its height would cut off the
// rows below the strip. `along` runs inside the same animation.
void showRowStrip(RegisterFormRow *row, kit::View *block, const std::function<void()> &along = {});
void hideRowStrip(RegisterFormRow *row, kit::View *block, const std::function<void()> &along = {});

// Scrolls the form, animated, to the offset the screen gives for the field that takes the keys,
// but never past the field's own top: where the field stands higher than the offset assumes, it
// would go (partly) under the bar, and the text typed with it.
void scrollFormToField(kit::ScrollView *form, kit::View *field, qreal offset);

// Pushes the comparison page of the record's photo of the index over the screen; the page gets
// the record's photo files from here.
void openComparisonPage(kit::ViewController *screen, const MerchantsInfo &record, int selectingImage);

// Pops the screen's stack, animated, to the first data-entry hub in it; false (nothing popped)
// when the stack holds none.
bool popToDataEntryHub(kit::ViewController *screen);

// Pushes the bank and settlement step over the screen with the region located for the shop (null
// when none was located).
void openBankStep(kit::ViewController *screen, const CoordinateToCity::Ptr &located);

} // namespace stepform
