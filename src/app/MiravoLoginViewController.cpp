/*
 * Runs the staff login screen and the helpers that present it. loadView lays out the name and
 * password fields, the remember-password check box, the login button and the links to password
 * retrieval and sign-up. When a password is remembered, passWord_ holds its stored hash and the
 * field holds only a mask, and isUpdatePassword_ is false; any edit of either field drops that
 * hash, so a typed password is hashed again when it is sent. sendLogin posts the name, the hash
 * and the device id; dealWithRecvedInfoDict fills the shared AccountInfo session, saves the
 * account, applies loginGate and, when it passes, afterSuccessfulLogin loads the first messages
 * and dismisses the login from home. The PresentLogin functions present the login over a screen
 * with a picture of that screen behind it, and pop home's stack to its root.
 */
#include "app/MiravoLoginViewController.h"
#include "app/AppDelegate.h"
#include "app/MainHomeViewController.h"
#include "core/AccountInfo.h"
#include "ui/Alerts.h"
#include "core/DictionaryAdditions.h"
#include "core/LocationManager.h"
#include "core/LogRedaction.h"
#include "core/Units.h"
#include "core/Validators.h"
#include "core/messages/LMMessageList.h"
#include "core/messages/LumioTabloidList.h"
#include "core/messages/LMMessageModel.h"
#include "platform/DeviceInfo.h"
#include "platform/Image.h"
#include "platform/Keychain.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "staff/account/StaffSession.h"
#include "staff/signup/RegisterExpandPeopleViewController.h"
#include "ui/ReplyRoad.h"

#include <QSet>

namespace {

// Background of the content area, set in viewDidLoad while the root view itself is black.
const QColor ContentBackground(240, 240, 245);

// Only Pass lets afterSuccessfulLogin run; the other two show an alert and leave the login screen
// up.
enum class LoginGate { Pass, Disabled, SystemError };

// The account gates of the login, on the freshly parsed statuses, in their order.
LoginGate loginGate(int userStatus, int authStatus)
{
    // Checked in order: user status 1 or 3 disables whatever the auth status; the blockedAuth set
    // disables for any user status; the two suspended sets apply only with user status 2. Example:
    // user 2, auth 9 gives SystemError; user 0, auth 9 gives Pass; user 3, auth 9 gives Disabled.
    static const QSet<int> blockedAuth{10, 11, 12, 16};
    static const QSet<int> blockedWhenSuspended{17, 18};
    static const QSet<int> faultyWhenSuspended{3, 5, 7, 8, 9, 13, 14, 15};
    if (userStatus == 1 || userStatus == 3)
        return LoginGate::Disabled;
    if (blockedAuth.contains(authStatus))
        return LoginGate::Disabled;
    if (userStatus == 2 && blockedWhenSuspended.contains(authStatus))
        return LoginGate::Disabled;
    if (userStatus == 2 && faultyWhenSuspended.contains(authStatus))
        return LoginGate::SystemError;
    return LoginGate::Pass;
}

// Title button with its normal color, a fixed highlighted color and a 14-point font, created under
// parent.
kit::Button *textButton(const QRectF &frame, kit::View *parent, const QString &title, const QColor &color)
{
    auto *b = new kit::Button(frame, parent);
    b->setTitle(title);
    b->setTitleColor(color);
    b->setTitleColor(QColor(19, 100, 144), kit::ControlState::Highlighted);
    b->titleLabel()->setFont(kit::systemFont(14));
    return b;
}

} // namespace

MiravoLoginViewController::MiravoLoginViewController(QObject *parent) : kit::ViewController(parent)
{
    setObjectName(QStringLiteral("MiravoLoginViewController"));
}

MiravoLoginViewController::~MiravoLoginViewController() = default;

