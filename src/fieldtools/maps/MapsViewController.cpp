/*
 * Runs the map screen in one of three modes, fixed when it is created. In sign-in mode, the
 * location service feeds fixes to the map. Each fix is reverse-geocoded, and the newest answered
 * address, with the coordinate it was made for, is what a sign-in POST sends. In the other modes,
 * one POST loads track points, and each point becomes a numbered pin. Map, location and geocoder
 * delegates are attached while the screen is showing and detached when it goes. A track load and a
 * sign-in share requestRunning, so only one request runs at a time.
 */
#include "fieldtools/maps/MapsViewController.h"

#include "core/AccountInfo.h"
#include "core/DictionaryAdditions.h"
#include "core/LMRequest.h"
#include "core/LocationManager.h"
#include "core/ServerAddress.h"
#include "core/ServerReply.h"
#include "core/refdata/Region.h"
#include "fieldtools/maps/MapsDateTableVC.h"
#include "fieldtools/maps/MapsPersonnelViewController.h"
#include "fieldtools/maps/SignInReplies.h"
#include "platform/Log.h"
#include "platform/ui/AlertView.h"
#include "ui/CommonUIButton.h"
#include "ui/Tips.h"
#include "ui/WidgetLoading.h"

#include <QJsonDocument>
#include <algorithm>

const QString MapsViewController::AnnotationViewID = QStringLiteral("annotationViewID");

namespace {

void showPlainAlert(const QString &message)
{
    // The alert has no title and a single button.
    kit::AlertView::show(QString(), message, QStringLiteral("确定"));
}

// The region store's full name of a district, without the placeholder city levels.
QString districtName(const QString &code)
{
    // This function is given to the geocoder when it is made, so district names come from the
    // region store.
    QString name = County::getCountyFullNameByCode(code);
    name.remove(QStringLiteral("市辖区"));
    return name;
}

// The map's own road for a reply: every failure (the expired session included) is the network
// tip, a refusal the server's reason in a plain alert. True when the reply is a success.
bool mapReplyPassed(const QJsonObject &reply, const kit::Error &error)
{
    // Any tip still showing is hidden first. A refusal is checked before success, so the staff
    // member sees the server's reason and not the network tip.
    Tips::hideShowingTip();
    const ServerReply read = readServerReply(reply, error);
    if (read.refused()) {
        showPlainAlert(read.errorInfo);
        return false;
    }
    if (!read.succeeded()) {
        Tips::showNetworkErrorTip();
        return false;
    }
    return true;
}

} // namespace

MapsViewController::MapsViewController(int pageID, QObject *parent) : kit::ViewController(parent), pageID_(pageID) {}

MapsViewController::~MapsViewController()
{
    // The delegate is cleared before the service stops, so stopping sends no callback to a screen
    // being destroyed.
    if (locService_) {
        locService_->setDelegate(nullptr);
        locService_->stopUserLocationService();
    }
}

void MapsViewController::viewDidLoad()
{
    // The pin counter starts again at 1 each time the view loads.
    pinCounter_ = 1;
    kit::View *root = view();
    root->setBackgroundColor(Qt::black);
    const qreal w = root->width();
    const qreal h = root->height();

    // The map fills the space under the 44-point bar and starts following at zoom level 16.
    mapsVC_ = new kit::MapView(QRectF(0, 44, w, h - 44), root);
    mapsVC_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
    mapsVC_->setMapType(kit::MapTypeStandard);
    mapsVC_->setShowsUserLocation(true);
    mapsVC_->setZoomLevel(16.0);
    locService_ = new kit::LocationService(this);
    // The geocoder gets districtName for naming districts.
    geocodesearch_ = new kit::GeoCodeSearch(districtName, this);

    // The location button sits 120 points above the bottom and the sign-in button 64 points above
    // it. Both are hidden outside sign-in mode.
    locationBtn_ = new kit::Button(QRectF(10, h - 120, 44, 44), root);
    locationBtn_->setBackgroundColor(Qt::white);
    locationBtn_->setCornerRadius(4);
    locationBtn_->setBorder(0.5, QColor(190, 190, 190));
    locationBtn_->setTitle(QStringLiteral("定位"));
    locationBtn_->setTitleColor(Palette::accentBlue());
    locationBtn_->titleLabel()->setFont(kit::systemFont(13));
    locationBtn_->addTarget(this, &MapsViewController::locationBtnAction);

    signInBtn_ = new CustomBlueButton(QRectF(15, h - 64, 290, 44), root);
    signInBtn_->setTitle(QStringLiteral("签到"));
    signInBtn_->addTarget(this, &MapsViewController::signInBtnAction);

    navigationBarView_ = new ImitateNavigationBarView(QRectF(0, 0, w, 44), root);
    root->bringSubviewToFront(navigationBarView_);
    navigationBarView_->setLeftButtonStyle(2);
    navigationBarView_->leftButton()->setTitle(QStringLiteral("返回"));
    navigationBarView_->leftButton()->addTarget(this, [this] { backButtonClicked(); });
    navigationBarView_->setHideBottomLine(true);
    // Only sign-in mode gets the records button. Track mode shows date_ as its title, so the date
    // has to be set before the view loads.
    if (pageID_ == SignInMode) {
        navigationBarView_->titleLabel()->setText(QStringLiteral("拜访签到"));
        navigationBarView_->rightButton()->setTitle(QStringLiteral("每日记录"));
        navigationBarView_->rightButton()->addTarget(this, [this] { mapsDateBtnClicked(); });
    } else {
        navigationBarView_->titleLabel()->setText(pageID_ == TrackMode ? date_ : QStringLiteral("地图分布"));
        signInBtn_->setHidden(true);
        locationBtn_->setHidden(true);
    }
    // In sign-in mode this starts locating; in the other modes it loads the track.
    loadData();
}

