/*
 * Wraps a Qt line editor and a Qt plain-text editor as a single-line text field and a multi-line
 * text view that act as first-responder views with delegates, and builds a search bar from a
 * field. Each editor passes caret and selection keys straight to Qt. Typing, paste, cut, delete,
 * return and input-method commits go instead to its owner's insert and delete methods, which all
 * end in applyUserEdit: it clamps the range, asks the delegate, then rewrites the text and moves
 * the caret. Keyboard focus follows first-responder state: becoming first responder asks the
 * delegate, makes the window's current responder resign, then focuses the editor, and resigning
 * reverses this. The field places its side views, clear button and editor from its rect methods,
 * and draws its own background and placeholder behind the transparent editor.
 */
#include "platform/ui/TextField.h"

#include "platform/ui/ViewController.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QShowEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProxyStyle>
#include <QTextBlock>
#include <QTextCursor>

namespace kit {

namespace {

// Every alignment is vertically centred; any value other than Center or Right, Left included,
// falls to the left.
Qt::Alignment qtAlignment(TextAlignment a)
{
    switch (a) {
    case TextAlignment::Center: return Qt::AlignHCenter | Qt::AlignVCenter;
    case TextAlignment::Right: return Qt::AlignRight | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

// Keys that only move the caret or select are left to the editor; everything that would
// change the text goes through the owning view so that its delegate can refuse it.
bool isNavigationKey(QKeyEvent *e)
{
    // Bare modifier presses count here too, so they reach the editor rather than the edit path,
    // where a key that types nothing is swallowed.
    switch (e->key()) {
    case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Up: case Qt::Key_Down:
    case Qt::Key_Home: case Qt::Key_End: case Qt::Key_PageUp: case Qt::Key_PageDown:
    case Qt::Key_Shift: case Qt::Key_Control: case Qt::Key_Alt: case Qt::Key_Meta:
        return true;
    default:
        // Select-all and copy leave the text as it is, so the editor handles them itself; cut and
        // paste do not match here.
        return e->matches(QKeySequence::SelectAll) || e->matches(QKeySequence::Copy);
    }
}

// Draws the clear button's icon: 38 pixels at device pixel ratio 2 is 19 points square, the size
// of the clear button, with a grey disc and a white cross drawn in point coordinates.
void clearIcon(QImage &img)
{
    img = QImage(38, 38, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(2);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(180, 180, 180));
    p.drawEllipse(QRectF(2, 2, 15, 15));
    p.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(6.5, 6.5), QPointF(12.5, 12.5));
    p.drawLine(QPointF(12.5, 6.5), QPointF(6.5, 12.5));
}

// The ends may come in either order: rangeOf(7, 3) and rangeOf(3, 7) both give location 3, length
// 4.
Range rangeOf(int a, int b) { return Range{std::min(a, b), std::abs(b - a)}; }

// The UTF-16 units of the character that starts at i: two for a surrogate pair, else one.
qsizetype characterLength(const QString &text, qsizetype i)
{
    return i + 1 < text.size() && text.at(i).isHighSurrogate() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
}

// Whether a key types text: its first character is printable (a character outside the basic
// plane is read whole, its first UTF-16 unit alone is no printable character) and no control or
// command modifier makes it a shortcut.
bool typesText(QKeyEvent *e)
{
    const QString t = e->text();
    if (t.isEmpty() || (e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)))
        return false;
    const char32_t first = characterLength(t, 0) == 2 ? QChar::surrogateToUcs4(t.at(0), t.at(1)) : char32_t(t.at(0).unicode());
    return QChar::isPrint(first);
}

// An editor whose field or text view is first responder takes the window's keyboard focus when it
// shows: one made first responder before it was in its window (a screen's first field, while the
// screen is built) or while hidden (under a screen pushed over it) would leave the keys to no one.
void takeKeysWhenShown(QWidget *editor, bool firstResponder)
{
    // An editor whose owner is not first responder is left alone, so showing a screen does not
    // pull the keys into a field that is not editing.
    if (firstResponder && editor->window()->focusWidget() != editor)
        editor->setFocus(Qt::OtherFocusReason);
}

// With "a" followed by a surrogate pair and the caret at 3, units 1 and 2 form the pair, so 2
// comes back and Backspace removes the whole character. Callers return before a caret of 0 reaches
// this.
int backwardLength(const QString &text, int caret)
{
    if (caret >= 2 && text.at(caret - 1).isLowSurrogate() && text.at(caret - 2).isHighSurrogate())
        return 2;
    return 1;
}

// A secure field's mark is the small bullet a phone shows rather than the style's large disc.
// The CJK fonts draw the bullet a full square wide; the marks come from a Latin font, where it is
// a little over half the text's height: twenty marks then fit a field a little over 200 points wide.
QFont markFont(const QFont &font)
{
    QFont f = font;
    // The Latin font goes first; the field's own families follow as fallbacks for characters it
    // lacks.
    f.setFamilies(QStringList{QStringLiteral("DejaVu Sans")} + font.families());
    return f;
}

// Changes only the password mark; every other hint goes to the base style.
class SecureMarkStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget, QStyleHintReturn *ret) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter) {
            // Measured in the editor's current font, the mark font while secure, or the default
            // font with no widget; a font without that code point gets an asterisk instead.
            const QFontMetrics fm = widget ? widget->fontMetrics() : QFontMetrics(QFont());
            if (fm.inFontUcs4(0x2022))
                return 0x2022;
            return '*';
        }
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }
    static QStyle *shared()
    {
        // One instance serves every editor. It is parented to the application so it lives as long
        // as the application, and the QPointer makes a fresh one if that instance has been
        // deleted.
        static QPointer<SecureMarkStyle> style;
        if (!style) {
            style = new SecureMarkStyle;
            style->setParent(qApp);
        }
        return style;
    }
};

} // namespace