// The layout is in fixed coordinates for a content width of 320, while the root view fills the
// screen.
void MiravoLoginViewController::loadView()
{
    const QRectF screen = kit::Window::screenBounds();
    auto *root = new kit::View(QRectF(0, 0, screen.width(), screen.height()));
    setView(root);

    wrapContentView_ = new kit::View(root->bounds(), root);
    wrapContentView_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);

    auto *title = new kit::Label(QRectF(0, 50, 320, 40), wrapContentView_);
    title->setText(QStringLiteral("Miravo"));
    title->setFont(kit::boldSystemFont(28));
    title->setTextColor(QColor(30, 185, 243));
    title->setTextAlignment(kit::TextAlignment::Center);

    // 89 high: two 44-point rows with the 1-point separator at y 44 between them, so the password
    // row starts at 45.
    auto *fields = new kit::View(QRectF(15, 120, 290, 89), wrapContentView_);
    fields->setBackgroundColor(Qt::white);
    fields->setCornerRadius(4);
    fields->setBorder(0.5, QColor(200, 200, 205));
    auto *separator = new kit::View(QRectF(0, 44, 290, 1), fields);
    separator->setBackgroundColor(QColor(220, 220, 225));

    nameImageView_ = new kit::ImageView(QRectF(10, 12, 20, 20), fields);
    nameImageView_->setImage(kit::Image::imageNamed(QStringLiteral("login_user")));
    pwdImageView_ = new kit::ImageView(QRectF(10, 57, 20, 20), fields);
    pwdImageView_->setImage(kit::Image::imageNamed(QStringLiteral("login_password")));

    nameField_ = new kit::TextField(QRectF(40, 0, 215, 44), fields);
    nameField_->setPlaceholder(QStringLiteral("用户名"));
    nameField_->setFont(kit::systemFont(16));
    nameField_->setReturnKeyType(kit::ReturnKeyType::Next);
    nameField_->setDelegate(this);

    pwdField_ = new kit::TextField(QRectF(40, 45, 215, 44), fields);
    pwdField_->setPlaceholder(QStringLiteral("密码"));
    pwdField_->setFont(kit::systemFont(16));
    pwdField_->setSecureTextEntry(true);
    pwdField_->setReturnKeyType(kit::ReturnKeyType::Done);
    pwdField_->setDelegate(this);

    // The clear buttons take the right end of each row (255 + 35 = 290, the box width);
    // viewDidLoad hides them until their field is edited.
    userClearButton_ = textButton(QRectF(255, 0, 35, 44), fields, QStringLiteral("×"), QColor(150, 150, 150));
    userClearButton_->titleLabel()->setFont(kit::systemFont(20));
    userClearButton_->addTarget(this, &MiravoLoginViewController::userClearBtnAction);
    pwdClearButton_ = textButton(QRectF(255, 45, 35, 44), fields, QStringLiteral("×"), QColor(150, 150, 150));
    pwdClearButton_->titleLabel()->setFont(kit::systemFont(20));
    pwdClearButton_->addTarget(this, &MiravoLoginViewController::pwdClearBtnAction);

    // The same title in every state, so only the check-box images set in viewDidLoad show whether
    // it is selected.
    keepPasswordButton_ = textButton(QRectF(15, 220, 110, 30), wrapContentView_, QStringLiteral("记住密码"), QColor(105, 105, 105));
    keepPasswordButton_->setTitle(QStringLiteral("记住密码"), kit::ControlState::Selected);
    keepPasswordButton_->setTitle(QStringLiteral("记住密码"), kit::ControlState::Highlighted);
    keepPasswordButton_->setContentHorizontalAlignment(kit::ContentHorizontalAlignment::Left);
    keepPasswordButton_->setTitleEdgeInsets({0, 6, 0, 0});   // a gap after the check box
    keepPasswordButton_->addTarget(this, &MiravoLoginViewController::keepPasswordButtonTapped);

    retrievePasswordButton_ = textButton(QRectF(205, 220, 100, 30), wrapContentView_, QStringLiteral("忘记密码?"), QColor(30, 185, 243));
    retrievePasswordButton_->setContentHorizontalAlignment(kit::ContentHorizontalAlignment::Right);
    retrievePasswordButton_->addTarget(this, &MiravoLoginViewController::retrievePassword);

    // Its enabled state is set by _updateUI from the lengths of the two fields.
    loginButton_ = new kit::Button(QRectF(15, 265, 290, 44), wrapContentView_);
    loginButton_->setTitle(QStringLiteral("登录"));
    loginButton_->setTitleColor(Qt::white);
    loginButton_->setTitleColor(QColor(255, 255, 255, 128), kit::ControlState::Disabled);
    loginButton_->titleLabel()->setFont(kit::boldSystemFont(18));
    loginButton_->setBackgroundColor(QColor(30, 185, 243));
    loginButton_->setCornerRadius(4);
    loginButton_->addTarget(this, &MiravoLoginViewController::loginBtnAction);

    serviceLineButton_ = textButton(QRectF(15, 325, 290, 30), wrapContentView_, QStringLiteral("注册新用户"), QColor(30, 185, 243));
    serviceLineButton_->addTarget(this, &MiravoLoginViewController::serviceLineButtonClicked);

    // A touch outside the fields closes the keyboard and updates the buttons.
    wrapContentView_->addTapGesture([this] {
        view()->endEditing(true);
        _updateUI();
    });
}

