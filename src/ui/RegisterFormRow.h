#pragma once
// The 44-point rows of the form screens. A row is a white input area between two hairlines with a
// grey error strip behind it: when the screen finds the input wrong it puts the reason into the
// strip and shows it; the strip slides out below the row, the row grows by 44 points and the
// views listed as lying below the row move down with it.
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "ui/WidgetLoading.h"

#include <QPointer>
#include <functional>

// The text of an error strip: grey, centred, on the strip's colour.
class RegisterFormErrorReasonLabel : public kit::Label {
    Q_OBJECT
public:
    explicit RegisterFormErrorReasonLabel(const QRectF &frame, kit::View *parent = nullptr);
    RegisterFormErrorReasonLabel(const QRectF &frame, kit::View *parent, FromLayout) : kit::Label(frame, parent) {}
    void awakeFromNib() { setup(); }

private:
    void setup();
};

// A form field: grey placeholder centred vertically, grey text while disabled.
class RegisterFormTextField : public kit::TextField {
    Q_OBJECT
public:
    explicit RegisterFormTextField(const QRectF &frame, kit::View *parent = nullptr) : kit::TextField(frame, parent) {}
    RegisterFormTextField(const QRectF &frame, kit::View *parent, FromLayout) : kit::TextField(frame, parent) {}
    void awakeFromNib() {}
    // Black text when enabled, grey 140 when disabled.
    void setEnabled(bool on) override;
    void drawPlaceholderInRect(QPainter &painter, const QRectF &rect) override;
};

class RegisterFormRow : public kit::View {
    Q_OBJECT
public:
    explicit RegisterFormRow(const QRectF &frame, kit::View *parent = nullptr);
    RegisterFormRow(const QRectF &frame, kit::View *parent, FromLayout);
    void awakeFromNib() { setup(); }

    // The white input area where the row's own controls go; replacing it keeps it behind the lines.
    kit::View *formInputView() const { return formInputView_; }
    void setFormInputView(kit::View *view);
    // The strip behind the row; a replacement is placed where the strip now is.
    kit::View *errorView() const { return errorView_; }
    void setErrorView(kit::View *view);
    kit::Label *errorReasonLabel() const { return errorReasonLabel_; }

    // Which hairlines the row shows; each setter overwrites the others' lines (the last call wins).
    bool isFirstRow() const { return isFirstRow_; }
    void setIsFirstRow(bool on);
    bool isLastRow() const { return isLastRow_; }
    void setIsLastRow(bool on);
    bool isSingleRow() const { return isSingleRow_; }
    void setIsSingleRow(bool on);

    // What lies below the row and moves with the strip; elements that are not views are skipped.
    QList<QObject *> underViews() const;
    void setUnderViews(const QList<QObject *> &views);

    bool showingErrorView() const { return showingErrorView_; }
    kit::View *upperView() const { return upperView_; }
    kit::ImageView *topLineImageView() const { return topLineImageView_; }
    kit::ImageView *middleLineImageView() const { return middleLineImageView_; }

    // Slides the strip out in 0.3 s (nothing when it is already out); block runs inside the same
    // animation, so a screen grows its scroll content along.
    void showErrorViewWithBlock(const std::function<void()> &block);
    void showErrorView() { showErrorViewWithBlock({}); }
    // Slides it back (nothing when it is in).
    void hideErrorViewWithBlock(const std::function<void()> &block);
    void hideErrorView() { hideErrorViewWithBlock({}); }
    // For the follow-up of an edit, which a screen runs a moment after each change: the stamp is
    // taken at the change, and the follow-up hides the strip unless it was shown again since (the
    // check made when the editing ends has the last word, even when the last key's follow-up comes
    // after it).
    quint64 errorViewStamp() const { return showRequests_; }
    void hideErrorViewUnlessShownSince(quint64 stamp);

protected:
    // Builds the row; subclasses extend it after the base has run.
    virtual void setup();

private:
    void moveStrip(qreal dy, const std::function<void()> &block);

    QPointer<kit::View> upperView_;
    QPointer<kit::View> formInputView_;
    QPointer<kit::ImageView> topLineImageView_;
    QPointer<kit::ImageView> middleLineImageView_;
    QPointer<kit::View> errorView_;
    QPointer<kit::Label> errorReasonLabel_;
    QList<QPointer<QObject>> underViews_;
    bool isFirstRow_ = false;
    bool isLastRow_ = false;
    bool isSingleRow_ = false;
    bool showingErrorView_ = false;
    quint64 showRequests_ = 0;   // every request to show, also while the strip is already out
};

// A row with one text field.
class RegisterFormRowDefault : public RegisterFormRow {
    Q_OBJECT
public:
    explicit RegisterFormRowDefault(const QRectF &frame, kit::View *parent = nullptr);
    RegisterFormRowDefault(const QRectF &frame, kit::View *parent, FromLayout);

    kit::ScrollView *textFieldWrapper() const { return textFieldWrapper_; }
    RegisterFormTextField *textField() const { return textField_; }

protected:
    void setup() override;

private:
    void setupField();
    QPointer<kit::ScrollView> textFieldWrapper_;
    QPointer<RegisterFormTextField> textField_;
};

// A row with a grey title on the left and a text field after it; the field follows the title's
// width, and a tap anywhere on the row puts the cursor into the field.
class RegisterFormLeftLabelRow : public RegisterFormRow {
    Q_OBJECT
public:
    explicit RegisterFormLeftLabelRow(const QRectF &frame, kit::View *parent = nullptr);
    RegisterFormLeftLabelRow(const QRectF &frame, kit::View *parent, FromLayout);

    kit::Label *leftLabel() const { return leftLabel_; }
    kit::ScrollView *textFieldWrapper() const { return textFieldWrapper_; }
    RegisterFormTextField *textField() const { return textField_; }

protected:
    void setup() override;

private:
    void setupLabelAndField();
    void layoutForLabelText(const QString &text);
    QPointer<kit::Label> leftLabel_;
    QPointer<kit::ScrollView> textFieldWrapper_;
    QPointer<RegisterFormTextField> textField_;
};

// A button over the whole input area of a row, for a value chosen on another page (region, scope,
// MCC, bank, branch): the title left-aligned, grey while disabled; while enabled in the given
// colour, grey by default (the row's placeholder).
kit::Button *makeRowButton(RegisterFormRow *row, const QString &title, qreal fontSize = 17,
                           const QColor &titleColour = Palette::secondaryText());
