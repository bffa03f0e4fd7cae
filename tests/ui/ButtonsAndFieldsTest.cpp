/*
 * Checks the shared buttons, text fields, grey label and register progress view. It covers which
 * named images and colours each style or row type picks and where the arrow, error, border and
 * check marks sit. It also checks the text rectangles of the indented field and that a widget made
 * in code looks the same as one made with fromLayout and then awakeFromNib. The helpers from
 * UiKitTestSupport do the image and picture comparisons, and inkOf scans a picture of a white
 * field to find where a placeholder is drawn and how dark it is.
 */
#include "UiKitTestSupport.h"
#include "ui/CommonUIButton.h"
#include "ui/CustomIndentTextField.h"
#include "ui/GrayTextLabel.h"
#include "ui/ImitateTableRowButton.h"

using namespace uikittest;
using kit::ControlState;

namespace {
// Counts how often `child` appears among the direct subviews, with 0 for a null child. A result of
// 1 after repeated adds shows that no duplicate view was inserted.
int subviewCount(kit::View *parent, kit::View *child) { return child ? int(parent->subviews().count(child)) : 0; }
} // namespace

TEST(CommonUIButton, ColourStyles)
{
    struct Case {
        int style;
        const char *normal;
        const char *highlighted;
        QColor title;
    } cases[] = {
        {0, "btn_blue_bg", "btn_blue_bg_hl", Qt::white},     {1, "btn_blue_bg", "btn_blue_bg_hl", Qt::white},
        {2, "btn_red_bg", "btn_red_bg_hl", Qt::white},       {3, "btn_yellow_bg", "btn_yellow_bg_hl", Qt::white},
        {4, "btn_green_bg", "btn_green_bg_hl", Qt::white},   {5, "btn_gray_bg", "btn_gray_bg_hl", Qt::black},
        {6, "btn_blue_bg", "btn_blue_bg_hl", Qt::white},     {2, "btn_red_bg", "btn_red_bg_hl", Qt::white},
    };
    // One button takes every style in turn, so each setButtonColor must replace the images of the
    // style before it. Styles 0, 1 and 6 all give blue, only 5 has a black title, and the repeated
    // 2 at the end checks a style set again after others.
    CommonUIButton button(QRectF(15, 400, 290, 44));
    for (const Case &c : cases) {   // in turn on one button: grey and back again
        SCOPED_TRACE(c.style);
        button.setButtonColor(c.style);
        EXPECT_EQ(button.buttonColor(), c.style);
        EXPECT_TRUE(isNamedImage(button.backgroundImageForState(ControlState::Normal), c.normal));
        EXPECT_TRUE(isNamedImage(button.backgroundImageForState(ControlState::Highlighted), c.highlighted));
        // The disabled image and the disabled title colour are the same for every style.
        EXPECT_TRUE(isNamedImage(button.backgroundImageForState(ControlState::Disabled), "btn_all_bg_dis"));
        EXPECT_EQ(button.titleColorForState(ControlState::Normal), c.title);
        EXPECT_EQ(button.titleColorForState(ControlState::Disabled), rgb(180, 180, 185));
    }
}

TEST(CommonUIButton, DisabledShowsTheCommonDisabledBackground)
{
    CommonUIButton button(QRectF(0, 0, 290, 44));
    button.setTitle(QStringLiteral("预览"));
    button.setButtonColor(4);
    const QImage enabled = picture(&button);
    button.setEnabled(false);
    EXPECT_TRUE(isNamedImage(button.currentBackgroundImage(), "btn_all_bg_dis"));
    EXPECT_EQ(button.currentTitleColor(), rgb(180, 180, 185));
    // Disabling changes the drawn picture as well as what the getters report.
    EXPECT_NE(picture(&button), enabled);
}

