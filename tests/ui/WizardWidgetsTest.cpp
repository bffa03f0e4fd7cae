/*
 * Tests the merchant-creation wizard's widgets. It covers the progress bar's geometry for several
 * values and table cells that swap the built-in check mark for their own image view. It also
 * checks bottom-line images chosen by the last-row flag, selection colours, the section header,
 * the upload slot and its overlays, and the tips view. Two helpers walk view trees: texts gathers
 * label texts depth first, and checkImages counts cellCheck images directly in a cell's content
 * view. A closing table builds each view both in code and from a layout, with the test calling
 * awakeFromNib, fills both the same way and compares them pixel by pixel.
 */
#include "UiKitTestSupport.h"
#include "platform/ui/Controls.h"
#include "ui/CreateMerchantsWidgets.h"
#include "ui/GrayTextLabel.h"
#include "ui/UploadImageUnitView.h"

using namespace uikittest;
using kit::TableViewCellAccessory;

namespace {
// Gathers the texts of every label below root, depth first, with each label ahead of its
// descendants; root's own text is left out.
QStringList texts(kit::View *root)
{
    QStringList out;
    for (kit::View *v : root->subviews()) {
        if (auto *l = qobject_cast<kit::Label *>(v))
            out << l->text();
        out << texts(v);
    }
    return out;
}

// Counts cellCheck images among the content view's direct subviews only, not deeper.
int checkImages(kit::TableViewCell *cell)
{
    int n = 0;
    for (kit::View *v : cell->contentView()->subviews())
        if (auto *iv = qobject_cast<kit::ImageView *>(v); iv && isNamedImage(iv->image(), "cellCheck"))
            ++n;
    return n;
}
} // namespace

TEST(CreateMerchantsProgressView, BarWidths)
{
    // The bar starts at x −4 with zero width, and after setValue its width is value × track + 4,
    // so its right end lies at value × track. For example, 320 at 0.5 gives 164 ending at 160, and
    // 200 at 0.25 gives 54 ending at 50. A value of 1.5 gives 484, ending at 480, past the 320
    // track, since the value is kept as given.
    struct Case {
        qreal track;
        float value;
        qreal bar;
    } cases[] = {{320, 0.f, 4}, {320, 1.f, 324}, {320, 0.5f, 164}, {200, 0.25f, 54}, {320, 1.5f, 484}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        CreateMerchantsProgressView view(QRectF(0, 44, c.track, 4));
        EXPECT_EQ(view.backgroundColor(), rgb(200, 206, 218));
        EXPECT_EQ(view.progressView()->frame(), QRectF(-4, 0, 0, 4));
        EXPECT_EQ(view.progressView()->cornerRadius(), 2);
        view.setValue(c.value);
        // The getter, named as it stands, returns the value just set, 1.5 included.
        EXPECT_FLOAT_EQ(view.currrentProgress(), c.value);
        EXPECT_EQ(view.progressView()->frame(), QRectF(-4, 0, c.bar, 4));
        // What shows inside the track: from 0 to the bar's right end.
        EXPECT_EQ(std::max(0.0, view.progressView()->maxX()), c.value * c.track);
    }
    // Drawn: an empty bar shows the track alone; a full one no track at all.
    CreateMerchantsProgressView view(QRectF(0, 0, 320, 4));
    // At 0 the bar ends at x 0, so pixel (2, 2) shows the track; at 1 the bar spans −4 to 320, so
    // pixels 2 and 316 both show the bar colour.
    EXPECT_EQ(picture(&view).pixelColor(2, 2), rgb(200, 206, 218));
    view.setValue(1);
    EXPECT_EQ(picture(&view).pixelColor(2, 2), rgb(30, 185, 243));
    EXPECT_EQ(picture(&view).pixelColor(316, 2), rgb(30, 185, 243));
}

