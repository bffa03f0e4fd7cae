#pragma once
// The map service's map view, drawn on this machine: a plain background (no map tiles offline)
// with a coordinate grid, the user's position and the pins, all placed in the Web Mercator
// projection at the view's zoom level around its centre coordinate.
//
// Pins work as with the vendor's map: the map asks its delegate for the view of each annotation
// (the delegate dequeues a reusable view by identifier or makes one), places it, and reports the
// views it added on the next loop turn. A pin that leaves the visible area gives its view back to
// the reuse queue; when it comes back into sight it is asked for again and reported again.
#include "platform/maps/MapTypes.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <QHash>
#include <QList>
#include <QPointer>

namespace kit {

class MapView;

class AnnotationView : public View {
    Q_OBJECT
public:
    AnnotationView(const PointAnnotation::Ptr &annotation, const QString &reuseIdentifier);
    QString reuseIdentifier() const { return reuseIdentifier_; }
    PointAnnotation::Ptr annotation() const { return annotation_; }
    void setAnnotation(const PointAnnotation::Ptr &a) { annotation_ = a; }
    // Shifts the view from being centred on its coordinate.
    QPointF centerOffset() const { return centerOffset_; }
    void setCenterOffset(const QPointF &o);
    bool canShowCallout() const { return canShowCallout_; }
    void setCanShowCallout(bool on) { canShowCallout_ = on; }
    bool isSelected() const { return selected_; }
    virtual void prepareForReuse() {}

private:
    friend class MapView;
    PointAnnotation::Ptr annotation_;
    QString reuseIdentifier_;
    QPointF centerOffset_;
    bool canShowCallout_ = false;
    bool selected_ = false;
};

enum PinAnnotationColor { PinAnnotationColorRed = 0, PinAnnotationColorGreen = 1, PinAnnotationColorPurple = 2 };

class PinAnnotationView : public AnnotationView {
    Q_OBJECT
public:
    static constexpr qreal PinWidth = 18;
    static constexpr qreal PinHeight = 30;
    PinAnnotationView(const PointAnnotation::Ptr &annotation, const QString &reuseIdentifier);
    int pinColor() const { return pinColor_; }
    void setPinColor(int c) { pinColor_ = c; update(); }
    bool animatesDrop() const { return animatesDrop_; }
    void setAnimatesDrop(bool on) { animatesDrop_ = on; }
    // The vendor's raised pin look (a shadow under the head).
    bool enabled3D() const { return enabled3D_; }
    void setEnabled3D(bool on) { enabled3D_ = on; update(); }
    void drawRect(QPainter &painter, const QRectF &rect) override;

private:
    int pinColor_ = PinAnnotationColorRed;
    bool animatesDrop_ = false;
    bool enabled3D_ = false;
};

class MapViewDelegate : public Protocol {
public:
    // The view of an annotation; null: the map makes a plain red pin.
    virtual AnnotationView *viewForAnnotation(MapView *, const PointAnnotation::Ptr &) { return nullptr; }
    // The views placed on the map since the last report, in the order they were placed.
    virtual void didAddAnnotationViews(MapView *, const QList<AnnotationView *> &) {}
    virtual void didSelectAnnotationView(MapView *, AnnotationView *) {}
    virtual void didDeselectAnnotationView(MapView *, AnnotationView *) {}
    // A tap on the callout bubble of a selected pin.
    virtual void annotationViewForBubble(MapView *, AnnotationView *) {}
};

enum MapType { MapTypeNone = 0, MapTypeStandard = 1, MapTypeSatellite = 2 };
enum UserTrackingMode { UserTrackingModeNone = 0, UserTrackingModeFollow = 1, UserTrackingModeHeading = 2 };

class MapView : public View {
    Q_OBJECT
public:
    static constexpr qreal MinZoomLevel = 3;
    static constexpr qreal MaxZoomLevel = 19;

    explicit MapView(const QRectF &frame = QRectF(), View *parent = nullptr);
    ~MapView() override;

    MapViewDelegate *delegate() const { return delegate_.get(); }
    void setDelegate(MapViewDelegate *d) { delegate_.reset(d); }

    int mapType() const { return mapType_; }
    void setMapType(int type) { mapType_ = type; update(); }
    qreal zoomLevel() const { return zoomLevel_; }
    void setZoomLevel(qreal level);
    MapCoordinate centerCoordinate() const { return center_; }
    void setCenterCoordinate(const MapCoordinate &c);

    bool showsUserLocation() const { return showsUserLocation_; }
    void setShowsUserLocation(bool on);
    int userTrackingMode() const { return trackingMode_; }
    void setUserTrackingMode(int mode);
    // Feeds a location (or heading) update; the map draws the position and, when following the
    // user, centres on it.
    void updateLocationData(const UserLocation &userLocation);
    UserLocation userLocation() const { return userLocation_; }

    void addAnnotation(const PointAnnotation::Ptr &annotation);
    void removeAnnotation(const PointAnnotation::Ptr &annotation);
    QList<PointAnnotation::Ptr> annotations() const { return annotations_; }
    // The view shown for an annotation, or null (not added, or out of sight).
    AnnotationView *viewForAnnotation(const PointAnnotation::Ptr &annotation) const;
    // A view given back to the reuse queue under the identifier, or null.
    AnnotationView *dequeueReusableAnnotationViewWithIdentifier(const QString &identifier);

    void selectAnnotation(const PointAnnotation::Ptr &annotation);
    void deselectAnnotation(const PointAnnotation::Ptr &annotation);
    PointAnnotation::Ptr selectedAnnotation() const { return selected_; }
    // The callout bubble of the selected pin (null when none shows).
    View *calloutView() const { return callout_; }
    // A tap on the callout bubble (what a user's tap does).
    void tapCallout();

    // The screen's appearance; the map pauses its drawing of the position while hidden.
    void viewWillAppear();
    void viewWillDisappear();
    bool isAppeared() const { return appeared_; }

    // Projection of the view: view point of a coordinate, and back.
    QPointF pointForCoordinate(const MapCoordinate &c) const;
    MapCoordinate coordinateForPoint(const QPointF &p) const;

    void layoutSubviews() override;
    void drawRect(QPainter &painter, const QRectF &rect) override;
    void touchesBegan(const QPointF &point) override;
    void touchesMoved(const QPointF &point) override;
    void touchesEnded(const QPointF &point) override;

private:
    double worldSize() const;
    bool inSight(const MapCoordinate &c) const;
    void placeAnnotationViews();
    AnnotationView *showAnnotation(const PointAnnotation::Ptr &annotation);
    void hideAnnotation(const PointAnnotation::Ptr &annotation);
    void reportAdded(AnnotationView *view);
    void updateCallout();

    WeakDelegate<MapViewDelegate> delegate_;
    int mapType_ = MapTypeStandard;
    qreal zoomLevel_ = 12;
    MapCoordinate center_{39.9042, 116.4074};
    bool showsUserLocation_ = false;
    int trackingMode_ = UserTrackingModeNone;
    UserLocation userLocation_;
    bool appeared_ = false;
    QList<PointAnnotation::Ptr> annotations_;
    QHash<PointAnnotation *, QPointer<AnnotationView>> shown_;
    QHash<QString, QList<QPointer<AnnotationView>>> reuse_;
    QList<QPointer<AnnotationView>> pendingAdded_;
    PointAnnotation::Ptr selected_;
    QPointer<View> callout_;
    QPointF dragFrom_;
    bool dragging_ = false;
};

} // namespace kit
