#pragma once
// What tests use to act as a user on screens made with kit, from any test executable:
// find and answer alerts and action sheets, tap buttons, type into fields with keys through the
// window, select table rows, pull lists, and read the navigation stack and presentations.
#include "platform/ui/AlertView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

#include <gtest/gtest.h>

#include <functional>

namespace kit {

class ProgressHUD;

class TestSurface {
public:
    // The alert or action sheet on top of the key window, or null.
    static AlertView *visibleAlert();
    static ActionSheet *visibleActionSheet();
    // Taps a button of the visible alert (or sheet when no alert is up) by index or by title, as
    // tap() taps a control (through the window's hit testing); fails when there is none or when
    // a finger cannot reach it.
    static ::testing::AssertionResult tapAlertButton(int index);
    static ::testing::AssertionResult tapAlertButton(const QString &title);
    static ::testing::AssertionResult tapActionSheetButton(int index);
    static ::testing::AssertionResult tapActionSheetButton(const QString &title);
    // The titles of the visible alert's buttons, in index order.
    static QStringList alertButtonTitles();

    // Taps a control where a finger lands: scrolls the scroll views around it (those a finger
    // can scroll) until its centre shows, then presses and releases at that point of its window,
    // and the window's own hit testing decides who gets the touch. Fails, saying why, when the
    // control is disabled, hidden, does not take touches, is in no shown window, or when its
    // centre lies outside the window, is clipped away by an enclosing view, or is covered by
    // another view; nothing is pressed then. A tip over the screen is waited for, as a user waits
    // for it, up to 10 s; one still up then covers the control.
    static ::testing::AssertionResult tap(Control *control);
    // What tap checks and does before the press: whether a finger can reach the view's centre
    // now (scrolling to it, waiting for a passing tip); where it lands, in its window, when asked.
    static ::testing::AssertionResult reach(View *view, QPointF *where = nullptr);
    // The same at a point of the view (its coordinates) rather than its centre; the view, or
    // plain content inside it that passes its touches on, must be what lies there.
    static ::testing::AssertionResult reachPoint(View *view, const QPointF &point, QPointF *where = nullptr);
    // Finds a visible button in the view tree by its current title, or null.
    static Button *findButton(View *root, const QString &title);
    // Finds the visible labels and their texts (screens, alerts).
    static QStringList visibleTexts(View *root);
    // A finger's tap through the window on the view's centre (or on point, in its coordinates),
    // for the view's tap recognisers; the same checks as tap(). Fails as well when the view has no
    // enabled tap recogniser.
    static ::testing::AssertionResult tapGesture(View *view);
    static ::testing::AssertionResult tapGesture(View *view, const QPointF &point);
    // A finger's tap on the view's background: the first point in sight where nothing that takes
    // taps itself lies over it (a control, a row, a view with its own recognisers).
    static ::testing::AssertionResult tapBackground(View *view);

