/*
 * Runs a two-step contract signature in landscape: the merchant signs on a SignatureView pad and
 * confirms, then after a countdown the staff member confirms. viewWillAppear turns the window,
 * rebuilds the pad and shows any stored signature. A first confirmation only locks the pad and
 * starts the timer, and a second one either goes straight on, when isHasContractSign_ says the
 * server already has this signature, or saves the strokes as a JPEG and uploads them. A successful
 * upload records the server path and moves to the settlement page, or back to the correction form.
 * Touching the pad or re-signing resets the confirmation state.
 */
#include "onboarding/sign/CreateMerchantsContractSignViewController.h"

#include "core/AccountInfo.h"
#include "core/DictionaryAdditions.h"
#include "core/Units.h"
#include "core/merchants/MerchantsInfo.h"
#include "onboarding/bank/CreateMerchantsSettlementInfoViewController.h"
#include "platform/Image.h"
#include "platform/Log.h"
#include "ui/Tips.h"

#include <QFileInfo>

namespace {
// The confirm button's title cycles between ConfirmTitle, the countdown title and
// StaffConfirmTitle.
const QString ConfirmTitle = QStringLiteral("确认签名");
const QString StaffConfirmTitle = QStringLiteral("拓展员确认签名");
const QString MerchantTip = QStringLiteral("商户请在此签名");
const QString RegularScriptTip = QStringLiteral("使用正楷更容易通过审核");
// The correction form that a corrected signature returns to.
const char *const AuditStatusModifyClass = "AuditStatusModifyViewController";

// Only an exact 568 height counts as tall; any other height uses the short layout (pad 480, button
// 460, clear button at 380).
bool isTallScreen() { return kit::Window::screenBounds().height() == 568; }

QString staffCountdownTitle(int seconds)
{
    // For 3 seconds this yields the staff title with "（3）" appended.
    return QStringLiteral("拓展员确认签名（%1）").arg(seconds);
}
} // namespace

CreateMerchantsContractSignViewController::CreateMerchantsContractSignViewController(QObject *parent)
    : kit::ViewController(parent)
{
}

CreateMerchantsContractSignViewController::~CreateMerchantsContractSignViewController()
{
    // The countdown's callback captures this, so the timer is stopped before destruction.
    stopCountdown();
}

void CreateMerchantsContractSignViewController::loadView()
{
    const QRectF landscape = kit::Window::boundsForOrientation(kit::Window::Orientation::Landscape);
    auto *root = new kit::View(landscape);
    wrapContentView_ = new kit::View(landscape, root);
    wrapContentView_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
    // These frames are empty until layoutForLandscape sets them.
    tipsLabel_ = new kit::Label(QRectF(), wrapContentView_);
    userFontTipsLabel_ = new kit::Label(QRectF(), wrapContentView_);
    confirmSignatureButton_ = new CommonUIButton(QRectF(), wrapContentView_);
    navigationBarView_ = new ImitateNavigationBarView(QRectF(0, 0, landscape.width(), 44), root);
    setView(root);
}

void CreateMerchantsContractSignViewController::viewDidLoad()
{
    updateUI();
}

void CreateMerchantsContractSignViewController::updateUI()
{
    ScreenNavigationBar look;
    look.leftAction = [this] {
        if (kit::NavigationController *nav = navigationController())
            nav->popViewController(true);
    };
    setupScreenNavigationBar(navigationBarView_, view(), wrapContentView_, look, this);

    const bool tall = isTallScreen();
    // The clear button sits near the right end of the bar: x 468 on the tall screen, 380
    // otherwise.
    clearButton_ = new kit::Button(QRectF(tall ? 468 : 380, 0, 100, 44), navigationBarView_);
    clearButton_->titleLabel()->setFont(kit::systemFont(18));
    clearButton_->setTitle(QStringLiteral("重签"), kit::ControlState::Normal);
    clearButton_->setTitleColor(Palette::accentBlue(), kit::ControlState::Normal);
    clearButton_->setTitleColor(Palette::accentBluePressed(), kit::ControlState::Highlighted);
    clearButton_->setTitleColor(Palette::rgb(34, 115, 146), kit::ControlState::Disabled);
    clearButton_->addTarget(this, [this] { clearAction(); });

    titleLabel_ = new kit::Label(QRectF(tall ? 234 : 190, 0, 100, 44), navigationBarView_);
    titleLabel_->setBackgroundColor(Qt::transparent);
    titleLabel_->setTextAlignment(kit::TextAlignment::Center);
    titleLabel_->setTextColor(Qt::white);
    titleLabel_->setFont(kit::systemFont(17));
    titleLabel_->setText(QStringLiteral("商户签名"));

    // The tips take no touches, so strokes over them reach the pad beneath.
    for (kit::Label *tip : {tipsLabel_.data(), userFontTipsLabel_.data()}) {
        tip->setBackgroundColor(Qt::transparent);
        tip->setTextAlignment(kit::TextAlignment::Center);
        tip->setUserInteractionEnabled(false);
    }
    tipsLabel_->setFont(kit::systemFont(24));
    tipsLabel_->setTextColor(Palette::rgb(200, 200, 200));
    userFontTipsLabel_->setFont(kit::systemFont(15));
    userFontTipsLabel_->setTextColor(Palette::rgb(200, 200, 200));

    confirmSignatureButton_->setTitle(ConfirmTitle, kit::ControlState::Normal);
    confirmSignatureButton_->addTarget(this, [this] { confirmSureAction(); });
    // The view loads with no confirmation under way, so the first tap is the merchant's.
    signatureExpandUserConfirmed_ = false;
    layoutForLandscape();
}

