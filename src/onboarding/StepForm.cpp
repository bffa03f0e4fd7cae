/*
 * Builds what the data-entry steps share: a step's root, page and scrolling form, its rows, titles
 * and photo buttons, and the moves between steps. The strip helpers keep a block's height in step
 * with its row's error strip by adding or taking kStripHeight inside the row's own animation, so
 * they must be given the block that really holds the row. Each navigation helper does nothing when
 * the screen has no navigation controller.
 */
#include "onboarding/StepForm.h"

#include "core/merchants/MerchantsInfo.h"
#include "onboarding/DataEntryViewController.h"
#include "onboarding/bank/CreateMerchantsBankInfoViewController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"
#include "ui/CheckConfirmImageViewController.h"
#include "ui/RegisterFormRow.h"
#include "ui/TapScrollView.h"
#include "ui/ViewControllers.h"

#include <algorithm>

namespace stepform {

namespace {
// The same amount is added on show and taken on hide, so a show followed by a hide leaves the
// block as it was.
constexpr qreal kStripHeight = 44;
} // namespace

bool isTallScreen()
{
    // An exact comparison: any other height, taller or shorter, counts as not tall.
    return kit::Window::screenBounds().height() == 568;
}

StepFrame makeStepFrame(kit::ViewController *screen)
{
    const qreal height = kit::Window::screenBounds().height();
    auto *root = new kit::View(QRectF(0, 0, 320, height));
    screen->setView(root);
    // The page starts 44 points down, below the bar, and is 44 shorter than the screen: on a 568
    // screen it is 524 tall. The width is fixed at 320.
    auto *wrap = new kit::View(QRectF(0, 44, 320, height - 44), root);
    wrap->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
    // Built from the page's bounds, so the form fills the page; awakeFromNib is called right after
    // construction, as makeFormRow also does.
    auto *scroll = new TapScrollView(wrap->bounds(), wrap, fromLayout);
    scroll->awakeFromNib();
    scroll->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
    return {root, wrap, scroll};
}

RegisterFormRow *makeFormRow(const QRectF &frame, kit::View *parent)
{
    auto *row = new RegisterFormRow(frame, parent, fromLayout);
    row->awakeFromNib();
    return row;
}

kit::Label *makeBlockTitle(const QRectF &frame, kit::View *parent, const QString &text)
{
    auto *label = new kit::Label(frame, parent);
    label->setText(text);
    label->setFont(kit::systemFont(14));
    label->setTextColor(Palette::secondaryText());
    return label;
}

kit::Button *makePhotoLinkButton(const QRectF &frame, kit::View *parent, const QString &title)
{
    auto *button = new kit::Button(frame, parent);
    button->setTitle(title);
    button->setTitleColor(Palette::accentBlue());
    button->setTitleColor(Palette::accentBluePressed(), kit::ControlState::Highlighted);
    button->titleLabel()->setFont(kit::systemFont(14));
    button->setContentHorizontalAlignment(kit::ContentHorizontalAlignment::Right);
    return button;
}

void showRowStrip(RegisterFormRow *row, kit::View *block, const std::function<void()> &along)
{
    // Nothing happens without a row or when its strip already shows, so a second call cannot grow
    // the block twice.
    if (!row || row->showingErrorView())
        return;
    // The block is held weakly: if it is gone when the animation block runs, only `along` runs.
    QPointer<kit::View> holder(block);
    row->showErrorViewWithBlock([holder, along] {
        if (holder)
            holder->setHeight(holder->height() + kStripHeight);
        if (along)
            along();
    });
}

void hideRowStrip(RegisterFormRow *row, kit::View *block, const std::function<void()> &along)
{
    // The mirror of showRowStrip: a row whose strip is already closed leaves the block's height
    // alone.
    if (!row || !row->showingErrorView())
        return;
    QPointer<kit::View> holder(block);
    row->hideErrorViewWithBlock([holder, along] {
        if (holder)
            holder->setHeight(holder->height() - kStripHeight);
        if (along)
            along();
    });
}

void scrollFormToField(kit::ScrollView *form, kit::View *field, qreal offset)
{
    if (!form || !field)
        return;
    // The offset is capped at the field's top in the form's coordinates: a field at y 120 with an
    // offset of 200 scrolls to 120.
    offset = std::min(offset, field->convertPoint(QPointF(0, 0), form).y());
    form->setContentOffset(QPointF(0, offset), true);
}

void openComparisonPage(kit::ViewController *screen, const MerchantsInfo &record, int selectingImage)
{
    kit::NavigationController *nav = screen->navigationController();
    if (!nav)
        return;
    auto *page = new CheckConfirmImageViewController;
    // The four photo paths go in this order; selectingImage is handed on as given, with no range
    // check here.
    page->setRecordPhotoPaths({record.identifyFaceImagePath(), record.bankCardImagePath(), record.businessLicenceImagePath(),
                               record.leaseAgreementImagePath()});
    page->setSelectingImage(selectingImage);
    nav->pushViewController(page, true);
}

bool popToDataEntryHub(kit::ViewController *screen)
{
    kit::NavigationController *nav = screen ? screen->navigationController() : nullptr;
    if (!nav)
        return false;
    kit::ViewController *hub = ViewControllers::viewControllerForClass<DataEntryViewController>(nav);
    // A stack without a hub pops nothing, and the caller learns it from the false.
    if (!hub)
        return false;
    nav->popToViewController(hub, true);
    return true;
}

void openBankStep(kit::ViewController *screen, const CoordinateToCity::Ptr &located)
{
    kit::NavigationController *nav = screen ? screen->navigationController() : nullptr;
    if (!nav)
        return;
    auto *step = new CreateMerchantsBankInfoViewController;
    // located may be null and is passed on unchanged.
    step->setCityCode(located);
    nav->pushViewController(step, true);
}

} // namespace stepform