// The field's single-line editor draws text, caret and selection but changes the text only through
// its field, so the field's delegate can accept or refuse each edit.
class FieldEditor : public QLineEdit {
public:
    explicit FieldEditor(TextField *field) : QLineEdit(field), field_(field)
    {
        setFrame(false);
        // The keyboard goes to an editor only through its field's first responder: a computer's
        // Tab key would move it to another editor, which drops the keys, while the field still
        // shows as editing.
        setFocusPolicy(Qt::ClickFocus);
        setStyle(SecureMarkStyle::shared());
        setDragEnabled(false);
        setAcceptDrops(false);
        setContextMenuPolicy(Qt::NoContextMenu);
        setAttribute(Qt::WA_MacShowFocusRect, false);
        // A transparent base lets the background and placeholder that the field paints in drawRect
        // show through.
        QPalette pal = palette();
        pal.setColor(QPalette::Base, Qt::transparent);
        setPalette(pal);
        setAutoFillBackground(false);
    }

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        // Ignoring the key lets Qt hand it to the parent widget instead of editing a field that is
        // not first responder.
        if (!field_->isFirstResponder()) {
            e->ignore();
            return;
        }
        if (isNavigationKey(e)) {
            QLineEdit::keyPressEvent(e);
            return;
        }
        if (e->matches(QKeySequence::Paste)) {
            field_->paste();
        } else if (e->matches(QKeySequence::Cut)) {
            // Cut does nothing in a secure field or with nothing selected. The clipboard gets the
            // text only if the delegate allows removing the range; deleteBackward then removes the
            // selection through applyUserEdit, which asks the delegate again.
            if (!field_->isSecureTextEntry() && hasSelectedText()) {
                const QString cut = selectedText();
                const Range r = field_->selectedRange();
                if (field_->delegate() == nullptr ||
                    field_->delegate()->shouldChangeCharactersInRange(field_, r, QString())) {
                    QApplication::clipboard()->setText(cut);
                }
                field_->deleteBackward();
            }
        } else if (e->key() == Qt::Key_Backspace) {
            field_->deleteBackward();
        } else if (e->key() == Qt::Key_Delete) {
            // Forward delete is built on deleteBackward: with no selection and the caret before
            // the end, the one UTF-16 unit after the caret is selected first, so the backward
            // delete removes it.
            if (!hasSelectedText() && cursorPosition() < text().size())
                field_->setSelectedRange(Range{cursorPosition(), 1});
            field_->deleteBackward();
        } else if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            field_->returnKeyPressed();
        } else if (typesText(e)) {
            // Character by character, as keys come, a pair of UTF-16 units being one character.
            const QString t = e->text();
            // n is set inside the loop before i advances: for "a" plus a surrogate pair, the
            // pieces are i=0, n=1 and i=1, n=2, and then i=3 ends the loop. Each piece passes the
            // keyboard filter on its own.
            for (qsizetype i = 0, n = 0; i < t.size(); i += n) {
                n = characterLength(t, i);
                field_->insertTextFromKeyboard(t.mid(i, n));
            }
        }
        // Accepted even when the field refused the edit, so a refused key does not travel on to
        // the parent.
        e->accept();
    }
    void inputMethodEvent(QInputMethodEvent *e) override
    {
        // Only committed text is inserted, through insertText rather than insertTextFromKeyboard,
        // so the keyboard-type filter does not apply. Preedit text is not passed to the line
        // editor.
        if (field_->isFirstResponder() && !e->commitString().isEmpty())
            field_->insertText(e->commitString());
        e->accept();
    }
    void mousePressEvent(QMouseEvent *e) override
    {
        // A press on a disabled field is passed on, and a press on a field that cannot become
        // first responder is swallowed, so the caret is not placed. Otherwise Qt positions the
        // caret or starts a selection.
        if (!field_->isEnabled()) {
            e->ignore();
            return;
        }
        if (!field_->isFirstResponder() && !field_->becomeFirstResponder()) {
            e->accept();
            return;
        }
        QLineEdit::mousePressEvent(e);
    }
    void focusOutEvent(QFocusEvent *e) override
    {
        // The caret and selection stay: the field stays first responder until resigned.
        QLineEdit::focusOutEvent(e);
    }
    void showEvent(QShowEvent *e) override
    {
        // The base show runs first so the editor is visible before it may take focus.
        QLineEdit::showEvent(e);
        takeKeysWhenShown(this, field_->isFirstResponder());
    }

