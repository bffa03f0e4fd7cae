#pragma once
// The location screen of the field staff, in three modes chosen at creation:
//   1 sign-in ("拜访签到"): follows the device on the map, names each fix by reverse geocoding
//     and signs in there, at most once in 300 seconds; "每日记录" opens the sign-in records;
//   2 one day's track (titled with the day): pins that day's sign-ins, numbered in id order;
//   3 distribution ("地图分布"): the track list without a day or member.
#include "platform/maps/ui/GeoCodeSearch.h"
#include "platform/maps/ui/LocationService.h"
#include "platform/maps/ui/MapView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ViewController.h"
#include "ui/ImitateNavigationBarView.h"
#include "ui/ScreenRequest.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QPointer>
#include <optional>

class MapsViewController : public kit::ViewController,
                           public kit::MapViewDelegate,
                           public kit::LocationServiceDelegate,
                           public kit::GeoCodeSearchDelegate {
    Q_OBJECT
public:
    static constexpr int SignInMode = 1;
    static constexpr int TrackMode = 2;
    static constexpr int DistributionMode = 3;
    // Seconds that must pass after an accepted sign-in before the next.
    static constexpr qint64 SignInIntervalSeconds = 300;
    static constexpr double SignInTimeOutSeconds = 30;
    static const QString AnnotationViewID;   // "annotationViewID"
    static constexpr int PinNumberTag = 4101;

    // initwithid: the mode (1, 2 or 3).
    explicit MapsViewController(int pageID, QObject *parent = nullptr);
    ~MapsViewController() override;

    int pageID() const { return pageID_; }
    QString date() const { return date_; }
    void setDate(const QString &date) { date_ = date; }
    QJsonValue userID() const { return userID_; }
    void setUserID(const QJsonValue &id) { userID_ = id; }

    std::optional<kit::MapLocation> leastLLocation() const { return leastLLocation_; }
    QString address() const { return address_; }
    // The track points pinned, in pin order.
    const QJsonArray &annotationArray() const { return annotationArray_; }
    int pinCounter() const { return pinCounter_; }

    kit::MapView *mapsVC() const { return mapsVC_; }
    kit::Button *signInBtn() const { return signInBtn_; }
    kit::Button *locationBtn() const { return locationBtn_; }
    ImitateNavigationBarView *navigationBarView() const { return navigationBarView_; }
    kit::LocationService *locationService() const { return locService_; }
    kit::GeoCodeSearch *geocodesearch() const { return geocodesearch_; }
    const ScreenRequest &runningRequest() const { return runningRequest_; }

    void loadData();
    void locationBtnAction(kit::Button *sender = nullptr);
    void signInBtnAction(kit::Button *sender = nullptr);
    void mapsDateBtnClicked();
    void backButtonClicked();
    void infoBtnAction(kit::Button *) {}

    // MapViewDelegate
    kit::AnnotationView *viewForAnnotation(kit::MapView *map, const kit::PointAnnotation::Ptr &annotation) override;
    void didAddAnnotationViews(kit::MapView *map, const QList<kit::AnnotationView *> &views) override;
    void annotationViewForBubble(kit::MapView *map, kit::AnnotationView *view) override;
    // LocationServiceDelegate
    void willStartLocatingUser() override;
    void didStopLocatingUser() override;
    void didUpdateUserLocation(const kit::UserLocation &userLocation) override;
    void didUpdateUserHeading(const kit::UserLocation &userLocation) override;
    void didFailToLocateUserWithError(const kit::Error &error) override;
    // GeoCodeSearchDelegate
    void onGetReverseGeoCodeResult(kit::GeoCodeSearch *searcher, const kit::ReverseGeoCodeResult &result,
                                   int errorCode) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    // No position to be had: the sign-in waits (disabled) and the staff member is told.
    void locationUnavailable();
    void loadTrack();
    void addAnnotationToMapViewWithArray(const QJsonArray &points);
    // The pin number of an annotation: its place in the track, from 1 (0: not a track pin).
    int pinNumberOf(const kit::PointAnnotation::Ptr &annotation) const;

    int pageID_;
    QString date_;
    QJsonValue userID_;
    std::optional<kit::MapLocation> leastLLocation_;
    QString address_;
    // Where the address was made for: a sign-in sends this position with it.
    kit::MapCoordinate addressCoordinate_;
    // Geocoding asked for and not yet answered, oldest first: each fix's coordinate with its
    // number (fixes are numbered from 1 as they arrive). An answer is taken when its fix is at
    // least as new as the fix of the address held (addressFix_, 0 before the first).
    struct PendingGeocode {
        kit::MapCoordinate coordinate;
        quint64 fix = 0;
    };
    QList<PendingGeocode> pendingGeocodes_;
    quint64 fixCount_ = 0;
    quint64 addressFix_ = 0;
    QJsonArray annotationArray_;
    QList<kit::PointAnnotation::Ptr> annotations_;
    int pinCounter_ = 1;
    QPointer<kit::MapView> mapsVC_;
    QPointer<kit::Button> signInBtn_, locationBtn_;
    QPointer<ImitateNavigationBarView> navigationBarView_;
    QPointer<kit::LocationService> locService_;
    QPointer<kit::GeoCodeSearch> geocodesearch_;
    ScreenRequest runningRequest_{this};
    // The sign-in sent last. It is not cancelled when the screen goes: the server may have stored
    // it, and its success must still set the date that keeps the next map from signing in again.
    LMRequest::Ptr signInRequest_;
    bool requestRunning() const;
};
