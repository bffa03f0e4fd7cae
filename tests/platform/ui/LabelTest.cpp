// Labels: line breaking, truncation, sizing and coloured ranges.
#include "UiFixture.h"
#include "../ChildProcess.h"

#include "platform/Paths.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Label.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QTemporaryDir>
#include <cstdio>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QRawFont>
#include <QTextLayout>

using namespace kit;

namespace {
// Counts every pixel for which pred holds, scanning row by row.
int pixelsLike(const QImage &img, const std::function<bool(QColor)> &pred)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += pred(img.pixelColor(x, y)) ? 1 : 0;
    return n;
}
// The thresholds leave room for antialiased edges: pure red (255, 0, 0) passes, while white, black
// and grey all fail.
bool reddish(QColor c) { return c.red() > 180 && c.green() < 110 && c.blue() < 110; }
} // namespace

TEST_F(UiTest, LabelBreaksLinesAndTruncatesTheLastOne)
{
    auto *l = new Label(QRectF(0, 0, 120, 60), window.get());
    l->setFont(systemFont(14));
    l->setText(QStringLiteral("商户营业执照注册号与组织机构代码证号须与证件上的号码一致"));
    // One line by default: cut at the end with an ellipsis.
    ASSERT_EQ(l->visibleLines().size(), 1);
    // U+2026 is the single-character ellipsis.
    EXPECT_TRUE(l->visibleLines().first().endsWith(QChar(0x2026)));
    l->setNumberOfLines(2);
    const QStringList two = l->visibleLines();
    ASSERT_EQ(two.size(), 2);
    EXPECT_FALSE(two.first().endsWith(QChar(0x2026)));
    EXPECT_TRUE(two.last().endsWith(QChar(0x2026)));
    // Zero lines means no limit.
    l->setNumberOfLines(0);
    const QStringList all = l->visibleLines();
    EXPECT_GT(all.size(), 2);
    // The text has no spaces or line breaks, so the lines joined with nothing between them must
    // give back every character.
    EXPECT_EQ(all.join(QString()), l->text());   // nothing lost when lines are unlimited
    // The size that fits grows with the lines.
    const QSizeF many = l->sizeThatFits(QSizeF(120, 0));
    EXPECT_LE(many.width(), 120);
    EXPECT_NEAR(many.height(), all.size() * QFontMetricsF(l->font()).lineSpacing(), 1.0);
    // Explicit line breaks start new lines.
    l->setText(QStringLiteral("错误编码：1006\n登录超时"));
    // The newline is consumed by the break and appears in neither line.
    EXPECT_EQ(l->visibleLines(), (QStringList{"错误编码：1006", "登录超时"}));
}

TEST_F(UiTest, LabelDrawsColouredRangesWhereTheyAre)
{
    auto *l = new Label(QRectF(0, 0, 300, 30), window.get());
    l->setFont(boldSystemFont(20));
    AttributedString s(QStringLiteral("必填项 * 请填写"));
    // Range{4, 1} covers index 4, the star: indices 0 to 2 are the three characters and index 3 is
    // the space.
    s.setColor(Qt::red, Range{4, 1});
    l->setAttributedText(s);
    EXPECT_EQ(s.colorAt(4), QColor(Qt::red));
    // Characters outside any range have an invalid colour, so the label's text colour applies to
    // them.
    EXPECT_FALSE(s.colorAt(0).isValid());
    const QImage img = l->grab().toImage();
    const int red = pixelsLike(img, reddish);
    EXPECT_GT(red, 5);
    // The red is where the star is, not over the words.
    const int starX = int(QFontMetricsF(l->font()).horizontalAdvance(QStringLiteral("必填项 ")));
    EXPECT_EQ(pixelsLike(img.copy(0, 0, starX - 2, 30), reddish), 0);
    EXPECT_EQ(pixelsLike(img.copy(starX + 20, 0, 300 - starX - 20, 30), reddish), 0);

    // On a second line the range still colours its own characters only.
    l->setFrame(QRectF(0, 0, 90, 60));
    l->setNumberOfLines(0);
    AttributedString wrapped(QStringLiteral("请填写商户名称*"));
    wrapped.setColor(Qt::red, Range{7, 1});
    l->setAttributedText(wrapped);
    const QImage img2 = l->grab().toImage();
    EXPECT_EQ(pixelsLike(img2.copy(0, 0, 90, 30), reddish), 0);
    EXPECT_GT(pixelsLike(img2.copy(0, 30, 90, 30), reddish), 5);
}