private:
    TextField *field_;
};

// --- TextField --------------------------------------------------------------------------------

TextField::TextField(const QRectF &frame, View *parent) : Control(frame, parent)
{
    // The field owns the editor as a child widget; every text read and write below goes through
    // it.
    editor_ = new FieldEditor(this);
    // A child made inside a widget already on screen stays hidden unless shown: a field added to a
    // shown view would draw no text and take no keys.
    editor_->show();
    font_ = systemFont(17);
    editor_->setFont(font_);
    QPalette pal = editor_->palette();
    pal.setColor(QPalette::Text, textColor_);
    editor_->setPalette(pal);
    // 19 points square to match the icon; it stays hidden until updateClearButton decides
    // otherwise.
    clearButton_ = new Button(QRectF(0, 0, 19, 19), this);
    QImage icon;
    clearIcon(icon);
    clearButton_->setImage(icon);
    clearButton_->setHidden(true);
    // A click clears through clearFromButton, which lets the delegate refuse.
    clearButton_->addTarget(this, [this] { clearFromButton(); });
    // Lays out at once so the editor has its geometry before the field is first shown.
    setNeedsLayout();
    layoutSubviews();
}

TextField::~TextField() = default;

QString TextField::text() const { return editor_->text(); }

void TextField::setText(const QString &text)
{
    // Sets the text directly: no delegate is asked and no EditingChanged is sent. The caret moves
    // to the end.
    editor_->setText(text);
    editor_->setCursorPosition(int(text.size()));
    updateClearButton();
    update();
}

QFont TextField::font() const { return font_; }

void TextField::setFont(const QFont &font)
{
    font_ = font;
    // While secure, the editor draws in the mark font; font() still returns the font as set.
    editor_->setFont(secure_ ? markFont(font_) : font_);
    update();
}

void TextField::setTextColor(const QColor &c)
{
    textColor_ = c;
    QPalette pal = editor_->palette();
    pal.setColor(QPalette::Text, c);
    editor_->setPalette(pal);
}

void TextField::setTextAlignment(TextAlignment a)
{
    alignment_ = a;
    editor_->setAlignment(qtAlignment(a));
    update();
}

void TextField::setBackground(const QImage &image, const EdgeInsets &caps)
{
    background_ = image;
    backgroundCaps_ = caps;
    update();
}

void TextField::setDisabledBackground(const QImage &image, const EdgeInsets &caps)
{
    disabledBackground_ = image;
    disabledCaps_ = caps;
    update();
}

void TextField::setSecureTextEntry(bool on)
{
    secure_ = on;
    // Turning secure entry on while editing non-empty text makes the next edit replace the whole
    // text, as becomeFirstResponder does; turning it off ends that.
    replacesOnEdit_ = on && editing_ && !text().isEmpty();
    editor_->setEchoMode(on ? QLineEdit::Password : QLineEdit::Normal);
    editor_->setFont(secure_ ? markFont(font_) : font_);
}

void TextField::setClearButtonMode(TextFieldViewMode m)
{
    clearMode_ = m;
    updateClearButton();
}

void TextField::setLeftView(View *view)
{
    // A replaced view is scheduled for deletion, so the field owns its side views; setting the
    // same view again only lays out again.
    if (leftView_ && leftView_ != view)
        leftView_->deleteLater();
    leftView_ = view;
    if (view)
        addSubview(view);
    layoutSubviews();
}

void TextField::setRightView(View *view)
{
    if (rightView_ && rightView_ != view)
        rightView_->deleteLater();
    rightView_ = view;
    if (view)
        addSubview(view);
    layoutSubviews();
}

void TextField::setEnabled(bool on)
{
    // Editing ends before the control is disabled, so the delegate sees the end of editing while
    // the field is still enabled.
    if (!on && editing_)
        resignFirstResponder();
    Control::setEnabled(on);
    editor_->setEnabled(on);
    update();
}

bool TextField::showsMode(TextFieldViewMode m) const
{
    switch (m) {
    case TextFieldViewMode::Never: return false;
    case TextFieldViewMode::WhileEditing: return editing_;
    case TextFieldViewMode::UnlessEditing: return !editing_;
    case TextFieldViewMode::Always: return true;
    }
    // Reached only for a value outside the four listed modes.
    return false;
}