void CreateMerchantsContractSignViewController::layoutForLandscape()
{
    const QRectF landscape = kit::Window::boundsForOrientation(kit::Window::Orientation::Landscape);
    const qreal padWidth = isTallScreen() ? 548 : 480;
    // The confirm button under the pad, as wide as the page leaves it (460 on the short screen).
    const qreal buttonWidth = isTallScreen() ? 548 : 460;
    // The button is centred: on a 568-wide landscape, x = (568 − 548) / 2 = 10, and y 282 is just
    // below the pad, which ends at 43 + 233 = 276.
    confirmSignatureButton_->setFrame(QRectF((landscape.width() - buttonWidth) / 2, 282, buttonWidth, 32));
    // The pad's middle is 43 + 116.5 = 159.5, so the big tip spans 125.5–159.5 and the small one
    // 163.5–187.5, just above and below that line.
    tipsLabel_->setFrame(QRectF(20, 43 + 233 / 2.0 - 34, padWidth, 34));
    userFontTipsLabel_->setFrame(QRectF(20, 43 + 233 / 2.0 + 4, padWidth, 24));
}

kit::Window *CreateMerchantsContractSignViewController::turningWindow() const
{
    // The key window is used when the view is not loaded or not yet in a window.
    if (isViewLoaded()) {
        if (kit::Window *w = const_cast<CreateMerchantsContractSignViewController *>(this)->view()->window())
            return w;
    }
    return kit::Window::keyWindow();
}

void CreateMerchantsContractSignViewController::viewWillAppear(bool)
{
    if (kit::Window *window = turningWindow())
        window->setOrientation(kit::Window::Orientation::Landscape);
    layoutForLandscape();
    // Every appearance gets a fresh pad, so strokes left from an earlier visit are dropped before
    // the stored image is shown.
    removeAndThenAddSignatureView();

    MerchantsInfo::Ptr record = MerchantsInfo::sharedMerchantsInfo();
    const QString file = record ? record->contractSignImagePath() : QString();
    // An empty path or a missing file gives a null image, which takes the blank-pad branch.
    const QImage stored = file.isEmpty() || !QFileInfo::exists(file) ? QImage() : QImage(file);
    if (!stored.isNull()) {
        // Only a signature the server has taken counts as done; one whose upload failed is shown
        // and goes up again on the staff member's confirmation.
        isHasContractSign_ = !record->backContractSignImagePath().isEmpty();
        signatureView_->setDefaultImage(stored);
        showTips(false);
        // Only a stored image that passes the pad's validation unlocks the pad and the confirm
        // button.
        if (SignatureView::isValidateSignatureImage(stored)) {
            signatureView_->setUserInteractionEnabled(true);
            confirmSignatureButton_->setEnabled(true);
        }
    } else {
        isHasContractSign_ = false;
        showTips(true);
        signatureView_->setUserInteractionEnabled(true);
        // The button stays disabled until the pad reports a valid signature through
        // validSignature.
        confirmSignatureButton_->setEnabled(false);
    }
}

void CreateMerchantsContractSignViewController::viewWillDisappear(bool)
{
    // The countdown stops and the record is saved before the upload is cancelled, so its reply
    // cannot run nextStepAction after the page has left.
    stopCountdown();
    if (MerchantsInfo::Ptr record = MerchantsInfo::sharedMerchantsInfo())
        record->saveToCache();
    upload_.cancel();
    if (kit::Window *window = turningWindow())
        window->setOrientation(kit::Window::Orientation::Portrait);
}