TEST_F(UiTest, MeasuredSizeFollowsEveryChangeOfTextFontAndLines)
{
    // Sizes are remembered between measurements; each change must still show.
    auto *l = new Label(QRectF(0, 0, 100, 20), window.get());
    l->setFont(systemFont(14));
    l->setText(QStringLiteral("记住密码"));
    // An invalid QSizeF is passed as the limit, and asking twice must give the same size.
    const QSizeF first = l->sizeThatFits(QSizeF());
    EXPECT_EQ(l->sizeThatFits(QSizeF()), first);
    l->setText(QStringLiteral("记住密码记住密码"));
    EXPECT_GT(l->sizeThatFits(QSizeF()).width(), first.width());
    l->setText(QStringLiteral("记住密码"));
    l->setFont(boldSystemFont(20));
    EXPECT_GT(l->sizeThatFits(QSizeF()).height(), first.height());
    l->setFont(systemFont(14));
    // Going back to the first text and font gives exactly the first size, so a remembered size
    // never outlives the settings it was measured with.
    EXPECT_EQ(l->sizeThatFits(QSizeF()), first);
    l->setText(QStringLiteral("商户营业执照注册号与组织机构代码证号须与证件上的号码一致"));
    l->setNumberOfLines(0);
    const QSizeF wrapped = l->sizeThatFits(QSizeF(100, 0));
    EXPECT_LE(wrapped.width(), 100);
    EXPECT_GT(wrapped.height(), first.height() * 2);
    EXPECT_LT(l->sizeThatFits(QSizeF(200, 0)).height(), wrapped.height());   // wider: fewer lines
    l->setNumberOfLines(1);
    // With one line the height is a single line's, however long the text.
    EXPECT_EQ(l->sizeThatFits(QSizeF(100, 0)).height(), first.height());
}

TEST_F(UiTest, LabelDrawnAgainAfterEachChangeLooksLikeANewLabel)
{
    // A label keeps its laid-out lines between paints; every change that moves or reshapes the
    // text must still show, exactly as a label made with the final settings draws it.
    struct Look {
        const char *change;
        std::function<void(Label *)> apply;
    };
    AttributedString starred(QStringLiteral("必填项 * 请填写"));
    starred.setColor(Qt::red, Range{4, 1});
    const QString longText = QStringLiteral("商户营业执照注册号与组织机构代码证号须与证件上的号码一致");
    // The changes build on one another: after step i the reused label has had steps 0 to i
    // applied, each on top of the last.
    const std::vector<Look> looks = {
        {"first text", [](Label *l) { l->setText(QStringLiteral("鑫源便利店1号店")); }},
        {"other text", [](Label *l) { l->setText(QStringLiteral("鑫源便利店2号店")); }},
        {"font", [](Label *l) { l->setFont(boldSystemFont(20)); }},
        {"colour", [](Label *l) { l->setTextColor(QColor(153, 153, 153)); }},
        {"alignment", [](Label *l) { l->setTextAlignment(TextAlignment::Right); }},
        {"narrower", [](Label *l) { l->setFrame(QRectF(0, 0, 90, 60)); }},
        {"long text, cut", [longText](Label *l) { l->setText(longText); }},
        {"cut at the head", [](Label *l) { l->setLineBreakMode(LineBreakMode::TruncateHead); }},
        {"two lines", [](Label *l) { l->setNumberOfLines(2); }},
        {"one line, font fitted", [](Label *l) { l->setNumberOfLines(1); l->setAdjustsFontSizeToFitWidth(true); }},
        {"smallest font raised", [](Label *l) { l->setMinimumFontSize(16); }},
        {"coloured range", [starred](Label *l) { l->setAdjustsFontSizeToFitWidth(false); l->setAttributedText(starred); }},
        {"wider again", [](Label *l) { l->setFrame(QRectF(0, 0, 300, 60)); }},
        {"same text set again", [](Label *l) { l->setText(QStringLiteral("鑫源便利店1号店")); l->setText(l->text()); }},
        {"highlighted", [](Label *l) { l->setHighlightedTextColor(Qt::blue); l->setHighlighted(true); }},
    };
    auto *reused = new Label(QRectF(0, 0, 200, 60), window.get());
    reused->setBackgroundColor(Qt::white);
    for (size_t i = 0; i < looks.size(); ++i) {
        looks[i].apply(reused);
        const QImage drawnAgain = reused->grab().toImage();
        // A fresh label gets steps 0 to i replayed from scratch, so the loop does i+1 applications
        // per step.
        auto *fresh = new Label(QRectF(0, 0, 200, 60), window.get());
        fresh->setBackgroundColor(Qt::white);
        for (size_t j = 0; j <= i; ++j)
            looks[j].apply(fresh);
        // The two images must match pixel for pixel.
        EXPECT_EQ(drawnAgain, fresh->grab().toImage()) << "after: " << looks[i].change;
        // A label that drew nothing would equal a fresh blank one, so some non-white pixel is
        // required as well.
        EXPECT_GT(pixelsLike(drawnAgain, [](QColor c) { return c != QColor(Qt::white); }), 0) << looks[i].change;
        // Each fresh label is deleted so fresh labels do not pile up in the window at the same
        // frame.
        delete fresh;
    }
}