// The remembered values are loaded before _updateUI, so the login button already reflects a filled
// name and password mask.
void MiravoLoginViewController::viewDidLoad()
{
    userClearButton_->setHidden(true);
    pwdClearButton_->setHidden(true);
    nameField_->setKeyboardType(kit::KeyboardType::EmailAddress);

    loadRememberedValues();

    view()->setBackgroundColor(Qt::black);
    wrapContentView_->setBackgroundColor(ContentBackground);
    const QImage unticked = kit::Image::imageNamed(QStringLiteral("login_checkbox"));
    const QImage ticked = kit::Image::imageNamed(QStringLiteral("login_checkbox_selected"));
    keepPasswordButton_->setImage(unticked, kit::ControlState::Normal);
    keepPasswordButton_->setImage(ticked, kit::ControlState::Selected);
    keepPasswordButton_->setImage(ticked, kit::ControlState::Highlighted);
    _updateUI();

    auto &center = kit::NotificationCenter::defaultCenter();
    // The observers hold the screen through a QPointer, so a notification that arrives after it is
    // gone does nothing.
    QPointer<MiravoLoginViewController> self(this);
    center.addObserver(this, RegisterSucceedAndLoginNotification, [self](const kit::Notification &) {
        if (!self)
            return;
        // A registration has just stored the new name and hash: use them at once, and only when
        // the flag is set and there is a hash (never the hash of an empty password).
        self->loadRememberedValues(true);
        self->_updateUI();
        if (self->remberPassWord_ && !self->passWord_.isEmpty())
            self->sendLogin();
    });
    center.addObserver(this, ClearPassWordNotification, [self](const kit::Notification &) {
        if (self)
            self->pwdClearBtnAction();
    });
}

// Each time the screen shows again, no clear button is left up from earlier editing.
void MiravoLoginViewController::viewWillAppear(bool)
{
    userClearButton_->setHidden(true);
    pwdClearButton_->setHidden(true);
}

// The remembered name is always filled in. With the flag on, the keychain entry under that name
// wins, and the hash handed over by a sign-up is used only when the keychain has none. Example:
// flag on, keychain empty, sign-up hash present: the mask is shown, passWord_ takes that hash and
// isUpdatePassword_ is false, so saveAccount leaves the keychain as it is.
void MiravoLoginViewController::loadRememberedValues(bool afterSignUp)
{
    auto &defaults = kit::UserDefaults::standardUserDefaults();
    remberPassWord_ = defaults.boolForKey(UserDefaultsKeyRemberPassWord);
    nameField_->setText(defaults.stringForKey(UserDefaultsKeyAccount));
    // A keychain that cannot be read counts as holding nothing. It is asked only when the
    // password is remembered: the call is a round trip to the secrets service, made before the
    // login screen's first frame, and its answer is not used otherwise.
    std::optional<QString> stored = remberPassWord_
        ? kit::Keychain::passwordForService(MiravoKeychainService, nameField_->text())
        : std::nullopt;
    // Taken in any case, so that the hash does not stay in memory.
    const QString handedOver = afterSignUp ? AccountInfo::sharedAccountInfo()->takeSignUpHash(nameField_->text()) : QString();
    if (remberPassWord_ && (!stored || stored->isEmpty()) && !handedOver.isEmpty())
        stored = handedOver;
    if (remberPassWord_ && stored && !stored->isEmpty()) {
        // The mask only fills the field so that the length check in _updateUI passes; what
        // sendLogin sends is passWord_.
        pwdField_->setText(RememberedPasswordMask);
        // The mask is wider than the field: shown from its start, it is not cut at the left edge.
        pwdField_->setCaretPosition(0);
        isUpdatePassword_ = false;
        passWord_ = *stored;
    } else {
        pwdField_->setText(QString());
        isUpdatePassword_ = true;
        passWord_.clear();
    }
}

