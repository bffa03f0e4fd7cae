#pragma once
// Text fields of the app's forms: the indented field with its check and error marks, and the
// field whose placeholder is a centred grey line.
#include "platform/ui/ImageView.h"
#include "platform/ui/TextField.h"
#include "ui/WidgetLoading.h"

#include <QPointer>

class CustomIndentTextField : public kit::TextField {
    Q_OBJECT
public:
    explicit CustomIndentTextField(const QRectF &frame, kit::View *parent = nullptr);
    CustomIndentTextField(const QRectF &frame, kit::View *parent, FromLayout);
    void awakeFromNib() { setup(); }

    // "textField_bg" and "textField_bg_hl", both resizable with backgroundCapInsets().
    static QImage normalBackgroundImage();
    static QImage selectedBackgroundImage();
    static kit::EdgeInsets backgroundCapInsets() { return kit::EdgeInsets{14, 14, 14, 14}; }
    // Selected fields show the highlighted background.
    void setSelected(bool on) override;

    // Made on first use.
    kit::ImageView *checkMarkView();
    kit::ImageView *borderImageView();
    kit::ImageView *errorMarkImageView();

    // Disabled, in a muted blue text, with a check mark.
    void setDisableAndAddCheckMark();
    void addErrorHightLight();
    void removeErrorHighLight();

    // Text 10 points in from the left; a disabled field leaves room for its check mark and an
    // editing one for the clear button.
    QRectF textRectForBounds(const QRectF &bounds) const override;
    QRectF placeholderRectForBounds(const QRectF &bounds) const override;
    QRectF editingRectForBounds(const QRectF &bounds) const override;
    void drawPlaceholderInRect(QPainter &painter, const QRectF &rect) override;

private:
    void setup();
    kit::ImageView *markView(QPointer<kit::ImageView> &slot, const QString &image);

    QPointer<kit::ImageView> checkMarkView_;
    QPointer<kit::ImageView> borderImageView_;
    QPointer<kit::ImageView> errorMarkImageView_;
};

class CommonUITextField : public kit::TextField {
    Q_OBJECT
public:
    explicit CommonUITextField(const QRectF &frame, kit::View *parent = nullptr) : kit::TextField(frame, parent) {}
    CommonUITextField(const QRectF &frame, kit::View *parent, FromLayout) : kit::TextField(frame, parent) {}
    void awakeFromNib() {}
    // A grey (white 0.7) placeholder in the field's font and alignment, centred vertically.
    void drawPlaceholderInRect(QPainter &painter, const QRectF &rect) override;
};
