// A form screen assembled from the shared widgets, the way the data-entry steps build theirs.
#include "UiKitTestSupport.h"
#include "platform/ui/TestSurface.h"
#include "ui/CommonUIButton.h"
#include "ui/CreateMerchantsWidgets.h"
#include "ui/ImitateNavigationBarView.h"
#include "ui/CustomIndentTextField.h"
#include "ui/ImitateTableRowButton.h"
#include "ui/RegisterFormRow.h"
#include "ui/UploadImageUnitView.h"

using namespace uikittest;

namespace {

// Test screen built the way the data-entry steps build theirs. loadView lays out every view with
// fixed frames. viewDidLoad then styles them and tells each row which views sit beneath it. The
// fields stay public so the tests can reach the rows, the tip, the two buttons and the bar
// directly.
class LegalPersonFormViewController : public kit::ViewController {
public:
    kit::View *wrapContentView = nullptr;
    ImitateNavigationBarView *navigationBarView = nullptr;
    QList<RegisterFormLeftLabelRow *> rows;
    kit::Label *tipLabel = nullptr;
    CommonUIButton *nextButton = nullptr;
    CommonUIButton *draftButton = nullptr;
    // Counts how many times the bar's left action has run; the tests read it after tapping the
    // back button.
    int backs = 0;

protected:
    // The screen's layout.
    void loadView() override
    {
        // Full 320×568 screen. The content view starts 44 below the top, leaving room for the bar,
        // and fills the remaining 524.
        auto *root = new kit::View(QRectF(0, 0, 320, 568));
        wrapContentView = new kit::View(QRectF(0, 44, 320, 524), root);
        // Created with no parent and attached before waking, unlike the other fromLayout widgets,
        // which get their parent in the constructor; each fromLayout widget is woken with
        // awakeFromNib before it is used.
        auto *progress = new CreateMerchantsProgressView(QRectF(0, 0, 320, 4), nullptr, fromLayout);
        wrapContentView->addSubview(progress);
        progress->awakeFromNib();
        progress->setValue(0.5f);
        auto *tips = new NavigationBarTipsView(QRectF(0, 4, 320, 83), wrapContentView, fromLayout);
        tips->awakeFromNib();
        tips->titleLabel()->setText(QStringLiteral("法人信息"));
        tips->contentLabel()->setText(QStringLiteral("请填写与身份证一致的信息"));
        const char *titles[] = {"法人姓名", "身份证号", "手机号码"};
        for (int i = 0; i < 3; ++i) {
            // Rows stack 44 apart from y 107, just under the 4-high progress strip and the 83-high
            // tips view (4 + 83 + 20 gap), giving tops at 107, 151 and 195.
            auto *row = new RegisterFormLeftLabelRow(QRectF(0, 107 + 44 * i, 320, 44), wrapContentView, fromLayout);
            row->awakeFromNib();
            row->leftLabel()->setText(QString::fromUtf8(titles[i]));
            rows << row;
        }
        tipLabel = new kit::Label(QRectF(15, 245, 290, 20), wrapContentView);
        nextButton = new CommonUIButton(QRectF(15, 285, 290, 44), wrapContentView, fromLayout);
        nextButton->awakeFromNib();
        // Built in code rather than fromLayout, so it gets no awakeFromNib call.
        draftButton = new CommonUIButton(QRectF(15, 341, 290, 44), wrapContentView);
        // Added to root last, so it lies above the content view.
        navigationBarView = new ImitateNavigationBarView(QRectF(0, 0, 320, 44), root, fromLayout);
        navigationBarView->awakeFromNib();
        setView(root);
    }
    void viewDidLoad() override
    {
        ScreenNavigationBar look;
        look.title = QStringLiteral("法人及机具信息");
        look.leftAction = [this] { ++backs; };
        // Passes the controller itself as the final argument; the gallery test calls the same
        // helper without one.
        setupScreenNavigationBar(navigationBarView, view(), wrapContentView, look, this);

        rows[0]->setIsFirstRow(true);
        rows[2]->setIsLastRow(true);
        rows[0]->textField()->setText(QStringLiteral("张三"));
        rows[1]->textField()->setText(QStringLiteral("11010519491231002"));
        rows[2]->textField()->setPlaceholder(QStringLiteral("请输入手机号码"));
        // Each row is given only the views below it: the later rows, then the tip and both
        // buttons. For row 1 that list is row 2, tip, next and draft, so its error strip pushes
        // exactly those down.
        for (int i = 0; i < 3; ++i) {
            QList<QObject *> below;
            for (int j = i + 1; j < 3; ++j)
                below << rows[j];
            below << tipLabel << nextButton << draftButton;
            rows[i]->setUnderViews(below);
        }
        tipLabel->setFont(kit::systemFont(13));
        tipLabel->setTextColor(Palette::secondaryText());
        tipLabel->setText(QStringLiteral("带*为必填项"));
        nextButton->setTitle(QStringLiteral("下一步"));
        draftButton->setTitle(QStringLiteral("保存草稿"));
        // The colour code is passed as given; the test checks only the next button's blue.
        draftButton->setButtonColor(5);
    }
};

} // namespace