// Login is enabled for a name of at least 4 and a password of at least 5 characters, and the mask
// counts as a password. Example: a 3-character name keeps it disabled. An empty name also empties
// the password field.
void MiravoLoginViewController::_updateUI()
{
    keepPasswordButton_->setSelected(remberPassWord_);
    loginButton_->setEnabled(nameField_->text().size() >= 4 && pwdField_->text().size() >= 5);
    if (nameField_->text().isEmpty())
        pwdField_->setText(QString());
}

// --- fields ---

void MiravoLoginViewController::textFieldDidBeginEditing(kit::TextField *field)
{
    // Only the clear button of the field being edited is shown.
    userClearButton_->setHidden(field != nameField_);
    pwdClearButton_->setHidden(field != pwdField_);
}

void MiravoLoginViewController::textFieldDidEndEditing(kit::TextField *)
{
    userClearButton_->setHidden(true);
    pwdClearButton_->setHidden(true);
}

bool MiravoLoginViewController::shouldChangeCharactersInRange(kit::TextField *field, kit::Range, const QString &)
{
    // Always returns true: the edit is never refused, only the remembered hash is dropped.
    if (field == pwdField_) {
        // Any edit of the password drops the remembered hash.
        isUpdatePassword_ = true;
        passWord_.clear();
    } else if (field == nameField_ && !isUpdatePassword_) {
        // The remembered hash is the password of the name it was found under: another name must
        // not send it, so the marks go with the first change of the name.
        isUpdatePassword_ = true;
        passWord_.clear();
        pwdField_->setText(QString());
    }
    // The buttons follow the text as it was before this keystroke.
    _updateUI();
    return true;
}

// Return on the name moves on to the password; Return on the password closes the keyboard but does
// not log in.
bool MiravoLoginViewController::textFieldShouldReturn(kit::TextField *field)
{
    if (field == nameField_) {
        pwdField_->becomeFirstResponder();
    } else if (field == pwdField_) {
        pwdField_->resignFirstResponder();
        _updateUI();
    }
    return true;
}

// The login button is disabled at once, and _updateUI runs again a tenth of a second later to
// settle the buttons.
void MiravoLoginViewController::userClearBtnAction()
{
    nameField_->setText(QString());
    pwdField_->setText(QString());
    userClearButton_->setHidden(true);
    loginButton_->setEnabled(false);
    kit::after(0.1, [this] { _updateUI(); }, this);
}

void MiravoLoginViewController::pwdClearBtnAction()
{
    pwdField_->setText(QString());
    pwdClearButton_->setHidden(true);
    loginButton_->setEnabled(false);
    kit::after(0.1, [this] { _updateUI(); }, this);
}

// The choice is saved at once; the keychain itself changes only in saveAccount, after a successful
// login.
void MiravoLoginViewController::keepPasswordButtonTapped()
{
    remberPassWord_ = !remberPassWord_;
    kit::UserDefaults::standardUserDefaults().setBool(remberPassWord_, UserDefaultsKeyRemberPassWord);
    _updateUI();
}

// --- login ---

void MiravoLoginViewController::loginBtnAction()
{
    view()->endEditing(true);
    // A tap while a login request is still executing is ignored.
    if (running_.request() && running_.request()->isExecuting())
        return;
    sendLogin();
}