void TextField::updateClearButton()
{
    // The clear button needs its mode to apply, some text and an enabled field; for example,
    // WhileEditing with text shows it only while first responder.
    const bool shown = showsMode(clearMode_) && !text().isEmpty() && isEnabled();
    // Layout runs only when visibility changes, since the editing rect leaves room for the button
    // only while it is shown.
    if (clearButton_->isHidden() != !shown) {
        clearButton_->setHidden(!shown);
        layoutSubviews();
    }
}

bool TextField::becomeFirstResponder()
{
    if (editing_)
        return true;
    // A field out of the user's sight (its block hidden, clipped away) would take the keys while
    // no field the user sees shows the caret.
    if (!isEnabled() || !isWithinSight())
        return false;
    // The delegate's callback may delete the field; the QPointer shows whether it still exists
    // afterwards.
    QPointer<TextField> self(this);
    if (auto *d = delegate(); d && !d->textFieldShouldBeginEditing(this))
        return false;
    if (!self)
        return false;
    // One first responder per window.
    if (Window *w = window())
        if (View *other = w->findFirstResponder(); other && other != this && !other->resignFirstResponder())
            return false;
    editing_ = true;
    // Clearing on begin skips the delegate's change check and sends no EditingChanged.
    if (clearsOnBegin_)
        editor_->clear();
    // A secure field that already has text is replaced as a whole by its next edit, typing, paste
    // or Backspace.
    replacesOnEdit_ = secure_ && !text().isEmpty();
    editor_->setFocus(Qt::OtherFocusReason);
    updateClearButton();
    // Layout again: while editing, the editor's rect leaves room for a shown clear button.
    layoutSubviews();
    update();
    if (auto *d = delegate())
        d->textFieldDidBeginEditing(this);
    // The action is sent only if the delegate's callback left the field alive.
    if (self)
        sendActionsForControlEvents(ControlEvent::EditingDidBegin);
    return true;
}

bool TextField::resignFirstResponder()
{
    if (!editing_)
        return true;
    QPointer<TextField> self(this);
    if (auto *d = delegate(); d && !d->textFieldShouldEndEditing(this))
        return false;
    // A field deleted by the delegate's callback reports success, as no editing is left to end.
    if (!self)
        return true;
    editing_ = false;
    replacesOnEdit_ = false;
    // Focus and selection are dropped here, not in the editor's focusOutEvent, so losing window
    // focus alone does not end editing.
    editor_->clearFocus();
    editor_->deselect();
    updateClearButton();
    layoutSubviews();
    update();
    if (auto *d = delegate())
        d->textFieldDidEndEditing(this);
    if (self)
        sendActionsForControlEvents(ControlEvent::EditingDidEnd);
    return true;
}

int TextField::caretPosition() const
{
    // With characters 2 to 5 selected, the caret is reported as 5, the selection's end.
    return editor_->hasSelectedText() ? selectedRange().end() : editor_->cursorPosition();
}

void TextField::setCaretPosition(int position)
{
    editor_->setCursorPosition(std::clamp(position, 0, int(text().size())));
}

Range TextField::selectedRange() const
{
    if (!editor_->hasSelectedText())
        return Range{editor_->cursorPosition(), 0};
    return Range{editor_->selectionStart(), int(editor_->selectionLength())};
}

void TextField::setSelectedRange(Range r)
{
    const int n = int(text().size());
    // Both ends are clamped to the text: Range{8, 5} on 10 characters selects 8 to 10; equal ends
    // only place the caret.
    const int a = std::clamp(r.location, 0, n), b = std::clamp(r.end(), 0, n);
    if (a == b)
        editor_->setCursorPosition(a);
    else
        editor_->setSelection(a, b - a);
}

bool TextField::applyUserEdit(Range range, const QString &replacement, int)
{
    const QString before = text();
    // In replace-on-edit mode, any edit range covers the whole text.
    if (replacesOnEdit_)
        range = Range{0, int(before.size())};
    // On 4 characters, Range{6, 3} becomes location 4, length 0: an insertion at the end.
    range.location = std::clamp(range.location, 0, int(before.size()));
    range.length = std::clamp(range.length, 0, int(before.size()) - range.location);
    QPointer<TextField> self(this);
    if (auto *d = delegate(); d && !d->shouldChangeCharactersInRange(this, range, replacement))
        return false;
    if (!self)
        return false;
    QString after = text();
    if (after != before) {
        // The delegate changed the text itself and still let the edit through: apply it to
        // the text as it now is, as far as the range still lies inside it.
        range.location = std::min(range.location, int(after.size()));
        range.length = std::min(range.length, int(after.size()) - range.location);
    }
    // Replacing Range{2, 3} with "xy" in "abcdefg" gives "abxyfg", and the caret goes to 2 + 2 =
    // 4.
    after.replace(range.location, range.length, replacement);
    // The first accepted edit ends whole-text replacement; later edits use their own range.
    replacesOnEdit_ = false;
    editor_->setText(after);
    editor_->setCursorPosition(range.location + int(replacement.size()));
    updateClearButton();
    update();
    // Sent on every accepted edit, after the text and caret are already updated.
    sendActionsForControlEvents(ControlEvent::EditingChanged);
    return true;
}