TEST(FormScreen, RowsStripButtonsAndBar)
{
    // Shrinks the time scale so the error strip's slide finishes within the short spin below.
    kit::TimeScale::setFactor(0.01);
    kit::Window window;
    auto *screen = new LegalPersonFormViewController;
    window.setRootViewController(screen);
    window.makeKeyAndVisible();
    // Settles layout before the error is shown, so the positions checked later differ from the
    // loadView frames only by the strip.
    kit::TestSurface::settle();

    // The screen's check of the identity number fails: the reason slides out under the row.
    RegisterFormLeftLabelRow *idRow = screen->rows[1];
    idRow->errorReasonLabel()->setText(QStringLiteral("身份证号码格式不正确"));
    idRow->showErrorView();
    kit::TestSurface::settle();
    // Lets the slide run to its end before positions and pixels are read.
    test::spin(20);

    // The strip under row 1 is 44 high. Row 2 moves from 195 to 239, and the tip (245→289), next
    // (285→329) and draft (341→385) all move by the same 44.
    EXPECT_EQ(screen->rows[2]->y(), 107 + 88 + 44);
    EXPECT_EQ(screen->tipLabel->y(), 289);
    EXPECT_EQ(screen->nextButton->y(), 329);
    EXPECT_EQ(screen->draftButton->y(), 385);
    // All three fields start after their titles and end at the right edge.
    for (RegisterFormLeftLabelRow *row : screen->rows)
        EXPECT_EQ(row->textFieldWrapper()->maxX(), 320);

    const QImage shot = picture(&window);
    EXPECT_EQ(shot.pixelColor(5, 5), rgb(38, 45, 48));                 // the bar
    // In window coordinates: 44 for the bar, 151 to row 1's top, 44 past its bottom, then 30 into
    // the strip.
    EXPECT_EQ(shot.pixelColor(5, 44 + 151 + 44 + 30), rgb(227, 227, 231));   // the strip, below the row
    EXPECT_EQ(shot.pixelColor(5, 44 + 151 + 20), QColor(Qt::white));   // the row's input area
    // Samples the next button at its shifted position, 4 below its new top.
    EXPECT_EQ(shot.pixelColor(160, 44 + 329 + 4), rgb(30, 185, 243));  // the blue button
    EXPECT_EQ(shot.pixelColor(5, std::min(44 + 480, shot.height() - 10)), rgb(239, 239, 244));   // the page, on a short screen too
    // The reason text must appear once among the visible texts, not duplicated by the strip.
    EXPECT_EQ(kit::TestSurface::visibleTexts(screen->view()).count(QStringLiteral("身份证号码格式不正确")), 1);
    test::saveScreenshot(&window, QStringLiteral("form_screen_with_error_strip"));

    kit::TestSurface::tap(screen->navigationBarView->leftButton());
    EXPECT_EQ(screen->backs, 1);

    // Read without settling: hiding puts the views back at once, returning the next button to its
    // loadView y of 285.
    idRow->hideErrorView();
    EXPECT_EQ(screen->nextButton->y(), 285);
}

