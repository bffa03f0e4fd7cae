/*
 * Builds the staff information page and keeps it in step with the server's view of the account.
 * viewDidLoad builds the widgets once and may slide in the refusal remark. Each viewWillAppear
 * then starts a refresh, and its answer either raises the blocked-account alert or fills the rows
 * through initData. initData also sets the card button's mode (addOrModifyVal_) and the page type
 * (type_), which layoutBottomButton and the button actions read. All alerts share one delegate
 * method and are told apart by tag. The static helpers are also used by the short success page.
 */
#include "staff/account/DeviceAuthorizedViewController.h"

#include "core/AccountInfo.h"
#include "core/AppFlags.h"
#include "core/Units.h"
#include "platform/Image.h"
#include "core/Validators.h"
#include "platform/Config.h"
#include "platform/Log.h"
#include "platform/RunLoop.h"
#include "staff/account/InformationPageType.h"
#include "staff/account/ModifyBankInfoViewController.h"
#include "staff/account/PreCertificationViewController.h"
#include "staff/account/StaffSession.h"
#include "ui/Shell.h"
#include "ui/Tips.h"
#include "ui/WidgetLoading.h"
#include "ui/Alerts.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

constexpr qreal RowHeight = 44;
// Shown in place of any empty value, both here and by the masking helpers.
const QString NoValue = u"无"_s;

// True only for a screen exactly 568 points high; there scrolling is off, while other screens get
// a 612-point content height.
bool tallScreen() { return kit::Window::screenBounds().height() == 568; }

QString orNone(const QString &text) { return text.isEmpty() ? NoValue : text; }

} // namespace

DeviceAuthorizedViewController::DeviceAuthorizedViewController(QObject *parent) : kit::ViewController(parent)
{
    setObjectName(u"DeviceAuthorizedViewController"_s);
}

// A refresh still running (ScreenRequest) never reaches a page that is gone, and its tip ends.
DeviceAuthorizedViewController::~DeviceAuthorizedViewController() = default;

QString DeviceAuthorizedViewController::maskedMobile(const QString &mobile)
{
    if (mobile.isEmpty())
        return NoValue;
    // Only an 11-character number is masked, e.g. 12345678901 becomes 123****8901; any other
    // non-empty length is shown in full.
    if (mobile.size() == 11)
        return mobile.left(3) + u"****"_s + mobile.right(4);
    return mobile;
}

QString DeviceAuthorizedViewController::maskedIdCard(const QString &idCard)
{
    if (idCard.isEmpty())
        return NoValue;
    // From 6 characters up the result is always 14 stars plus the last four, so both an
    // 18-character and a 6-character input come out 18 characters long; 1 to 5 characters are
    // shown unmasked.
    if (idCard.size() >= 6)
        return QString(14, QLatin1Char('*')) + idCard.right(4);
    return idCard;
}

QString DeviceAuthorizedViewController::maskedBankNumber(const QString &number)
{
    if (number.isEmpty())
        return NoValue;
    // Eleven or more keep the first six and last four, so 19 digits show as 14 characters; 6 to 10
    // keep all but the last four, e.g. 8 digits give the first four then ****; fewer are shown as
    // they are.
    if (number.size() >= 11)
        return number.left(6) + u"****"_s + number.right(4);
    if (number.size() >= 6)
        return number.left(number.size() - 4) + u"****"_s;
    return number;
}

ImitateNavigationBarView *DeviceAuthorizedViewController::addInformationBar(kit::ViewController *screen, kit::View *wrapContentView,
                                                                            std::function<void()> back,
                                                                            std::function<void()> logout)
{
    kit::View *root = screen->view();
    // The bar is a child of the screen's root view, not of wrapContentView, and spans its full
    // width across the top 44 points.
    auto *bar = new ImitateNavigationBarView(QRectF(0, 0, root->width(), 44), root);
    ScreenNavigationBar look;
    look.title = u"我的信息"_s;
    look.leftAction = std::move(back);
    look.rightTitle = u"注销"_s;
    look.rightAction = std::move(logout);
    setupScreenNavigationBar(bar, root, wrapContentView, look, screen);
    return bar;
}

QString DeviceAuthorizedViewController::hotlineButtonTitle()
{
    const QString number = serviceHotlineNumber();
    // Without a configured number the title is the caption alone, with no trailing blank.
    return number.isEmpty() ? u"拨打客服电话"_s : u"拨打客服电话 "_s + number;
}