void MiravoLoginViewController::sendLogin()
{
    AppDelegate *app = AppDelegate::sharedAppDelegate();
    // This tip stays until it is hidden; without a network it is replaced by a 1.5-second tip and
    // nothing is sent.
    app->showTipWithImage(QImage(), QStringLiteral("登录中..."), TipIntervalUntilHidden);
    if (!Units::IsEnableWiFi() && !Units::IsEnable3G()) {
        app->showTipWithImage(kit::Image::imageNamed(QStringLiteral("network")), QStringLiteral("未检测到可用网络"), 1.5);
        return;
    }
    // The remembered hash when there is one, otherwise the MD5 of the typed text; every password
    // edit clears passWord_, so typed text is never sent beside an old hash.
    const QString hash = !passWord_.isEmpty() ? passWord_ : MD5Hash::md5(pwdField_->text());
    const QVariantMap params{
        {QStringLiteral("systemName"), nameField_->text()},
        {QStringLiteral("systemPW"), hash},
        {QStringLiteral("deviceId"), kit::DeviceInfo::deviceIdentifier()},
    };
    running_.startWithReplyBlock(Units::loginRequestWithParams(params), [this](const QJsonObject &reply, const kit::Error &error) {
        if (error.isNull())
            dealWithRecvedInfoDict(reply);
        else
            handleLoginFailure(error);
    });
}

// A timeout and a connection failure get their own tips; any other error gets the general network
// tip.
void MiravoLoginViewController::handleLoginFailure(const kit::Error &error)
{
    AppDelegate *app = AppDelegate::sharedAppDelegate();
    app->hideShowingTip();
    const QImage network = kit::Image::imageNamed(QStringLiteral("network"));
    if (error.is(kit::HttpErrorDomain, kit::HttpTimedOut))
        app->showTipWithImage(network, QStringLiteral("网络连接超时,请稍后重试!"), 1.5);
    else if (error.is(kit::HttpErrorDomain, kit::HttpConnectionFailure))
        app->showTipWithImage(network, QStringLiteral("网络连接异常,请稍后重试"), 1.5);
    else
        app->showNetworkErrorTip();
}

void MiravoLoginViewController::dealWithRecvedInfoDict(const QJsonObject &reply)
{
    KIT_LOG_VERBOSE("login reply: %1", redact::json(reply));
    AppDelegate *app = AppDelegate::sharedAppDelegate();
    app->hideShowingTip();

    // Three outcomes: no readable code, a refusal shown in an alert, or success, which goes on to
    // fill the session.
    const ServerReply read = readServerReply(reply);
    if (read.failed()) {
        // A reply without a readable code has not said yes: nothing is saved or filled.
        KIT_LOG_ERROR("login reply without a code");
        app->showNetworkErrorTip();
        return;
    }
    if (!read.succeeded()) {
        showRefusalAlert(read);
        return;
    }
    // A reply without the member's data, or with a member id that names no member, is not a
    // login: everything kept per member is filed under that id. The session is filled before
    // anything is saved, so that such a reply leaves the earlier session, the remembered name and
    // password and the keychain as they were.
    AccountInfo::Ptr session = AccountInfo::sharedAccountInfo();
    if (!session->parseInfoWithInfoDictionary(read.result)) {
        if (read.result.isObject())
            KIT_LOG_ERROR("login reply without a usable member id");
        else
            KIT_LOG_ERROR("login reply without result");
        app->showNetworkErrorTip();
        return;
    }
    // These steps run before the gate, so an account that the gate then stops is still saved and
    // marked as logged in; the gate skips only afterSuccessfulLogin.
    saveAccount();
    app->setIsLogin(true);
    StaffSession::loggedIn();
    app->bindDeviceIdWithCurrentMember();

    switch (loginGate(AccountStatus::value(session->userStatus()), AccountStatus::value(session->authStatus()))) {
    case LoginGate::Disabled:
        showAlert(QStringLiteral("温馨提示"), QStringLiteral("您的账号已被禁用！"));
        return;
    case LoginGate::SystemError:
        showAlert(QStringLiteral("温馨提示"), QStringLiteral("系统异常！"));
        return;
    case LoginGate::Pass:
        break;
    }
    afterSuccessfulLogin();
}

