#pragma once
// Text entry: the one-line field (UITextField) and the multi-line text view (UITextView).
//
// Every change a user makes (typing a character at the caret, pasting, deleting backward,
// the clear button) goes through the delegate first: shouldChangeCharactersInRange(field, range,
// replacement) may refuse it, in which case text and caret stay as they were. A delegate that
// refuses may set the text and caret itself (setText, setCaretPosition) - the usual way to
// format as the user types. Setting text in code never asks the delegate.
#include "platform/ui/Button.h"
#include <QFont>

class QLineEdit;
class QPlainTextEdit;

namespace kit {

// The height of the number pad a phone shows at the bottom of the screen while a number is typed.
// A desktop shows none, but screens that place controls just above it keep that place free, so
// that the same layout holds on a phone.
constexpr qreal NumberPadHeight = 216;

enum class KeyboardType { Default, ASCIICapable, NumbersAndPunctuation, URL, NumberPad, PhonePad, NamePhonePad, EmailAddress, DecimalPad };
enum class ReturnKeyType { Default, Go, Google, Join, Next, Route, Search, Send, Yahoo, Done, EmergencyCall };
enum class TextFieldViewMode { Never, WhileEditing, UnlessEditing, Always };
enum class TextBorderStyle { None, Line, Bezel, RoundedRect };

class TextField;
class TextView;

class TextFieldDelegate : public Protocol {
public:
    virtual bool textFieldShouldBeginEditing(TextField *) { return true; }
    virtual void textFieldDidBeginEditing(TextField *) {}
    virtual bool textFieldShouldEndEditing(TextField *) { return true; }
    virtual void textFieldDidEndEditing(TextField *) {}
    // range: the characters replaced (UTF-16 units); replacement: the new text ("" for a deletion).
    virtual bool shouldChangeCharactersInRange(TextField *, Range /*range*/, const QString & /*replacement*/) { return true; }
    virtual bool textFieldShouldClear(TextField *) { return true; }
    virtual bool textFieldShouldReturn(TextField *) { return true; }
};

class TextField : public Control {
    Q_OBJECT
public:
    explicit TextField(const QRectF &frame = QRectF(), View *parent = nullptr);
    explicit TextField(View *parent) : TextField(QRectF(), parent) {}
    ~TextField() override;

    QString text() const;
    void setText(const QString &text);               // caret goes to the end; no delegate call
    QString placeholder() const { return placeholder_; }
    void setPlaceholder(const QString &p) { placeholder_ = p; update(); }
    QFont font() const;
    void setFont(const QFont &font);
    QColor textColor() const { return textColor_; }
    void setTextColor(const QColor &c);
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment a);
    TextBorderStyle borderStyle() const { return border_; }
    void setBorderStyle(TextBorderStyle s) { border_ = s; update(); }
    // A background image drawn behind the text (stretched by its caps).
    void setBackground(const QImage &image, const EdgeInsets &caps = {});
    void setDisabledBackground(const QImage &image, const EdgeInsets &caps = {});
    // A secure field shows marks for its text; the first edit after it begins editing (a typed
    // character, a deletion, a paste) replaces the whole text, wherever the caret stands, since
    // the user cannot see what the marks stand for.
    bool isSecureTextEntry() const { return secure_; }
    void setSecureTextEntry(bool on);
    KeyboardType keyboardType() const { return keyboard_; }
    // The keyboard decides which characters can be typed: the number pad types digits only,
    // the phone pad digits, "+", "*" and "#", the decimal pad digits and ".".
    void setKeyboardType(KeyboardType t) { keyboard_ = t; }
    ReturnKeyType returnKeyType() const { return returnKey_; }
    void setReturnKeyType(ReturnKeyType t) { returnKey_ = t; }
    TextFieldViewMode clearButtonMode() const { return clearMode_; }
    void setClearButtonMode(TextFieldViewMode m);
    bool clearsOnBeginEditing() const { return clearsOnBegin_; }
    void setClearsOnBeginEditing(bool on) { clearsOnBegin_ = on; }
    void setAutocorrectionEnabled(bool) {}
    void setAutocapitalizationEnabled(bool) {}
    View *leftView() const { return leftView_; }
    void setLeftView(View *view);                    // takes it as a subview
    TextFieldViewMode leftViewMode() const { return leftMode_; }
    void setLeftViewMode(TextFieldViewMode m) { leftMode_ = m; setNeedsLayout(); }
    View *rightView() const { return rightView_; }
    void setRightView(View *view);
    TextFieldViewMode rightViewMode() const { return rightMode_; }
    void setRightViewMode(TextFieldViewMode m) { rightMode_ = m; setNeedsLayout(); }
    // A view shown in place of the system keyboard (custom key panels); not owned when null.
    View *inputView() const { return inputView_; }
    void setInputView(View *v) { inputView_ = v; }

