// A whole screen drawn offscreen with Chinese text: labels, buttons, a field, a table and an
// alert over it. With MIRAVO_SCREENSHOT_DIR set the pictures are kept for a look.
#include "UiFixture.h"
#include "platform/DeviceInfo.h"

#include "platform/ui/AlertView.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

#include <QPainter>

using namespace kit;

namespace {

// A view controller that is also its own table data source and delegate. viewDidLoad builds the
// whole screen, and the four public pointers let the test reach the table's geometry after the
// view has loaded.
class DemoScreen : public ViewController, public TableViewDataSource, public TableViewDelegate {
public:
    // Null until viewDidLoad runs; the test reads table only after the window has settled.
    Label *title = nullptr;
    TextField *field = nullptr;
    TableView *table = nullptr;
    Button *submit = nullptr;

protected:
    // Frames stack down a 320-point-wide screen: bar 0–44, hint 54–94, field 100–144, table
    // 154–454, submit 470–514, then the switch and progress bar below it. The test's pixel probes
    // depend on these places, for example the field's text area at (25, 110).
    void viewDidLoad() override
    {
        view()->setBackgroundColor(QColor(239, 239, 244));
        // Drawn by hand at the top, because the test hides the navigation controller's own bar.
        auto *bar = new View(QRectF(0, 0, 320, 44), view());
        bar->setBackgroundColor(QColor(38, 45, 48));
        title = new Label(QRectF(100, 0, 120, 44), bar);
        title->setText(QStringLiteral("商户进件"));
        title->setFont(boldSystemFont(19));
        title->setTextColor(Qt::white);
        title->setTextAlignment(TextAlignment::Center);
        auto *back = new Button(QRectF(0, 0, 100, 44), bar);
        back->setTitle(QStringLiteral("返回"));
        back->setTitleColor(QColor(30, 185, 243));
        back->titleLabel()->setFont(systemFont(18));

        auto *hint = new Label(QRectF(15, 54, 290, 40), view());
        hint->setNumberOfLines(0);
        hint->setFont(systemFont(14));
        AttributedString text(QStringLiteral("请填写商户法人姓名，带 * 的为必填项"));
        // Range counts characters from zero: 请0 填1 写2 商3 户4 法5 人6 姓7 名8 ，9 带10, a space at 11, so
        // the star is index 12 with length 1.
        text.setColor(QColor(255, 59, 48), Range{12, 1});   // the star
        hint->setAttributedText(text);

        field = new TextField(QRectF(15, 100, 290, 44), view());
        field->setBorderStyle(TextBorderStyle::RoundedRect);
        field->setPlaceholder(QStringLiteral("商户法人姓名"));
        // Real text rather than only a placeholder, so the dark-pixel check over the field finds
        // drawn glyphs.
        field->setText(QStringLiteral("张三·李四"));
        field->setClearButtonMode(TextFieldViewMode::Always);

        // 300 points tall at y 154, so the first row and the screen point (5, 300) both fall
        // inside the table.
        table = new TableView(QRectF(0, 154, 320, 300), TableViewStyle::Plain, view());
        table->setDataSource(this);
        table->setDelegate(this);

        submit = new Button(QRectF(15, 470, 290, 44), view());
        submit->setBackgroundColor(QColor(30, 185, 243));
        submit->setCornerRadius(5);
        submit->setTitle(QStringLiteral("下一步"));
        submit->titleLabel()->setFont(boldSystemFont(17));
        auto *sw = new Switch(QRectF(230, 525, 0, 0), view());
        sw->setOn(true);
        auto *progress = new ProgressView(QRectF(15, 540, 200, 4), view());
        progress->setProgress(0.6f);
    }
    // Two sections of 2 and 3 rows give five rows, matching the five entries in left and right
    // below.
    int numberOfSectionsInTableView(TableView *) override { return 2; }
    int numberOfRowsInSection(TableView *, int s) override { return s == 0 ? 2 : 3; }
    QString titleForHeaderInSection(TableView *, int s) override { return s == 0 ? QStringLiteral("身份信息") : QStringLiteral("结算信息"); }
    // Cells are reused under the identifier "row". A new cell gets its disclosure accessory only
    // when it is created, because a reused cell already has it.
    TableViewCell *cellForRowAtIndexPath(TableView *t, const IndexPath &p) override
    {
        auto *c = t->dequeueReusableCell(QStringLiteral("row"));
        if (!c) {
            c = new TableViewCell(TableViewCellStyle::Value1, QStringLiteral("row"));
            c->setAccessoryType(TableViewCellAccessory::DisclosureIndicator);
        }
        static const QStringList left{QStringLiteral("身份证号"), QStringLiteral("有效期"), QStringLiteral("开户银行"),
                                      QStringLiteral("开户支行"), QStringLiteral("结算周期")};
        static const QStringList right{QStringLiteral("110101 1990 0101 1234"), QStringLiteral("长期"),
                                       QStringLiteral("招商银行"), QStringLiteral("北京分行营业部"), QStringLiteral("T+1")};
        // Flattens the index path into left/right: section 0 rows 0–1 give 0–1, and section 1 rows
        // 0–2 give 2–4. This works only because section 0 has exactly two rows.
        const int i = p.section * 2 + p.row;
        c->textLabel()->setText(left.at(i));
        c->detailTextLabel()->setText(right.at(i));
        return c;
    }
};

// How many pixels of rect are dark (text or lines drawn there).
int darkPixels(const QImage &img, const QRect &rect)
{
    // Counts pixels whose gray value is below 110. QRect's right() and bottom() are inclusive, so
    // the loops cover exactly width×height pixels. The rect must lie inside the image.
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            n += qGray(img.pixel(x, y)) < 110 ? 1 : 0;
    return n;
}

} // namespace