void MapsViewController::viewWillAppear(bool)
{
    // Delegates are attached here and removed in viewWillDisappear, so callbacks only arrive while
    // the screen is showing.
    mapsVC_->viewWillAppear();
    mapsVC_->setDelegate(this);
    locService_->setDelegate(this);
    geocodesearch_->setDelegate(this);
}

void MapsViewController::viewWillDisappear(bool)
{
    mapsVC_->viewWillDisappear();
    mapsVC_->setDelegate(nullptr);
    locService_->setDelegate(nullptr);
    geocodesearch_->setDelegate(nullptr);
    // Answers that come while the screen is away reach no one.
    pendingGeocodes_.clear();
}

void MapsViewController::loadData()
{
    if (pageID_ == SignInMode)
        locationBtnAction();
    else
        loadTrack();
}

void MapsViewController::locationBtnAction(kit::Button *)
{
    // When GPS is available, the sign-in button is enabled and locating starts. The user-location
    // display is switched off and back on around setting the follow mode.
    if (LocationManager::sharedLocationManager()->isAvailableGPS()) {
        signInBtn_->setEnabled(true);
        locService_->startUserLocationService();
        mapsVC_->setShowsUserLocation(false);
        mapsVC_->setUserTrackingMode(kit::UserTrackingModeFollow);
        mapsVC_->setShowsUserLocation(true);
    } else {
        locationUnavailable();
    }
}

void MapsViewController::locationUnavailable()
{
    // The button stays disabled until a later successful locate turns it back on.
    signInBtn_->setEnabled(false);
    showPlainAlert(QStringLiteral("打开“定位服务”来允许“Miravo”确定您的位置"));
}

void MapsViewController::didUpdateUserLocation(const kit::UserLocation &userLocation)
{
    // The fix is both shown on the map and kept as the latest location.
    mapsVC_->updateLocationData(userLocation);
    leastLLocation_ = userLocation.location;
    // Fixes are numbered by a pre-increment, so the first fix is 1 and addressFix_ at 0 still
    // means no address.
    pendingGeocodes_.append({userLocation.location.coordinate, ++fixCount_});
    geocodesearch_->reverseGeoCode(kit::ReverseGeoCodeOption{userLocation.location.coordinate});
}

void MapsViewController::didUpdateUserHeading(const kit::UserLocation &userLocation)
{
    // A heading change only updates the map; it asks for no geocoding.
    mapsVC_->updateLocationData(userLocation);
}

void MapsViewController::willStartLocatingUser() { KIT_LOG_DEBUG("start locate"); }
void MapsViewController::didStopLocatingUser() { KIT_LOG_DEBUG("stop locate"); }
void MapsViewController::didFailToLocateUserWithError(const kit::Error &error)
{
    KIT_LOG_DEBUG("location error");
    // A source that cannot be made, or that gives no fix in time, leaves the staff member waiting
    // for a position that never comes: the same as location services switched off.
    if (error.is(kit::LocationService::ErrorDomain, kit::LocationService::NoSourceError)
        || error.is(kit::LocationService::ErrorDomain, kit::LocationService::NoFixError))
        locationUnavailable();
}