    TextFieldDelegate *delegate() const { return delegate_.get(); }
    void setDelegate(TextFieldDelegate *d) { delegate_.reset(d); }

    bool isEditing() const { return editing_; }
    bool isFirstResponder() const override { return editing_; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    // The caret and selection, in UTF-16 units.
    int caretPosition() const;
    void setCaretPosition(int position);
    Range selectedRange() const;
    void setSelectedRange(Range r);

    // The user's edits (UIKeyInput), each asking the delegate first. Return true when applied.
    bool insertText(const QString &text);             // replaces the selection, at the caret
    // A key typed on the field's keyboard: like insertText, but only characters that keyboard has.
    bool insertTextFromKeyboard(const QString &text);
    bool deleteBackward();                            // the selection, or the character before the caret
    bool paste();                                     // the clipboard's text, like insertText
    bool hasText() const { return !text().isEmpty(); }
    // The clear button (asks textFieldShouldClear).
    bool clearFromButton();
    // The return key (asks textFieldShouldReturn, then fires EditingDidEndOnExit).
    void returnKeyPressed();

    // Layout hooks, overridable like UIKit's rect methods (bounds in points).
    virtual QRectF textRectForBounds(const QRectF &bounds) const;
    virtual QRectF editingRectForBounds(const QRectF &bounds) const;
    virtual QRectF placeholderRectForBounds(const QRectF &bounds) const;
    virtual QRectF leftViewRectForBounds(const QRectF &bounds) const;
    virtual QRectF rightViewRectForBounds(const QRectF &bounds) const;
    virtual QRectF clearButtonRectForBounds(const QRectF &bounds) const;
    // Draws the placeholder when the field is empty; default grey (white 0.7), the field's font.
    virtual void drawPlaceholderInRect(QPainter &painter, const QRectF &rect);

    void layoutSubviews() override;
    void drawRect(QPainter &painter, const QRectF &rect) override;
    void setEnabled(bool on) override;
    // The Qt editor inside (for tests and focus handling only).
    QLineEdit *editor() const { return editor_; }

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    bool applyUserEdit(Range range, const QString &replacement, int caretAfter);
    bool keyAllows(const QString &text) const;
    bool showsMode(TextFieldViewMode m) const;
    void updateClearButton();

    QLineEdit *editor_ = nullptr;
    QFont font_;   // the text's font (a secure field's editor draws its marks from another)
    Button *clearButton_ = nullptr;
    QPointer<View> leftView_, rightView_;
    QPointer<View> inputView_;
    WeakDelegate<TextFieldDelegate> delegate_;
    QString placeholder_;
    QColor textColor_ = Qt::black;
    TextAlignment alignment_ = TextAlignment::Left;
    TextBorderStyle border_ = TextBorderStyle::None;
    QImage background_, disabledBackground_;
    EdgeInsets backgroundCaps_, disabledCaps_;
    bool secure_ = false;
    bool replacesOnEdit_ = false;   // a secure field's first edit since it began editing
    bool editing_ = false;
    bool clearsOnBegin_ = false;
    KeyboardType keyboard_ = KeyboardType::Default;
    ReturnKeyType returnKey_ = ReturnKeyType::Default;
    TextFieldViewMode clearMode_ = TextFieldViewMode::Never;
    TextFieldViewMode leftMode_ = TextFieldViewMode::Never;
    TextFieldViewMode rightMode_ = TextFieldViewMode::Never;
};

class TextViewDelegate : public Protocol {
public:
    virtual bool textViewShouldBeginEditing(TextView *) { return true; }
    virtual void textViewDidBeginEditing(TextView *) {}
    virtual bool textViewShouldEndEditing(TextView *) { return true; }
    virtual void textViewDidEndEditing(TextView *) {}
    // "\n" is the return key.
    virtual bool shouldChangeTextInRange(TextView *, Range /*range*/, const QString & /*replacement*/) { return true; }
    virtual void textViewDidChange(TextView *) {}
};

class TextView : public View {
    Q_OBJECT
public:
    explicit TextView(const QRectF &frame = QRectF(), View *parent = nullptr);
    explicit TextView(View *parent) : TextView(QRectF(), parent) {}