TEST_F(UiTest, ScreenWithChineseTextRendersLabelsFieldTableAndAlert)
{
    // With the navigation bar hidden, the screen's own 44-point bar is the top of the window.
    auto *screen = new DemoScreen;
    auto *nav = new NavigationController(screen);
    nav->setNavigationBarHidden(true);
    window->setRootViewController(nav);
    // Settling before and after layoutIfNeeded lets the cells made by layout get drawn before the
    // window is grabbed.
    settle();
    window->layoutIfNeeded();
    settle();

    const QImage shot = window->grab().toImage();
    // The grab is the whole window, 320 wide by the device screen height, so the pixel coordinates
    // below are screen coordinates.
    ASSERT_EQ(shot.size(), QSize(320, kit::DeviceInfo::screenHeight()));
    // Glyphs were drawn: the field's text and the table's first row are not blank.
    EXPECT_GT(darkPixels(shot, QRect(25, 110, 120, 24)), 20);
    // The row rect is in table coordinates; a null target converts it to window coordinates. The
    // adjustment trims 8 points top and bottom and 180 points on the right, leaving the left text
    // label of row (0, 0).
    const QRectF row = screen->table->convertRect(screen->table->rectForRowAtIndexPath(IndexPath(0, 0)), nullptr);
    EXPECT_GT(darkPixels(shot, row.toRect().adjusted(10, 8, -180, -8)), 20);
    test::saveScreenshot(window.get(), QStringLiteral("kit-screen"));

    // The arguments are title, message, a null delegate, the cancel title, and the list of other
    // button titles.
    auto *alert = new AlertView(QStringLiteral("温馨提示"), QStringLiteral("错误编码：1006\n登录超时，请重新登录"), nullptr,
                                QStringLiteral("取消"), {QStringLiteral("确定")});
    alert->show();
    settle();
    const QImage withAlert = window->grab().toImage();
    // The screen behind is dimmed; the alert box in the middle is light.
    EXPECT_LT(qGray(withAlert.pixel(5, 300)), qGray(shot.pixel(5, 300)));
    // The middle of the screen, which the alert box covers, must be light (gray above 200).
    EXPECT_GT(qGray(withAlert.pixel(160, kit::DeviceInfo::screenHeight() / 2)), 200);
    test::saveScreenshot(window.get(), QStringLiteral("kit-alert"));
    // Taps alert button 0 and settles, so the HUD below is shown without the alert.
    TestSurface::tapAlertButton(0);
    settle();

    // The HUD is attached to the window and is given a label before it is grabbed. It is hidden at
    // the end so it does not remain over later tests.
    ProgressHUD *hud = ProgressHUD::showHUDAddedTo(window.get(), false);
    hud->setLabelText(QStringLiteral("正在提交..."));
    settle();
    test::saveScreenshot(window.get(), QStringLiteral("kit-busy-tip"));
    hud->hide(false);
}