void MapsViewController::onGetReverseGeoCodeResult(kit::GeoCodeSearch *, const kit::ReverseGeoCodeResult &result,
                                                   int errorCode)
{
    // A geocoder slower than the fixes answers for a fix that is no longer the latest: the answer
    // still counts, with the coordinate it was made for, unless a newer fix already has its
    // address. A failed answer changes nothing.
    const auto asked = std::find_if(pendingGeocodes_.begin(), pendingGeocodes_.end(),
                                    [&](const PendingGeocode &p) { return p.coordinate == result.location; });
    // If two pending fixes share a coordinate, find_if matches the oldest. An answer with no
    // pending entry is dropped.
    if (asked == pendingGeocodes_.end())
        return;
    const quint64 fix = asked->fix;
    pendingGeocodes_.erase(asked);
    // Example: fixes 1, 2 and 3 are asked for. The answer for 2 arrives first: 2 is not less than
    // 0, so it is taken, addressFix_ becomes 2 and the entry for 1 is dropped. Then the answer for
    // 3 is taken. A late answer for 1 now finds no entry.
    if (errorCode != kit::GeoCodeSearchNoError || fix < addressFix_)
        return;
    address_ = result.address;
    addressCoordinate_ = result.location;
    addressFix_ = fix;
    // Answers still to come for older fixes could no longer be taken.
    pendingGeocodes_.removeIf([fix](const PendingGeocode &p) { return p.fix < fix; });
}

void MapsViewController::signInBtnAction(kit::Button *)
{
    const AccountInfo::Ptr account = AccountInfo::sharedAccountInfo();
    const QDateTime last = account->leastSucessDate();
    // The check applies only once a valid sign-in time is stored. A sign-in 299 seconds after the
    // last one is refused; at 300 seconds it goes ahead.
    if (last.isValid() && last.secsTo(QDateTime::currentDateTime()) < SignInIntervalSeconds) {
        showPlainAlert(QStringLiteral("距离上次签到的间隔时间太短，请不要重复签到"));
        return;
    }
    // Locating restarts so later fixes keep refreshing the address. The button then stays disabled
    // until this attempt either returns early or gets its reply.
    locationBtnAction();
    signInBtn_->setEnabled(false);
    // Without a running request, an address and a valid coordinate for that address, nothing is
    // sent and the button is enabled again.
    if (requestRunning() || address_.isEmpty() || !addressCoordinate_.isValid()) {
        signInBtn_->setEnabled(true);
        return;
    }
    // The position sent is the one the address was made for, not the latest fix, so the two always
    // match. Each coordinate is formatted with six decimals by %f.
    auto request = LMRequest::requestWithURL(
        ServerAddress::action(QStringLiteral("system_user_sign")),
        QVariantMap{{QStringLiteral("latitude"), QString::asprintf("%f", addressCoordinate_.latitude)},
                    {QStringLiteral("longitude"), QString::asprintf("%f", addressCoordinate_.longitude)},
                    {QStringLiteral("address"), address_},
                    {QStringLiteral("access_token"), account->accessToken()}},
        QStringLiteral("POST"));
    if (!request) {
        signInBtn_->setEnabled(true);
        return;
    }
    request->setRequestPageName(QStringLiteral("地推签到"));
    request->setTimeOutSeconds(SignInTimeOutSeconds);
    // The request is kept so requestRunning counts it until it finishes.
    signInRequest_ = request;
    // The callback holds only a guarded pointer, so a reply that comes after the screen is gone
    // touches nothing of it.
    QPointer<MapsViewController> screen(this);
    request->startWithReplyBlock([screen](const QJsonObject &raw, const kit::Error &error) {
        // The raw reply is reshaped by signReply before it is read.
        const QJsonObject reply = signin::signReply(raw);
        // A sign-in the server took counts whether or not its map is still open.
        if (readServerReply(reply, error).succeeded())
            AccountInfo::sharedAccountInfo()->setLeastSucessDate(QDateTime::currentDateTime());
        if (!screen)
            return;   // nothing left to tell it to
        // The button is enabled again for any reply that finds the screen still open.
        if (screen->signInBtn_)
            screen->signInBtn_->setEnabled(true);
        if (!mapReplyPassed(reply, error))
            return;
        showPlainAlert(QStringLiteral("签到成功"));
    });
}

bool MapsViewController::requestRunning() const
{
    // A track load or a sign-in still executing blocks both kinds of request.
    return runningRequest_.isRunning() || (signInRequest_ && signInRequest_->isExecuting());
}

