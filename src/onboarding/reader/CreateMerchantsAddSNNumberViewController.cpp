/*
 * Builds the reader step's views in loadView() and styles and wires them in updateUI(). Each
 * appearance fills the field from the record and, in a correction, locks it unless the serial was
 * rejected. The continue button is enabled only at exactly 12 characters and is rechecked a moment
 * after each edit. Continue either skips the server check for an accepted serial or runs one
 * sn_status check through runningRequest_, saving the serial and pushing the legal-person step
 * only on a positive answer. The bar's right button saves the record, adds its draft index entry
 * and then offers the draft box.
 */
#include "onboarding/reader/CreateMerchantsAddSNNumberViewController.h"

#include "core/AccountInfo.h"
#include "core/DictionaryAdditions.h"
#include "onboarding/CreateMerchantsJudicialInfoViewController.h"
#include "onboarding/drafts/DraftBoxViewController.h"
#include "onboarding/drafts/DraftIndex.h"
#include "core/ServerAddress.h"
#include "core/merchants/MerchantsInfo.h"
#include "platform/Log.h"
#include "platform/RunLoop.h"
#include "ui/Alerts.h"
#include "ui/ReplyRoad.h"
#include "ui/Shell.h"

#include <QUrl>

namespace {
// The audit mark of the serial number in a correction.
constexpr int SnNumberAuditKey = 28;
// Shown when the check gets no answer and the session has not expired.
const QString SnCheckFailedTitle = QStringLiteral("验证SN号出错");
const QString SnCheckFailedMessage = QStringLiteral("连接失败,请检查你的网络设置");
// Shown when editing ends with 1 to 11 characters.
const QString SnLengthHint = QStringLiteral("请输入POS机的SN号：12位数字");
} // namespace

CreateMerchantsAddSNNumberViewController::CreateMerchantsAddSNNumberViewController(QObject *parent)
    : kit::ViewController(parent)
{
}

CreateMerchantsAddSNNumberViewController::~CreateMerchantsAddSNNumberViewController() = default;

void CreateMerchantsAddSNNumberViewController::setSnNumberStr(const QString &serial)
{
    snNumberStr_ = serial;
    if (merchantsSNNumberTextField_)
        merchantsSNNumberTextField_->setText(serial);
}

// Fixed frames stacked from the top: bar 0-44, progress 44-48, row 68-112, tips 120-160, button
// 172-216. The bar is added to the root after the content view.
void CreateMerchantsAddSNNumberViewController::loadView()
{
    const QRectF screen = kit::Window::screenBounds();
    auto *root = new kit::View(screen);
    wrapContentView_ = new kit::View(screen, root);
    wrapContentView_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
    progressView_ = new CreateMerchantsProgressView(QRectF(0, 44, screen.width(), 4), wrapContentView_);
    merchantsSNNumberRow_ = new RegisterFormLeftLabelRow(QRectF(0, 68, screen.width(), 44), wrapContentView_);
    tipsLabel_ = new kit::Label(QRectF(16, 120, screen.width() - 32, 40), wrapContentView_);
    continuBtn_ = new CommonUIButton(QRectF(15, 172, screen.width() - 30, 44), wrapContentView_);
    navigationBar_ = new ImitateNavigationBarView(QRectF(0, 0, screen.width(), 44), root);
    setView(root);
}

void CreateMerchantsAddSNNumberViewController::viewDidLoad()
{
    updateUI();
}

