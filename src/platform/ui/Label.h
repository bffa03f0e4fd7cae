#pragma once
// A text label (UILabel): plain or attributed text, font, colour, alignment, line count.
// Labels pass touches through (user interaction off) unless it is switched on.
#include "platform/ui/View.h"
#include <QFont>
#include <optional>

namespace kit {

// Horizontal text alignment (NSTextAlignment).
enum class TextAlignment { Left, Center, Right, Justified, Natural };

// How text that does not fit is cut (NSLineBreakMode).
enum class LineBreakMode { WordWrap, CharWrap, Clip, TruncateHead, TruncateTail, TruncateMiddle };

// The system fonts by point size: the interface font "Miravo Sans" (see Fonts.h), falling back to
// Noto Sans CJK SC and DejaVu Sans for characters it lacks.
QFont systemFont(qreal pointSize);
QFont boldSystemFont(qreal pointSize);

// Text with ranges of colour and font (NSAttributedString, as far as the screens use it).
class AttributedString {
public:
    struct Run {
        Range range;
        QColor color;          // invalid: the label's colour
        std::optional<QFont> font;
        bool underline = false;
    };
    AttributedString() = default;
    AttributedString(QString text) : text_(std::move(text)) {}   // NOLINT: implicit by design
    const QString &string() const { return text_; }
    int length() const { return int(text_.size()); }
    void setColor(const QColor &color, Range range);
    void setFont(const QFont &font, Range range);
    void setUnderline(bool on, Range range);
    void append(const AttributedString &other);
    const QList<Run> &runs() const { return runs_; }
    // The colour in force at character index (invalid when none set there).
    QColor colorAt(int index) const;
    bool isEmpty() const { return text_.isEmpty(); }

private:
    QString text_;
    QList<Run> runs_;
};

class Label : public View {
    Q_OBJECT
public:
    explicit Label(const QRectF &frame = QRectF(), View *parent = nullptr);
    explicit Label(View *parent) : Label(QRectF(), parent) {}

    QString text() const { return attributed_.string(); }
    void setText(const QString &text);                 // clears attributed runs
    AttributedString attributedText() const { return attributed_; }
    void setAttributedText(const AttributedString &text);
    QFont font() const { return font_; }
    void setFont(const QFont &font);
    QColor textColor() const { return color_; }
    void setTextColor(const QColor &color);
    QColor highlightedTextColor() const { return highlightedColor_; }
    void setHighlightedTextColor(const QColor &c) { highlightedColor_ = c; update(); }
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool on) { highlighted_ = on; update(); }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool on) { enabled_ = on; update(); }
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment a);
    // 1 by default; 0 means as many lines as needed.
    int numberOfLines() const { return lines_; }
    void setNumberOfLines(int n);
    LineBreakMode lineBreakMode() const { return lineBreak_; }
    void setLineBreakMode(LineBreakMode m);
    bool adjustsFontSizeToFitWidth() const { return adjustsFont_; }
    void setAdjustsFontSizeToFitWidth(bool on) { adjustsFont_ = on; update(); }
    qreal minimumFontSize() const { return minimumFontSize_; }
    void setMinimumFontSize(qreal s) { minimumFontSize_ = s; }
    QColor shadowColor() const { return shadowColor_; }
    void setShadowColor(const QColor &c) { shadowColor_ = c; update(); }
    QSizeF shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(const QSizeF &s) { shadowOffset_ = s; update(); }

    QSizeF sizeThatFits(const QSizeF &size) const override;
    // The lines the text is broken into at the current width (for tests and layout).
    QStringList visibleLines() const;
    void drawRect(QPainter &painter, const QRectF &rect) override;

signals:
    // The text was set (setText, setAttributedText); views that lay out after a label's text observe it.
    void textChanged(const QString &text);

private:
    struct Layout;
    QList<QPair<QString, qreal>> layoutLines(qreal width, const QFont &font, int maxLines) const;

    AttributedString attributed_;
    QFont font_;
    QColor color_ = Qt::black;
    QColor highlightedColor_;
    bool highlighted_ = false;
    bool enabled_ = true;
    TextAlignment alignment_ = TextAlignment::Left;
    int lines_ = 1;
    LineBreakMode lineBreak_ = LineBreakMode::TruncateTail;
    bool adjustsFont_ = false;
    qreal minimumFontSize_ = 0;
    QColor shadowColor_;
    QSizeF shadowOffset_{0, -1};
    // The last size measured: buttons ask again on every change of state, mostly for the same text.
    struct MeasuredSize {
        QString text;
        QFont font;
        qreal width = -1;
        int lines = -1;
        LineBreakMode lineBreak = LineBreakMode::TruncateTail;
        QSizeF size;
    };
    mutable std::optional<MeasuredSize> measured_;
};

} // namespace kit