kit::Label *DeviceAuthorizedViewController::addInformationRowLabels(RegisterFormRow *row, const QString &caption,
                                                                    qreal fontPoints, qreal valueWidth)
{
    // Both labels go into the row's formInputView and span the full 44-point row height; the value
    // label starts at x 103.
    auto *captionLabel = new kit::Label(QRectF(18, 0, 90, RowHeight), row->formInputView());
    captionLabel->setFont(kit::systemFont(fontPoints));
    captionLabel->setTextColor(Qt::black);
    captionLabel->setText(caption);
    auto *value = new kit::Label(QRectF(103, 0, valueWidth, RowHeight), row->formInputView());
    value->setFont(kit::systemFont(fontPoints));
    value->setTextColor(Qt::black);
    // Returned with no text; the caller sets and keeps it.
    return value;
}

void DeviceAuthorizedViewController::viewDidLoad()
{
    // updateUI must run first, because showTipsAction writes into the tip label that updateUI
    // creates.
    updateUI();
    showTipsAction();
}

void DeviceAuthorizedViewController::viewWillAppear(bool animated)
{
    kit::ViewController::viewWillAppear(animated);
    // Refreshes on every appearance, including a return from a page this one pushed.
    refresh();
}

void DeviceAuthorizedViewController::updateUI()
{
    kit::View *root = view();
    const qreal w = root->width();
    const qreal h = root->height();
    root->setBackgroundColor(Qt::black);
    wrapContentView_ = new kit::View(QRectF(0, 0, w, h), root);
    wrapContentView_->setBackgroundColor(Palette::pageBackground());
    wrapContentView_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);

    // The remark tip slides down from under the bar.
    showTipsView_ = new kit::View(QRectF(0, 0, w, 44), wrapContentView_);
    showTipsView_->setBackgroundColor(Palette::rgb(255, 246, 214));
    titleTipslabel_ = new kit::Label(QRectF(0, 0, w, 44), showTipsView_);
    titleTipslabel_->setFont(kit::systemFont(13));
    titleTipslabel_->setNumberOfLines(2);
    titleTipslabel_->setTextColor(Palette::errorRed());

    // Content starts 66 points down; its 528-point height is replaced by 612 in layoutBottomButton
    // on any screen but the 568-point one.
    wrapContentScroll_ = new kit::ScrollView(QRectF(0, 66, w, h - 66), wrapContentView_);
    wrapContentScroll_->setContentSize(QSizeF(320, 528));
    wrapContentScroll_->setScrollEnabled(!tallScreen());

    const QStringList captions{u"登录账号："_s, u"手机号码："_s, u"姓       名："_s, u"身份证号："_s,
                               u"代理机构："_s, u"银行卡号："_s, u"银行名称："_s, u"支行名称："_s};
    for (int i = 0; i < captions.size(); ++i) {
        auto *row = new RegisterFormRow(QRectF(0, i * RowHeight, 320, RowHeight), wrapContentScroll_);
        row->setIsFirstRow(i == 0);
        row->setIsLastRow(i == captions.size() - 1);
        // Row 5 (card number) gets a 160-point value, ending at 263, so the card button at x 265
        // fits beside it; row 7 (branch) may wrap.
        kit::Label *value = addInformationRowLabels(row, captions.at(i), 15, i == 5 ? 160 : 200);
        if (i == 7)
            value->setNumberOfLines(0);
        rows_.append(row);
        valueLabels_.append(value);
    }
    // rows_.at(5) exists because the loop above always builds eight rows.
    addOrModifyBankNumberButton_ = new kit::Button(QRectF(265, 0, 50, RowHeight), rows_.at(5)->formInputView());
    addOrModifyBankNumberButton_->setTitle(u"添加"_s);
    addOrModifyBankNumberButton_->titleLabel()->setFont(kit::systemFont(15));
    addOrModifyBankNumberButton_->setTitleColor(Palette::accentBlue());
    addOrModifyBankNumberButton_->setTitleColor(Palette::rgb(140, 140, 140), kit::ControlState::Highlighted);
    addOrModifyBankNumberButton_->setTitleColor(Palette::rgb(140, 140, 140), kit::ControlState::Disabled);
    addOrModifyBankNumberButton_->addTarget(this, &DeviceAuthorizedViewController::addOrModifyBankNumberAction);
    // Until the server has said what the account may do with its card, the button offers nothing.
    addOrModifyBankNumberButton_->setHidden(true);
    addOrModifyBankNumberButton_->setEnabled(false);

    // Placed just under the eight rows: 8 × 44 + 2 = 354.
    tipslabel_ = new kit::Label(QRectF(15, 8 * RowHeight + 2, 290, 40), wrapContentScroll_);
    tipslabel_->setFont(kit::systemFont(12));
    tipslabel_->setNumberOfLines(0);
    tipslabel_->setTextColor(Palette::secondaryText());
    tipslabel_->setText(u"您的实名认证资料未通过审核，请点击“修改资料”重新提交您本人的身份信息与银行卡。"_s);
    tipslabel_->setHidden(true);

    authorizedORTeleButton_ = new kit::Button(QRectF(10, 394, 300, 46), wrapContentScroll_);
    authorizedORTeleButton_->setBackgroundImage(kit::Image::imageNamed(u"bluebutton_290"_s));
    authorizedORTeleButton_->setBackgroundImage(kit::Image::imageNamed(u"bluebutton_290_hl"_s), kit::ControlState::Highlighted);
    authorizedORTeleButton_->setTitleColor(Qt::white);
    authorizedORTeleButton_->titleLabel()->setFont(kit::systemFont(18));
    authorizedORTeleButton_->addTarget(this, &DeviceAuthorizedViewController::authorizedOTeleAction);
    // Titles and places the bottom button for the type_ set before loading, since no refresh has
    // answered yet.
    layoutBottomButton();

    navigationBarView_ = addInformationBar(this, wrapContentView_, [this] { backButtonClicked(); }, [this] { logoutAction(); });
    // Raised after the scroll view is added so the sliding tip draws over the rows.
    wrapContentView_->bringSubviewToFront(showTipsView_);
}