bool TextField::keyAllows(const QString &t) const
{
    // Every UTF-16 unit must pass, so "12a" is refused on a number pad; an empty string passes,
    // and other keyboard types allow anything.
    auto all = [&t](auto pred) { return std::all_of(t.begin(), t.end(), pred); };
    switch (keyboard_) {
    case KeyboardType::NumberPad: return all([](QChar c) { return c >= u'0' && c <= u'9'; });
    case KeyboardType::PhonePad:
        return all([](QChar c) { return (c >= u'0' && c <= u'9') || c == u'+' || c == u'*' || c == u'#'; });
    case KeyboardType::DecimalPad: return all([](QChar c) { return (c >= u'0' && c <= u'9') || c == u'.'; });
    default: return true;
    }
}

bool TextField::insertText(const QString &text)
{
    if (text.isEmpty())
        return false;
    // A lone newline is the return key, not text; an empty string is refused.
    if (text == QStringLiteral("\n")) {
        returnKeyPressed();
        return true;
    }
    return applyUserEdit(selectedRange(), text, -1);
}

bool TextField::insertTextFromKeyboard(const QString &text)
{
    if (!keyAllows(text))
        return false;
    return insertText(text);
}

bool TextField::deleteBackward()
{
    // In replace-on-edit mode, Backspace empties the secure field instead of removing one
    // character.
    if (replacesOnEdit_ && !text().isEmpty())
        return applyUserEdit(Range{0, int(text().size())}, QString(), -1);
    Range r = selectedRange();
    // With no selection, the character before the caret is removed, two units for a surrogate
    // pair; at the start there is nothing to remove.
    if (r.length == 0) {
        const int caret = r.location;
        if (caret == 0)
            return false;
        const int n = backwardLength(text(), caret);
        r = Range{caret - n, n};
    }
    return applyUserEdit(r, QString(), -1);
}

bool TextField::paste()
{
    // Clipboard text replaces the selection or is inserted at the caret, and the keyboard filter
    // does not apply to it.
    const QString t = QApplication::clipboard()->text();
    if (t.isEmpty())
        return false;
    return applyUserEdit(selectedRange(), t, -1);
}

bool TextField::clearFromButton()
{
    QPointer<TextField> self(this);
    // Only the delegate's textFieldShouldClear is asked; the clear skips applyUserEdit and so
    // skips shouldChangeCharactersInRange.
    if (auto *d = delegate(); d && !d->textFieldShouldClear(this))
        return false;
    if (!self)
        return false;
    // The field tries to become first responder first; the text is cleared whether or not that
    // succeeds.
    if (!editing_)
        becomeFirstResponder();
    editor_->clear();
    updateClearButton();
    update();
    sendActionsForControlEvents(ControlEvent::EditingChanged);
    return true;
}

void TextField::returnKeyPressed()
{
    QPointer<TextField> self(this);
    bool ok = true;
    // With no delegate, the return is allowed. The action is sent, but editing goes on unless a
    // handler resigns the field.
    if (auto *d = delegate())
        ok = d->textFieldShouldReturn(this);
    if (self && ok)
        sendActionsForControlEvents(ControlEvent::EditingDidEndOnExit);
}

QRectF TextField::textRectForBounds(const QRectF &bounds) const
{
    QRectF r = bounds;
    // Example: 200 wide with a border and a 30-wide right view shown gives a text rect from 7 to
    // 170.
    if (border_ != TextBorderStyle::None)
        r.adjust(7, 0, -7, 0);
    if (leftView_ && showsMode(leftMode_))
        r.setLeft(std::max(r.left(), leftViewRectForBounds(bounds).right()));
    if (rightView_ && showsMode(rightMode_))
        r.setRight(std::min(r.right(), rightViewRectForBounds(bounds).left()));
    return r;
}

QRectF TextField::editingRectForBounds(const QRectF &bounds) const
{
    QRectF r = textRectForBounds(bounds);
    // While the clear button shows, the text stops at its left edge.
    if (!clearButton_->isHidden())
        r.setRight(std::min(r.right(), clearButtonRectForBounds(bounds).left()));
    return r;
}

QRectF TextField::placeholderRectForBounds(const QRectF &bounds) const
{
    return textRectForBounds(bounds);
}

QRectF TextField::leftViewRectForBounds(const QRectF &bounds) const
{
    // Without a view this is an empty-width rect at the left edge, so callers can treat both cases
    // alike.
    if (!leftView_)
        return QRectF(bounds.left(), bounds.top(), 0, bounds.height());
    const QSizeF s = leftView_->frame().size();
    // The view keeps its own size and is centred vertically.
    return QRectF(bounds.left(), bounds.top() + (bounds.height() - s.height()) / 2, s.width(), s.height());
}

