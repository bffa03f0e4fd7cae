/*
 * Runs the first step of a new application: a mobile field, two merchant-type tiles, an
 * explanation button, a hidden confirm button and the first-draft guide. Each edit reformats the
 * mobile, cancels a running account check and restarts a 0.1 s timer that updates the tiles. A
 * tile tap records the type and the daily limit, disables the tiles and sends the account status
 * check for the valid mobile. An accepted mobile, while this page is on top, adds a draft-box
 * entry, starts the application record and pushes the data-entry hub. The limits request starts at
 * load, and both requests are cancelled whenever the page disappears.
 */
#include "onboarding/SelectedMarchantsTypeViewController.h"
#include "core/AccountInfo.h"
#include "core/DictionaryAdditions.h"
#include "core/ServerReply.h"
#include "core/Units.h"
#include "core/Validators.h"
#include "core/merchants/DraftModel.h"
#include "core/merchants/MerchantsInfo.h"
#include "onboarding/DataEntryViewController.h"
#include "onboarding/FirstDraft.h"
#include "onboarding/MerchantsTypeTilesView.h"
#include "onboarding/drafts/DraftBoxViewController.h"
#include "onboarding/drafts/DraftIndex.h"
#include "onboarding/OnboardingRequests.h"
#include "onboarding/submit/SignUpForm.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"
#include "platform/UserDefaults.h"
#include "platform/ui/AlertView.h"
#include "ui/Alerts.h"
#include "ui/CommonUIButton.h"
#include "ui/ImitateNavigationBarView.h"
#include "ui/RegisterFormRow.h"
#include "ui/Tips.h"

#include <QDateTime>

namespace {

// Text colour of a mobile with an error; a new edit session turns the text black again.
const QColor MobileErrorColor(178, 56, 56);

} // namespace

SelectedMarchantsTypeViewController::SelectedMarchantsTypeViewController(QObject *parent) : kit::ViewController(parent)
{
    setObjectName(QStringLiteral("SelectedMarchantsTypeViewController"));
}

SelectedMarchantsTypeViewController::~SelectedMarchantsTypeViewController() = default;

kit::TextField *SelectedMarchantsTypeViewController::mobileTextField() const
{
    return mobileRow_ ? mobileRow_->textField() : nullptr;
}

LMRequest::Ptr SelectedMarchantsTypeViewController::runningRequest() const
{
    // Reports only the account check; a running limits request gives null.
    return accountRequest_.isRunning() ? accountRequest_.request() : nullptr;
}

// --- page ---

void SelectedMarchantsTypeViewController::loadView()
{
    const QRectF screen = kit::Window::screenBounds();
    const MerchantsTypePage page = loadMerchantsTypePage(this);
    wrapContentView_ = page.wrapContentView;
    wrapContentScrollView_ = page.wrapContentScrollView;
    navigationBarView_ = page.navigationBarView;

    // The frames assume a 320-wide layout.
    mobileRow_ = new RegisterFormRowDefault(QRectF(0, 15, 320, 44), wrapContentScrollView_);
    selectedLab_ = new kit::Label(QRectF(15, 69, 290, 20), wrapContentScrollView_);
    selectedLab_->setText(QStringLiteral("请选择商户类型"));
    selectedLab_->setFont(kit::systemFont(14));
    selectedLab_->setTextColor(Palette::secondaryText());

    tiles_ = new MerchantsTypeTilesView(QRectF(10, 95, 300, 280), wrapContentScrollView_);
    tiles_->personalSelectedBtn()->addTarget(this, &SelectedMarchantsTypeViewController::personalSelectedAction);
    tiles_->mercahntsSelectedBtn()->addTarget(this, &SelectedMarchantsTypeViewController::mercahntsSelectedAction);

    explainButton_ = new kit::Button(QRectF(15, 385, 290, 24), wrapContentScrollView_);
    explainButton_->setTitle(QStringLiteral("为什么要填写商户本人的手机号码？"));
    explainButton_->setTitleColor(Palette::accentBlue());
    explainButton_->setTitleColor(Palette::accentBluePressed(), kit::ControlState::Highlighted);
    explainButton_->titleLabel()->setFont(kit::systemFont(13));
    explainButton_->setContentHorizontalAlignment(kit::ContentHorizontalAlignment::Left);
    explainButton_->addTarget(this, &SelectedMarchantsTypeViewController::explainBtnAct);

    // A tile tap runs the check; the confirm button of the layout is not shown.
    auto *sure = new CommonUIButton(QRectF(15, 425, 290, 44), wrapContentScrollView_);
    sure->setButtonColor(1);
    sure->setTitle(QStringLiteral("下一步"));
    sure->setHidden(true);
    sure->addTarget(this, &SelectedMarchantsTypeViewController::sureBtnAction);
    sureButton_ = sure;

    // The first-draft guide: over the page, below the top bar, so that "资料柜" stays in sight. (A
    // phone's status bar above the top bar would be dimmed too; this window has none.)
    guideView_ = new kit::View(QRectF(0, 44, screen.width(), screen.height() - 44), wrapContentView_);
    guideView_->setHidden(true);
    guideView_->setBackgroundColor(Palette::rgb(0, 0, 0, 0.75));
    auto *guideText = new kit::Label(QRectF(30, 30, 270, 66), guideView_);
    guideText->setNumberOfLines(0);
    guideText->setFont(kit::systemFont(15));
    guideText->setTextColor(Qt::white);
    guideText->setTextAlignment(kit::TextAlignment::Right);
    guideText->setText(QStringLiteral("↑\n录入的资料已自动保存到“资料柜”，\n点击右上角随时继续录入"));
    auto *guideEnd = new CommonUIButton(QRectF(90, 130, 140, 40), guideView_);
    guideEnd->setButtonColor(1);
    guideEnd->setTitle(QStringLiteral("我知道了"));
    guideEnd->addTarget(this, &SelectedMarchantsTypeViewController::GuideEndButtonClicked);
}