void DeviceAuthorizedViewController::layoutBottomButton()
{
    // The redo case shows the tip text under the rows and moves the button 3 points lower to 397;
    // every other type hides the tip and calls the hotline.
    if (type_ == InformationPage::RedoCertification) {
        tipslabel_->setHidden(false);
        authorizedORTeleButton_->setFrame(QRectF(10, 397, 300, 46));
        authorizedORTeleButton_->setTitle(u"修改资料"_s);
    } else {
        tipslabel_->setHidden(true);
        authorizedORTeleButton_->setFrame(QRectF(10, 394, 300, 46));
        authorizedORTeleButton_->setTitle(hotlineButtonTitle());
    }
    // On any screen but the 568-point one the content becomes 612 tall, replacing the 528 set in
    // updateUI.
    if (!tallScreen())
        wrapContentScroll_->setContentSize(QSizeF(320, 612));
}

void DeviceAuthorizedViewController::showTipsAction()
{
    AccountInfo::Ptr session = AccountInfo::sharedAccountInfo();
    // Runs only when there is a remark and the auth status counts as refused data; otherwise the
    // tip stays hidden under the bar.
    if (session->remark().isEmpty() || !AccountStatus::isAuditRefusedData(AccountStatus::value(session->authStatus())))
        return;
    // The leading blanks indent the first of the label's two lines.
    titleTipslabel_->setText(u"     "_s + session->remark());
    // Weak pointers make each animation step and the delayed slide-back do nothing once the tip
    // view or the page is gone.
    QPointer<kit::View> tip(showTipsView_);
    QPointer<DeviceAuthorizedViewController> self(this);
    // Slides down 44 points under the bar in half a second, waits five seconds, then slides back;
    // the delay is given the page as its context object.
    kit::View::animate(0.5, [tip] { if (tip) tip->setFrame(QRectF(0, 44, tip->width(), tip->height())); }, [self, tip](bool) {
        kit::after(5.0, [tip] {
            if (tip)
                kit::View::animate(0.5, [tip] { if (tip) tip->setFrame(QRectF(0, 0, tip->width(), tip->height())); });
        }, self.data());
    });
}

void DeviceAuthorizedViewController::refresh()
{
    // The loading tip stays until hidden; the callback hides it first, even when the page is gone.
    Tips::showTipWithImage(QImage(), u"数据加载中..."_s, TipIntervalUntilHidden);
    // Cancels any refresh still running, so only the latest answer is acted on when the page
    // appears again quickly.
    refresh_.cancel();
    QPointer<DeviceAuthorizedViewController> self(this);
    // The callback holds only a weak pointer to the page.
    refresh_.hold(AccountInfo::sharedAccountInfo()->getRealNameAuthInfoWithResultBlock([self](int code, const QString &text) {
        Tips::hideShowingTip();
        if (!self)
            return;
        // Code -2 gets the network error tip and leaves the rows as they are.
        if (code == -2) {
            Tips::showNetworkErrorTip();
        } else if (code == 1 && text == QLatin1String("1006")) {
            Shell::current().presentLogin(self);
        } else if (code == 0) {
            AccountInfo::Ptr session = AccountInfo::sharedAccountInfo();
            // A blocked account gets only the alert, and initData is skipped, so the previous
            // values stay on screen.
            if (InformationPage::isBlocked(AccountStatus::value(session->userStatus()),
                                           AccountStatus::value(session->authStatus()))) {
                auto *alert = new kit::AlertView(u"温馨提示"_s, u"您的账号已被禁用！"_s, self, u"确定"_s);
                alert->setTag(AlertBlocked);
                alert->show();
            } else {
                self->initData();
            }
        }
        // Any other code (a refusal, a failed request): the page keeps what it shows.
    }));
}

