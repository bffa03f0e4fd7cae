/*
 * Lets the user switch the shared record's merchant type with one of two tiles, each carrying its
 * own per-day limit fetched when the page loads. A tap stores a type code and limit and saves the
 * record as type 1 or 2. It then either pushes a correction form built by a factory or goes back.
 * The opener remembered on first appearance lets a correction return to it, and the limit request
 * is cancelled whenever the page disappears.
 */
#include "onboarding/MerchantsTypeModifyViewController.h"
#include "core/merchants/MerchantsInfo.h"
#include "onboarding/MerchantsTypeTilesView.h"
#include "platform/Log.h"
#include "ui/ImitateNavigationBarView.h"
#include "ui/Tips.h"

MerchantsTypeModifyViewController::MerchantsTypeModifyViewController(QObject *parent) : kit::ViewController(parent)
{
    setObjectName(QStringLiteral("MerchantsTypeModifyViewController"));
}

MerchantsTypeModifyViewController::~MerchantsTypeModifyViewController() = default;

LMRequest::Ptr MerchantsTypeModifyViewController::runningRequest() const
{
    return runningRequest_.isRunning() ? runningRequest_.request() : nullptr;
}

void MerchantsTypeModifyViewController::loadView()
{
    const MerchantsTypePage page = loadMerchantsTypePage(this);
    wrapContentView_ = page.wrapContentView;
    wrapContentScrollView_ = page.wrapContentScrollView;
    navigationBarView_ = page.navigationBarView;

    auto *hint = new kit::Label(QRectF(15, 15, 290, 20), wrapContentScrollView_);
    hint->setText(QStringLiteral("请选择新的商户类型"));
    hint->setFont(kit::systemFont(14));
    hint->setTextColor(Palette::secondaryText());

    // Both tiles route into tileTapped and differ only in the personal flag.
    tiles_ = new MerchantsTypeTilesView(QRectF(10, 45, 300, 280), wrapContentScrollView_);
    tiles_->personalSelectedBtn()->addTarget(this, &MerchantsTypeModifyViewController::personalSelectedAction);
    tiles_->mercahntsSelectedBtn()->addTarget(this, &MerchantsTypeModifyViewController::mercahntsSelectedAction);
}

void MerchantsTypeModifyViewController::viewDidLoad()
{
    ScreenNavigationBar look;
    look.title = QStringLiteral("修改类型");
    look.boldTitle = true;
    look.leftAction = [this] { backButtonClicked(); };
    setupScreenNavigationBar(navigationBarView_, view(), wrapContentView_, look, this);
    wrapContentScrollView_->setScrollEnabled(true);

    updateNextStepButtonState();
    // The completion is empty, so nothing extra happens once the limits arrive.
    setupPerDayLimitedDataWithCompletionBlock({});
}

void MerchantsTypeModifyViewController::viewWillAppear(bool animated)
{
    kit::ViewController::viewWillAppear(animated);
    // The opener is taken only once, from the entry just below this page in the stack; a page at
    // the bottom of the stack has none.
    if (opener_)
        return;
    if (kit::NavigationController *nav = navigationController()) {
        const QList<kit::ViewController *> stack = nav->viewControllers();
        const qsizetype at = stack.indexOf(this);
        if (at > 0)
            opener_ = stack.at(at - 1);
    }
}

void MerchantsTypeModifyViewController::viewWillDisappear(bool animated)
{
    kit::ViewController::viewWillDisappear(animated);
    // The tip is hidden only while a request is pending, but the cancel runs on every
    // disappearance.
    if (runningRequest_.isRunning())
        Tips::hideShowingTip();
    runningRequest_.cancel();
}

void MerchantsTypeModifyViewController::setupPerDayLimitedDataWithCompletionBlock(std::function<void()> completion)
{
    tiles_->requestLimits(runningRequest_, this, std::move(completion));
}

void MerchantsTypeModifyViewController::updateNextStepButtonState()
{
    // The page does not mark the record's current type: both tiles are offered alike.
    tiles_->applyNormalLook();
}

void MerchantsTypeModifyViewController::updateSelectedUIWithPersonal(bool personal)
{
    tiles_->applySelectedLook(personal);
}

void MerchantsTypeModifyViewController::personalSelectedAction(kit::Button *) { tileTapped(true); }
void MerchantsTypeModifyViewController::mercahntsSelectedAction(kit::Button *) { tileTapped(false); }

void MerchantsTypeModifyViewController::tileTapped(bool personal)
{
    // The personal tile maps to code 7 and record type 1; the merchant tile maps to code 6 and
    // record type 2.
    merchantsType_ = personal ? QStringLiteral("7") : QStringLiteral("6");
    payDayLimited_ = tiles_->perDayLimit(personal);
    isPersonalSelected_ = personal;
    updateSelectedUIWithPersonal(personal);
    savePageData();
    if (isModifyMerChants_)
        nextAct();
    else
        backButtonClicked();
}

void MerchantsTypeModifyViewController::savePageData()
{
    const MerchantsInfo::Ptr record = MerchantsInfo::sharedMerchantsInfo();
    // Nothing is saved before a tile has been tapped, because the type code is empty until then.
    if (!record || merchantsType_.isEmpty())
        return;
    if (isPersonalSelected_) {
        // Choosing personal always clears the add-photo flag.
        record->setIsAddPic(false);
        record->setMerchantType(1);
        record->setPayDayLimited(tiles_->perDayLimit(true));
    } else {
        // An individual business turned merchant in a correction must add the merchant photos.
        record->setIsAddPic(record->originalMerchantType() == 1);
        record->setMerchantType(2);
        record->setPayDayLimited(tiles_->perDayLimit(false));
    }
    record->saveToCache();
}

void MerchantsTypeModifyViewController::nextAct()
{
    savePageData();
    openCorrectionForm();
}

void MerchantsTypeModifyViewController::openCorrectionForm()
{
    // With no factory or a null result, the tap ends after logging and the page stays shown; a
    // built form is deleted when the page has no navigation controller.
    kit::ViewController *form = nextScreenFactory_ ? nextScreenFactory_() : nullptr;
    if (!form) {
        KIT_LOG_INFO("AuditStatusModifyViewController is not available in this build");
        return;
    }
    if (kit::NavigationController *nav = navigationController())
        nav->pushViewController(form, true);
    else
        delete form;
}

void MerchantsTypeModifyViewController::backButtonClicked()
{
    kit::NavigationController *nav = navigationController();
    if (!nav)
        return;
    // A correction returns to the form that opened the page, wherever it lies in the stack.
    if (isModifyMerChants_ && opener_ && nav->viewControllers().contains(opener_.data()))
        nav->popToViewController(opener_, true);
    else
        nav->popViewController(true);
}