void SelectedMarchantsTypeViewController::viewDidLoad()
{
    kit::View *root = view();
    ScreenNavigationBar look;
    look.title = QStringLiteral("极速开通");
    look.boldTitle = true;
    look.leftAction = [this] { backButtonClicked(); };
    look.rightTitle = QStringLiteral("资料柜");
    look.rightAction = [this] { draftBtnAction(); };
    setupScreenNavigationBar(navigationBarView_, root, wrapContentView_, look, this);

    mobileRow_->setIsSingleRow(true);
    kit::TextField *field = mobileTextField();
    field->setPlaceholder(QStringLiteral("请输入真实有效的手机号码"));
    field->setKeyboardType(kit::KeyboardType::NumberPad);
    field->setDelegate(this);
    mobileRow_->setUnderViews({selectedLab_.data(), tiles_.data(), explainButton_.data(), sureButton_.data()});

    // A tap outside the controls closes the keyboard.
    wrapContentView_->addTapGesture([this] { view()->endEditing(true); });

    // Scrolling is off only for a screen exactly 568 high; any other height scrolls.
    wrapContentScrollView_->setScrollEnabled(kit::Window::screenBounds().height() != 568);

    QPointer<SelectedMarchantsTypeViewController> self(this);
    // The guard keeps a notification that arrives after the page is gone from reaching it.
    kit::NotificationCenter::defaultCenter().addObserver(this, FirstDraftNotification, [self](const kit::Notification &) {
        if (self)
            self->addGuideView();
    });

    // Sets the tiles' first look from the field's current text; the limits load has no completion.
    updateNextStepButtonState();
    setupPerDayLimitedDataWithCompletionBlock({});
}

void SelectedMarchantsTypeViewController::viewWillAppear(bool animated)
{
    kit::ViewController::viewWillAppear(animated);
    // The keyboard opens unless the field holds more than 10 characters. A full mobile with its
    // two blanks ("138 1234 5678") is 13 characters.
    if (mobileTextField()->text().size() <= 10)
        mobileTextField()->becomeFirstResponder();
}

void SelectedMarchantsTypeViewController::viewWillDisappear(bool animated)
{
    kit::ViewController::viewWillDisappear(animated);
    // The tip is removed only when the limits request is what may still show it.
    if (limitsRequest_.isRunning())
        Tips::hideShowingTip();
    limitsRequest_.cancel();
    accountRequest_.cancel();
    // Tiles disabled by a tap come back usable on return, provided the mobile is still valid.
    if (!validMobile().isNull())
        tiles_->setTilesEnabled(true);
}