TEST(CreateMerchantsTableviewCell, CheckMarkReplacesTheOwnAccessory)
{
    std::unique_ptr<CreateMerchantsTableviewCell> cell(CreateMerchantsTableviewCell::loadFromLayout("CellIdentifier"));
    cell->setAccessoryType(TableViewCellAccessory::Checkmark);
    cell->setAccessoryType(TableViewCellAccessory::Checkmark);
    EXPECT_EQ(checkImages(cell.get()), 1);
    ASSERT_NE(cell->accessoryImageView(), nullptr);
    EXPECT_EQ(cell->accessoryImageView()->frame(), QRectF(285, 15, 18, 14));
    EXPECT_EQ(cell->accessoryType(), TableViewCellAccessory::None);   // the cell's own is never shown
    EXPECT_EQ(cell->accessoryView(), nullptr);
    // Every other type set after a check mark removes the image view. The event loop is spun
    // before counting, so the count does not depend on the image leaving within the call.
    for (TableViewCellAccessory other : {TableViewCellAccessory::DisclosureIndicator, TableViewCellAccessory::None}) {
        cell->setAccessoryType(TableViewCellAccessory::Checkmark);
        cell->setAccessoryType(other);
        EXPECT_EQ(cell->accessoryImageView(), nullptr);
        test::spin(5);
        EXPECT_EQ(checkImages(cell.get()), 0);
    }
}

TEST(CreateMerchantsTableviewCell, BottomLineFollowsTheRowPosition)
{
    std::unique_ptr<CreateMerchantsTableviewCell> cell(CreateMerchantsTableviewCell::loadFromLayout("ProvinceCell"));
    EXPECT_EQ(cell->reuseIdentifier(), QStringLiteral("ProvinceCell"));
    EXPECT_TRUE(isNamedImage(cell->bottomLineView()->image(), "1pxLine_304"));
    // The line image follows the last-row flag: 1pxLine_320Bottom for the last row and 1pxLine_304
    // otherwise. It switches back when a reused cell is set to a row that is not last.
    cell->setIsLastRow(true);
    EXPECT_TRUE(isNamedImage(cell->bottomLineView()->image(), "1pxLine_320Bottom"));
    cell->prepareForReuse();
    cell->setIsLastRow(false);   // reused for a row that is not the last
    EXPECT_TRUE(isNamedImage(cell->bottomLineView()->image(), "1pxLine_304"));
    ASSERT_NE(cell->selectedBackgroundView(), nullptr);
    EXPECT_EQ(cell->selectedBackgroundView()->backgroundColor(), rgb(217, 217, 217));

    // Made in code the cell has no label or line of its own; the same set-up runs.
    CreateMerchantsTableviewCell code(kit::TableViewCellStyle::Default, QStringLiteral("CellIdentifier"));
    // A code-made cell has no custom label, yet setIsLastRow still stores the flag and the
    // selected background is set as for a layout cell.
    EXPECT_EQ(code.customLabel(), nullptr);
    code.setIsLastRow(true);
    EXPECT_TRUE(code.isLastRow());
    EXPECT_EQ(code.selectedBackgroundView()->backgroundColor(), rgb(217, 217, 217));
}

TEST(CreateMerchantsTableviewCell, InATable)
{
    struct Source : kit::TableViewDataSource {
        // Three rows, all dequeued from the factory registered as BankCell, so the static cast
        // holds; row 1 gets the check mark and row 2 is the last row.
        int numberOfRowsInSection(kit::TableView *, int) override { return 3; }
        kit::TableViewCell *cellForRowAtIndexPath(kit::TableView *t, const kit::IndexPath &p) override
        {
            auto *cell = static_cast<CreateMerchantsTableviewCell *>(t->dequeueReusableCell("BankCell"));
            cell->customLabel()->setText(QStringList{"中国银行", "工商银行", "建设银行"}.at(p.row));
            cell->setIsLastRow(p.row == 2);
            cell->setAccessoryType(p.row == 1 ? TableViewCellAccessory::Checkmark : TableViewCellAccessory::None);
            return cell;
        }
    } source;
    kit::TableView table(QRectF(0, 0, 320, 300));
    table.registerCell("BankCell", [] { return CreateMerchantsTableviewCell::loadFromLayout("BankCell"); });
    table.setDataSource(&source);
    table.reloadData();
    table.layoutIfNeeded();
    // Index paths are {section, row}, here rows 1 and 2 of section 0, fetched after layout.
    auto *second = qobject_cast<CreateMerchantsTableviewCell *>(table.cellForRowAtIndexPath({0, 1}));
    auto *third = qobject_cast<CreateMerchantsTableviewCell *>(table.cellForRowAtIndexPath({0, 2}));
    ASSERT_TRUE(second && third);
    EXPECT_EQ(second->customLabel()->text(), QStringLiteral("工商银行"));
    EXPECT_EQ(checkImages(second), 1);
    EXPECT_TRUE(isNamedImage(third->bottomLineView()->image(), "1pxLine_320Bottom"));
}