TEST(SharedButtons, MadeInCodeAndFromLayoutLookTheSame)
{
    // Both buttons come from the same factory and get the same title, so any difference left comes
    // only from how each was made.
    auto pair = [](auto make) {
        std::unique_ptr<kit::Button> code(make(false)), layout(make(true));
        code->setTitle(QStringLiteral("确定"));
        layout->setTitle(QStringLiteral("确定"));
        return std::make_pair(std::move(code), std::move(layout));
    };
    const QRectF frame(0, 0, 290, 44);
    std::vector<std::pair<std::unique_ptr<kit::Button>, std::unique_ptr<kit::Button>>> pairs;
    // With `nib` false the factory constructs the button directly. With true it passes fromLayout
    // and calls awakeFromNib, where a layout-made button gets its look, as the unwoken button at
    // the end shows.
    pairs.push_back(pair([&](bool nib) -> kit::Button * {
        if (!nib)
            return new CommonUIButton(frame);
        auto *b = new CommonUIButton(frame, nullptr, fromLayout);
        b->awakeFromNib();
        return b;
    }));
    pairs.push_back(pair([&](bool nib) -> kit::Button * {
        if (!nib)
            return new CustomBlueButton(frame);
        auto *b = new CustomBlueButton(frame, nullptr, fromLayout);
        b->awakeFromNib();
        return b;
    }));
    pairs.push_back(pair([&](bool nib) -> kit::Button * {
        if (!nib)
            return new MainViewKeyboardButton(QRectF(0, 0, 106, 54));
        auto *b = new MainViewKeyboardButton(QRectF(0, 0, 106, 54), nullptr, fromLayout);
        b->awakeFromNib();
        return b;
    }));
    pairs.push_back(pair([&](bool nib) -> kit::Button * {
        ImitateTableRowButton *b;
        if (!nib) {
            b = new ImitateTableRowButton(QRectF(10, 0, 300, 44));
        } else {
            b = new ImitateTableRowButton(QRectF(10, 0, 300, 44), nullptr, fromLayout);
            b->awakeFromNib();
        }
        // The row type is applied after creation on both buttons, so the comparison also covers a
        // type set on a woken layout button.
        b->setTableRowbuttonType(2);
        return b;
    }));
    for (size_t i = 0; i < pairs.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(lookTheSame(pairs[i].first.get(), pairs[i].second.get()));
    }
    // A layout-placed button that has not woken yet is plain.
    CommonUIButton asleep(frame, nullptr, fromLayout);
    // Before awakeFromNib, a button made with fromLayout has a null normal background.
    EXPECT_TRUE(asleep.backgroundImageForState(ControlState::Normal).isNull());
}

TEST(CustomBlueButton, Look)
{
    CustomBlueButton button(QRectF(15, 0, 290, 44));
    EXPECT_TRUE(isNamedImage(button.backgroundImageForState(ControlState::Normal), "bluebutton_290"));
    EXPECT_TRUE(isNamedImage(button.backgroundImageForState(ControlState::Highlighted), "bluebutton_290_hl"));
    EXPECT_TRUE(isNamedImage(button.backgroundImageForState(ControlState::Disabled), "bluebutton_290_disabled"));
    EXPECT_EQ(button.titleColorForState(ControlState::Disabled), rgb(128, 128, 128));
    EXPECT_TRUE(button.titleLabel()->font().bold());
}

TEST(MainViewKeyboardButton, TurnsGreyWhilePressed)
{
    MainViewKeyboardButton key(QRectF(0, 0, 106, 54));
    EXPECT_EQ(key.backgroundColor(), QColor(Qt::white));
    key.setHighlighted(true);
    EXPECT_EQ(key.backgroundColor(), rgb(198, 201, 205));
    EXPECT_EQ(key.currentTitleColor(), QColor(Qt::white));
    key.setHighlighted(false);
    EXPECT_EQ(key.backgroundColor(), QColor(Qt::white));
    key.setEnabled(false);
    EXPECT_EQ(key.currentTitleColor(), rgb(225, 225, 225));
}