void SelectedMarchantsTypeViewController::backButtonClicked()
{
    if (kit::NavigationController *nav = navigationController())
        nav->popViewController(true);
}

// --- limits ---

void SelectedMarchantsTypeViewController::setupPerDayLimitedDataWithCompletionBlock(std::function<void()> completion)
{
    tiles_->requestLimits(limitsRequest_, this, std::move(completion));
}

// --- mobile field ---

QString SelectedMarchantsTypeViewController::validMobile() const
{
    // Null, never empty, for a text that is not a mobile number; callers test isNull.
    const QString mobile = normalizedMobileNumber(mobileTextField()->text());
    return isMobileNumber(mobile) ? mobile : QString();
}

bool SelectedMarchantsTypeViewController::shouldChangeCharactersInRange(kit::TextField *field, kit::Range range,
                                                                         const QString &replacement)
{
    QString text = field->text();
    // The edit is applied to a copy. The formatted result replaces the field text, and returning
    // false drops the field's own edit.
    text.replace(range.location, range.length, replacement);
    // A text the formatter cannot group (anything but digits and blanks) leaves the field empty.
    field->setText(formatMobileNumberWithSpaces(text));

    int caret = range.location + int(replacement.size());
    // Blanks sit at index 3 and 8. Typing "5" at index 3 of "138 1234" gives "138 5123 4" with the
    // caret at 5, just after the "5". Deleting the character at index 4 puts the caret at 3,
    // before the blank.
    if (!replacement.isEmpty() && (range.location == 3 || range.location == 8))
        caret = range.location + 2;   // typed just before a blank: step over it
    else if (replacement.isEmpty() && (range.location == 4 || range.location == 9))
        caret = range.location - 1;   // deleted just after a blank: step back over it
    // Clamped because formatting can shorten the text, down to empty.
    field->setCaretPosition(qBound(0, caret, int(field->text().size())));

    // A check still running was asked for the mobile as it was: its answer must not open the
    // record of a mobile that is no longer in the field.
    accountRequest_.cancel();
    cancelChangeUpdate();
    // Each edit restarts the timer, so only the last edit's update runs. The stamp keeps an error
    // shown after this edit, such as a check's refusal, from being hidden by it.
    changeTimer_ = kit::after(0.1, [this, stamp = mobileRow_->errorViewStamp()] {
        mobileRow_->hideErrorViewUnlessShownSince(stamp);
        updateNextStepButtonState();
    }, this);
    return false;
}

void SelectedMarchantsTypeViewController::cancelChangeUpdate()
{
    kit::cancelAfter(changeTimer_);
}

void SelectedMarchantsTypeViewController::textFieldDidBeginEditing(kit::TextField *field)
{
    field->setTextColor(Qt::black);
}

void SelectedMarchantsTypeViewController::textFieldDidEndEditing(kit::TextField *field)
{
    // An empty field shows no error.
    if (field->text().isEmpty())
        return;
    const QString mobile = validMobile();
    if (!mobile.isNull())
        field->setText(formatMobileNumberWithSpaces(mobile));
    else
        showMobileError(QStringLiteral("手机号格式不正确"));
}

void SelectedMarchantsTypeViewController::showMobileError(const QString &reason)
{
    mobileRow_->errorReasonLabel()->setText(reason);
    mobileRow_->showErrorView();
    mobileTextField()->setTextColor(MobileErrorColor);
}

// --- tiles ---

void SelectedMarchantsTypeViewController::updateNextStepButtonState()
{
    // Grey look for an invalid mobile; the tiles' enabled state is left as it is.
    if (validMobile().isNull()) {
        tiles_->applyUnavailableLook();
        return;
    }
    tiles_->applyNormalLook();
    // A valid mobile closes the keyboard and enables the tiles.
    view()->endEditing(true);
    tiles_->setTilesEnabled(true);
}

void SelectedMarchantsTypeViewController::updateSelectedUIWithPersonal(bool personal)
{
    tiles_->applySelectedLook(personal);
}

void SelectedMarchantsTypeViewController::personalSelectedAction(kit::Button *) { tileTapped(true); }
void SelectedMarchantsTypeViewController::mercahntsSelectedAction(kit::Button *) { tileTapped(false); }

