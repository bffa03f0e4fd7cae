#pragma once
// The map service's reverse geocoding, answered on this machine: the place of a coordinate is the
// nearest district whose centre the app package lists (data/district_centres.json: code,
// latitude, longitude) within MaxDistanceMeters, named by the name provider the owner gives (the
// region store's names); nothing goes over the network. One result callback per request, on a
// later turn of the main loop, with error code 0 on success.
#include "platform/maps/MapTypes.h"
#include "platform/ui/View.h"

#include <QObject>
#include <functional>

namespace kit {

struct ReverseGeoCodeOption {
    MapCoordinate reverseGeoPoint;
};

struct ReverseGeoCodeResult {
    QString address;          // the formatted address
    QString districtCode;     // the district's code
    MapCoordinate location;   // the coordinate that was asked about
};

enum GeoCodeSearchErrorCode {
    GeoCodeSearchNoError = 0,
    GeoCodeSearchResultNotFound = 2,   // no known district near the point
    GeoCodeSearchBadCoordinate = 3,    // not a place on the globe
};

class GeoCodeSearch;

class GeoCodeSearchDelegate : public Protocol {
public:
    virtual void onGetReverseGeoCodeResult(GeoCodeSearch * /*searcher*/, const ReverseGeoCodeResult & /*result*/,
                                           int /*errorCode*/) {}
};

class GeoCodeSearch : public QObject {
    Q_OBJECT
public:
    static constexpr double MaxDistanceMeters = 50000;
    // The name of a district code (empty: unknown, which is reported as not found).
    using NameProvider = std::function<QString(const QString &code)>;

    explicit GeoCodeSearch(NameProvider names, QObject *parent = nullptr);

    GeoCodeSearchDelegate *delegate() const { return delegate_.get(); }
    void setDelegate(GeoCodeSearchDelegate *d) { delegate_.reset(d); }

    // Queues the request; the delegate at answer time receives the result. Always true: the
    // request is accepted (a bad coordinate is answered with its error code).
    bool reverseGeoCode(const ReverseGeoCodeOption &option);

    // The answer, computed at once (what the callback will receive).
    ReverseGeoCodeResult resolve(const MapCoordinate &point, int *errorCode) const;

private:
    struct Centre {
        QString code;
        MapCoordinate at;
    };
    static const QList<Centre> &centres();

    NameProvider names_;
    WeakDelegate<GeoCodeSearchDelegate> delegate_;
};

} // namespace kit