    // Typing as a user types: a field (or text view) that is not editing is first tapped through
    // the window as tap() does, then each character is a key pressed on the keyboard (as
    // typeKeys), which the window hands to the widget that has the keyboard focus; the field then
    // decides what the key types (its keyboard's characters, its delegate's say). A line break is
    // the return key. Fails the test when the field cannot be reached, or is not editing after the
    // tap so that the keys would go elsewhere; no key is pressed then.
    static void typeText(TextField *field, const QString &text);
    static void typeText(TextView *view, const QString &text);
    // One character's key, the paste keys (Ctrl+V) once the text is on the clipboard, the
    // Backspace key: each as typeText, failing the test as it does. True when the key changed the
    // field (its text, caret or selection); false when the field kept all as it was (refused,
    // nothing to delete) or when no key could be pressed.
    static bool typeCharacter(TextField *field, const QString &ch);
    static bool paste(TextField *field, const QString &text);
    static bool deleteBackward(TextField *field);
    // The end key, then the delete key pressed until the field is empty; fails when a press
    // deletes nothing, when the end key leaves the caret short of the end, or when the field stops
    // editing on the way (it is not tapped again, which would put the caret elsewhere).
    static ::testing::AssertionResult deleteAll(TextField *field);
    // The same in a text view: the key to its last line's end, then the delete key.
    static ::testing::AssertionResult deleteAll(TextView *view);
    // A key pressed on the keyboard: it goes into the window, which hands it to the widget that
    // has the keyboard focus, as a hardware key does. Fails, pressing nothing, when the editor
    // (a field or text view) is not the one editing, so that the key would go elsewhere.
    static ::testing::AssertionResult pressKey(View *editor, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Characters typed on that keyboard, one key each, into the editing editor (as pressKey).
    static ::testing::AssertionResult typeKeys(View *editor, const QString &text);
    // The keyboard's return key, pressed while the field is editing.
    static ::testing::AssertionResult pressReturn(TextField *field);

    // A user's tap on a row through the window: the row is scrolled into view, then its cell's
    // centre is tapped with tap()'s checks (selection then goes through the delegate).
    static ::testing::AssertionResult selectRow(TableView *table, const IndexPath &path);
    // A finger's swipe to the left across the row through the window (the row is scrolled into
    // view and must be reachable as for selectRow), then a tap on the delete button the swipe
    // brings up. Fails when the row cannot be reached or the swipe offers no deletion.
    static ::testing::AssertionResult deleteRow(TableView *table, const IndexPath &path);
    // A finger's drag through the window that pulls the list down past the refresh trigger (or
    // up past the load-more one), from near the list's top (or bottom) edge; a list that first
    // has to scroll to its edge takes more strokes. A list a finger cannot reach there (covered,
    // hidden, outside the window) fails the test instead and is not pulled.
    static void pullDown(ScrollView *scrollView, qreal distance = 80);
    static void pullUp(ScrollView *scrollView, qreal distance = 80);
    // A mouse wheel turned over the view's centre, through the window (the same checks as tap()):
    // notches > 0 turn it towards the user (on down the content), < 0 back up.
    // With modifiers held (Ctrl: the zoom of a view that zooms).
    static ::testing::AssertionResult turnWheel(View *view, int notches, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    // The key window's screens.
    static NavigationController *navigationController();   // the root's, when it is one
    static QList<ViewController *> navigationStack();
    static ViewController *presentedViewController();     // the top-most presented, or null
    static ViewController *topViewController();           // what the user sees
    // The busy tip over the key window, or null; and the visible toasts' texts.
    static ProgressHUD *visibleHUD();
    static QStringList toastTexts();
    // Ends all running animations and runs pending completions.
    static void settle();

    // A finger's drag through the window (its hit testing): down at from (in widget's
    // coordinates), moved along delta in steps, lifted at the end. False when widget is not in
    // a shown window.
    static bool drag(QWidget *widget, const QPointF &from, const QPointF &delta);
    // Two fingers through the window (its touch delivery decides who gets them): put down 40
    // points either side of centre (in widget's coordinates), moved apart (scale > 1) or together
    // in steps until they are scale times as far apart, lifted. False when widget is not in a
    // shown window.
    static bool pinch(QWidget *widget, const QPointF &centre, qreal scale);
    // A touchpad's zoom gesture at a point (in widget's coordinates), as the system hands it to
    // what lies there in the window: a begin, one zoom step of value (0.5: half as large again),
    // an end. False as for pinch.
    static bool touchpadZoom(QWidget *widget, const QPointF &at, qreal value);
    // The mouse wheel turned at a point (in widget's coordinates), through the window as
    // turnWheel(view) turns it, but without its checks: whatever lies there gets it.
    static bool turnWheel(QWidget *widget, const QPointF &at, int notches, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

private:
    static ::testing::AssertionResult reachAt(View *view, const QPointF &local, QPointF *where, bool onlyPassingContent);
    static void pressAndLift(QWidget *widget, const QPointF &at);   // at: in its window
    static ::testing::AssertionResult focusByTap(View *editor, bool editing);
    static ::testing::AssertionResult typeInto(View *editor, const QString &text);
    // One key into the field, tapped first when it is not editing; changed: whether the key
    // changed its text, caret or selection.
    static ::testing::AssertionResult keyIntoField(TextField *field, Qt::Key key, const QString &text,
                                                   Qt::KeyboardModifiers modifiers, bool *changed);
    static ::testing::AssertionResult keyInto(View *editor, Qt::Key key, const QString &text, Qt::KeyboardModifiers modifiers);
    static bool fingerOnList(ScrollView *scrollView, QPointF *where);
    static void pull(ScrollView *scrollView, qreal step, const std::function<bool()> &farEnough);
    static ::testing::AssertionResult rowInSight(TableView *table, const IndexPath &path, TableViewCell **cell);
};

} // namespace kit