    QString text() const;
    void setText(const QString &text);
    QFont font() const;
    void setFont(const QFont &font);
    QColor textColor() const { return textColor_; }
    void setTextColor(const QColor &c);
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment a);
    bool isEditable() const { return editable_; }
    void setEditable(bool on);
    KeyboardType keyboardType() const { return keyboard_; }
    void setKeyboardType(KeyboardType t) { keyboard_ = t; }
    ReturnKeyType returnKeyType() const { return returnKey_; }
    void setReturnKeyType(ReturnKeyType t) { returnKey_ = t; }
    TextViewDelegate *delegate() const { return delegate_.get(); }
    void setDelegate(TextViewDelegate *d) { delegate_.reset(d); }

    bool isFirstResponder() const override { return editing_; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    int caretPosition() const;
    void setCaretPosition(int position);
    Range selectedRange() const;
    void setSelectedRange(Range r);
    bool insertText(const QString &text);
    bool deleteBackward();
    bool paste();

    void layoutSubviews() override;
    QPlainTextEdit *editor() const { return editor_; }

private:
    bool applyUserEdit(Range range, const QString &replacement);
    QPlainTextEdit *editor_ = nullptr;
    WeakDelegate<TextViewDelegate> delegate_;
    QColor textColor_ = Qt::black;
    TextAlignment alignment_ = TextAlignment::Left;
    KeyboardType keyboard_ = KeyboardType::Default;
    ReturnKeyType returnKey_ = ReturnKeyType::Default;
    bool editable_ = true;
    bool editing_ = false;
};

class SearchBar;

class SearchBarDelegate : public Protocol {
public:
    virtual bool searchBarShouldBeginEditing(SearchBar *) { return true; }
    virtual void searchBarTextDidBeginEditing(SearchBar *) {}
    virtual void searchBarTextDidEndEditing(SearchBar *) {}
    virtual void textDidChange(SearchBar *, const QString & /*searchText*/) {}
    // The keyboard's search key.
    virtual void searchBarSearchButtonClicked(SearchBar *) {}
    virtual void searchBarCancelButtonClicked(SearchBar *) {}
};

// A search field on a grey bar (UISearchBar): text, placeholder, and the search key.
class SearchBar : public View, private TextFieldDelegate {
    Q_OBJECT
public:
    explicit SearchBar(const QRectF &frame = QRectF(), View *parent = nullptr);
    QString text() const { return field_->text(); }
    void setText(const QString &text);
    QString placeholder() const { return field_->placeholder(); }
    void setPlaceholder(const QString &p) { field_->setPlaceholder(p); }
    SearchBarDelegate *delegate() const { return delegate_.get(); }
    void setDelegate(SearchBarDelegate *d) { delegate_.reset(d); }
    void setAutocorrectionEnabled(bool) {}
    void setAutocapitalizationEnabled(bool) {}
    bool showsCancelButton() const { return showsCancel_; }
    void setShowsCancelButton(bool on);
    // The field inside (tests type into it; the search key is its return key).
    TextField *textField() const { return field_; }
    bool isFirstResponder() const override { return field_->isFirstResponder(); }
    bool becomeFirstResponder() override { return field_->becomeFirstResponder(); }
    bool resignFirstResponder() override { return field_->resignFirstResponder(); }
    void layoutSubviews() override;

private:
    bool textFieldShouldBeginEditing(TextField *) override;
    void textFieldDidBeginEditing(TextField *) override;
    void textFieldDidEndEditing(TextField *) override;
    bool textFieldShouldReturn(TextField *) override;
    TextField *field_;
    Button *cancel_;
    WeakDelegate<SearchBarDelegate> delegate_;
    bool showsCancel_ = false;
};

} // namespace kit