// Builds a static screen with several widgets in different states, checks a few pixels and saves a
// screenshot.
TEST(FormScreen, WidgetGallery)
{
    // The photo slots in their states, list cells, row buttons and fields, side by side.
    kit::Window window;
    auto *screen = new kit::ViewController;
    window.setRootViewController(screen);
    window.makeKeyAndVisible();
    kit::View *root = screen->view();
    root->setBackgroundColor(Palette::pageBackground());
    auto *bar = new ImitateNavigationBarView(QRectF(0, 0, 320, 44), root);
    ScreenNavigationBar look;
    look.title = QStringLiteral("商户照片");
    look.rightTitle = QStringLiteral("保存");
    // Passing nullptr for the content view is accepted here, and no controller is given.
    setupScreenNavigationBar(bar, root, nullptr, look);

    QImage photo(284, 188, QImage::Format_RGB32);
    photo.fill(QColor(120, 150, 110));
    UploadImageUnitView *slotViews[4];
    const char *names[] = {"身份证正面", "身份证反面", "银行卡", "营业执照"};
    for (int i = 0; i < 4; ++i) {
        // Two columns 154 apart and two rows 131 apart. Slot 3 (i = 3) lands at x 12 + 154 = 166,
        // y 54 + 131 = 185.
        slotViews[i] = new UploadImageUnitView(QRectF(12 + (i % 2) * 154, 54 + (i / 2) * 131, 142, 123), root);
        slotViews[i]->imageNameLabel()->setText(QString::fromUtf8(names[i]));
        slotViews[i]->thumbImageView()->setImage(photo);
    }
    slotViews[0]->waterImageView()->setHidden(false);
    slotViews[0]->uploadStatusImageView()->setImage(UploadImageUnitView::uploadStatusOKImage());
    slotViews[1]->setImageOverlayView(UploadImageUnitView::uploadingOverlayView());
    slotViews[2]->uploadStatusImageView()->setImage(UploadImageUnitView::uploadStatusErrorImage());
    slotViews[2]->setImageOverlayView(UploadImageUnitView::retryUploadOverlayView());
    // The last slot gets an empty image, so only its audit overlay and name show.
    slotViews[3]->thumbImageView()->setImage(QImage());
    slotViews[3]->setImageOverlayView(UploadImageUnitView::notPassAuditOverView());

    auto *header = new CreateMerchantsSectionHeaderView(QRectF(0, 318, 320, 20), root);
    header->setSectionTitle(QStringLiteral("G"));
    CreateMerchantsTableviewCell *cells[2];
    for (int i = 0; i < 2; ++i) {
        // Cells come from the layout by identifier, so they are added and framed by hand
        // afterwards.
        cells[i] = CreateMerchantsTableviewCell::loadFromLayout(QStringLiteral("CellIdentifier"));
        root->addSubview(cells[i]);
        cells[i]->setFrame(QRectF(0, 338 + 44 * i, 320, 44));
        cells[i]->setBackgroundColor(Qt::white);
        cells[i]->customLabel()->setText(i == 0 ? QStringLiteral("广东省") : QStringLiteral("广西壮族自治区"));
        cells[i]->setIsLastRow(i == 1);
    }
    // Only the first cell gets a check mark; the second is left without an accessory to compare
    // against.
    cells[0]->setAccessoryType(kit::TableViewCellAccessory::Checkmark);

    auto *field = new CustomIndentTextField(QRectF(15, 436, 290, 44), root);
    field->setPlaceholder(QStringLiteral("请输入银行卡号"));
    field->addErrorHightLight();
    auto *rowButton = new ImitateTableRowButton(QRectF(15, 488, 140, 44), root);
    rowButton->setTableRowbuttonType(1);
    rowButton->setTitle(QStringLiteral("开户银行"));
    auto *blue = new CustomBlueButton(QRectF(165, 488, 140, 44), root);
    blue->setTitle(QStringLiteral("抢单"));
    auto *progress = new CreateMerchantsProgressView(QRectF(0, 548, 320, 4), root);
    progress->setValue(0.75f);
    kit::TestSurface::settle();

    const QImage shot = picture(&window);
    // The uploading slot is greyed by its overlay; the retry slot is pink.
    const QColor uploading = shot.pixelColor(slotViews[1]->imageWrapperView()->mapTo(&window, QPoint(10, 10)));
    const QColor retry = shot.pixelColor(slotViews[2]->imageWrapperView()->mapTo(&window, QPoint(10, 10)));
    EXPECT_GT(retry.red(), retry.green() + 30);
    // Greyed means red and blue stay within 30 of each other, whatever the brightness.
    EXPECT_NEAR(uploading.red(), uploading.blue(), 30);
    // The check mark shows at its own place in the first cell only.
    EXPECT_NE(cells[0]->accessoryImageView(), nullptr);
    EXPECT_EQ(cells[1]->accessoryImageView(), nullptr);
    test::saveScreenshot(&window, QStringLiteral("widget_gallery"));
}