QRectF TextField::rightViewRectForBounds(const QRectF &bounds) const
{
    if (!rightView_)
        return QRectF(bounds.right(), bounds.top(), 0, bounds.height());
    const QSizeF s = rightView_->frame().size();
    return QRectF(bounds.right() - s.width(), bounds.top() + (bounds.height() - s.height()) / 2, s.width(), s.height());
}

QRectF TextField::clearButtonRectForBounds(const QRectF &bounds) const
{
    // Example: 200 wide with a border and no right view shown gives right 195, so the button
    // starts at 195 - 22 = 173.
    qreal right = bounds.right() - (border_ != TextBorderStyle::None ? 5 : 0);
    if (rightView_ && showsMode(rightMode_))
        right = rightViewRectForBounds(bounds).left();
    return QRectF(right - 19 - 3, bounds.top() + (bounds.height() - 19) / 2, 19, 19);
}

void TextField::drawPlaceholderInRect(QPainter &painter, const QRectF &rect)
{
    // Drawn in the field's own font even when secure, shortened with an ellipsis to fit the rect.
    painter.setPen(QColor::fromRgbF(0.7, 0.7, 0.7));
    painter.setFont(font());
    const QFontMetricsF fm(font());
    painter.drawText(rect, int(qtAlignment(alignment_)), fm.elidedText(placeholder_, Qt::ElideRight, rect.width()));
}

void TextField::layoutSubviews()
{
    const QRectF b(0, 0, width(), height());
    if (leftView_) {
        // Side views hide and show by their modes, so this is called again whenever editing starts
        // or ends.
        leftView_->setHidden(!showsMode(leftMode_));
        leftView_->setFrame(leftViewRectForBounds(b));
    }
    if (rightView_) {
        rightView_->setHidden(!showsMode(rightMode_));
        rightView_->setFrame(rightViewRectForBounds(b));
    }
    clearButton_->setFrame(clearButtonRectForBounds(b));
    const QRectF r = editing_ ? editingRectForBounds(b) : textRectForBounds(b);
    // Rounded to whole pixels and kept inside the field.
    editor_->setGeometry(r.toAlignedRect().intersected(rect()));
}

void TextField::drawRect(QPainter &painter, const QRectF &rect)
{
    // The disabled image applies only while disabled and when one is set; the caps follow
    // whichever image was chosen, decided by its address.
    const QImage &bg = !isEnabled() && !disabledBackground_.isNull() ? disabledBackground_ : background_;
    if (!bg.isNull()) {
        drawImage(painter, bg, rect, ContentMode::ScaleToFill,
                  &bg == &disabledBackground_ ? disabledCaps_ : backgroundCaps_);
    } else if (border_ == TextBorderStyle::RoundedRect) {
        QPainterPath path;
        path.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
        painter.fillPath(path, Qt::white);
        painter.setPen(QColor(204, 204, 204));
        painter.drawPath(path);
    } else if (border_ == TextBorderStyle::Line || border_ == TextBorderStyle::Bezel) {
        painter.setPen(QColor(128, 128, 128));
        painter.drawRect(rect.adjusted(0.5, 0.5, -0.5, -0.5));
    }
    // The placeholder shows whenever the text is empty, even while editing.
    if (text().isEmpty() && !placeholder_.isEmpty())
        drawPlaceholderInRect(painter, placeholderRectForBounds(rect));
}

void TextField::mousePressEvent(QMouseEvent *event)
{
    // Presses that land outside the editor, in the insets or beside it, reach here and start
    // editing.
    if (!isEnabled()) {
        event->ignore();
        return;
    }
    becomeFirstResponder();
    event->accept();
}

// --- TextView ---------------------------------------------------------------------------------

class TextViewEditor : public QPlainTextEdit {
public:
    // The text view's editor: like the field's, it changes text only through its view, with Qt's
    // undo stack switched off.
    explicit TextViewEditor(TextView *view) : QPlainTextEdit(view), view_(view)
    {
        setFrameShape(QFrame::NoFrame);
        setFocusPolicy(Qt::ClickFocus);   // as a field's editor: no Tab into it
        setContextMenuPolicy(Qt::NoContextMenu);
        setAcceptDrops(false);
        setUndoRedoEnabled(false);
        QPalette pal = palette();
        pal.setColor(QPalette::Base, Qt::transparent);
        setPalette(pal);
        viewport()->setAutoFillBackground(false);
    }

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        // A view that is not editing or not editable still lets keys move the caret and select;
        // keys that would edit are dropped.
        if (!view_->isFirstResponder() || !view_->isEditable()) {
            if (isNavigationKey(e))
                QPlainTextEdit::keyPressEvent(e);
            return;
        }
        if (isNavigationKey(e)) {
            QPlainTextEdit::keyPressEvent(e);
        } else if (e->matches(QKeySequence::Paste)) {
            view_->paste();
        } else if (e->key() == Qt::Key_Backspace) {
            view_->deleteBackward();
        } else if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            view_->insertText(QStringLiteral("\n"));
        } else if (typesText(e)) {
            // Typed text is inserted as one piece here, with no per-character split or keyboard
            // filter.
            view_->insertText(e->text());
        }
        e->accept();
    }
    void inputMethodEvent(QInputMethodEvent *e) override
    {
        if (view_->isFirstResponder() && view_->isEditable() && !e->commitString().isEmpty())
            view_->insertText(e->commitString());
        e->accept();
    }
    void mousePressEvent(QMouseEvent *e) override
    {
        // Unlike the field's editor, every press reaches Qt, so a read-only view can still be
        // selected with the mouse.
        if (view_->isEditable() && !view_->isFirstResponder())
            view_->becomeFirstResponder();
        QPlainTextEdit::mousePressEvent(e);
    }
    void showEvent(QShowEvent *e) override
    {
        QPlainTextEdit::showEvent(e);
        takeKeysWhenShown(this, view_->isFirstResponder());
    }