void MapsViewController::loadTrack()
{
    if (requestRunning())
        return;
    const AccountInfo::Ptr account = AccountInfo::sharedAccountInfo();
    QVariantMap params{{QStringLiteral("signDate"), date_}, {QStringLiteral("access_token"), account->accessToken()}};
    // systemId is sent only when the proxy admin flag is 0 and a member id is set. Otherwise the
    // parameters carry just the date and the token.
    if (account->proxyAdminFlag().toInt() == 0 && !userID_.isNull() && !userID_.isUndefined())
        params.insert(QStringLiteral("systemId"), stringValue(userID_));
    auto request = LMRequest::requestWithURL(ServerAddress::action(QStringLiteral("system_user_sign_list")), params,
                                             QStringLiteral("POST"));
    if (!request)
        return;
    request->setRequestPageName(QStringLiteral("查询签到轨迹"));
    runningRequest_.startWithReplyBlock(std::move(request), [this](const QJsonObject &reply, const kit::Error &error) {
        if (!mapReplyPassed(reply, error))
            return;
        // A reply that does not pass adds no pins.
        addAnnotationToMapViewWithArray(signin::trackPoints(reply.value(QLatin1String("result"))));
    });
}

void MapsViewController::addAnnotationToMapViewWithArray(const QJsonArray &points)
{
    // The point and its annotation are added to two parallel lists at the same index, which
    // pinNumberOf relies on. The map re-centres on each point, so it ends on the last one; an
    // empty array changes nothing.
    for (const QJsonValue &p : points) {
        const QJsonObject point = p.toObject();
        auto annotation = std::make_shared<kit::PointAnnotation>();
        annotation->setCoordinate(signin::pointCoordinate(point));
        annotation->setTitle(stringValueForKey(point, QLatin1StringView("address")));
        annotation->setSubtitle(stringValueForKey(point, QLatin1StringView("signTime")));
        annotationArray_.append(point);
        annotations_.append(annotation);
        mapsVC_->addAnnotation(annotation);
        mapsVC_->setCenterCoordinate(annotation->coordinate());
    }
}

int MapsViewController::pinNumberOf(const kit::PointAnnotation::Ptr &annotation) const
{
    const qsizetype i = annotations_.indexOf(annotation);
    // An annotation at index 0 gets pin 1. One not in the track gets 0, which leaves its label
    // blank.
    return i < 0 ? 0 : int(i) + 1;
}

kit::AnnotationView *MapsViewController::viewForAnnotation(kit::MapView *map, const kit::PointAnnotation::Ptr &annotation)
{
    // Views are reused by identifier. Only a newly made view is set to red with no drop animation.
    auto *view = static_cast<kit::PinAnnotationView *>(map->dequeueReusableAnnotationViewWithIdentifier(AnnotationViewID));
    if (!view) {
        view = new kit::PinAnnotationView(annotation, AnnotationViewID);
        view->setPinColor(kit::PinAnnotationColorRed);
        view->setAnimatesDrop(false);
    }
    // Moving the view up by half its height puts its bottom edge on the coordinate.
    view->setCenterOffset(QPointF(0, -view->height() / 2));
    view->setAnnotation(annotation);
    view->setCanShowCallout(true);
    view->setEnabled3D(true);
    return view;
}

void MapsViewController::didAddAnnotationViews(kit::MapView *, const QList<kit::AnnotationView *> &views)
{
    for (kit::AnnotationView *view : views) {
        // A view the map hands out again (a pin back in sight, a reused view) keeps one number
        // label, and the number is that of the sign-in it now shows.
        auto *label = static_cast<kit::Label *>(view->viewWithTag(PinNumberTag));
        if (!label) {
            label = new kit::Label(QRectF(0, 3, 18, 15), view);
            label->setTag(PinNumberTag);
            label->setFont(kit::boldSystemFont(12));
            label->setTextColor(Qt::white);
            label->setTextAlignment(kit::TextAlignment::Center);
            label->setBackgroundColor(Qt::transparent);
            // The counter goes up once for each number label made.
            ++pinCounter_;
        }
        const int number = pinNumberOf(view->annotation());
        label->setText(number > 0 ? QString::number(number) : QString());
    }
}

void MapsViewController::annotationViewForBubble(kit::MapView *, kit::AnnotationView *)
{
    KIT_LOG_DEBUG("paopaoclick");
}

void MapsViewController::mapsDateBtnClicked()
{
    kit::ViewController *next = nullptr;
    // With proxy admin flag 0 the staff list opens; otherwise the user's own date list, with no
    // member set. The new screen is deleted if no navigation controller can take it.
    if (AccountInfo::sharedAccountInfo()->proxyAdminFlag().toInt() == 0)
        next = new MapsPersonnelViewController;
    else
        next = new MapsDateTableVC;
    if (kit::NavigationController *nav = navigationController())
        nav->pushViewController(next, true);
    else
        delete next;
    // Locating stops once the records screen is opened.
    locService_->stopUserLocationService();
}

void MapsViewController::backButtonClicked()
{
    if (kit::NavigationController *nav = navigationController())
        nav->popViewController(true);
    // Locating stops when leaving, whether or not a navigation controller popped the screen.
    locService_->stopUserLocationService();
}