TEST(CycleRateViewCell, SelectionColoursAndCheck)
{
    std::unique_ptr<CycleRateViewCell> cell(CycleRateViewCell::loadFromLayout("CellIdentifier"));
    cell->cycleLabel()->setText(QStringLiteral("1个工作日"));
    cell->rateLabel()->setText(QStringLiteral("0.6%"));
    // Selection is set first and then cleared, so the second step checks that all four labels
    // return to black.
    struct Step {
        bool selected;
        QColor colour;
    } steps[] = {{true, rgb(30, 185, 243)}, {false, QColor(Qt::black)}};
    for (const Step &s : steps) {
        cell->setIsSelected(s.selected);
        EXPECT_EQ(cell->isSelected(), s.selected);
        for (kit::Label *l : {cell->cycleTitleLabel(), cell->cycleLabel(), cell->rateTitleLabel(), cell->rateLabel()})
            EXPECT_EQ(l->textColor(), s.colour);
    }
    cell->setAccessoryType(TableViewCellAccessory::Checkmark);
    cell->setAccessoryType(TableViewCellAccessory::Checkmark);
    EXPECT_EQ(checkImages(cell.get()), 1);
    // In this cell the check image sits at y 23, lower than the y 15 of the other cells.
    EXPECT_EQ(cell->accessoryImageView()->frame(), QRectF(285, 23, 18, 14));
    cell->setIsLastRow(true);
    EXPECT_TRUE(isNamedImage(cell->bottomLineView()->image(), "1pxLine_320Bottom"));
}

TEST(CreateMerchantsSectionHeaderView, TitleAndLook)
{
    CreateMerchantsSectionHeaderView header(QRectF(0, 0, 304, 20));
    EXPECT_EQ(header.backgroundColor(), rgb(245, 245, 250));
    header.setSectionTitle(QStringLiteral("B"));
    EXPECT_EQ(header.label()->text(), QStringLiteral("B"));
    const QImage b = picture(&header);
    QString same = QStringLiteral("B");
    // A separate QString with the same characters must give an identical picture.
    header.setSectionTitle(same);   // another text with the same characters: the same picture
    EXPECT_EQ(picture(&header), b);
    header.setSectionTitle(QStringLiteral("自动定位"));
    EXPECT_EQ(header.label()->text(), QStringLiteral("自动定位"));
    header.setWidth(320);   // the label grows with the header
    EXPECT_GT(header.label()->width(), 304);

    // A list gives the header a slot of 23 points and draws a line at y 22: the title's glyphs
    // end above it.
    header.setSectionTitle(QStringLiteral("等待提交"));
    header.setHeight(23);
    const QImage shown = picture(&header);
    // Finds the last row holding any pixel other than the background; it stays −1 if nothing is
    // drawn, which fails the first bound. The ink must end in rows 10 to 20, keeping row 21 clear
    // above the line at 22.
    int lowestInk = -1;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (shown.pixelColor(x, y) != rgb(245, 245, 250))
                lowestInk = y;
    EXPECT_GE(lowestInk, 10);
    EXPECT_LT(lowestInk, 21);

    // This header stays at 304×20, the size at which picture b was taken before the code header
    // was resized.
    CreateMerchantsSectionHeaderView layout(QRectF(0, 0, 304, 20), nullptr, fromLayout);
    layout.awakeFromNib();
    layout.setSectionTitle(QStringLiteral("B"));
    EXPECT_EQ(picture(&layout), b);
}

TEST(UploadImageUnitView, SlotStructure)
{
    // The 142×123 slot splits into a 94-point image area and a 29-point tips strip (94 + 29 =
    // 123). The 50×50 status icon at x 46 is centred, since (142 − 50) / 2 = 46.
    UploadImageUnitView slot(QRectF(10, 10, 142, 123));
    EXPECT_EQ(slot.imageWrapperView()->frame(), QRectF(0, 0, 142, 94));
    EXPECT_EQ(slot.imageWrapperView()->backgroundColor(), rgb(244, 251, 254));
    // The image area's subviews run back to front: thumbnail, overlay, watermark, status icon.
    EXPECT_EQ(slot.imageWrapperView()->subviews(),
              (QList<kit::View *>{slot.thumbImageView(), slot.imageOverlayView(), slot.waterImageView(),
                                  slot.uploadStatusImageView()}));
    EXPECT_EQ(slot.thumbImageView()->contentMode(), kit::ContentMode::ScaleAspectFill);
    EXPECT_TRUE(slot.imageOverlayView()->isHidden());
    EXPECT_TRUE(slot.waterImageView()->isHidden());
    EXPECT_TRUE(isNamedImage(slot.waterImageView()->image(), "watermark"));
    EXPECT_EQ(slot.uploadStatusImageView()->frame(), QRectF(46, 15, 50, 50));
    EXPECT_TRUE(slot.uploadStatusImageView()->image().isNull());
    EXPECT_EQ(slot.tipsWrapperView()->frame(), QRectF(0, 94, 142, 29));
    EXPECT_EQ(slot.imageNameLabel()->textColor(), rgb(30, 185, 243));
    EXPECT_TRUE(isNamedImage(UploadImageUnitView::uploadStatusOKImage(), "upload_OK"));
    EXPECT_TRUE(isNamedImage(UploadImageUnitView::uploadStatusErrorImage(), "upload_error"));

    UploadImageUnitView layout(QRectF(10, 10, 142, 123), nullptr, fromLayout);
    layout.awakeFromNib();
    for (UploadImageUnitView *s : {&slot, &layout})
        s->imageNameLabel()->setText(QStringLiteral("身份证正面"));
    EXPECT_TRUE(lookTheSame(&slot, &layout));
}

