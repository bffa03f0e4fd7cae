#pragma once
// MiravoLoginViewController: the gate of the app. It takes the login name and the password, can
// remember the password's hash in the keychain, sends `login`, fills the session, binds the
// device for push, applies the account gates and, on success, starts the session's first calls
// and closes itself. PresentLogin gives every screen the operations that present it.
#include "core/LMRequest.h"
#include "platform/Error.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "ui/ScreenRequest.h"

#include <QJsonObject>
#include <QPointer>
#include <QString>

namespace kit {
class Button;
class ImageView;
class NavigationController;
class View;
}

// The keychain service of the remembered password hashes, one item per login name.
inline const QString MiravoKeychainService = QStringLiteral("Miravo_Service");
// User-defaults keys of the login screen.
inline const QString UserDefaultsKeyAccount = QStringLiteral("account");
inline const QString UserDefaultsKeyRemberPassWord = QStringLiteral("remberPassWord");

// Notifications the login screen posts after a successful login, and those it observes.
inline const QString NeedGetMerchantsAuditStatusNotification = QStringLiteral("NeedGetMerchantsAuditStatus");
inline const QString UploadTimeOutNeedReLoginNotification = QStringLiteral("UploadTimeOutNeedReLogin");
inline const QString RefreshunReadMessagesCountNotification = QStringLiteral("RefreshunReadMessagesCount");
inline const QString RefreshunReadLumioTabloidCountNotification = QStringLiteral("RefreshunReadLumioTabloidCount");
inline const QString RegisterSucceedAndLoginNotification = QStringLiteral("registerSucceedAndLogin");
inline const QString ClearPassWordNotification = QStringLiteral("clearPassWord");

// The presenter's delegate; set by the presenter and never called.
class MVLoginViewControllerDelegate : public kit::Protocol {
};

class MiravoLoginViewController : public kit::ViewController, public kit::TextFieldDelegate {
    Q_OBJECT
public:
    // What the password field shows while the remembered hash is in use.
    static inline const QString RememberedPasswordMask = QStringLiteral("********************");
    // The tip after a login whose password the keychain could not keep.
    static inline const QString PasswordNotRememberedTip = QStringLiteral("未能记住密码：系统钥匙串不可用，下次登录需重新输入密码");

    explicit MiravoLoginViewController(QObject *parent = nullptr);
    ~MiravoLoginViewController() override;

    MVLoginViewControllerDelegate *delegate() const { return delegate_.get(); }
    void setDelegate(MVLoginViewControllerDelegate *d) { delegate_.reset(d); }

    kit::View *wrapContentView() const { return wrapContentView_; }
    kit::TextField *nameField() const { return nameField_; }
    kit::TextField *pwdField() const { return pwdField_; }
    kit::ImageView *nameImageView() const { return nameImageView_; }
    kit::ImageView *pwdImageView() const { return pwdImageView_; }
    kit::Button *userClearButton() const { return userClearButton_; }
    kit::Button *pwdClearButton() const { return pwdClearButton_; }
    kit::Button *keepPasswordButton() const { return keepPasswordButton_; }
    kit::Button *loginButton() const { return loginButton_; }
    kit::Button *retrievePasswordButton() const { return retrievePasswordButton_; }
    kit::Button *serviceLineButton() const { return serviceLineButton_; }

    // The remembered hash in use, or empty when the typed password is to be hashed.
    QString passWord() const { return passWord_; }
    bool isUpdatePassword() const { return isUpdatePassword_; }
    bool remberPassWord() const { return remberPassWord_; }
    LMRequest::Ptr runningRequest() const { return running_.request(); }

    // --- actions ---
    void loginBtnAction();
    void keepPasswordButtonTapped();
    void userClearBtnAction();
    void pwdClearBtnAction();
    void retrievePassword();
    void serviceLineButtonClicked();

    // The login reply: refusal, saveAccount, session, push binding, gates, success sequence.
    void dealWithRecvedInfoDict(const QJsonObject &reply);
    // Stores or removes the remembered hash and writes the login name.
    void saveAccount();

    // --- text field delegate ---
    void textFieldDidBeginEditing(kit::TextField *field) override;
    void textFieldDidEndEditing(kit::TextField *field) override;
    bool shouldChangeCharactersInRange(kit::TextField *field, kit::Range range, const QString &replacement) override;
    bool textFieldShouldReturn(kit::TextField *field) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void _updateUI();
    // The remembered name and hash; after a sign-up also the hash the sign-up handed over in the
    // session where the keychain would not keep it.
    void loadRememberedValues(bool afterSignUp = false);
    void sendLogin();
    void handleLoginFailure(const kit::Error &error);
    void afterSuccessfulLogin();
    void openVerifyCodePage(const QString &title);

    kit::WeakDelegate<MVLoginViewControllerDelegate> delegate_;
    kit::View *wrapContentView_ = nullptr;
    kit::TextField *nameField_ = nullptr;
    kit::TextField *pwdField_ = nullptr;
    kit::ImageView *nameImageView_ = nullptr;
    kit::ImageView *pwdImageView_ = nullptr;
    kit::Button *userClearButton_ = nullptr;
    kit::Button *pwdClearButton_ = nullptr;
    kit::Button *keepPasswordButton_ = nullptr;
    kit::Button *loginButton_ = nullptr;
    kit::Button *retrievePasswordButton_ = nullptr;
    kit::Button *serviceLineButton_ = nullptr;

    QString passWord_;
    bool isUpdatePassword_ = true;
    bool remberPassWord_ = false;
    ScreenRequest running_{this};
};

// The operations every screen has for presenting the login screen.
class PresentLogin {
public:
    // Re-login over the given screen: isLogin goes NO and a new login screen (in a navigation
    // controller with a hidden bar) is presented over it; the screens beneath keep their state.
    static void presentLoginViewControllerWithDelegate(kit::ViewController *screen, MVLoginViewControllerDelegate *delegate);
    // The same without a delegate; 0.3 s later the home stack returns to its root beneath it.
    static void presentLoginViewControllerAndPopMainVCToRoot(kit::ViewController *screen);
    // Pops the home stack to its root, animated, and closes (without animation) a screen the
    // home presents that is not the login screen.
    static void mainVCPopToRoot();
    // The presentation after the delay (nothing is presented when the screen is gone by then).
    static void presentLoginViewControllerAfterDelay(kit::ViewController *screen, double seconds,
                                                     MVLoginViewControllerDelegate *delegate);
    // Whether the screen is the login screen's navigation controller (or the login screen).
    static bool isLoginScreen(const kit::ViewController *screen);
};

class PopToViewController {
public:
    // Pops the screen's navigation stack to its root, animated.
    static void popToMainVC(kit::ViewController *screen);
};