void SelectedMarchantsTypeViewController::tileTapped(bool personal)
{
    // Disabled until a later edit's update or the page's disappearance enables them again. A
    // refused or unread check therefore leaves them off.
    tiles_->setTilesEnabled(false);
    // "7" for the personal tile, "6" for the other, handed to the hub.
    merchantsType_ = personal ? QStringLiteral("7") : QStringLiteral("6");
    payDayLimited_ = tiles_->perDayLimit(personal);
    isPersonalSelected_ = personal;
    updateSelectedUIWithPersonal(personal);
    accountIsAvaliable();
}

void SelectedMarchantsTypeViewController::sureBtnAction(kit::Button *)
{
    accountIsAvaliable();
}

// --- account check ---

void SelectedMarchantsTypeViewController::accountIsAvaliable()
{
    const QString mobile = validMobile();
    if (mobile.isNull())
        return;   // nothing to ask for: the tiles are grey until the mobile is valid
    // The check is made for the mobile as it stands: an update still due from its last edit
    // would make the tiles available again under the running check, or after its failure.
    cancelChangeUpdate();
    QPointer<SelectedMarchantsTypeViewController> self(this);
    // The mobile is captured by value, and any edit cancels this request. A reply therefore always
    // belongs to the mobile still in the field.
    accountRequest_.startWithReplyBlock(SignUpForm::accountStatusRequest(mobile), [self, mobile](const QJsonObject &reply, const kit::Error &error) {
        if (!self)
            return;
        KIT_LOG_VERBOSE("acc_status reply %1", reply);
        const std::optional<ServerReply> read = SignUpForm::readAccountStatus(reply, error);
        // An empty read ends the reply here with no change to the page.
        if (!read)
            return;
        if (read->refused()) {
            // The server's reason is shown under the field in the error colour.
            self->showMobileError(read->errorInfo);
            return;
        }
        self->accountAccepted(mobile);
    });
}

void SelectedMarchantsTypeViewController::accountAccepted(const QString &mobile)
{
    kit::NavigationController *nav = navigationController();
    // Only the page in sight opens a hub: never a second one over the first.
    if (!nav || nav->topViewController() != this)
        return;
    // The draft-box entry and the record are created before the hub is pushed.
    saveMerchantsInfoToDrafBox(mobile);
    savePageData(mobile);
    auto *hub = new DataEntryViewController;
    hub->setMerchantsType(merchantsType_);
    hub->setPayDayLimited(payDayLimited_);
    nav->pushViewController(hub, true);
}

void SelectedMarchantsTypeViewController::saveMerchantsInfoToDrafBox(const QString &mobile)
{
    // The newest application heads the draft box.
    draftindex::addIfMissing(MerchantsInfo::newApplicationKey(mobile), DraftModel::WaitingToBeModified,
                             draftindex::Position::First);
}

void SelectedMarchantsTypeViewController::savePageData(const QString &mobile)
{
    draftindex::startApplicationRecord(mobile, merchantsType_, payDayLimited_);
    isCreateMerchants_ = true;
}

// --- explanation, draft box, guide ---

void SelectedMarchantsTypeViewController::explainBtnAct(kit::Button *)
{
    kit::AlertView::show(QString(),
                         QStringLiteral("请确保手机号码为商户本人所有，开通后，Lumio账号与登录密码将以短信方式发到该号码中。"
                                        "同时，该号码将用于修改收款银行卡、修改登录密码等业务。"),
                         QStringLiteral("了解"));
}

void SelectedMarchantsTypeViewController::draftBtnAction()
{
    openDraftBox();
}

void SelectedMarchantsTypeViewController::openDraftBox()
{
    if (kit::NavigationController *nav = navigationController())
        nav->pushViewController(new DraftBoxViewController, true);
}

void SelectedMarchantsTypeViewController::addGuideView()
{
    // Repeated notifications while the guide shows do nothing.
    if (!guideView_->isHidden())
        return;
    // Brought to the front so it covers views added after it.
    wrapContentView_->bringSubviewToFront(guideView_);
    guideView_->setHidden(false);

}

void SelectedMarchantsTypeViewController::GuideEndButtonClicked()
{
    // The first-draft key is set to false before the guide is hidden.
    kit::UserDefaults::standardUserDefaults().setBool(false, FirstDraftDefaultsKey);
    removeGuideView();
}

void SelectedMarchantsTypeViewController::removeGuideView()
{
    guideView_->setHidden(true);
}
