/*
 * Builds the screens declared in HomeRoutes.h. Four of the functions return a new controller: the
 * merchant-type wizard, the about page, the supported-phones page and the web page. The other
 * eleven each write a log line naming their screen, along with its mode, type or title where one
 * is given, and then return null.
 */
#include "app/HomeRoutes.h"
#include "app/AboutViewController.h"
#include "app/AdaptMobileViewController.h"
#include "fieldtools/LMWebViewController.h"
#include "onboarding/SelectedMarchantsTypeViewController.h"
#include "platform/Log.h"

namespace HomeRoutes {
namespace {
// The shared null path. It logs the screen's name and returns null, so a one-line maker can return
// its result directly.
kit::ViewController *notAvailable(const char *screen)
{
    KIT_LOG_INFO("%1 is not available in this build", screen);
    return nullptr;
}
} // namespace

kit::ViewController *makeSelectedMarchantsTypeViewController() { return new SelectedMarchantsTypeViewController; }
kit::ViewController *makePreCertificationViewController() { return notAvailable("PreCertificationViewController"); }
kit::ViewController *makeMyMerchantsViewController() { return notAvailable("MyMerchantsViewController"); }
kit::ViewController *makeMyBusinessMainViewController() { return notAvailable("MyBusinessMainViewController"); }
kit::ViewController *makeLMMessageListViewController() { return notAvailable("LMMessageListViewController"); }
kit::ViewController *makeLumioTabloidVC() { return notAvailable("lumioTabloidVC"); }

kit::ViewController *makeDeviceAuthorizedViewController(int type)
{
    KIT_LOG_INFO("DeviceAuthorizedViewController (type %1) is not available in this build", type);
    return nullptr;
}

kit::ViewController *makeTwoWeiViewController() { return notAvailable("TwoWeiViewController"); }

kit::ViewController *makeMapsViewController(int mode)
{
    KIT_LOG_INFO("MapsViewController (mode %1) is not available in this build", mode);
    return nullptr;
}

kit::ViewController *makePerformanceRankingVC() { return notAvailable("performanceRankingVC"); }

kit::ViewController *makeFeedbackViewController(const QString &appKey)
{
    (void)appKey;
    return notAvailable("feedback conversation");
}

kit::ViewController *makeAboutViewController() { return new AboutViewController; }
kit::ViewController *makeAdaptMobileViewController() { return new AdaptMobileViewController; }

kit::ViewController *makeWebViewController(const QUrl &url, const QString &title)
{
    // The page is built with its address and title already set, and is returned unpushed for the
    // caller to push.
    auto *page = new LMWebViewController;
    page->setUrl(url);
    page->setTitle(title);
    return page;
}

kit::ViewController *makeRegisterExpandPeopleViewController(const QString &titleStr)
{
    KIT_LOG_INFO("RegisterExpandPeopleViewController (%1) is not available in this build", titleStr);
    return nullptr;
}

} // namespace HomeRoutes