TEST(UploadImageUnitView, OverlaysAreReplaced)
{
    // Each case names a static factory; every overlay fills the 142×94 image area at alpha 0.7
    // with one label, and only the uploading one carries a spinner.
    struct Case {
        const char *name;
        kit::View *(*make)();
        QColor background;
        QString text;
        bool spinner;
    } cases[] = {
        {"uploading", &UploadImageUnitView::uploadingOverlayView, rgb(127, 127, 127), QStringLiteral("上传中..."), true},
        {"retry", &UploadImageUnitView::retryUploadOverlayView, rgb(238, 165, 165), QStringLiteral("点击这里重新上传"), false},
        {"not passed", &UploadImageUnitView::notPassAuditOverView, rgb(238, 165, 165), QStringLiteral("点击重新选择照片"), false},
    };
    UploadImageUnitView slot(QRectF(0, 0, 142, 123));
    // The status icon and watermark are shown first, so the last-subview check proves each overlay
    // lies above them.
    slot.uploadStatusImageView()->setImage(UploadImageUnitView::uploadStatusErrorImage());
    slot.waterImageView()->setHidden(false);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Keeps the overlay in place before the call, to check that the replacement takes it out
        // of the image area.
        QPointer<kit::View> previous = slot.imageOverlayView();
        kit::View *overlay = c.make();
        EXPECT_EQ(overlay->frame(), QRectF(0, 0, 142, 94));
        EXPECT_EQ(overlay->backgroundColor(), c.background);
        EXPECT_DOUBLE_EQ(overlay->alpha(), 0.7);
        EXPECT_EQ(texts(overlay), QStringList{c.text});
        kit::ActivityIndicator *spinner = overlay->findChild<kit::ActivityIndicator *>();
        EXPECT_EQ(spinner != nullptr, c.spinner);
        if (spinner) {
            EXPECT_EQ(spinner->frame(), QRectF(52, 25, 25, 25));
            EXPECT_TRUE(spinner->isAnimating());
        }
        slot.setImageOverlayView(overlay);
        EXPECT_EQ(slot.imageOverlayView(), overlay);
        EXPECT_EQ(slot.imageWrapperView()->subviews().last(), overlay);   // above the icon and watermark
        EXPECT_FALSE(overlay->isHidden());
        EXPECT_NE(previous->superview(), slot.imageWrapperView());
    }
    // The same overlay again: left untouched, even where the caller moved it behind.
    kit::View *current = slot.imageOverlayView();
    // Setting the overlay already in place must neither move it nor add it again, even after it
    // was sent to the back.
    slot.imageWrapperView()->sendSubviewToBack(current);
    const int count = int(slot.imageWrapperView()->subviews().size());
    slot.setImageOverlayView(current);
    EXPECT_EQ(slot.imageWrapperView()->subviews().first(), current);
    EXPECT_EQ(slot.imageWrapperView()->subviews().size(), count);
}