void CreateMerchantsContractSignViewController::showTips(bool shown)
{
    for (kit::Label *tip : {tipsLabel_.data(), userFontTipsLabel_.data()}) {
        if (!tip)
            continue;
        if (shown) {
            // Tips are added and removed from the view hierarchy rather than only hidden, and
            // re-adding puts them back on top.
            wrapContentView_->addSubview(tip);
            // Over the pad, which takes no touches through them.
            tip->setHidden(false);
        } else {
            tip->removeFromSuperview();
        }
    }
    // Text is set only on show, because signatureManager clears both labels while the user draws.
    if (shown) {
        tipsLabel_->setText(MerchantTip);
        userFontTipsLabel_->setText(RegularScriptTip);
    }
}

void CreateMerchantsContractSignViewController::removeAndThenAddSignatureView()
{
    // The old pad goes with its wrapper; the wrapper clips the pad to its 233-point height.
    if (signatureWrapperView_) {
        signatureWrapperView_->removeFromSuperview();
        signatureWrapperView_->deleteLater();
    }
    const qreal width = isTallScreen() ? 548 : 480;
    signatureWrapperView_ = new kit::View(QRectF(20, 43, width, 233));
    signatureWrapperView_->setBackgroundColor(Qt::transparent);
    signatureWrapperView_->setClipsToBounds(true);
    // The pad keeps its white paper: the stored signature is a JPEG, which has no transparency.
    signatureView_ = new SignatureView(QRectF(-2, 0, width, 233), signatureWrapperView_);
    signatureView_->setDelegate(this);
    wrapContentView_->addSubview(signatureWrapperView_);
    // The tips lie over the pad.
    for (kit::Label *tip : {tipsLabel_.data(), userFontTipsLabel_.data()})
        if (tip && tip->superview() == wrapContentView_)
            wrapContentView_->bringSubviewToFront(tip);
}

void CreateMerchantsContractSignViewController::signatureManager(SignatureView *, bool)
{
    // Any touch on the pad undoes a pending merchant confirmation and stops the countdown.
    signatureExpandUserConfirmed_ = false;
    if (tipsLabel_)
        tipsLabel_->setText(QString());
    if (userFontTipsLabel_)
        userFontTipsLabel_->setText(QString());
    stopCountdown();
    // The confirmation that was under way is gone: the next one is the merchant's again.
    confirmSignatureButton_->setTitle(ConfirmTitle, kit::ControlState::Normal);
}

void CreateMerchantsContractSignViewController::validSignature()
{
    confirmSignatureButton_->setEnabled(true);
    confirmSignatureButton_->setUserInteractionEnabled(true);
}

void CreateMerchantsContractSignViewController::confirmSureAction()
{
    // First tap (the merchant's): the pad and the button are locked and the countdown starts, so
    // the staff tap can only come once it ends.
    if (!signatureExpandUserConfirmed_) {
        signatureExpandUserConfirmed_ = true;
        if (signatureView_)
            signatureView_->setUserInteractionEnabled(false);
        confirmSignatureButton_->setUserInteractionEnabled(false);
        timeCountdown();
        return;
    }
    // A signature the server already has skips the save and the upload.
    if (isHasContractSign_)
        nextStepAction();
    else
        confirmSignatureButtonClicked();
}

void CreateMerchantsContractSignViewController::timeCountdown()
{
    stopCountdown();
    waitingconfirmSignatureLeftSeconds_ = ConfirmCountdownSeconds;
    confirmSignatureButton_->setTitle(staffCountdownTitle(ConfirmCountdownSeconds), kit::ControlState::Normal);
    confirmSignatureButtonTimer_ = new kit::Timer(this);
    confirmSignatureButtonTimer_->schedule(1.0, true, [this] {
        // Trace from 3: the ticks leave 2, then 1, and on the third tick 1 − 1 is not above 0, so
        // about 3 seconds after the first tap the staff title appears and the button takes touches
        // again.
        if (waitingconfirmSignatureLeftSeconds_ - 1 > 0) {
            --waitingconfirmSignatureLeftSeconds_;
            confirmSignatureButton_->setTitle(staffCountdownTitle(waitingconfirmSignatureLeftSeconds_), kit::ControlState::Normal);
            return;
        }
        stopCountdown();
        confirmSignatureButton_->setTitle(StaffConfirmTitle, kit::ControlState::Normal);
        confirmSignatureButton_->setUserInteractionEnabled(true);
    });
}

void CreateMerchantsContractSignViewController::stopCountdown()
{
    if (!confirmSignatureButtonTimer_)
        return;
    confirmSignatureButtonTimer_->invalidate();
    confirmSignatureButtonTimer_->deleteLater();
    confirmSignatureButtonTimer_ = nullptr;
}

