#include "platform/ui/Label.h"

#include "platform/Paths.h"

#include <QDebug>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace kit {

namespace {
// The interface font: found through the bundle's font configuration when the app uses it,
// otherwise registered with Qt here. Text it lacks falls back to the full CJK font, then to
// DejaVu Sans.
bool interfaceFontAvailable()
{
    if (QFontDatabase::hasFamily(QStringLiteral("Miravo Sans")))
        return true;
    bool found = false;
    for (const QString &file : {QStringLiteral("fonts/MiravoSans-Regular.ttf"), QStringLiteral("fonts/MiravoSans-Bold.ttf")}) {
        const QString path = Paths::bundleFile(file);
        if (path.isEmpty() || QFontDatabase::addApplicationFont(path) < 0)
            qWarning() << "kit: interface font" << file << "not found; the full CJK font is used";
        else
            found = true;
    }
    return found;
}

QFont makeFont(qreal size, bool bold)
{
    // Qt skips a family it does not have, so without the interface font the full one is used.
    [[maybe_unused]] static const bool interfaceFont = interfaceFontAvailable();
    QFont f(QStringLiteral("Miravo Sans"));
    f.setFamilies({QStringLiteral("Miravo Sans"), QStringLiteral("Noto Sans CJK SC"), QStringLiteral("DejaVu Sans")});
    f.setPixelSize(std::max(1, int(std::lround(size))));
    f.setBold(bold);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}
} // namespace

QFont systemFont(qreal pointSize) { return makeFont(pointSize, false); }
QFont boldSystemFont(qreal pointSize) { return makeFont(pointSize, true); }

// --- AttributedString --------------------------------------------------------------------------

void AttributedString::setColor(const QColor &color, Range range)
{
    Run r;
    r.range = range;
    r.color = color;
    runs_.append(r);
}

void AttributedString::setFont(const QFont &font, Range range)
{
    Run r;
    r.range = range;
    r.font = font;
    runs_.append(r);
}

void AttributedString::setUnderline(bool on, Range range)
{
    Run r;
    r.range = range;
    r.underline = on;
    runs_.append(r);
}

void AttributedString::append(const AttributedString &other)
{
    const int shift = length();
    text_ += other.text_;
    for (Run r : other.runs_) {
        r.range.location += shift;
        runs_.append(r);
    }
}

QColor AttributedString::colorAt(int index) const
{
    QColor c;
    for (const Run &r : runs_)
        if (r.color.isValid() && index >= r.range.location && index < r.range.end())
            c = r.color;   // later runs win
    return c;
}

// --- Label ------------------------------------------------------------------------------------

namespace {
// The lines of a label as last drawn, each shaped and laid out once: a label drawn again
// (scrolled, uncovered, repainted) with the same text, font and width draws them as they are.
// It lives as a child object of its label and is found by its type.
class DrawnText : public QObject {
public:
    explicit DrawnText(QObject *label) : QObject(label) {}
    struct Key {
        qreal width = -1;
        int lines = -1;
        LineBreakMode lineBreak = LineBreakMode::TruncateTail;
        bool adjustsFont = false;
        qreal minimumFontSize = 0;
        bool operator==(const Key &) const = default;
    };
    struct Line {
        std::unique_ptr<QTextLayout> layout;
        qreal width = 0;
    };
    bool valid = false;
    Key key;
    qreal lineHeight = 0;
    std::vector<Line> lines;
};

DrawnText *drawnTextOf(const QObject *label)
{
    for (QObject *child : label->children())
        if (auto *drawn = dynamic_cast<DrawnText *>(child))
            return drawn;
    return nullptr;
}

// The text, its ranges or its font changed: the lines are laid out anew when next drawn.
void forgetDrawnText(const QObject *label)
{
    if (DrawnText *drawn = drawnTextOf(label)) {
        drawn->valid = false;
        drawn->lines.clear();
    }
}
} // namespace

Label::Label(const QRectF &frame, View *parent) : View(frame, parent), font_(systemFont(17))
{
    setUserInteractionEnabled(false);
}

void Label::setText(const QString &text)
{
    if (text == attributed_.string() && attributed_.runs().isEmpty()) {
        // The same plain text again (a reused row showing what it showed): nothing to lay out.
        emit textChanged(attributed_.string());
        return;
    }
    attributed_ = AttributedString(text);
    forgetDrawnText(this);
    update();
    emit textChanged(attributed_.string());
}