TEST(ImitateTableRowButton, RowTypesAndArrows)
{
    struct Case {
        int type;
        const char *normal;
        const char *highlighted;
    } cases[] = {{1, "more_kuang_nor", "more_kuang_pre"},   {2, "tableFirstrow", "tableFirstrow_hl"},
                 {3, "tableLastrow", "tableLastrow_hl"},    {0, "tableMiddlerow", "tableMiddlerow_hl"},
                 {4, "tableMiddlerow", "tableMiddlerow_hl"}};
    ImitateTableRowButton row(QRectF(10, 0, 300, 44));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        row.setTableRowbuttonType(c.type);
        EXPECT_TRUE(isNamedImage(row.backgroundImageForState(ControlState::Normal), c.normal));
        EXPECT_TRUE(isNamedImage(row.backgroundImageForState(ControlState::Highlighted), c.highlighted));
    }
    // Direction 1 at creation; the arrow sits 10 points from the right edge, centred vertically.
    struct Arrow {
        int direction;
        const char *image;
    } arrows[] = {{1, "more_right_nor"}, {2, "blue_down_arrow"}, {3, "more_right_nor"}};
    for (const Arrow &a : arrows) {
        SCOPED_TRACE(a.direction);
        row.setAccessoryArrowDirection(a.direction);
        kit::ImageView *arrow = row.accessoryImageView();
        ASSERT_NE(arrow, nullptr);
        EXPECT_TRUE(isNamedImage(arrow->image(), a.image));
        const QSize size = kit::Image::pointSizeOfImageNamed(QString::fromLatin1(a.image));
        // The arrow's right edge lies 10 points inside the row's 300-point width, and it is
        // centred in the 44-point height. For example, an image 14 high gives y = 15.
        EXPECT_EQ(arrow->frame(), QRectF(300 - 10 - size.width(), (44 - size.height()) / 2.0, size.width(), size.height()));
        int arrowsShown = 0;
        for (kit::View *v : row.subviews())
            if (auto *iv = qobject_cast<kit::ImageView *>(v); iv && iv != row.imageView() && !iv->isHidden())
                ++arrowsShown;
        EXPECT_EQ(arrowsShown, 1);
    }
    // The accessory label starts at x 205 and is 80 wide, so it ends at 285, 15 points from the
    // row's right edge.
    EXPECT_EQ(row.accessoryLabel()->frame(), QRectF(300 - 95, 0, 80, 44));
    EXPECT_EQ(row.accessoryLabel()->textColor(), rgb(255, 153, 0));
    EXPECT_EQ(row.contentEdgeInsets().left, 8);
}

TEST(ImitateTableRowButton, ErrorAndCheckMarks)
{
    struct Case {
        int type;
        const char *border;   // null: the border view stays empty
    } cases[] = {{1, "redBorder_resize"}, {2, "border_firstRow"}, {3, "border_lastRow"}, {5, nullptr}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        ImitateTableRowButton row(QRectF(10, 0, 300, 44));
        row.setTableRowbuttonType(c.type);
        row.addErrorHightLight();
        // The second call must not add the marks again, which the subview counts check.
        row.addErrorHightLight();   // twice: the marks once
        ASSERT_NE(row.errorMarkImageView(), nullptr);
        EXPECT_EQ(subviewCount(&row, row.errorMarkImageView()), 1);
        EXPECT_EQ(subviewCount(&row, row.borderImageView()), 1);
        // The mark is 28 points square at x 264 (300 − 36), with 8 points above and below in the
        // 44-point row.
        EXPECT_EQ(row.errorMarkImageView()->frame(), QRectF(300 - 36, 8, 28, 28));
        EXPECT_EQ(row.borderImageView()->frame(), QRectF(0, 0, 300, 44));
        if (c.border)
            EXPECT_TRUE(isNamedImage(row.borderImageView()->image(), c.border));
        else
            EXPECT_TRUE(row.borderImageView()->image().isNull());
        if (c.type == 1) {
            // Only the red border of type 1 is checked for its stretch cap insets.
            EXPECT_EQ(row.borderImageView()->capInsets(), (kit::EdgeInsets{5, 4, 5, 8}));
        }
        // While the error marks are up, the accessory arrow is not in the row.
        EXPECT_FALSE(row.accessoryImageView() && row.accessoryImageView()->superview() == &row);

        row.removeErrorHighLight();
        EXPECT_NE(row.errorMarkImageView()->superview(), &row);
        EXPECT_NE(row.borderImageView()->superview(), &row);
        ASSERT_NE(row.accessoryImageView(), nullptr);
        // Removing the error marks puts the arrow back into the row.
        EXPECT_EQ(row.accessoryImageView()->superview(), &row);
    }
    // Taking errors away that were never shown still puts the arrow back.
    ImitateTableRowButton row(QRectF(10, 0, 300, 44));
    // The check mark disables the row, keeps its image from dimming and takes the arrow out. A
    // second call must not add a second mark.
    row.setDisableAndAddCheckMark();
    EXPECT_FALSE(row.isEnabled());
    EXPECT_FALSE(row.adjustsImageWhenDisabled());
    ASSERT_NE(row.checkMarkImageView(), nullptr);
    EXPECT_EQ(row.checkMarkImageView()->frame(), QRectF(300 - 36, 8, 28, 28));
    EXPECT_TRUE(isNamedImage(row.checkMarkImageView()->image(), "checkmark"));
    EXPECT_NE(row.accessoryImageView()->superview(), &row);
    row.setDisableAndAddCheckMark();
    EXPECT_EQ(subviewCount(&row, row.checkMarkImageView()), 1);
    row.removeErrorHighLight();
    EXPECT_EQ(row.accessoryImageView()->superview(), &row);
}