TEST(NavigationBarTipsView, Layout)
{
    NavigationBarTipsView tips(QRectF(0, 44, 320, 83));
    EXPECT_EQ(tips.backgroundColor(), rgb(239, 239, 244));
    // The title runs full width, 32 points high from y 9, and the content label is inset 15 points
    // on each side (15 + 290 + 15 = 320) from y 42 with unlimited lines.
    EXPECT_EQ(tips.titleLabel()->frame(), QRectF(0, 9, 320, 32));
    EXPECT_TRUE(tips.titleLabel()->font().bold());
    EXPECT_EQ(tips.titleLabel()->font().pixelSize(), 24);
    EXPECT_EQ(tips.contentLabel()->frame(), QRectF(15, 42, 290, 21));
    EXPECT_EQ(tips.contentLabel()->numberOfLines(), 0);
    EXPECT_EQ(tips.contentLabel()->textColor(), rgb(105, 105, 105));
    // The bottom line is the last image view among the direct subviews.
    kit::ImageView *line = nullptr;
    for (kit::View *v : tips.subviews())
        if (auto *iv = qobject_cast<kit::ImageView *>(v))
            line = iv;
    ASSERT_NE(line, nullptr);
    // The line sits on the bottom point row, at 83 − 1 = 82, and at 119 once the height is 120.
    EXPECT_EQ(line->frame(), QRectF(0, 82, 320, 1));
    tips.setHeight(120);   // the line stays at the bottom
    EXPECT_EQ(line->frame(), QRectF(0, 119, 320, 1));

    // Both label classes set their text colour on construction, even with an empty frame.
    EXPECT_EQ(CreateMerchantsCommonGrayLabel(QRectF()).textColor(), rgb(105, 105, 105));
    EXPECT_EQ(CreateMerchantscommonGreenLabel(QRectF()).textColor(), rgb(0, 153, 68));
}

TEST(WizardWidgets, MadeInCodeAndFromLayoutLookTheSame)
{
    // Each view made both ways, then given the same contents.
    struct Case {
        // make builds the view in code when given false, and from a layout with awakeFromNib
        // called when given true; fill gives both views the same contents.
        const char *name;
        std::function<kit::View *(bool layout)> make;
        std::function<void(kit::View *)> fill;
    } cases[] = {
        {"progress",
         [](bool nib) -> kit::View * {
             if (!nib)
                 return new CreateMerchantsProgressView(QRectF(0, 0, 320, 4));
             auto *v = new CreateMerchantsProgressView(QRectF(0, 0, 320, 4), nullptr, fromLayout);
             v->awakeFromNib();
             return v;
         },
         [](kit::View *v) { static_cast<CreateMerchantsProgressView *>(v)->setValue(0.4f); }},
        {"register progress",
         [](bool nib) -> kit::View * {
             if (!nib)
                 return new RegisterProgressView(QRectF(0, 0, 300, 6));
             auto *v = new RegisterProgressView(QRectF(0, 0, 300, 6), nullptr, fromLayout);
             v->awakeFromNib();
             return v;
         },
         [](kit::View *v) { static_cast<RegisterProgressView *>(v)->setProgress(0.3f); }},
        {"tips",
         [](bool nib) -> kit::View * {
             if (!nib)
                 return new NavigationBarTipsView(QRectF(0, 0, 320, 83));
             auto *v = new NavigationBarTipsView(QRectF(0, 0, 320, 83), nullptr, fromLayout);
             v->awakeFromNib();
             return v;
         },
         [](kit::View *v) {
             static_cast<NavigationBarTipsView *>(v)->titleLabel()->setText(QStringLiteral("经营信息"));
             static_cast<NavigationBarTipsView *>(v)->contentLabel()->setText(QStringLiteral("请如实填写"));
         }},
        {"grey label",
         [](bool nib) -> kit::View * {
             if (!nib)
                 return new CreateMerchantsCommonGrayLabel(QRectF(0, 0, 200, 21));
             auto *v = new CreateMerchantsCommonGrayLabel(QRectF(0, 0, 200, 21), nullptr, fromLayout);
             v->awakeFromNib();
             return v;
         },
         [](kit::View *v) { static_cast<kit::Label *>(v)->setText(QStringLiteral("餐饮")); }},
        {"green label",
         [](bool nib) -> kit::View * {
             if (!nib)
                 return new CreateMerchantscommonGreenLabel(QRectF(0, 0, 200, 21));
             auto *v = new CreateMerchantscommonGreenLabel(QRectF(0, 0, 200, 21), nullptr, fromLayout);
             v->awakeFromNib();
             return v;
         },
         [](kit::View *v) { static_cast<kit::Label *>(v)->setText(QStringLiteral("已通过")); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The unique_ptrs own both views and delete them at the end of each case.
        std::unique_ptr<kit::View> code(c.make(false)), layout(c.make(true));
        c.fill(code.get());
        c.fill(layout.get());
        EXPECT_TRUE(lookTheSame(code.get(), layout.get()));
    }
}