void CreateMerchantsAddSNNumberViewController::updateUI()
{
    MerchantsInfo::Ptr record = MerchantsInfo::sharedMerchantsInfo();
    // Type 1 is shown as 7 steps and any other type as 9, so this step reads 5/7 (about 0.71) or
    // 5/9 (about 0.56).
    const bool individual = record && record->merchantType() == 1;

    ScreenNavigationBar look;
    look.title = individual ? QStringLiteral("绑定刷卡器(5/7)") : QStringLiteral("绑定刷卡器(5/9)");
    look.leftAction = [this] { navigationBack(); };
    look.rightTitle = QStringLiteral("保存资料柜");
    look.rightAction = [this] { nextStepButtonClicked(); };
    setupScreenNavigationBar(navigationBar_, view(), wrapContentView_, look, this);
    navigationBar_->titleLabel()->setFont(kit::boldSystemFont(15));
    progressView_->setValue(individual ? 5.0f / 7.0f : 5.0f / 9.0f);

    merchantsSNNumberRow_->setIsSingleRow(true);
    merchantsSNNumberRow_->leftLabel()->setText(QStringLiteral("设备SN号"));
    // The field pointer is only set here; viewWillAppear() dereferences it unchecked, so
    // updateUI() must have run first, as viewDidLoad() does.
    merchantsSNNumberTextField_ = merchantsSNNumberRow_->textField();
    merchantsSNNumberTextField_->setDelegate(this);
    merchantsSNNumberTextField_->setReturnKeyType(kit::ReturnKeyType::Done);
    merchantsSNNumberTextField_->setKeyboardType(kit::KeyboardType::NumberPad);
    merchantsSNNumberTextField_->setAutocapitalizationEnabled(false);
    merchantsSNNumberTextField_->setAutocorrectionEnabled(false);
    merchantsSNNumberTextField_->setText(snNumberStr_);
    merchantsSNNumberRow_->errorReasonLabel()->setText(QStringLiteral("请使用您的所属代理商的POS机"));
    merchantsSNNumberRow_->setUnderViews({tipsLabel_.data(), continuBtn_.data()});

    tipsLabel_->setBackgroundColor(Qt::transparent);
    tipsLabel_->setFont(kit::systemFont(13));
    tipsLabel_->setTextColor(Palette::secondaryText());
    tipsLabel_->setNumberOfLines(0);
    tipsLabel_->setText(QStringLiteral("设备SN号印在刷卡器背面和包装盒上，共12位数字"));

    continuBtn_->setTitle(QStringLiteral("继续"), kit::ControlState::Normal);
    continuBtn_->addTarget(this, [this] { continuInputInfoAction(); });
    // Starts disabled; updateContinueButton() enables it once the field holds 12 characters.
    continuBtn_->setEnabled(false);

    // A tap outside the controls ends editing.
    view()->addTapGesture([this] { view()->endEditing(true); });
}

void CreateMerchantsAddSNNumberViewController::viewWillAppear(bool)
{
    MerchantsInfo::Ptr record = MerchantsInfo::sharedMerchantsInfo();
    // A serial already on the record replaces the field's text on every appearance.
    if (record && !record->snNumber().isEmpty())
        merchantsSNNumberTextField_->setText(record->snNumber());
    // In a correction the serial number can be changed only when it was rejected.
    if (record && !record->auditStatus())
        merchantsSNNumberTextField_->setEnabled(!record->auditStatusForKey(SnNumberAuditKey));
    // An empty field takes focus so the keyboard comes up at once.
    if (merchantsSNNumberTextField_->text().isEmpty())
        merchantsSNNumberTextField_->becomeFirstResponder();
    updateContinueButton();
}

void CreateMerchantsAddSNNumberViewController::viewWillDisappear(bool)
{
    // Cancelling the running check means its reply cannot save or push anything after the step has
    // gone.
    runningRequest_.cancel();
}

void CreateMerchantsAddSNNumberViewController::updateContinueButton()
{
    if (!continuBtn_ || !merchantsSNNumberTextField_)
        return;
    // Exactly 12 characters: 11 or 13 leave the button disabled. A full field also dismisses the
    // keyboard.
    const bool complete = merchantsSNNumberTextField_->text().size() == SerialNumberLength;
    continuBtn_->setEnabled(complete);
    if (complete && merchantsSNNumberTextField_->isFirstResponder())
        merchantsSNNumberTextField_->resignFirstResponder();
}

bool CreateMerchantsAddSNNumberViewController::textFieldShouldBeginEditing(kit::TextField *textField)
{
    // Resets the red set by textFieldDidEndEditing() for a short serial.
    textField->setTextColor(Qt::black);
    return true;
}

void CreateMerchantsAddSNNumberViewController::textFieldDidEndEditing(kit::TextField *textField)
{
    const qsizetype length = textField->text().size();
    // Example: 5 characters turn the text red and show the length hint; an empty field or 12 or
    // more characters show no error.
    if (length > 0 && length < SerialNumberLength) {
        textField->setTextColor(Palette::errorRed());
        merchantsSNNumberRow_->errorReasonLabel()->setText(SnLengthHint);
        merchantsSNNumberRow_->showErrorView();
    }
}

bool CreateMerchantsAddSNNumberViewController::shouldChangeCharactersInRange(kit::TextField *, kit::Range, const QString &)
{
    // The delegate is asked before the change applies, so the delayed call is what sees the new
    // text. Any edit also hides the error view, and the call is tied to this screen as context.
    kit::after(ButtonUpdateDelay, [this] {
        updateContinueButton();
        if (merchantsSNNumberRow_)
            merchantsSNNumberRow_->hideErrorView();
    }, this);
    return true;
}

bool CreateMerchantsAddSNNumberViewController::textFieldShouldReturn(kit::TextField *textField)
{
    textField->resignFirstResponder();
    return true;
}