void DeviceAuthorizedViewController::initData()
{
    AccountInfo::Ptr session = AccountInfo::sharedAccountInfo();
    // A login name given as null shows "无"; one not given at all leaves the row empty.
    valueLabels_[0]->setText(session->accountNameIsNull() ? NoValue : session->accountName());
    valueLabels_[1]->setText(maskedMobile(session->mobile()));
    valueLabels_[2]->setText(orNone(session->account()));
    valueLabels_[3]->setText(maskedIdCard(session->idCard()));
    valueLabels_[4]->setText(orNone(session->proxyAdminName()));
    valueLabels_[5]->setText(maskedBankNumber(session->bankNumber()));
    valueLabels_[6]->setText(orNone(session->bankName()));
    valueLabels_[7]->setText(orNone(session->branchName()));

    const int authStatus = AccountStatus::value(session->authStatus());
    bool shown = false;
    // With a card on file, the button offers a change (mode 3) unless the auth status alone counts
    // as blocked; user status is passed as 0, so it plays no part here.
    if (!session->bankNumber().isEmpty()) {
        shown = !InformationPage::isBlocked(0, authStatus);
        if (shown) {
            addOrModifyBankNumberButton_->setTitle(u"修改"_s);
            addOrModifyVal_ = 3;
        }
    } else if (InformationPage::mayAddCard(authStatus)) {
        shown = true;
        addOrModifyBankNumberButton_->setTitle(u"添加"_s);
        addOrModifyVal_ = 4;
    }
    // Any case that shows no button resets the mode to 0, so addOrModifyBankNumberAction ignores a
    // value left by an earlier refresh.
    if (!shown)
        addOrModifyVal_ = 0;
    addOrModifyBankNumberButton_->setHidden(!shown);
    addOrModifyBankNumberButton_->setEnabled(shown);

    // type_ is recomputed from the session on each successful refresh, overriding whatever setType
    // gave.
    type_ = InformationPage::typeFor(*session);
    layoutBottomButton();
    if (type_ == InformationPage::RedoCertification) {
        // Keeps the scroll view 66 points down and, on a screen other than the 568-point one,
        // scrolls its content 85 points.
        wrapContentScroll_->setFrame(QRectF(0, 66, wrapContentScroll_->width(), wrapContentScroll_->height()));
        if (!tallScreen())
            wrapContentScroll_->setContentOffset(QPointF(0, 85));
    }
}

void DeviceAuthorizedViewController::backButtonClicked()
{
    if (kit::NavigationController *nav = navigationController())
        nav->popViewController(true);
}

void DeviceAuthorizedViewController::addOrModifyBankNumberAction()
{
    // Only an answered refresh says whether the card may be changed or added.
    if (addOrModifyVal_ != 3 && addOrModifyVal_ != 4)
        return;
    // The image folder is made before the bank-card page is pushed with mode 3 or 4.
    Units::createMyBusinessImageFolderIfNecessary();
    if (kit::NavigationController *nav = navigationController())
        nav->pushViewController(new ModifyBankInfoViewController(addOrModifyVal_), true);
}

void DeviceAuthorizedViewController::authorizedOTeleAction(kit::Button *)
{
    // Follows type_, the same value layoutBottomButton used for the title, so the action matches
    // the label.
    if (type_ == InformationPage::RedoCertification)
        pushCertificationInfoVC();
    else
        callServiceHotlineOrShowIt();
}

void DeviceAuthorizedViewController::pushCertificationInfoVC()
{
    if (kit::NavigationController *nav = navigationController())
        nav->pushViewController(new PreCertificationViewController, true);
}

void DeviceAuthorizedViewController::logoutAction()
{
    auto *alert = new kit::AlertView(u"退出当前账号"_s, QString(), this, u"取消"_s, {u"确定"_s});
    alert->setTag(AlertLogout);
    alert->show();
}

void DeviceAuthorizedViewController::logout()
{
    StaffSession::logOut();
    Shell::current().presentLoginAndPopMainToRoot(this);
}

void DeviceAuthorizedViewController::showTipsAlertView(const QString &title)
{
    // The message shows the service number whether or not one is configured; the second button
    // calls the hotline.
    auto *alert = new kit::AlertView(title, u"客服电话 "_s + serviceHotlineNumber(), this, u"取消"_s, {u"拨打电话"_s});
    alert->setTag(AlertServiceCall);
    alert->show();
}

void DeviceAuthorizedViewController::clickedButtonAtIndex(kit::AlertView *alertView, int buttonIndex)
{
    switch (alertView->tag()) {
    case AlertLogout:
        if (buttonIndex != alertView->cancelButtonIndex())
            logout();
        break;
    case AlertBlocked:
        // The blocked alert has only its one button, so any press logs out.
        logout();
        break;
    case AlertServiceCall:
        if (buttonIndex != alertView->cancelButtonIndex())
            callServiceHotlineOrShowIt();
        break;
    default:
        break;
    }
}