// Flag on with a typed password: the MD5 of the field text goes into the keychain under the name.
// Flag on with the remembered hash: the keychain is left as it is. Flag off: the entry is deleted.
// The name is saved in every case.
void MiravoLoginViewController::saveAccount()
{
    const QString name = nameField_->text();
    if (remberPassWord_ && isUpdatePassword_) {
        kit::Error error;
        // For a typed password this is the same hash that sendLogin sent.
        if (!kit::Keychain::setPassword(MD5Hash::md5(pwdField_->text()), MiravoKeychainService, name, &error)) {
            // Say so rather than leave the user expecting the password at the next start.
            KIT_LOG_WARN("password not remembered: %1", error.description());
            AppDelegate::sharedAppDelegate()->showTipWithImage(kit::Image::imageNamed(QStringLiteral("network")),
                                                               PasswordNotRememberedTip, 3);
        }
    } else if (!remberPassWord_)
        kit::Keychain::deletePassword(MiravoKeychainService, name);
    kit::UserDefaults::standardUserDefaults().setObject(name, UserDefaultsKeyAccount);
}

void MiravoLoginViewController::afterSuccessfulLogin()
{
    AccountInfo::Ptr session = AccountInfo::sharedAccountInfo();
    // Refreshes the real-name data; the result is not used here.
    session->getRealNameAuthInfoWithResultBlock([](int, const QString &) {});
    // The location update is started a tenth of a second later.
    kit::after(0.1, [] { LocationManager::sharedLocationManager()->updateLocation(); });

    // The first message page goes into the list of the member who has just logged in, even when
    // the session changes before it arrives.
    std::shared_ptr<LMMessageList> messages = session->messageList();
    messages->setMessageFirstAccessDateIfNecessary();
    // Bulletins published after the member's first login here arrive unread, as messages do.
    session->lumioTabloidList()->setLumioTabloidMessageFirstAccessDateIfNecessary();
    // First page of 10 messages; on an error nothing is added and the unread badge is not
    // refreshed.
    LMMessageModel::getMessagesWithPageNumber(1, 10, [messages](int, const LMMessageModel::List &page, const kit::Error &error) {
        if (!error.isNull())
            return;
        messages->addMessagesToMessageList(page);
        kit::NotificationCenter::defaultCenter().postNotificationName(RefreshunReadMessagesCountNotification);
    });

    auto &center = kit::NotificationCenter::defaultCenter();
    center.postNotificationName(NeedGetMerchantsAuditStatusNotification);
    center.postNotificationName(UploadTimeOutNeedReLoginNotification);

    // Dismisses the login presented over home; when there is no home, the login screen stays up.
    if (MainHomeViewController *home = AppDelegate::sharedAppDelegate()->mainController())
        home->dismissViewController(true);
}

// --- other actions ---

// Both open the mobile-number and SMS-code page on the login's own stack; its title chooses
// between the password retrieval and the sign-up.
void MiravoLoginViewController::retrievePassword()
{
    openVerifyCodePage(RegisterExpandPeopleRetrievalTitle);
}

void MiravoLoginViewController::serviceLineButtonClicked()
{
    openVerifyCodePage(RegisterExpandPeopleSignUpTitle);
}

// Pushes onto the login's own navigation stack; with no stack nothing opens.
void MiravoLoginViewController::openVerifyCodePage(const QString &title)
{
    kit::NavigationController *nav = navigationController();
    if (!nav)
        return;
    auto *page = new RegisterExpandPeopleViewController;
    page->setTitleStr(title);
    nav->pushViewController(page, true);
}

// --- PresentLogin ---