void CreateMerchantsAddSNNumberViewController::savePageData()
{
    MerchantsInfo::Ptr record = MerchantsInfo::sharedMerchantsInfo();
    // Without a shared record nothing is saved, only logged.
    if (!record) {
        KIT_LOG_ERROR("the reader's serial number has no application to go to");
        return;
    }
    record->setSnNumber(merchantsSNNumberTextField_ ? merchantsSNNumberTextField_->text() : QString());
    record->saveToCache();
}

void CreateMerchantsAddSNNumberViewController::continuInputInfoAction()
{
    MerchantsInfo::Ptr record = MerchantsInfo::sharedMerchantsInfo();
    // A correction whose serial number was accepted goes on without asking again.
    if (record && !record->auditStatus() && record->auditStatusForKey(SnNumberAuditKey)) {
        savePageData();
        openJudicialInfoStep();
        return;
    }
    validationSNNumberAvailable();
}

void CreateMerchantsAddSNNumberViewController::validationSNNumberAvailable()
{
    view()->endEditing(true);
    // Only one check at a time: a second tap while one runs does nothing.
    if (runningRequest_.isRunning())
        return;
    const QString serial = merchantsSNNumberTextField_->text();
    // Without a session the access_token is sent empty.
    AccountInfo::Ptr session = AccountInfo::sharedAccountInfo();
    // The typed text is one segment of the path: it cannot add segments or a query.
    LMRequest::Ptr request = LMRequest::requestWithURL(
        ServerAddress::action(QStringLiteral("sn_status/") + QString::fromLatin1(QUrl::toPercentEncoding(serial))),
        QVariantMap{{QStringLiteral("access_token"), session ? session->accessToken() : QString()}},
        QStringLiteral("POST"));
    request->setRequestPageName(QStringLiteral("用户注册--验证SN号是否可用"));
    runningRequest_.startWithReplyBlock(request, [this](const QJsonObject &reply, const kit::Error &error) {
        const ServerReply read = readServerReply(reply, error);
        // No answer: an expired session brings the login over this screen, anything else the
        // network alert.
        if (!read.answered()) {
            if (read.expired())
                Shell::current().presentLogin(this);
            else
                showAlert(SnCheckFailedTitle, SnCheckFailedMessage);
            return;
        }
        if (read.refused()) {
            showRefusalAlert(read);
            return;
        }
        // The serial is saved only after the server has confirmed it.
        savePageData();
        openJudicialInfoStep();
    });
}

void CreateMerchantsAddSNNumberViewController::nextStepButtonClicked()
{
    // The record is saved even when the draft index entry then fails.
    savePageData();
    // The staff member is told the application is in the draft box only when its entry is there.
    if (!writeDraftIndexEntry()) {
        kit::AlertView::show(QStringLiteral("温馨提示"), QStringLiteral("资料保存失败，请重试"), QStringLiteral("确定"));
        return;
    }
    // Guarded so that a button press after the screen is gone does nothing.
    QPointer<CreateMerchantsAddSNNumberViewController> self(this);
    QPointer<kit::AlertView> alert = kit::AlertView::show(QStringLiteral("温馨提示"), QStringLiteral("资料已经保存到资料柜，请进入资料柜"),
                                                          QStringLiteral("确定"), {}, [self](int) {
                                                              if (self)
                                                                  self->openDraftBox();
                                                          });
    if (alert)
        alert->setTag(DraftSavedAlertTag);
}

void CreateMerchantsAddSNNumberViewController::navigationBack()
{
    // Without a navigation controller going back does nothing; the two push helpers below do the
    // same.
    if (kit::NavigationController *nav = navigationController())
        nav->popViewController(true);
}

void CreateMerchantsAddSNNumberViewController::openJudicialInfoStep()
{
    if (kit::NavigationController *nav = navigationController())
        nav->pushViewController(new CreateMerchantsJudicialInfoViewController, true);
}

// The kept application gets its entry at the end of the draft index, once per record key.
bool CreateMerchantsAddSNNumberViewController::writeDraftIndexEntry()
{
    // Without a shared record no entry is written and the caller shows the save-failed alert.
    const auto record = MerchantsInfo::sharedMerchantsInfo();
    if (!record)
        return false;
    // The entry is keyed by the account's new-application key and added at the end only when
    // missing, with the waiting-to-be-modified state.
    return draftindex::addIfMissing(MerchantsInfo::newApplicationKey(record->account()), DraftModel::WaitingToBeModified,
                                    draftindex::Position::Last);
}

void CreateMerchantsAddSNNumberViewController::openDraftBox()
{
    if (kit::NavigationController *nav = navigationController())
        nav->pushViewController(new DraftBoxViewController, true);
}
