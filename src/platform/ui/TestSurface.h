#pragma once
// What tests use to act as a user on screens made with kit, from any test executable:
// find and answer alerts and action sheets, tap buttons, type into fields through the delegate
// path, select table rows, pull lists, and read the navigation stack and presentations.
#include "platform/ui/AlertView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

#include <gtest/gtest.h>

namespace kit {

class ProgressHUD;

class TestSurface {
public:
    // The alert or action sheet on top of the key window, or null.
    static AlertView *visibleAlert();
    static ActionSheet *visibleActionSheet();
    // Taps a button of the visible alert (or sheet when no alert is up) by index or by title;
    // false when there is none. The answer is delivered as for a user's tap.
    static bool tapAlertButton(int index);
    static bool tapAlertButton(const QString &title);
    static bool tapActionSheetButton(int index);
    static bool tapActionSheetButton(const QString &title);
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
    // Finds a visible button in the view tree by its current title, or null.
    static Button *findButton(View *root, const QString &title);
    // Finds the visible labels and their texts (screens, alerts).
    static QStringList visibleTexts(View *root);
    // Fires the first tap recogniser of view (at its centre).
    static bool tapGesture(View *view);

    // Typing through the delegate path: focus, then each character at the caret.
    static void typeText(TextField *field, const QString &text);
    static bool typeCharacter(TextField *field, const QString &ch);
    static bool paste(TextField *field, const QString &text);
    static bool deleteBackward(TextField *field);
    static void pressReturn(TextField *field);
    static void typeText(TextView *view, const QString &text);

    // A user's tap on a row (selection goes through the delegate).
    static bool selectRow(TableView *table, const IndexPath &path);
    // A swipe to delete a row and a tap on its confirmation button.
    static bool deleteRow(TableView *table, const IndexPath &path);
    // A drag that pulls the list down past the refresh trigger (or up past the load-more one).
    static void pullDown(ScrollView *scrollView, qreal distance = 80);
    static void pullUp(ScrollView *scrollView, qreal distance = 80);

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
};

} // namespace kit