TEST_F(UiTest, InterfaceFontHoldsTheAppsTextsAndFallsBackForOthers)
{
    // The programs run with the bundle's font configuration; it still reaches the system's fonts.
    EXPECT_TRUE(useBundledFontConfiguration());
    // Under the bundled configuration the generic sans-serif family resolves to DejaVu Sans, while
    // the CJK family is still installed.
    EXPECT_EQ(QFontInfo(QFont(QStringLiteral("Sans Serif"))).family(), QStringLiteral("DejaVu Sans"));
    EXPECT_TRUE(QFontDatabase::hasFamily(QStringLiteral("Noto Sans CJK SC")));
    for (const QFont &font : {systemFont(17), boldSystemFont(17)}) {
        // Both system fonts must carry every listed character in the interface font itself, not
        // through fallback.
        EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("Miravo Sans"));
        const QRawFont raw = QRawFont::fromFont(font);
        for (QChar c : QStringLiteral("我的信息登录密码确定，。Miravo 0-9"))
            EXPECT_TRUE(raw.supportsCharacter(c)) << QString(c).toStdString();
    }
    EXPECT_TRUE(QFontInfo(boldSystemFont(17)).bold());
    // A character that no text of the app holds, as in a merchant's name, is drawn from the full
    // CJK font rather than left blank.
    const QString rare = QStringLiteral("龘");
    // This precondition keeps the fallback check meaningful: the interface font must lack this
    // character.
    ASSERT_FALSE(QRawFont::fromFont(systemFont(17)).supportsCharacter(rare.at(0)));
    // One line is laid out so the glyph runs show which font fallback chose.
    QTextLayout layout(rare, systemFont(17));
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs.first().rawFont().familyName(), QStringLiteral("Noto Sans CJK SC"));
    // Glyph index 0 is the font's missing-glyph box.
    EXPECT_NE(runs.first().glyphIndexes().value(0), 0u);   // a real glyph, not the empty box
}

// Run by the test below in a process whose bundle holds the fonts but no font configuration.
TEST(InterfaceFontChild, WithoutTheBundlesConfiguration)
{
    // Runs only when started by the parent test in fonts-only mode; in a normal run it skips.
    if (test::childMode() != QLatin1String("fonts-only"))
        GTEST_SKIP() << "runs in a child process";
    // Prints key=value lines for the parent to read back with childValue; the flush gets them out
    // before the process ends.
    std::printf("configured=%d\nfamily=%s\n", useBundledFontConfiguration() ? 1 : 0,
                qPrintable(QFontInfo(systemFont(17)).family()));
    std::fflush(stdout);
}

TEST(InterfaceFont, IsRegisteredByHandWhenTheBundleHasNoConfiguration)
{
    // A temporary bundle holds just the two font files and no font configuration; it is removed
    // when the test ends.
    QTemporaryDir bundle;
    ASSERT_TRUE(QDir(bundle.path()).mkdir(QStringLiteral("fonts")));
    for (const QString &name : {QStringLiteral("fonts/MiravoSans-Regular.ttf"), QStringLiteral("fonts/MiravoSans-Bold.ttf")}) {
        const QString built = Paths::bundleFile(name);
        // The test stops if a font is not found in the built bundle.
        ASSERT_FALSE(built.isEmpty()) << name.toStdString();
        ASSERT_TRUE(QFile::copy(built, QDir(bundle.path()).filePath(name)));
    }
    QProcessEnvironment env;
    env.insert(QStringLiteral("MIRAVO_BUNDLE"), bundle.path());
    const auto r = test::runChildTest(QStringLiteral("InterfaceFontChild.WithoutTheBundlesConfiguration"),
                                      QStringLiteral("fonts-only"), env);
    ASSERT_TRUE(r.finished) << r.out.toStdString();
    // configured=0 shows the bundle's configuration was not used, and the family shows the fonts
    // were still registered and chosen.
    EXPECT_EQ(test::childValue(r, QStringLiteral("configured")), QStringLiteral("0")) << r.out.toStdString();
    EXPECT_EQ(test::childValue(r, QStringLiteral("family")), QStringLiteral("Miravo Sans")) << r.out.toStdString();
}
