/*
 * Builds the "更多" menu and routes each row to its page. viewDidLoad creates a full-size content
 * view, three 44-point rows and the imitation navigation bar, then hands them to updateUI for
 * titles, row styling and the bar's back action. viewWillAppear may refresh the real-name
 * authentication in the session and clear the app-wide certification flag. Each row action pushes
 * a newly made page onto the navigation controller; with no navigation controller the tap has no
 * effect.
 */
#include "app/MoreViewController.h"

#include "app/AboutViewController.h"
#include "app/AdaptMobileViewController.h"
#include "staff/account/DeviceAuthorizedViewController.h"
#include "staff/account/InformationPageType.h"
#include "platform/ui/ProgressHUD.h"
#include "app/AppDelegate.h"
#include "core/AccountInfo.h"
#include "platform/Log.h"
#include "platform/Image.h"
#include "ui/ImitateNavigationBarView.h"
#include "ui/WidgetLoading.h"

namespace {

// The menu's row look: a framed row, grey while pressed.
void styleMenuButton(kit::Button *button, const QString &title)
{
    button->setTitle(title);
    button->setTitleColor(Qt::black);
    button->setContentHorizontalAlignment(kit::ContentHorizontalAlignment::Left);
    button->setContentEdgeInsets(kit::EdgeInsets{0, 15, 0, 0});
    button->setBackgroundColor(Qt::white);
    button->setBackgroundImage(kit::Image::imageNamed(QStringLiteral("button_line")), kit::ControlState::Normal,
                               kit::EdgeInsets{1, 1, 1, 1});
    button->setBackgroundImage(kit::Image::imageNamed(QStringLiteral("more_cell_bg_hl")), kit::ControlState::Highlighted);
}

// Turns the session's authStatus into a plain int through AccountStatus::value, so the refresh
// callback can compare it with 0 and 3.
int authStatusValue()
{
    return AccountStatus::value(AccountInfo::sharedAccountInfo()->authStatus());
}

} // namespace

MoreViewController::MoreViewController(QObject *parent)
    : kit::ViewController(parent)
{
}

void MoreViewController::viewDidLoad()
{
    kit::View *root = view();
    const qreal w = root->width();
    const qreal h = root->height();
    wrapContentView_ = new kit::View(QRectF(0, 0, w, h), root);
    wrapContentView_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
    // The rows are 44 high. The first starts at 64, and the second at 128 leaves a 20-point gap
    // after it (64 + 44 = 108). The third starts at 172 = 128 + 44, directly under the second.
    myinfoOrDeviceAuthorizedBtn_ = new kit::Button(QRectF(0, 64, w, 44), wrapContentView_);
    myinfoOrDeviceAuthorizedBtn_->addTarget(this, &MoreViewController::myInfoDeviceAction);
    adaptMobileBtn_ = new kit::Button(QRectF(0, 128, w, 44), wrapContentView_);
    adaptMobileBtn_->addTarget(this, &MoreViewController::adaptmobileAction);
    aboutBtn_ = new kit::Button(QRectF(0, 172, w, 44), wrapContentView_);
    aboutBtn_->addTarget(this, &MoreViewController::aboutAction);
    navigationBarView_ = new ImitateNavigationBarView(QRectF(0, 0, w, 44), root);
    // Must run after every view above exists, since it styles the three rows and passes the bar
    // and content view to setupScreenNavigationBar.
    updateUI();
}

void MoreViewController::updateUI()
{
    ScreenNavigationBar look;
    look.title = QStringLiteral("更多");
    look.leftAction = [this] { backButtonClicked(); };
    setupScreenNavigationBar(navigationBarView_, view(), wrapContentView_, look, this);
    styleMenuButton(myinfoOrDeviceAuthorizedBtn_, QStringLiteral("我的信息"));
    styleMenuButton(adaptMobileBtn_, QStringLiteral("适配机型"));
    styleMenuButton(aboutBtn_, QStringLiteral("关于软件"));
}

void MoreViewController::viewWillAppear(bool animated)
{
    kit::ViewController::viewWillAppear(animated);
    // The authentication refresh is sent only while the app-wide flag says certification is still
    // needed, so later appearances skip it once the flag is cleared.
    if (!AppDelegate::sharedAppDelegate()->isNeedCertification())
        return;
    // The refresh touches only the session and the app-wide flag, never this page.
    AccountInfo::sharedAccountInfo()->getRealNameAuthInfoWithResultBlock([](int code, const QString &) {
        // A failed refresh leaves the flag set, so the next appearance asks again.
        if (code != 0)
            return;
        const int authStatus = authStatusValue();
        // For example, a status of 1 clears the flag. A status of 0 or 3 keeps it, so the refresh
        // repeats on every appearance.
        if (authStatus != 0 && authStatus != 3)
            AppDelegate::sharedAppDelegate()->setIsNeedCertification(false);
    });
}

void MoreViewController::backButtonClicked()
{
    if (kit::NavigationController *nav = navigationController())
        nav->popViewController(true);
}

void MoreViewController::myInfoDeviceAction(kit::Button *)
{
    // The information page's kind by the one rule the page itself applies after its refresh.
    pushDeviceAuthorizedVCWithPassed(InformationPage::typeFor(*AccountInfo::sharedAccountInfo()));
}

void MoreViewController::pushDeviceAuthorizedVCWithPassed(int type)
{
    // When there is no navigation controller the page is deleted at once, since nothing else would
    // hold it.
    auto *page = new DeviceAuthorizedViewController;
    page->setType(type);
    if (kit::NavigationController *nav = navigationController())
        nav->pushViewController(page, true);
    else
        delete page;
}

void MoreViewController::adaptmobileAction(kit::Button *)
{
    if (kit::NavigationController *nav = navigationController())
        nav->pushViewController(new AdaptMobileViewController, true);
}

void MoreViewController::aboutAction(kit::Button *)
{
    if (kit::NavigationController *nav = navigationController())
        nav->pushViewController(new AboutViewController, true);
}
