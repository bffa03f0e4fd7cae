/*
 * Carries out the screens' upward calls. The login presentation and the return to the home root
 * are passed straight to PresentLogin. The other calls build a screen and either push it on the
 * caller's navigation stack or present it modally. Each push does nothing when the caller is null
 * or has no navigation controller.
 */
#include "app/AppShell.h"
#include "app/MainHomeViewController.h"
#include "app/MiravoLoginViewController.h"
#include "app/MoreViewController.h"
#include "fieldtools/LMWebViewController.h"
#include "fieldtools/maps/MapsViewController.h"
#include "staff/certification/CertificationUploadPersonImageViewController.h"
#include "staff/records/CertificationPersonInfo.h"
#include "staff/signup/CanotGetVerifyCodeTipsViewController.h"
#include "platform/ui/ViewController.h"

void AppShell::presentLogin(kit::ViewController *over)
{
    PresentLogin::presentLoginViewControllerWithDelegate(over, nullptr);
}

void AppShell::presentLoginAndPopMainToRoot(kit::ViewController *over)
{
    PresentLogin::presentLoginViewControllerAndPopMainVCToRoot(over);
}

void AppShell::mainToRoot()
{
    PresentLogin::mainVCPopToRoot();
}

void AppShell::openWebPage(kit::ViewController *from, const QUrl &url, const QString &title)
{
    // The caller can be null, or can sit outside any navigation stack; either way the request is
    // dropped before any screen is built.
    kit::NavigationController *nav = from ? from->navigationController() : nullptr;
    if (!nav)
        return;
    auto *page = new LMWebViewController;
    page->setUrl(url);
    page->setTitle(title);
    nav->pushViewController(page, true);
}

void AppShell::openCertificationPhotoForm(kit::ViewController *from, const QString &verifyCode)
{
    kit::NavigationController *nav = from ? from->navigationController() : nullptr;
    if (!nav)
        return;
    // The code is stored in the shared CertificationPersonInfo before the form is pushed, so the
    // code is in place when the form appears.
    CertificationPersonInfo::sharedCertificationPersonInfo()->setVerifyCode(verifyCode);
    nav->pushViewController(new CertificationUploadPersonImageViewController, true);
}

void AppShell::openVerifyCodeTips(kit::ViewController *from)
{
    if (kit::NavigationController *nav = from ? from->navigationController() : nullptr)
        nav->pushViewController(new CanotGetVerifyCodeTipsViewController, true);
}

void AppShell::openDistributionMap(kit::ViewController *from)
{
    if (kit::NavigationController *nav = from ? from->navigationController() : nullptr)
        nav->pushViewController(new MapsViewController(MapsViewController::DistributionMode), true);
}

void AppShell::openMoreMenu(kit::ViewController *from)
{
    if (!from)
        return;
    auto *nav = new kit::NavigationController(new MoreViewController);
    nav->setNavigationBarHidden(true);
    from->presentViewController(nav, true);
    // If the presentation did not take, the navigation controller has nothing presenting it, so it
    // is deleted here.
    if (!nav->presentingViewController())
        delete nav;
}

void AppShell::openHomeDashboard(kit::ViewController *from)
{
    if (kit::NavigationController *nav = from ? from->navigationController() : nullptr)
        nav->pushViewController(new MainHomeViewController, true);
}