TEST(CustomIndentTextField, TextRectangles)
{
    // Case values for a 290-point field: enabled text is 280 wide (290 − 10 indent) and editing is
    // 25 narrower at 255. Disabled takes 35 more off each, giving 245 and 220. A fractional frame
    // of 290.5 × 40.5 gives the same widths and a height of 40, so the text and editing rectangles
    // drop the fraction while the placeholder rectangle keeps it.
    struct Case {
        const char *name;
        QRectF frame;
        bool enabled;
        QRectF text;
        QRectF editing;
    } cases[] = {
        {"enabled", QRectF(15, 0, 290, 44), true, QRectF(10, 0, 280, 44), QRectF(10, 0, 255, 44)},
        {"disabled", QRectF(15, 0, 290, 44), false, QRectF(10, 0, 245, 44), QRectF(10, 0, 220, 44)},
        {"disabled, fraction", QRectF(15, 0, 290.5, 40.5), false, QRectF(10, 0, 245, 40), QRectF(10, 0, 220, 40)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CustomIndentTextField field(c.frame);
        field.setEnabled(c.enabled);
        EXPECT_EQ(field.textRectForBounds(field.bounds()), c.text);
        EXPECT_EQ(field.editingRectForBounds(field.bounds()), c.editing);
        EXPECT_EQ(field.placeholderRectForBounds(field.bounds()),
                  QRectF(10, 0, c.frame.width() - 10, c.frame.height()));
    }
}

TEST(CustomIndentTextField, CheckAndErrorMarks)
{
    CustomIndentTextField field(QRectF(15, 0, 290, 44));
    EXPECT_EQ(field.clearButtonMode(), kit::TextFieldViewMode::WhileEditing);
    EXPECT_EQ(field.font().pixelSize(), 14);
    field.addErrorHightLight();
    field.addErrorHightLight();
    EXPECT_EQ(subviewCount(&field, field.errorMarkImageView()), 1);
    EXPECT_EQ(subviewCount(&field, field.borderImageView()), 1);
    // The mark's x is the field width less 36 (290 − 36 = 254), the same inset as on the row
    // button.
    EXPECT_EQ(field.errorMarkImageView()->frame(), QRectF(254, 8, 28, 28));
    EXPECT_EQ(field.borderImageView()->frame(), QRectF(0, 0, 290, 44));
    EXPECT_TRUE(isNamedImage(field.borderImageView()->image(), "redBorder_resize"));
    field.removeErrorHighLight();
    EXPECT_NE(field.errorMarkImageView()->superview(), &field);
    EXPECT_NE(field.borderImageView()->superview(), &field);

    field.setText(QStringLiteral("6222020200112233"));
    field.setDisableAndAddCheckMark();
    EXPECT_FALSE(field.isEnabled());
    // A disabled field with a check mark draws its text in this blue-grey.
    EXPECT_EQ(field.textColor(), rgb(115, 140, 172));
    EXPECT_EQ(field.checkMarkView()->superview(), &field);
    EXPECT_EQ(field.checkMarkView()->frame(), QRectF(254, 8, 28, 28));
}

TEST(CustomIndentTextField, MadeInCodeAndFromLayoutLookTheSame)
{
    CustomIndentTextField code(QRectF(0, 0, 290, 44));
    CustomIndentTextField layout(QRectF(0, 0, 290, 44), nullptr, fromLayout);
    layout.awakeFromNib();
    for (kit::TextField *f : {static_cast<kit::TextField *>(&code), static_cast<kit::TextField *>(&layout)})
        f->setPlaceholder(QStringLiteral("请输入开户名"));
    EXPECT_TRUE(lookTheSame(&code, &layout));
    // The placeholder is drawn: an empty field differs from one without a placeholder.
    CustomIndentTextField plain(QRectF(0, 0, 290, 44));
    // The code-made field has a placeholder and the plain one does not, so a difference proves the
    // placeholder is drawn while the field is empty.
    EXPECT_FALSE(lookTheSame(&code, &plain));
}

TEST(GrayTextLabelAndProgress, LookAndProgressWidths)
{
    GrayTextLabel code(QRectF(0, 0, 200, 20));
    GrayTextLabel layout(QRectF(0, 0, 200, 20), nullptr, fromLayout);
    layout.awakeFromNib();
    EXPECT_EQ(code.textColor(), rgb(140, 140, 140));
    code.setText(QStringLiteral("已有账号"));
    layout.setText(QStringLiteral("已有账号"));
    EXPECT_TRUE(lookTheSame(&code, &layout));

    struct Case {
        qreal width;
        float progress;
        qreal filled;
    } cases[] = {{200, 0.5f, 100}, {200, 0.f, 0}, {200, 1.f, 200}, {320, 0.25f, 80}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.progress);
        RegisterProgressView view(QRectF(0, 60, c.width, 4));
        EXPECT_EQ(view.backgroundColor(), rgb(200, 206, 218));
        EXPECT_EQ(view.progressView()->backgroundColor(), rgb(47, 116, 241));
        EXPECT_EQ(view.progressView()->width(), 0);
        view.setProgress(c.progress);
        EXPECT_FLOAT_EQ(view.progress(), c.progress);
        EXPECT_EQ(view.progressView()->frame(), QRectF(0, 0, c.filled, 4));
    }
}