private:
    TextView *view_;
};

TextView::TextView(const QRectF &frame, View *parent) : View(frame, parent)
{
    editor_ = new TextViewEditor(this);
    // Without show, an editor created in a view already on screen stays hidden.
    editor_->show();   // as the field's editor
    editor_->setFont(systemFont(17));
    setBackgroundColor(Qt::white);
    layoutSubviews();
}

QString TextView::text() const { return editor_->toPlainText(); }

void TextView::setText(const QString &text)
{
    // Replaces the text with no delegate check and no change callback, and puts the caret at the
    // end.
    editor_->setPlainText(text);
    setCaretPosition(int(text.size()));
}

QFont TextView::font() const { return editor_->font(); }
void TextView::setFont(const QFont &font) { editor_->setFont(font); }

void TextView::setTextColor(const QColor &c)
{
    textColor_ = c;
    QPalette pal = editor_->palette();
    pal.setColor(QPalette::Text, c);
    editor_->setPalette(pal);
}

void TextView::setTextAlignment(TextAlignment a)
{
    alignment_ = a;
    QTextOption opt = editor_->document()->defaultTextOption();
    // Only the horizontal part is kept; the document has no vertical alignment.
    opt.setAlignment(qtAlignment(a) & Qt::AlignHorizontal_Mask);
    editor_->document()->setDefaultTextOption(opt);
}

void TextView::setEditable(bool on)
{
    editable_ = on;
    // The Qt editor is made read-only as well, and turning editing off ends first-responder
    // status.
    editor_->setReadOnly(!on);
    if (!on)
        resignFirstResponder();
}

bool TextView::becomeFirstResponder()
{
    if (editing_)
        return true;
    // Being editable takes the place of the field's enabled check.
    if (!editable_ || !isWithinSight())   // out of sight, as for a field
        return false;
    QPointer<TextView> self(this);
    if (auto *d = delegate(); d && !d->textViewShouldBeginEditing(this))
        return false;
    if (!self)
        return false;
    // As for the field, one responder per window: if the other refuses to resign, this fails.
    if (Window *w = window())
        if (View *other = w->findFirstResponder(); other && other != this && !other->resignFirstResponder())
            return false;
    editing_ = true;
    editor_->setFocus(Qt::OtherFocusReason);
    if (auto *d = delegate())
        d->textViewDidBeginEditing(this);
    return true;
}

bool TextView::resignFirstResponder()
{
    if (!editing_)
        return true;
    QPointer<TextView> self(this);
    if (auto *d = delegate(); d && !d->textViewShouldEndEditing(this))
        return false;
    // A view deleted by the delegate's callback reports success.
    if (!self)
        return true;
    editing_ = false;
    editor_->clearFocus();
    if (auto *d = delegate())
        d->textViewDidEndEditing(this);
    return true;
}

int TextView::caretPosition() const { return editor_->textCursor().position(); }

void TextView::setCaretPosition(int position)
{
    QTextCursor c = editor_->textCursor();
    c.setPosition(std::clamp(position, 0, int(text().size())));
    editor_->setTextCursor(c);
}

Range TextView::selectedRange() const
{
    const QTextCursor c = editor_->textCursor();
    // The cursor's start and end are already ordered, so the length is end minus start.
    return rangeOf(c.selectionStart(), c.selectionEnd());
}

void TextView::setSelectedRange(Range r)
{
    const int n = int(text().size());
    QTextCursor c = editor_->textCursor();
    c.setPosition(std::clamp(r.location, 0, n));
    // The anchor is set at the location and the cursor moves to the end with KeepAnchor, selecting
    // from left to right.
    c.setPosition(std::clamp(r.end(), 0, n), QTextCursor::KeepAnchor);
    editor_->setTextCursor(c);
}

