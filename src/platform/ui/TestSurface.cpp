#include "platform/ui/TestSurface.h"

#include "platform/ui/ProgressHUD.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QTest>
#include <QWindow>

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

bool tapOverlay(ButtonOverlay *o, int index)
{
    if (!o || index < 0 || index >= o->numberOfButtons())
        return false;
    o->tapButtonAtIndex(index);
    return true;
}

bool tapOverlay(ButtonOverlay *o, const QString &title)
{
    if (!o)
        return false;
    for (int i = 0; i < o->numberOfButtons(); ++i)
        if (o->buttonTitleAtIndex(i) == title)
            return tapOverlay(o, i);
    return false;
}
} // namespace

AlertView *TestSurface::visibleAlert() { return AlertView::visibleAlert(); }
ActionSheet *TestSurface::visibleActionSheet() { return ActionSheet::visibleSheet(); }

bool TestSurface::tapAlertButton(int index)
{
    ButtonOverlay *o = overlayFor(false);
    return tapOverlay(o ? o : overlayFor(true), index);
}

bool TestSurface::tapAlertButton(const QString &title)
{
    ButtonOverlay *o = overlayFor(false);
    return tapOverlay(o ? o : overlayFor(true), title);
}

bool TestSurface::tapActionSheetButton(int index) { return tapOverlay(overlayFor(true), index); }
bool TestSurface::tapActionSheetButton(const QString &title) { return tapOverlay(overlayFor(true), title); }

QStringList TestSurface::alertButtonTitles()
{
    QStringList out;
    if (AlertView *a = visibleAlert())
        for (int i = 0; i < a->numberOfButtons(); ++i)
            out.append(a->buttonTitleAtIndex(i));
    return out;
}

bool TestSurface::tap(Control *control)
{
    if (!control || !control->isEnabled() || !reallyVisible(control) || !control->isUserInteractionEnabled())
        return false;
    QPointer<Control> c(control);
    c->setHighlighted(true);
    c->sendActionsForControlEvents(ControlEvent::TouchDown);
    if (!c)
        return true;
    c->setHighlighted(false);
    c->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    return true;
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

bool TestSurface::tapGesture(View *view)
{
    if (!view || !reallyVisible(view))
        return false;
    for (GestureRecognizer *g : view->gestureRecognizers())
        if (g->kind() == GestureRecognizer::Kind::Tap && g->isEnabled()) {
            g->fire(QPointF(view->width() / 2, view->height() / 2));
            return true;
        }
    return false;
}

void TestSurface::typeText(TextField *field, const QString &text)
{
    if (!field->isFirstResponder())
        field->becomeFirstResponder();
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A character outside the basic plane is one key, two UTF-16 units.
        const qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        field->insertTextFromKeyboard(text.mid(i, n));
        i += n - 1;
    }
}

bool TestSurface::typeCharacter(TextField *field, const QString &ch)
{
    if (!field->isFirstResponder() && !field->becomeFirstResponder())
        return false;
    return field->insertTextFromKeyboard(ch);
}

bool TestSurface::paste(TextField *field, const QString &text)
{
    if (!field->isFirstResponder() && !field->becomeFirstResponder())
        return false;
    QApplication::clipboard()->setText(text);
    return field->paste();
}

bool TestSurface::deleteBackward(TextField *field)
{
    if (!field->isFirstResponder() && !field->becomeFirstResponder())
        return false;
    return field->deleteBackward();
}

void TestSurface::pressReturn(TextField *field)
{
    field->returnKeyPressed();
}

void TestSurface::typeText(TextView *view, const QString &text)
{
    if (!view->isFirstResponder())
        view->becomeFirstResponder();
    for (const QChar c : text)
        view->insertText(QString(c));
}

bool TestSurface::selectRow(TableView *table, const IndexPath &path)
{
    if (!table || path.row >= table->numberOfRowsInSection(path.section))
        return false;
    table->scrollToRowAtIndexPath(path, TableViewScrollPosition::None, false);
    table->userSelectRow(path);
    return true;
}

bool TestSurface::deleteRow(TableView *table, const IndexPath &path)
{
    if (!table)
        return false;
    Button *b = table->showDeleteConfirmation(path);
    if (!b)
        return false;
    return tap(b);
}

void TestSurface::pullDown(ScrollView *sv, qreal distance)
{
    sv->beginDrag();
    // Past the top edge the content follows at half speed: drag twice as far.
    const qreal start = sv->contentOffset().y();
    for (int i = 0; i < 8 && sv->contentOffset().y() > std::min(start, 0.0) - distance; ++i)
        sv->dragBy(QPointF(0, distance / 2));
    sv->endDrag();
}

void TestSurface::pullUp(ScrollView *sv, qreal distance)
{
    sv->beginDrag();
    const qreal bottom = std::max(sv->contentSize().height(), sv->height()) - sv->height();
    for (int i = 0; i < 40 && sv->contentOffset().y() < bottom + distance; ++i)
        sv->dragBy(QPointF(0, -std::max(distance / 2, 40.0)));
    sv->endDrag();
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