void CreateMerchantsContractSignViewController::confirmSignatureButtonClicked()
{
    // A tap while an upload is running is ignored, so one signature is never uploaded twice at
    // once.
    if (upload_.isRunning())
        return;
    MerchantsInfo::Ptr record = MerchantsInfo::sharedMerchantsInfo();
    const QImage strokes = signatureView_ ? signatureView_->strokeImage() : QImage();
    // Without a record or strokes, the error is only logged and the page stays as it is.
    if (!record || strokes.isNull()) {
        KIT_LOG_ERROR("no signature to store: %1", record ? QStringLiteral("the pad is empty") : QStringLiteral("no application"));
        return;
    }
    const QString path = record->contractSignImagePath();
    record->creatImageFolderIfNecessary();
    {
        // The strokes are fitted into 640×640, encoded as JPEG at quality 0.4 and decoded again,
        // so the saved file is the compressed image.
        const QImage fitted = Units::rotateAndCompressImage(strokes, QSizeF(640, 640));
        const QImage compressed = kit::Image::imageWithData(kit::Image::jpegRepresentation(fitted, 0.4));
        // A failed save shows the network error tip and uploads nothing.
        if (path.isEmpty() || !MerchantsInfo::saveImage(compressed, path)) {
            Tips::showNetworkErrorTip();
            return;
        }
    }
    // The file now holds a signature the server has not taken yet.
    record->setBackContractSignImagePath(QString());
    record->saveToCache();

    const QVariantMap params{
        {QStringLiteral("imageName"), QStringLiteral("signContract")},
        {QStringLiteral("mobile"), record->account().isNull() ? QString() : record->account()},
        {QStringLiteral("imgType"), 1},
    };
    LMRequest::Ptr request = LMRequest::uploadRequestWithParams(params, path);
    // If the reply has no string imagePath, the server path stays empty, but the page still moves
    // on.
    upload_.start(request, [this](const QJsonObject &reply) {
        const QJsonObject result = reply.value(QStringLiteral("result")).toObject();
        const QJsonValue imagePath = result.value(QStringLiteral("imagePath"));
        if (imagePath.isString())
            saveImageUploadSuccessbackImagePath(imagePath.toString());
        nextStepAction();
    });
}

void CreateMerchantsContractSignViewController::saveImageUploadSuccessbackImagePath(const QString &path)
{
    MerchantsInfo::Ptr record = MerchantsInfo::sharedMerchantsInfo();
    if (!record)
        return;
    record->setBackContractSignImagePath(path);
    record->saveToCache();
    // This makes a later confirmation on this page skip the upload.
    isHasContractSign_ = true;
}

void CreateMerchantsContractSignViewController::nextStepAction()
{
    // In the correction flow the opener gets true, and the stack returns to the correction form.
    if (ismodifyMerchants_) {
        if (modifySignPictureDidFinished_)
            modifySignPictureDidFinished_(true);
        popAuditStatusModifyVC();
        return;
    }
    openSettlementPage();
}

void CreateMerchantsContractSignViewController::popAuditStatusModifyVC()
{
    kit::NavigationController *nav = navigationController();
    if (!nav)
        return;
    // The first matching screen from the bottom of the stack is chosen; with none, the page stays.
    for (kit::ViewController *screen : nav->viewControllers()) {
        if (screen->inherits(AuditStatusModifyClass)) {
            nav->popToViewController(screen, true);
            return;
        }
    }
}

void CreateMerchantsContractSignViewController::clearAction()
{
    stopCountdown();
    confirmSignatureButton_->setTitle(ConfirmTitle, kit::ControlState::Normal);
    confirmSignatureButton_->setEnabled(false);
    confirmSignatureButton_->setUserInteractionEnabled(true);
    signatureExpandUserConfirmed_ = false;
    // isHasContractSign_ is cleared too, so the new signature is always uploaded.
    isHasContractSign_ = false;
    // The QPointer lets the animation blocks do nothing if the page is destroyed during the 0.3 s
    // fade.
    QPointer<CreateMerchantsContractSignViewController> self(this);
    kit::View::animate(0.3, [self] {
        if (self && self->signatureView_)
            self->signatureView_->setAlpha(0);
    }, [self](bool) {
        if (!self)
            return;
        // The faded pad is replaced outright, so its alpha never needs restoring.
        self->removeAndThenAddSignatureView();
        self->showTips(true);
    });
}

void CreateMerchantsContractSignViewController::openSettlementPage()
{
    if (kit::NavigationController *nav = navigationController())
        nav->pushViewController(new CreateMerchantsSettlementInfoViewController, true);
}