void PresentLogin::presentLoginViewControllerWithDelegate(kit::ViewController *screen, MVLoginViewControllerDelegate *delegate)
{
    // The app counts as logged out from here on, even when there is no screen to present over.
    AppDelegate *app = AppDelegate::sharedAppDelegate();
    app->setIsLogin(false);
    if (!screen)
        return;

    // A picture of the screen stays behind the presentation, so the old screen is seen while the
    // login slides up.
    QPointer<kit::ImageView> picture;
    if (kit::Window *window = app->window(); window && screen->isViewLoaded()) {
        kit::View *v = screen->view();
        // The picture is 320 wide and as tall as the screen's view, and is put at the back of the
        // window.
        picture = new kit::ImageView(QRectF(0, 0, 320, v->height()), window);
        picture->setImage(v->grab().toImage());
        window->sendSubviewToBack(picture);
    }

    auto *login = new MiravoLoginViewController;
    login->setDelegate(delegate);
    auto *nav = new kit::NavigationController(login);
    nav->setNavigationBarHidden(true);
    // The picture is removed once the presentation has finished.
    screen->presentViewController(nav, true, [picture] {
        if (picture)
            picture->deleteLater();
    });
    // A login that did not get presented is deleted together with its picture, so nothing is left
    // over.
    if (!nav->presentingViewController()) {
        // The screen presents something already (a login screen, as a rule): nothing is shown.
        KIT_LOG_WARN("login screen not presented: the screen already presents one");
        delete nav;
        if (picture)
            picture->deleteLater();
    }
}

// Presents the login first and pops home's stack to its root 0.3 seconds later, while the login is
// already covering it.
void PresentLogin::presentLoginViewControllerAndPopMainVCToRoot(kit::ViewController *screen)
{
    presentLoginViewControllerWithDelegate(screen, nullptr);
    AppDelegate::sharedAppDelegate()->setIsLogin(false);
    QPointer<AppDelegate> app(AppDelegate::sharedAppDelegate());
    kit::after(0.3, [app] {
        if (app)
            mainVCPopToRoot();
    });
}

// True for the login itself or for a navigation controller whose first screen is the login.
bool PresentLogin::isLoginScreen(const kit::ViewController *screen)
{
    if (!screen)
        return false;
    if (qobject_cast<const MiravoLoginViewController *>(screen))
        return true;
    if (auto *nav = qobject_cast<const kit::NavigationController *>(screen)) {
        const QList<kit::ViewController *> stack = nav->viewControllers();
        return !stack.isEmpty() && qobject_cast<MiravoLoginViewController *>(stack.first());
    }
    return false;
}

// After the pop, a non-login screen presented over home's stack is dismissed without animation; if
// a login was presented somewhere above it, that login is presented again over home.
void PresentLogin::mainVCPopToRoot()
{
    MainHomeViewController *home = AppDelegate::sharedAppDelegate()->mainController();
    kit::NavigationController *nav = home ? home->navigationController() : nullptr;
    if (!nav)
        return;
    nav->popToRootViewController(true);
    kit::ViewController *presented = nav->presentedViewController();
    if (!presented || isLoginScreen(presented))
        return;
    bool loginAbove = false;
    // Walks the whole chain of presentations above the presented screen.
    for (kit::ViewController *c = presented->presentedViewController(); c; c = c->presentedViewController())
        loginAbove = loginAbove || isLoginScreen(c);
    QPointer<MainHomeViewController> homeGuard(home);
    nav->dismissViewController(false, [homeGuard, loginAbove] {
        // The login screen went with the screen it was presented over: bring it back over home.
        if (loginAbove && homeGuard)
            presentLoginViewControllerWithDelegate(homeGuard, nullptr);
    });
}

// The screen is held through a QPointer and the delegate as a weak reference, so a screen gone
// before the delay ends is skipped and a delegate gone by then is passed as null.
void PresentLogin::presentLoginViewControllerAfterDelay(kit::ViewController *screen, double seconds,
                                                        MVLoginViewControllerDelegate *delegate)
{
    QPointer<kit::ViewController> target(screen);
    kit::WeakDelegate<MVLoginViewControllerDelegate> weak(delegate);
    kit::after(seconds, [target, weak] {
        if (target)
            presentLoginViewControllerWithDelegate(target, weak.get());
    });
}

// Pops only the screen's own stack; a screen outside any stack is left as it is.
void PopToViewController::popToMainVC(kit::ViewController *screen)
{
    if (kit::NavigationController *nav = screen ? screen->navigationController() : nullptr)
        nav->popToRootViewController(true);
}