void Label::setAttributedText(const AttributedString &text)
{
    attributed_ = text;
    forgetDrawnText(this);
    update();
    emit textChanged(attributed_.string());
}

void Label::setFont(const QFont &font)
{
    if (font == font_)
        return;
    font_ = font;
    forgetDrawnText(this);
    update();
}

void Label::setTextColor(const QColor &color)
{
    color_ = color;
    update();
}

void Label::setTextAlignment(TextAlignment a)
{
    alignment_ = a;
    update();
}

void Label::setNumberOfLines(int n)
{
    lines_ = std::max(0, n);
    update();
}

void Label::setLineBreakMode(LineBreakMode m)
{
    lineBreak_ = m;
    update();
}

// Breaks the text into lines of at most width (0: unbounded); returns (text, width) per line.
// The last allowed line is elided when the text does not fit and the mode truncates.
QList<QPair<QString, qreal>> Label::layoutLines(qreal width, const QFont &font, int maxLines) const
{
    QList<QPair<QString, qreal>> out;
    const QString &text = attributed_.string();
    const QFontMetricsF fm(font);
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    const bool truncates = lineBreak_ == LineBreakMode::TruncateTail || lineBreak_ == LineBreakMode::TruncateHead ||
                           lineBreak_ == LineBreakMode::TruncateMiddle;
    const bool singleLine = maxLines == 1;
    for (int pi = 0; pi < paragraphs.size(); ++pi) {
        const QString &para = paragraphs.at(pi);
        if (singleLine || width <= 0) {
            out.append({para, fm.horizontalAdvance(para)});
        } else {
            QTextLayout layout(para, font);
            QTextOption opt;
            opt.setWrapMode(lineBreak_ == LineBreakMode::CharWrap ? QTextOption::WrapAnywhere
                                                                  : QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout.setTextOption(opt);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(width);
                out.append({para.mid(line.textStart(), line.textLength()), line.naturalTextWidth()});
            }
            layout.endLayout();
            if (para.isEmpty() && out.isEmpty())
                out.append({QString(), 0});
        }
        if (singleLine)
            break;
    }
    bool cut = false;
    if (maxLines > 0 && out.size() > maxLines) {
        // Join what does not fit into the last line so that it is elided.
        QString rest;
        for (int i = maxLines - 1; i < out.size(); ++i)
            rest += out.at(i).first;
        out = out.mid(0, maxLines);
        out.last().first = rest;
        cut = true;
    }
    if (singleLine && paragraphs.size() > 1)
        cut = true;
    if (width > 0 && !out.isEmpty()) {
        auto &last = out.last();
        // A line's width was measured above unless lines were joined for elision.
        if (truncates && (cut || (singleLine ? last.second : fm.horizontalAdvance(last.first)) > width)) {
            const Qt::TextElideMode mode = lineBreak_ == LineBreakMode::TruncateHead   ? Qt::ElideLeft
                                           : lineBreak_ == LineBreakMode::TruncateMiddle ? Qt::ElideMiddle
                                                                                         : Qt::ElideRight;
            QString shown = fm.elidedText(last.first, mode, width);
            if (cut && shown == last.first && !shown.endsWith(QChar(0x2026)))
                shown = fm.elidedText(last.first + QStringLiteral("\u2026\u2026"), mode, width);
            last.first = shown;
            last.second = fm.horizontalAdvance(shown);
        }
    }
    return out;
}

QSizeF Label::sizeThatFits(const QSizeF &size) const
{
    const qreal width = size.width() > 0 ? size.width() : 0;
    const QString &text = attributed_.string();
    if (measured_ && measured_->width == width && measured_->lines == lines_ && measured_->lineBreak == lineBreak_ &&
        measured_->text == text && measured_->font == font_)
        return measured_->size;
    const QFontMetricsF fm(font_);
    const auto lines = layoutLines(width, font_, lines_);
    qreal w = 0;
    for (const auto &l : lines)
        w = std::max(w, l.second);
    const QSizeF fits(std::ceil(w), std::ceil(fm.lineSpacing() * std::max<qsizetype>(1, lines.size())));
    measured_ = MeasuredSize{text, font_, width, lines_, lineBreak_, fits};
    return fits;
}

QStringList Label::visibleLines() const
{
    QFont f = font_;
    QStringList out;
    for (const auto &l : layoutLines(width(), f, lines_))
        out.append(l.first);
    return out;
}