namespace {
// Where the placeholder's ink lies in a white field, and its darkest grey.
struct Ink {
    // The defaults mean no ink was found: top stays −1 and darkest stays 255.
    int top = -1, bottom = -1, darkest = 255;
};
Ink inkOf(kit::TextField *field)
{
    field->setBackgroundColor(Qt::white);
    const QImage shot = picture(field);
    Ink ink;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            // Any pixel with red below 250 counts as ink, which includes anti-aliased edges.
            if (c.red() < 250) {
                if (ink.top < 0)
                    ink.top = y;
                ink.bottom = y;
                ink.darkest = std::min(ink.darkest, c.red());
                // Grey ink has equal red and green, so any tint fails this check.
                EXPECT_EQ(c.red(), c.green());   // grey, not coloured
            }
        }
    return ink;
}
} // namespace

TEST(TextFieldPlaceholders, ColourAndVerticalPlace)
{
    struct Case {
        const char *name;
        std::function<kit::TextField *()> make;
        int grey;
        // `centred` means the middle of the ink rows lies within 4 of 40, half the field's
        // 80-point height. Otherwise the ink must lie in the top quarter, above row 20.
        bool centred;   // else at the top
    } cases[] = {
        {"common", [] { return new CommonUITextField(QRectF(0, 0, 290, 80)); }, 178, true},
        {"indent", [] { return new CustomIndentTextField(QRectF(0, 0, 290, 80)); }, 199, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<kit::TextField> field(c.make());
        // Clearing the background image leaves only the placeholder's ink on the white ground that
        // inkOf sets.
        field->setBackground(QImage());
        field->setFont(kit::systemFont(17));
        field->setPlaceholder(QStringLiteral("请输入"));
        const Ink ink = inkOf(field.get());
        ASSERT_GE(ink.top, 0);
        // The darkest ink grey tells the two fields apart: about 178 for the common field and 199
        // for the indented one, within 6.
        EXPECT_NEAR(ink.darkest, c.grey, 6);
        const qreal middle = (ink.top + ink.bottom) / 2.0;
        if (c.centred)
            EXPECT_NEAR(middle, 40, 4);
        else
            EXPECT_LT(middle, 20);
    }
}
