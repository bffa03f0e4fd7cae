#include "platform/ui/TestSurface.h"

#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ScrollView.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeySequence>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QPointer>
#include <QThread>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <utility>

namespace kit {

void finishAllAnimations();   // View.cpp

namespace {
bool reallyVisible(const View *v)
{
    for (; v; v = v->superview())
        if (v->isHidden() || v->alpha() < 0.01)
            return false;
    return true;
}

// A view as a failure message names it: its class, a button's title, and its frame in its window.
QString describe(const QWidget *w)
{
    QString out = QString::fromLatin1(w->metaObject()->className());
    if (auto *b = qobject_cast<const Button *>(w); b && !b->currentTitle().isEmpty())
        out += QStringLiteral(" \"%1\"").arg(b->currentTitle());
    else if (auto *l = qobject_cast<const Label *>(w); l && !l->text().isEmpty())
        out += QStringLiteral(" \"%1\"").arg(l->text());
    else if (auto *tip = qobject_cast<const ProgressHUD *>(w))
        out += QStringLiteral(" \"%1\" (%2)").arg(tip->labelText(), tip->isPassing() ? QStringLiteral("going") : QStringLiteral("staying"));
    const QRect r(w->mapTo(w->window(), QPoint(0, 0)), w->size());
    return out + QStringLiteral(" at (%1, %2) %3 x %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Whether a tap landing on hit goes on to the recognisers of its ancestor up: nothing on the way
// takes it (a control, a table, a view with recognisers of its own).
bool passesTapsOn(QWidget *hit, QWidget *up)
{
    for (QWidget *w = hit; w && w != up; w = w->parentWidget()) {
        auto *v = qobject_cast<View *>(w);
        if (!v || qobject_cast<Control *>(v) || qobject_cast<TableView *>(v) || !v->gestureRecognizers().isEmpty())
            return false;
    }
    return true;
}

// Scrolls each scroll view around the view that a finger can scroll, innermost first, the least
// distance that shows the view, when its centre is not in sight there.
void scrollIntoView(View *view, const QPointF &point)
{
    for (View *v = view->superview(); v; v = v->superview()) {
        auto *sv = qobject_cast<ScrollView *>(v);
        if (!sv || !sv->isScrollEnabled())
            continue;
        if (sv->bounds().contains(view->convertPoint(view->bounds().topLeft() + point, sv)))
            continue;
        // The whole view when it fits; a view larger than the scroll view (a zoomed photo) is
        // scrolled until the point lies in the middle.
        const QRectF whole = view->convertRect(view->bounds(), sv);
        const QPointF at = view->convertPoint(view->bounds().topLeft() + point, sv);
        const QSizeF seen = sv->bounds().size();
        sv->scrollRectToVisible(whole.width() <= seen.width() && whole.height() <= seen.height()
                                    ? whole
                                    : QRectF(at - QPointF(seen.width() / 2, seen.height() / 2), seen),
                                false);
    }
}

void processEvents()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

ButtonOverlay *overlayFor(bool sheet)
{
    if (sheet)
        return ActionSheet::visibleSheet();
    return AlertView::visibleAlert();
}

::testing::AssertionResult tapOverlay(ButtonOverlay *o, int index)
{
    if (!o)
        return ::testing::AssertionFailure() << "no alert or sheet is up";
    if (index < 0 || index >= o->numberOfButtons())
        return ::testing::AssertionFailure() << "the alert has no button " << index;
    Button *b = o->buttonAtIndex(index);
    if (!b)
        return ::testing::AssertionFailure() << "the alert's button " << index << " is not laid out";
    return TestSurface::tap(b);
}

::testing::AssertionResult tapOverlay(ButtonOverlay *o, const QString &title)
{
    if (!o)
        return ::testing::AssertionFailure() << "no alert or sheet is up";
    for (int i = 0; i < o->numberOfButtons(); ++i)
        if (o->buttonTitleAtIndex(i) == title)
            return tapOverlay(o, i);
    return ::testing::AssertionFailure() << "the alert has no button \"" << title.toStdString() << "\"";
}
} // namespace

AlertView *TestSurface::visibleAlert() { return AlertView::visibleAlert(); }
ActionSheet *TestSurface::visibleActionSheet() { return ActionSheet::visibleSheet(); }

::testing::AssertionResult TestSurface::tapAlertButton(int index)
{
    ButtonOverlay *o = overlayFor(false);
    return tapOverlay(o ? o : overlayFor(true), index);
}

::testing::AssertionResult TestSurface::tapAlertButton(const QString &title)
{
    ButtonOverlay *o = overlayFor(false);
    return tapOverlay(o ? o : overlayFor(true), title);
}

::testing::AssertionResult TestSurface::tapActionSheetButton(int index) { return tapOverlay(overlayFor(true), index); }
::testing::AssertionResult TestSurface::tapActionSheetButton(const QString &title) { return tapOverlay(overlayFor(true), title); }

QStringList TestSurface::alertButtonTitles()
{
    QStringList out;
    if (AlertView *a = visibleAlert())
        for (int i = 0; i < a->numberOfButtons(); ++i)
            out.append(a->buttonTitleAtIndex(i));
    return out;
}

::testing::AssertionResult TestSurface::reach(View *control, QPointF *where)
{
    return reachAt(control, control ? QPointF(control->QWidget::width() / 2.0, control->QWidget::height() / 2.0) : QPointF(),
                   where, false);
}

::testing::AssertionResult TestSurface::reachPoint(View *view, const QPointF &point, QPointF *where)
{
    return reachAt(view, point, where, true);
}

::testing::AssertionResult TestSurface::reachAt(View *control, const QPointF &local, QPointF *where, bool onlyPassingContent)
{
    auto fail = [control](const QString &why) {
        return ::testing::AssertionFailure() << (control ? describe(control) + QStringLiteral(": ") : QString()).toStdString()
                                             << why.toStdString();
    };
    if (!control)
        return fail(QStringLiteral("no view to reach"));
    if (auto *c = qobject_cast<Control *>(control); c && !c->isEnabled())
        return fail(QStringLiteral("it is disabled"));
    if (!reallyVisible(control))
        return fail(QStringLiteral("it is hidden or inside a hidden view"));
    for (const View *v = control; v; v = v->superview())
        if (!v->isUserInteractionEnabled())
            return fail(v == control ? QStringLiteral("it takes no touches") : describe(v) + QStringLiteral(" around it takes no touches"));
    QWidget *top = control->QWidget::window();
    QWindow *handle = top->windowHandle();
    if (!top->isVisible() || !handle)
        return fail(QStringLiteral("it is in no shown window"));

    scrollIntoView(control, local);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);

    QPointF at = control->mapTo(top, local);
    auto pointText = [&at, control, &local] {
        return (local == QPointF(control->QWidget::width() / 2.0, control->QWidget::height() / 2.0) ? QStringLiteral("its centre")
                                                                                                    : QStringLiteral("its point"))
            + QStringLiteral(" (%1, %2)").arg(at.x()).arg(at.y());
    };
    if (!QRectF(top->rect()).contains(at))
        return fail(pointText() + QStringLiteral(" is outside the window (%1 x %2)").arg(top->width()).arg(top->height()));
    QPointer<View> alive(control);
    auto hitAt = [top, &at] {   // the point as it stands now
        QWidget *w = top->childAt(at.toPoint());
        return w ? w : top;
    };
    // Whether a touch landing on hit reaches the view: the view itself, anything inside a control,
    // or (for a view's own recognisers) plain content that passes its touches on, and the
    // background of a scroll view, which passes on a tap it does not use (a table uses its rows).
    auto reaches = [control, onlyPassingContent](QWidget *hit) {
        if (hit == control)
            return true;
        if (!control->isAncestorOf(hit))
            return false;
        if (!onlyPassingContent)
            return true;
        return passesTapsOn(hit, control);
    };
    QWidget *hit = hitAt();
    // A tip over the screen keeps the finger off until it goes, and a user waits for that: a timed
    // tip ends by itself, a busy tip when the work it stands for ends. One still up after 10 s
    // covers the control for good.
    QElapsedTimer waited;
    waited.start();
    while (!reaches(hit) && waited.elapsed() < 10000) {
        ProgressHUD *tip = nullptr;
        for (QWidget *w = hit; w && !tip; w = w->parentWidget())
            tip = qobject_cast<ProgressHUD *>(w);
        if (!tip)
            break;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
        if (!alive)
            return ::testing::AssertionFailure() << "the control went away while a tip was passing";
        at = control->mapTo(top, local);
        hit = hitAt();
    }
    if (!reaches(hit)) {
        // Why the finger misses: the first view around the control that cuts the point away, else
        // whatever lies on top of the control there.
        for (QWidget *w = control; w && w != top; w = w->parentWidget())
            if (!w->rect().contains(w->mapFrom(top, at).toPoint()))
                return fail(pointText() + QStringLiteral(" is clipped away by ")
                            + (w == control ? QStringLiteral("its own empty frame") : describe(w)));
        return fail(pointText() + QStringLiteral(" is covered by ") + describe(hit));
    }

    if (where)
        *where = at;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult TestSurface::tap(Control *control)
{
    QPointF at;
    ::testing::AssertionResult reached = reach(control, &at);
    if (!reached)
        return reached;
    pressAndLift(control, at);
    return ::testing::AssertionSuccess();
}

void TestSurface::pressAndLift(QWidget *widget, const QPointF &at)
{
    QWidget *top = widget->window();
    QWindow *handle = top->windowHandle();
    const QPointF global = top->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &release);
}

Button *TestSurface::findButton(View *root, const QString &title)
{
    if (!root)
        return nullptr;
    if (auto *b = qobject_cast<Button *>(root); b && b->currentTitle() == title && reallyVisible(b))
        return b;
    for (View *v : root->subviews())
        if (Button *b = findButton(v, title))
            return b;
    return nullptr;
}

QStringList TestSurface::visibleTexts(View *root)
{
    QStringList out;
    if (!root || root->isHidden())
        return out;
    if (auto *l = qobject_cast<Label *>(root); l && !l->text().isEmpty() && reallyVisible(l))
        out.append(l->text());
    for (View *v : root->subviews())
        out += visibleTexts(v);
    return out;
}

::testing::AssertionResult TestSurface::tapGesture(View *view)
{
    if (!view)
        return ::testing::AssertionFailure() << "no view to tap";
    return tapGesture(view, QPointF(view->width() / 2.0, view->height() / 2.0));
}

::testing::AssertionResult TestSurface::tapGesture(View *view, const QPointF &point)
{
    if (!view)
        return ::testing::AssertionFailure() << "no view to tap";
    const QList<GestureRecognizer *> rs = view->gestureRecognizers();
    if (std::none_of(rs.begin(), rs.end(), [](GestureRecognizer *g) { return g->kind() == GestureRecognizer::Kind::Tap && g->isEnabled(); }))
        return ::testing::AssertionFailure() << describe(view).toStdString() << ": it has no tap recogniser";
    QPointF at;
    ::testing::AssertionResult reached = reachPoint(view, point, &at);
    if (!reached)
        return reached;
    pressAndLift(view, at);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult TestSurface::tapBackground(View *view)
{
    if (!view)
        return ::testing::AssertionFailure() << "no view to tap";
    QWidget *top = view->QWidget::window();
    if (!top->isVisible())
        return ::testing::AssertionFailure() << describe(view).toStdString() << ": it is in no shown window";
    // The first point, row by row, where what lies under the finger passes the tap on to the view.
    const QRectF shown = QRectF(view->rect()) & QRectF(view->mapFrom(top, QPoint(0, 0)), QSizeF(top->size()));
    for (qreal y = shown.top() + 4; y < shown.bottom(); y += 8)
        for (qreal x = shown.left() + 4; x < shown.right(); x += 8) {
            const QPoint at = view->mapTo(top, QPointF(x, y)).toPoint();
            QWidget *hit = top->childAt(at);
            if ((hit == view || (hit && view->isAncestorOf(hit))) && passesTapsOn(hit, view))
                return tapGesture(view, QPointF(x, y));
        }
    return ::testing::AssertionFailure() << describe(view).toStdString() << ": no part of its background is in sight";
}

::testing::AssertionResult TestSurface::deleteAll(TextField *field)
{
    if (!field)
        return ::testing::AssertionFailure() << "no field";
    if (field->text().isEmpty())
        return ::testing::AssertionSuccess();
    // The finger's tap put the caret where it landed; the user moves it to the end first.
    if (::testing::AssertionResult focused = focusByTap(field, field->isFirstResponder()); !focused)
        return focused;
    if (::testing::AssertionResult moved = pressKey(field, Qt::Key_End); !moved)
        return moved;
    // Each key must find the field as the last one left it: a field that stopped editing in
    // between (something the keys set off ended it) is said so, not tapped again, as a second tap
    // would put the caret elsewhere and hide what ended the editing.
    auto state = [field] {
        return QStringLiteral("\"%1\", caret at %2").arg(field->text()).arg(field->caretPosition()).toStdString();
    };
    if (!field->isFirstResponder())
        return ::testing::AssertionFailure() << "the field stopped editing at the end key: " << state();
    if (field->caretPosition() != field->text().size())
        return ::testing::AssertionFailure() << "the end key left the caret before the end: " << state();
    while (!field->text().isEmpty()) {
        if (!field->isFirstResponder())
            return ::testing::AssertionFailure() << "the field stopped editing while it was being emptied: " << state();
        const QString before = field->text();
        bool changed = false;
        // A field that formats its text may refuse the edit and set the shorter text itself, or
        // keep a separator and only move the caret in front of it.
        if (::testing::AssertionResult pressed = keyIntoField(field, Qt::Key_Backspace, QString(), Qt::NoModifier, &changed); !pressed)
            return pressed;
        if (!changed)
            return ::testing::AssertionFailure() << "the delete key left " << state() << " as it was";
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult TestSurface::deleteAll(TextView *view)
{
    if (!view)
        return ::testing::AssertionFailure() << "no text view";
    if (view->text().isEmpty())
        return ::testing::AssertionSuccess();
    if (::testing::AssertionResult focused = focusByTap(view, view->isFirstResponder()); !focused)
        return focused;
    if (::testing::AssertionResult moved = pressKey(view, Qt::Key_End, Qt::ControlModifier); !moved)
        return moved;
    if (view->caretPosition() != view->text().size())
        return ::testing::AssertionFailure() << "the end key left the caret at " << view->caretPosition() << " of "
                                             << view->text().size();
    while (!view->text().isEmpty()) {
        const QString before = view->text();
        if (::testing::AssertionResult pressed = pressKey(view, Qt::Key_Backspace); !pressed)
            return pressed;
        if (view->text() == before)
            return ::testing::AssertionFailure() << "the delete key left \"" << before.toStdString() << "\" as it was";
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult TestSurface::focusByTap(View *editor, bool editing)
{
    if (editing)
        return ::testing::AssertionSuccess();
    QPointF at;
    ::testing::AssertionResult reached = reach(editor, &at);
    if (!reached)
        return reached;
    pressAndLift(editor, at);
    return ::testing::AssertionSuccess();
}

namespace {

// A text as a keyboard types it, one key for each character: a character outside the basic plane
// is one key, two UTF-16 units.
QStringList keyStrokes(const QString &text)
{
    QStringList strokes;
    for (qsizetype i = 0, n = 0; i < text.size(); i += n) {
        n = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
        strokes.append(text.mid(i, n));
    }
    return strokes;
}

// The key that types a character and the text the key carries, as a keyboard sends them: a line
// break is the return key, printable ASCII has a key of its own (a letter its capital's), anything
// else comes as its text alone.
std::pair<Qt::Key, QString> keyFor(const QString &character)
{
    if (character == QStringLiteral("\n"))
        return {Qt::Key_Return, QStringLiteral("\r")};
    if (character.size() == 1 && character.at(0).unicode() >= 0x20 && character.at(0).unicode() < 0x7f)
        return {Qt::Key(character.at(0).toUpper().unicode()), character};
    return {Qt::Key_unknown, character};
}

} // namespace

::testing::AssertionResult TestSurface::typeInto(View *editor, const QString &text)
{
    if (::testing::AssertionResult focused = focusByTap(editor, editor && editor->isFirstResponder()); !focused)
        return focused;
    return typeKeys(editor, text);
}

void TestSurface::typeText(TextField *field, const QString &text)
{
    if (::testing::AssertionResult typed = typeInto(field, text); !typed)
        ADD_FAILURE() << "typing into a field: " << typed.message();
}

void TestSurface::typeText(TextView *view, const QString &text)
{
    if (::testing::AssertionResult typed = typeInto(view, text); !typed)
        ADD_FAILURE() << "typing into a text view: " << typed.message();
}

::testing::AssertionResult TestSurface::keyIntoField(TextField *field, Qt::Key key, const QString &text,
                                                     Qt::KeyboardModifiers modifiers, bool *changed)
{
    *changed = false;
    if (::testing::AssertionResult focused = focusByTap(field, field && field->isFirstResponder()); !focused)
        return focused;
    const QPointer<TextField> alive(field);
    const QString before = field->text();
    const Range selection = field->selectedRange();
    ::testing::AssertionResult pressed = keyInto(field, key, text, modifiers);
    *changed = pressed && (!alive || field->text() != before || field->selectedRange() != selection);
    return pressed;
}

bool TestSurface::typeCharacter(TextField *field, const QString &ch)
{
    if (keyStrokes(ch).size() != 1) {
        ADD_FAILURE() << "typing into a field: \"" << ch.toStdString() << "\" is not one character";
        return false;
    }
    const auto [key, text] = keyFor(ch);
    bool changed = false;
    if (::testing::AssertionResult typed = keyIntoField(field, key, text, Qt::NoModifier, &changed); !typed)
        ADD_FAILURE() << "typing into a field: " << typed.message();
    return changed;
}

bool TestSurface::paste(TextField *field, const QString &text)
{
    QApplication::clipboard()->setText(text);
    // The platform's own paste keys (Ctrl+V here), as the field's menu would paste.
    const QList<QKeySequence> bindings = QKeySequence::keyBindings(QKeySequence::Paste);
    const QKeyCombination keys = bindings.isEmpty() ? QKeyCombination(Qt::ControlModifier, Qt::Key_V) : bindings.first()[0];
    bool changed = false;
    if (::testing::AssertionResult pasted = keyIntoField(field, keys.key(), QString(), keys.keyboardModifiers(), &changed); !pasted)
        ADD_FAILURE() << "pasting into a field: " << pasted.message();
    return changed;
}

bool TestSurface::deleteBackward(TextField *field)
{
    bool changed = false;
    if (::testing::AssertionResult deleted = keyIntoField(field, Qt::Key_Backspace, QString(), Qt::NoModifier, &changed); !deleted)
        ADD_FAILURE() << "deleting in a field: " << deleted.message();
    return changed;
}

::testing::AssertionResult TestSurface::pressKey(View *editor, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    return keyInto(editor, key, QString(), modifiers);
}

::testing::AssertionResult TestSurface::typeKeys(View *editor, const QString &text)
{
    for (const QString &character : keyStrokes(text)) {
        const auto [key, typed] = keyFor(character);
        if (::testing::AssertionResult pressed = keyInto(editor, key, typed, Qt::NoModifier); !pressed)
            return pressed;
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult TestSurface::pressReturn(TextField *field)
{
    return pressKey(field, Qt::Key_Return);
}

::testing::AssertionResult TestSurface::keyInto(View *editor, Qt::Key key, const QString &text, Qt::KeyboardModifiers modifiers)
{
    if (!editor)
        return ::testing::AssertionFailure() << "no field to type into";
    QWidget *top = editor->QWidget::window();
    QWindow *handle = top->windowHandle();
    if (!top->isVisible() || !handle)
        return ::testing::AssertionFailure() << describe(editor).toStdString() << ": it is in no shown window";
    // The window hands a key to its focus widget; an editor that is not editing is not that one.
    QWidget *focus = top->focusWidget();
    if (!editor->isFirstResponder() || !focus || !(focus == editor || editor->isAncestorOf(focus)))
        return ::testing::AssertionFailure() << describe(editor).toStdString()
                                             << (editor->isFirstResponder() ? ": it is editing, but" : ": it is not editing,")
                                             << " the key would go to "
                                             << (focus ? describe(focus) : QStringLiteral("nothing")).toStdString();
    QTest::sendKeyEvent(QTest::Click, handle, key, text, modifiers);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult TestSurface::rowInSight(TableView *table, const IndexPath &path, TableViewCell **cell)
{
    if (!table)
        return ::testing::AssertionFailure() << "no table";
    if (path.section < 0 || path.section >= table->numberOfSections() || path.row < 0
        || path.row >= table->numberOfRowsInSection(path.section))
        return ::testing::AssertionFailure() << "the table has no row " << path.section << "/" << path.row;
    // A finger brings the row into sight only where the list scrolls; a list whose scrolling is
    // off shows what fits in it (the scroll views around it are scrolled as for any view).
    if (table->isScrollEnabled())
        table->scrollToRowAtIndexPath(path, TableViewScrollPosition::None, false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    table->layoutIfNeeded();
    *cell = table->cellForRowAtIndexPath(path);
    if (!*cell)
        return ::testing::AssertionFailure() << "row " << path.section << "/" << path.row << " has no cell on screen";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult TestSurface::selectRow(TableView *table, const IndexPath &path)
{
    TableViewCell *cell = nullptr;
    if (::testing::AssertionResult shown = rowInSight(table, path, &cell); !shown)
        return shown;
    QPointF at;
    ::testing::AssertionResult reached = reach(cell, &at);
    if (!reached)
        return reached;
    pressAndLift(cell, at);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult TestSurface::deleteRow(TableView *table, const IndexPath &path)
{
    TableViewCell *cell = nullptr;
    if (::testing::AssertionResult shown = rowInSight(table, path, &cell); !shown)
        return shown;
    QPointF at;
    if (::testing::AssertionResult reached = reach(cell, &at); !reached)
        return reached;
    // The swipe: down on the row's centre (a point of the window), to the left, lifted.
    drag(table->QWidget::window(), at, QPointF(-std::min(120.0, cell->width() / 2), 0));
    processEvents();
    Button *confirm = table->deleteConfirmationButton();
    if (!confirm)
        return ::testing::AssertionFailure() << "a swipe across row " << path.section << "/" << path.row << " offered no deletion";
    return tap(confirm);
}

// A pull needs a finger on the list: the list must be where a finger reaches it (a tip over it is
// waited for as for a tap); an unreachable list fails the test and is not pulled.
// where: in, the point of the list (its coordinates) the finger goes down on; out, that point in
// the window.
bool TestSurface::fingerOnList(ScrollView *sv, QPointF *where)
{
    const QPointF point = *where;
    if (::testing::AssertionResult reached = reachPoint(sv, point, where); !reached) {
        ADD_FAILURE() << "pulling a list: " << reached.message();
        return false;
    }
    return true;
}

// Down near the list's edge where the pull starts (its top for a pull down, its bottom for a pull
// up, as much of it as shows in the window), moved by step until the list has gone far enough or
// the finger meets the window's edge, lifted there: the window's hit testing and the list's own
// drag handling do the rest. A list longer than one stroke takes several, as a user's thumb does.
void TestSurface::pull(ScrollView *sv, qreal step, const std::function<bool()> &farEnough)
{
    if (!sv)
        return;
    QPointer<ScrollView> alive(sv);
    for (int stroke = 0; stroke < 20; ++stroke) {
        QWidget *top = sv->QWidget::window();
        const QRectF inWindow = QRectF(QRectF(sv->mapTo(top, QPointF(0, 0)), QSizeF(sv->QWidget::size())) & QRectF(top->rect()));
        const qreal edgeY = step > 0 ? inWindow.top() + 10 : inWindow.bottom() - 10;
        const QPointF start(sv->QWidget::width() / 2.0, sv->mapFrom(top, QPointF(0, edgeY)).y());
        QPointF at = start;
        if (!fingerOnList(sv, &at))
            return;
        const auto bottomOffset = [sv] {
            return std::max(sv->contentSize().height(), qreal(sv->QWidget::height())) - sv->QWidget::height();
        };
        const bool fromEdge = step > 0 ? sv->contentOffset().y() <= 0.5 : sv->contentOffset().y() >= bottomOffset() - 0.5;
        QWindow *handle = top->windowHandle();
        bool far = false;
        QTest::mousePress(handle, Qt::LeftButton, {}, at.toPoint());
        for (int i = 0; i < 60 && alive && !(far = farEnough()); ++i) {
            const qreal y = std::clamp(at.y() + step, 0.0, top->height() - 1.0);
            if (y == at.y())
                break;   // the finger is at the screen's edge
            at.setY(y);
            QTest::mouseMove(handle, at.toPoint());
        }
        if (!alive)
            return;
        far = far || farEnough();
        // A stroke that began at the list's edge and pulled it past is the pull, however far the
        // screen let it get: the list acts on it when the finger lifts. One that only reached the
        // edge on its way (the list scrolled first) has pulled too little: the list settles back
        // and the next stroke pulls from the edge, as a thumb does.
        const bool pastEdge = step > 0 ? sv->contentOffset().y() < 0 : sv->contentOffset().y() > bottomOffset();
        QTest::mouseRelease(handle, Qt::LeftButton, {}, at.toPoint());
        if (far || (pastEdge && fromEdge) || !alive)
            return;
        settle();   // the list comes to rest before the next stroke
        if (!alive)
            return;
    }
}

void TestSurface::pullDown(ScrollView *sv, qreal distance)
{
    // Past the top edge the content follows at half speed: small steps, so that a pull fits on
    // the screen.
    const qreal start = sv ? sv->contentOffset().y() : 0;
    pull(sv, 20, [sv, start, distance] { return sv->contentOffset().y() <= std::min(start, 0.0) - distance; });
}

void TestSurface::pullUp(ScrollView *sv, qreal distance)
{
    pull(sv, -20, [sv, distance] {
        const qreal bottom = std::max(sv->contentSize().height(), sv->height()) - sv->height();
        return sv->contentOffset().y() >= bottom + distance;
    });
}

::testing::AssertionResult TestSurface::turnWheel(View *view, int notches, Qt::KeyboardModifiers modifiers)
{
    QPointF at;
    ::testing::AssertionResult reached = reach(view, &at);
    if (!reached)
        return reached;
    turnWheel(view->QWidget::window(), at, notches, modifiers);
    return ::testing::AssertionSuccess();
}

bool TestSurface::turnWheel(QWidget *widget, const QPointF &point, int notches, Qt::KeyboardModifiers modifiers)
{
    QWidget *top = widget ? widget->window() : nullptr;
    if (!top || !top->isVisible())
        return false;
    const QPointF at = widget->mapTo(top, point);
    const QPointF global = top->mapToGlobal(at);
    for (int i = 0; i < std::abs(notches); ++i) {
        // As the application delivers a wheel from the system: to what lies under the pointer,
        // then up through its parents until one takes it (an event sent from here would stop at
        // the first).
        QWidget *hit = top->childAt(at.toPoint());
        for (QWidget *w = hit ? hit : top; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
            const QPointF local = w->mapFrom(top, at);
            QWheelEvent e(local, global, QPoint(), QPoint(0, notches > 0 ? -120 : 120), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
            e.ignore();
            QCoreApplication::sendEvent(w, &e);
            if (e.isAccepted())
                break;
        }
        processEvents();
    }
    return true;
}

bool TestSurface::pinch(QWidget *widget, const QPointF &centre, qreal scale)
{
    QWidget *top = widget ? widget->window() : nullptr;
    QWindow *window = top && top->isVisible() ? top->windowHandle() : nullptr;
    if (!window)
        return false;
    static QPointingDevice *const screen = QTest::createTouchDevice();
    const QPointF c = widget->mapTo(top, centre);
    constexpr qreal Half = 40;
    constexpr int Steps = 8;
    auto finger = [&](int id, qreal half) { return (c + QPointF(id == 0 ? -half : half, 0)).toPoint(); };
    QTest::touchEvent(window, screen).press(0, finger(0, Half), window).press(1, finger(1, Half), window);
    for (int i = 1; i <= Steps; ++i) {
        const qreal half = Half * (1 + (scale - 1) * i / Steps);
        QTest::touchEvent(window, screen).move(0, finger(0, half), window).move(1, finger(1, half), window);
    }
    QTest::touchEvent(window, screen).release(0, finger(0, Half * scale), window).release(1, finger(1, Half * scale), window);
    processEvents();
    return true;
}

bool TestSurface::touchpadZoom(QWidget *widget, const QPointF &point, qreal value)
{
    QWidget *top = widget ? widget->window() : nullptr;
    if (!top || !top->isVisible())
        return false;
    static QPointingDevice *const touchpad = QTest::createTouchDevice(QInputDevice::DeviceType::TouchPad);
    const QPointF at = widget->mapTo(top, point);
    const QPointF global = top->mapToGlobal(at);
    // As the application delivers a native gesture: to the widget under the pointer, or the
    // window where there is none; it is not passed on.
    for (const auto &[type, v] : {std::pair{Qt::BeginNativeGesture, 0.0}, std::pair{Qt::ZoomNativeGesture, value},
                                  std::pair{Qt::EndNativeGesture, 0.0}}) {
        QWidget *hit = top->childAt(at.toPoint());
        QWidget *to = hit ? hit : top;
        QNativeGestureEvent e(type, touchpad, 2, to->mapFrom(top, at), at, global, v, QPointF());
        QCoreApplication::sendEvent(to, &e);
        processEvents();
    }
    return true;
}

NavigationController *TestSurface::navigationController()
{
    Window *w = Window::keyWindow();
    return w ? qobject_cast<NavigationController *>(w->rootViewController()) : nullptr;
}

QList<ViewController *> TestSurface::navigationStack()
{
    NavigationController *n = navigationController();
    return n ? n->viewControllers() : QList<ViewController *>();
}

ViewController *TestSurface::presentedViewController()
{
    Window *w = Window::keyWindow();
    if (!w || !w->rootViewController())
        return nullptr;
    ViewController *top = w->topViewController();
    return top == w->rootViewController() ? nullptr : top;
}

ViewController *TestSurface::topViewController()
{
    Window *w = Window::keyWindow();
    if (!w)
        return nullptr;
    ViewController *c = w->topViewController();
    while (auto *n = qobject_cast<NavigationController *>(c)) {
        ViewController *top = n->topViewController();
        if (!top)
            break;
        c = top;
    }
    return c;
}

ProgressHUD *TestSurface::visibleHUD()
{
    Window *w = Window::keyWindow();
    return w ? ProgressHUD::HUDForView(w) : nullptr;
}

QStringList TestSurface::toastTexts()
{
    QStringList out;
    for (Toast *t : Toast::visibleToasts())
        out.append(t->text());
    return out;
}

void TestSurface::settle()
{
    for (int i = 0; i < 4; ++i) {
        finishAllAnimations();
        processEvents();
    }
}

bool TestSurface::drag(QWidget *widget, const QPointF &from, const QPointF &delta)
{
    QWidget *top = widget ? widget->window() : nullptr;
    QWindow *window = top && top->isVisible() ? top->windowHandle() : nullptr;
    if (!window)
        return false;
    const QPointF start = widget->mapTo(top, from);
    constexpr int Steps = 8;
    QTest::mousePress(window, Qt::LeftButton, {}, start.toPoint());
    for (int i = 1; i <= Steps; ++i)
        QTest::mouseMove(window, (start + delta * i / Steps).toPoint());
    QTest::mouseRelease(window, Qt::LeftButton, {}, (start + delta).toPoint());
    return true;
}

} // namespace kit