void Label::drawRect(QPainter &painter, const QRectF &rect)
{
    if (attributed_.isEmpty())
        return;
    const DrawnText::Key key{rect.width(), lines_, lineBreak_, adjustsFont_, minimumFontSize_};
    DrawnText *drawn = drawnTextOf(this);
    if (!drawn)
        drawn = new DrawnText(this);
    if (!drawn->valid || !(drawn->key == key)) {
        drawn->lines.clear();
        drawn->key = key;
        QFont font = font_;
        if (adjustsFont_ && lines_ == 1) {
            const qreal minSize = minimumFontSize_ > 0 ? minimumFontSize_ : font.pixelSize() * 0.5;
            while (font.pixelSize() > minSize &&
                   QFontMetricsF(font).horizontalAdvance(attributed_.string()) > rect.width())
                font.setPixelSize(font.pixelSize() - 1);
        }
        drawn->lineHeight = QFontMetricsF(font).lineSpacing();
        const QString &full = attributed_.string();
        // One line of text shaped with the runs that fall on it (base: where it starts in the text),
        // its glyphs kept for every later paint.
        auto shaped = [&](const QString &text, int base) {
            auto tl = std::make_unique<QTextLayout>(text, font);
            tl->setCacheEnabled(true);
            QList<QTextLayout::FormatRange> formats;
            for (const auto &run : attributed_.runs()) {
                const int a = std::max(run.range.location - base, 0);
                const int b = std::min(run.range.end() - base, int(text.size()));
                if (b <= a)
                    continue;
                QTextLayout::FormatRange fr;
                fr.start = a;
                fr.length = b - a;
                if (run.color.isValid())
                    fr.format.setForeground(run.color);
                if (run.font)
                    fr.format.setFont(*run.font);
                if (run.underline)
                    fr.format.setFontUnderline(true);
                formats.append(fr);
            }
            tl->setFormats(formats);
            tl->beginLayout();
            QTextLine tline = tl->createLine();
            if (tline.isValid())
                tline.setLineWidth(1e6);
            tl->endLayout();
            return tl;
        };
        const bool truncates = lineBreak_ == LineBreakMode::TruncateTail || lineBreak_ == LineBreakMode::TruncateHead ||
                               lineBreak_ == LineBreakMode::TruncateMiddle;
        const auto &runs = attributed_.runs();
        const bool oneFont = std::none_of(runs.begin(), runs.end(), [](const AttributedString::Run &r) { return r.font.has_value(); });
        if (lines_ == 1 && oneFont && !full.contains(QLatin1Char('\n'))) {
            // A single line in one font that needs no cutting (most labels): shaped once and
            // measured from its own layout, which gives the same advance as the font's metrics.
            auto tl = shaped(full, 0);
            const qreal advance = tl->lineCount() > 0 ? tl->lineAt(0).horizontalAdvance() : 0;
            if (!truncates || rect.width() <= 0 || advance <= rect.width())
                drawn->lines.push_back({std::move(tl), advance});
        }
        if (drawn->lines.empty()) {
            // Characters of the full text, to map each line's runs back to their ranges.
            int cursor = 0;
            for (const auto &line : layoutLines(rect.width(), font, lines_)) {
                const int start = int(full.indexOf(line.first.left(1), cursor));
                const int base = line.first.isEmpty() || start < 0 ? cursor : start;
                drawn->lines.push_back({shaped(line.first, base), line.second});
                cursor = base + int(line.first.size());
            }
        }
        drawn->valid = true;
    }
    const qreal lineH = drawn->lineHeight;
    qreal y = rect.top() + (rect.height() - lineH * qreal(drawn->lines.size())) / 2;   // centred vertically, like the platform
    QColor color = highlighted_ && highlightedColor_.isValid() ? highlightedColor_ : color_;
    if (!enabled_)
        color.setAlphaF(color.alphaF() * 0.45);
    for (const DrawnText::Line &line : drawn->lines) {
        qreal x = rect.left();
        switch (alignment_) {
        case TextAlignment::Center: x += (rect.width() - line.width) / 2; break;
        case TextAlignment::Right: x += rect.width() - line.width; break;
        default: break;
        }
        if (shadowColor_.isValid() && shadowColor_.alpha() > 0) {
            painter.setPen(shadowColor_);
            line.layout->draw(&painter, QPointF(x + shadowOffset_.width(), y + shadowOffset_.height()));
        }
        painter.setPen(color);
        line.layout->draw(&painter, QPointF(x, y));
        y += lineH;
    }
}

} // namespace kit