bool TextView::applyUserEdit(Range range, const QString &replacement)
{
    const QString before = text();
    range.location = std::clamp(range.location, 0, int(before.size()));
    range.length = std::clamp(range.length, 0, int(before.size()) - range.location);
    QPointer<TextView> self(this);
    if (auto *d = delegate(); d && !d->shouldChangeTextInRange(this, range, replacement))
        return false;
    if (!self)
        return false;
    // The range is clamped again to the text as it is after the delegate's callback, in case the
    // delegate changed it.
    const QString now = text();
    range.location = std::min(range.location, int(now.size()));
    range.length = std::min(range.length, int(now.size()) - range.location);
    QTextCursor c = editor_->textCursor();
    c.setPosition(range.location);
    c.setPosition(range.end(), QTextCursor::KeepAnchor);
    // Inserting over the selection leaves the cursor after the new text, which becomes the caret.
    c.insertText(replacement);
    editor_->setTextCursor(c);
    if (auto *d = delegate())
        d->textViewDidChange(this);
    return true;
}

bool TextView::insertText(const QString &text)
{
    return !text.isEmpty() && applyUserEdit(selectedRange(), text);
}

bool TextView::deleteBackward()
{
    Range r = selectedRange();
    // Same rule as the field: the selection, or one character before the caret, two units for a
    // surrogate pair.
    if (r.length == 0) {
        if (r.location == 0)
            return false;
        const int n = backwardLength(text(), r.location);
        r = Range{r.location - n, n};
    }
    return applyUserEdit(r, QString());
}

bool TextView::paste()
{
    const QString t = QApplication::clipboard()->text();
    return !t.isEmpty() && applyUserEdit(selectedRange(), t);
}

void TextView::layoutSubviews()
{
    // The editor fills the whole view.
    editor_->setGeometry(QRect(0, 0, int(width()), int(height())));
}

} // namespace kit

namespace kit {

// --- SearchBar --------------------------------------------------------------------------------

SearchBar::SearchBar(const QRectF &frame, View *parent)
    : View(frame.isEmpty() ? QRectF(frame.topLeft(), QSizeF(320, 44)) : frame, parent)
{
    // In the initializer, an empty frame became 320 by 44 at its origin.
    setBackgroundColor(QColor(201, 201, 206));
    // The field starts with no frame; layoutSubviews places it.
    field_ = new TextField(QRectF(), this);
    field_->setBorderStyle(TextBorderStyle::RoundedRect);
    field_->setFont(systemFont(14));
    field_->setClearButtonMode(TextFieldViewMode::WhileEditing);
    field_->setReturnKeyType(ReturnKeyType::Search);
    // The bar is its own field's delegate and passes the field's callbacks on to its own delegate.
    field_->setDelegate(this);
    // Only edits made through applyUserEdit and the clear button send EditingChanged, so setText
    // does not reach textDidChange.
    field_->addTarget(this, [this] {
        if (auto *d = delegate_.get())
            d->textDidChange(this, field_->text());
    }, ControlEvent::EditingChanged);
    cancel_ = new Button(QRectF(), this);
    cancel_->setTitle(QStringLiteral("取消"));
    cancel_->setTitleColor(QColor(0, 122, 255));
    cancel_->setHidden(true);
    cancel_->addTarget(this, [this] {
        if (auto *d = delegate_.get())
            d->searchBarCancelButtonClicked(this);
    });
    layoutSubviews();
}

void SearchBar::setText(const QString &text)
{
    // Goes through the field's setText, so no EditingChanged is sent and the delegate is not told
    // of the change.
    field_->setText(text);
}

void SearchBar::setShowsCancelButton(bool on)
{
    showsCancel_ = on;
    cancel_->setHidden(!on);
    layoutSubviews();
}

void SearchBar::layoutSubviews()
{
    // Example: 320 by 44 with the cancel button gives h = 28, a field at (8, 8) 244 wide that ends
    // at 252, and the button from 256 to 316.
    const qreal cancelW = showsCancel_ ? 60 : 0;
    // Keeps at least 4 points above and below the field: a bar 30 high gets a field 22 high.
    const qreal h = std::min(28.0, height() - 8);
    field_->setFrame(QRectF(8, (height() - h) / 2, width() - 16 - cancelW, h));
    cancel_->setFrame(QRectF(width() - cancelW - 4, 0, cancelW, height()));
}

bool SearchBar::textFieldShouldBeginEditing(TextField *)
{
    auto *d = delegate_.get();
    // With no delegate, editing may begin.
    return d ? d->searchBarShouldBeginEditing(this) : true;
}

void SearchBar::textFieldDidBeginEditing(TextField *)
{
    if (auto *d = delegate_.get())
        d->searchBarTextDidBeginEditing(this);
}

void SearchBar::textFieldDidEndEditing(TextField *)
{
    if (auto *d = delegate_.get())
        d->searchBarTextDidEndEditing(this);
}

bool SearchBar::textFieldShouldReturn(TextField *)
{
    if (auto *d = delegate_.get())
        d->searchBarSearchButtonClicked(this);
    // Always true, so the field then sends EditingDidEndOnExit; the field stays first responder
    // unless someone resigns it.
    return true;
}

} // namespace kit
