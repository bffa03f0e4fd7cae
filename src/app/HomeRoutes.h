#pragma once
// The screens of other parts of the app that the home dashboard and the login screen open.
//
// Each function makes the screen to push, or returns null (with a log line naming the screen)
// while that screen is not part of the app yet; the caller then pushes nothing. Connecting a
// screen means making it here, and nowhere else.
#include <QString>
#include <QUrl>

namespace kit { class ViewController; }

namespace HomeRoutes {

// The wizard start of a new merchant application.
kit::ViewController *makeSelectedMarchantsTypeViewController();
// The certification intro (an account that must redo its certification).
kit::ViewController *makePreCertificationViewController();
// The staff member's merchant list.
kit::ViewController *makeMyMerchantsViewController();
// The prospective merchants.
kit::ViewController *makeMyBusinessMainViewController();
// The message centre.
kit::ViewController *makeLMMessageListViewController();
// The company bulletins.
kit::ViewController *makeLumioTabloidVC();
// The staff member's information page; type 1 normal, 2 rejected certification data.
kit::ViewController *makeDeviceAuthorizedViewController(int type);
// The follow-the-company page.
kit::ViewController *makeTwoWeiViewController();
// The staff sign-in map in the given mode (1 sign-in).
kit::ViewController *makeMapsViewController(int mode);
// The performance and ranking links.
kit::ViewController *makePerformanceRankingVC();
// The feedback service's conversation screen.
kit::ViewController *makeFeedbackViewController(const QString &appKey);
// The about page and the supported phones.
kit::ViewController *makeAboutViewController();
kit::ViewController *makeAdaptMobileViewController();
// The in-app web page for an address and a title (either may be empty).
kit::ViewController *makeWebViewController(const QUrl &url, const QString &title);
// The mobile-number and SMS-code page of the self-registration ("注册用户1/5") and of the
// password retrieval ("找回密码").
kit::ViewController *makeRegisterExpandPeopleViewController(const QString &titleStr);

} // namespace HomeRoutes
