/*
 * Draws a tile-free map and keeps annotation views in step with it. Every coordinate maps to a
 * view point through a Web Mercator world of 256·2^zoom points whose projected centre sits at the
 * view's middle; drawing, dragging, hit placement and the callout all use that same projection. A
 * change of centre or zoom marks layout as needed, and layout runs placeAnnotationViews, which
 * shows annotations that came into sight, hides those that left and repositions the rest. Hidden
 * views wait in reuse_ under their reuse identifier, and newly shown views are collected in
 * pendingAdded_ and reported to the delegate in one batch on the next event-loop turn.
 */
#include "platform/maps/ui/MapView.h"

#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace kit {

namespace {

const QColor LandColour(242, 239, 233);
const QColor GridColour(222, 218, 210);
const QColor UserColour(30, 144, 255);
// A pin this far outside the view still keeps its view (no churn at the edges).
constexpr qreal SightMargin = 40;

} // namespace

// Starts with an empty frame; the subclass or the delegate gives the view its size.
AnnotationView::AnnotationView(const PointAnnotation::Ptr &annotation, const QString &reuseIdentifier)
    : View(QRectF()), annotation_(annotation), reuseIdentifier_(reuseIdentifier)
{
    // Transparent, so only what drawRect paints covers the map.
    setBackgroundColor(Qt::transparent);
}

void AnnotationView::setCenterOffset(const QPointF &o)
{
    centerOffset_ = o;
    // The offset is added to the projected point during layout, so the map must lay out again to
    // move the view.
    if (auto *map = qobject_cast<MapView *>(superview()))
        map->setNeedsLayout();
}

PinAnnotationView::PinAnnotationView(const PointAnnotation::Ptr &annotation, const QString &reuseIdentifier)
    : AnnotationView(annotation, reuseIdentifier)
{
    setFrame(QRectF(0, 0, PinWidth, PinHeight));
}

void PinAnnotationView::drawRect(QPainter &p, const QRectF &r)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    static const QColor colours[] = {QColor(226, 54, 45), QColor(46, 170, 70), QColor(140, 70, 200)};
    // Out-of-range colours clamp to the nearest end of the table, so 7 draws purple and -1 draws
    // red.
    const QColor head = colours[std::clamp(pinColor_, 0, 2)];
    const qreal w = r.width();
    const qreal radius = w / 2;
    if (enabled3D_) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 60));
        // The shadow sits just right of the tip and near the bottom edge, under where the pin
        // meets the ground.
        p.drawEllipse(QPointF(w / 2 + 1.5, r.height() - 1.5), 3.5, 1.5);
    }
    // A drop shape whose point is the bottom centre: the place of the coordinate.
    QPainterPath path;
    path.moveTo(w / 2, r.height() - 1);
    // Left flank from the tip up to the head's midline at y = radius, then the head arc runs from
    // 9 o'clock over the top to 3 o'clock, then the right flank back down to the tip; with 18×30
    // the head fills y 0–18 and the tip is at y 29.
    path.cubicTo(w / 2 - 2, r.height() * 0.6, 0, radius * 1.5, 0, radius);
    path.arcTo(QRectF(0, 0, w, w), 180, -180);
    path.cubicTo(w, radius * 1.5, w / 2 + 2, r.height() * 0.6, w / 2, r.height() - 1);
    p.setPen(QPen(head.darker(130), 1));
    p.setBrush(head);
    p.drawPath(path);
}

MapView::MapView(const QRectF &frame, View *parent) : View(frame, parent)
{
    setBackgroundColor(LandColour);
    setClipsToBounds(true);
}

MapView::~MapView() = default;

double MapView::worldSize() const
{
    // At zoom 12 the world is 256·4096 = 1,048,576 points wide and high.
    return 256.0 * std::pow(2.0, zoomLevel_);
}

void MapView::setZoomLevel(qreal level)
{
    // Fractional levels are kept, so zoom can change smoothly between whole steps.
    zoomLevel_ = std::clamp(level, MinZoomLevel, MaxZoomLevel);
    setNeedsLayout();
    update();
}

void MapView::setCenterCoordinate(const MapCoordinate &c)
{
    // An invalid coordinate is ignored and triggers no layout or repaint.
    if (!c.isValid())
        return;
    center_ = c;
    setNeedsLayout();
    update();
}

void MapView::setShowsUserLocation(bool on)
{
    showsUserLocation_ = on;
    update();
}

void MapView::setUserTrackingMode(int mode)
{
    trackingMode_ = mode;
    // Turning tracking on recentres at once only when a valid location is already known.
    if (mode != UserTrackingModeNone && userLocation_.location.isValid())
        setCenterCoordinate(userLocation_.location.coordinate);
}

void MapView::updateLocationData(const UserLocation &userLocation)
{
    // Fields merge: an invalid location or a non-finite heading keeps the previous value, while
    // isUpdating is always copied.
    if (userLocation.location.isValid())
        userLocation_.location = userLocation.location;
    if (std::isfinite(userLocation.heading))
        userLocation_.heading = userLocation.heading;
    userLocation_.isUpdating = userLocation.isUpdating;
    // While tracking, every update recentres, which relayouts the pins too.
    if (trackingMode_ != UserTrackingModeNone && userLocation_.location.isValid())
        setCenterCoordinate(userLocation_.location.coordinate);
    update();
}

QPointF MapView::pointForCoordinate(const MapCoordinate &c) const
{
    const double world = worldSize();
    const MercatorPoint p = mercatorProject(c, world);
    const MercatorPoint o = mercatorProject(center_, world);
    // Example with world 1024: pin at x 1000, centre at x 20 gives dx 980, over 512, so dx becomes
    // -44 and the pin shows 44 points left of centre.
    double dx = p.x - o.x;
    // The shorter way round the date line.
    if (dx > world / 2)
        dx -= world;
    else if (dx < -world / 2)
        dx += world;
    // Only x wraps; y is the plain difference, since the projection does not wrap north to south.
    return QPointF(width() / 2 + dx, height() / 2 + (p.y - o.y));
}

MapCoordinate MapView::coordinateForPoint(const QPointF &pt) const
{
    const double world = worldSize();
    const MercatorPoint o = mercatorProject(center_, world);
    // Inverse of pointForCoordinate: the point's offset from the view centre is added to the
    // centre's projected position.
    MercatorPoint p{o.x + (pt.x() - width() / 2), o.y + (pt.y() - height() / 2)};
    // The double fmod wraps negatives too: -10 with world 1024 becomes 1014.
    p.x = std::fmod(std::fmod(p.x, world) + world, world);
    p.y = std::clamp(p.y, 0.0, world);
    return mercatorUnproject(p, world);
}

bool MapView::inSight(const MapCoordinate &c) const
{
    // View-local bounds grown by SightMargin on every side.
    return QRectF(QPointF(0, 0), frame().size())
        .adjusted(-SightMargin, -SightMargin, SightMargin, SightMargin)
        .contains(pointForCoordinate(c));
}

void MapView::addAnnotation(const PointAnnotation::Ptr &annotation)
{
    // Null and already-added annotations are ignored; contains compares the shared pointers.
    if (!annotation || annotations_.contains(annotation))
        return;
    annotations_.append(annotation);
    // An annotation out of sight only gets a view later, when layout finds it in range.
    if (inSight(annotation->coordinate()))
        showAnnotation(annotation);
}

void MapView::removeAnnotation(const PointAnnotation::Ptr &annotation)
{
    if (!annotations_.removeOne(annotation))
        return;
    // Deselect first so the delegate hears about it while the view is still shown.
    if (selected_ == annotation)
        deselectAnnotation(annotation);
    hideAnnotation(annotation);
}

AnnotationView *MapView::viewForAnnotation(const PointAnnotation::Ptr &annotation) const
{
    // shown_ is keyed by the raw annotation pointer; a destroyed view reads back as null through
    // the QPointer.
    return annotation ? shown_.value(annotation.get()).data() : nullptr;
}

AnnotationView *MapView::dequeueReusableAnnotationViewWithIdentifier(const QString &identifier)
{
    // operator[] creates an empty queue for an identifier not seen before.
    QList<QPointer<AnnotationView>> &queue = reuse_[identifier];
    while (!queue.isEmpty()) {
        // Last in, first out; views destroyed while queued are dropped here.
        QPointer<AnnotationView> view = queue.takeLast();
        if (view) {
            view->prepareForReuse();
            return view;
        }
    }
    return nullptr;
}

AnnotationView *MapView::showAnnotation(const PointAnnotation::Ptr &annotation)
{
    // An annotation already shown keeps its view and is not reported again.
    if (AnnotationView *existing = viewForAnnotation(annotation))
        return existing;
    AnnotationView *view = nullptr;
    if (MapViewDelegate *d = delegate())
        view = d->viewForAnnotation(this, annotation);
    if (!view)
        view = new PinAnnotationView(annotation, QString());
    // Rebinds the view, which matters when the delegate handed back a reused one.
    view->setAnnotation(annotation);
    view->selected_ = false;
    // Out of the reuse queue, if it came from there by another way than dequeue.
    for (auto &queue : reuse_)
        queue.removeAll(QPointer<AnnotationView>(view));
    addSubview(view);
    view->setHidden(false);
    // Recorded before placement so placeAnnotationViews treats it as shown and positions it.
    shown_.insert(annotation.get(), view);
    // The tap closure holds only a QPointer, so a tap after the view is gone does nothing.
    const QPointer<AnnotationView> guard(view);
    view->addTapGesture([this, guard] {
        if (guard && guard->annotation())
            selectAnnotation(guard->annotation());
    });
    // Positions the new view immediately instead of waiting for the next layout pass.
    placeAnnotationViews();
    reportAdded(view);
    return view;
}

void MapView::hideAnnotation(const PointAnnotation::Ptr &annotation)
{
    // take removes the entry, so the annotation counts as not shown from here on.
    QPointer<AnnotationView> view = shown_.take(annotation.get());
    if (!view)
        return;
    // A view hidden before its batch is reported is left out of the report.
    pendingAdded_.removeAll(view);
    view->setHidden(true);
    view->selected_ = false;
    reuse_[view->reuseIdentifier()].append(view);
}

void MapView::reportAdded(AnnotationView *view)
{
    // Only the first view of a batch schedules the report; later ones just join the list.
    pendingAdded_.append(view);
    if (pendingAdded_.size() > 1)
        return;   // a report is already due
    // A zero-delay single shot with this as context runs on the next loop turn and is dropped if
    // the map is destroyed first.
    QTimer::singleShot(0, this, [this] {
        QList<AnnotationView *> added;
        for (const QPointer<AnnotationView> &v : std::as_const(pendingAdded_))
            if (v)
                added.append(v);
        // Cleared before calling the delegate, so views added inside the callback start a fresh
        // batch with its own timer.
        pendingAdded_.clear();
        if (MapViewDelegate *d = delegate(); d && !added.isEmpty())
            d->didAddAnnotationViews(this, added);
    });
}

void MapView::placeAnnotationViews()
{
    // Pins that left the view give their views back; pins that came into it are asked for.
    for (const PointAnnotation::Ptr &a : std::as_const(annotations_)) {
        const bool visible = inSight(a->coordinate());
        // The selected annotation keeps its view even off screen, so the selection and callout
        // survive a pan away.
        if (!visible && shown_.contains(a.get()) && selected_ != a)
            hideAnnotation(a);
        else if (visible && !shown_.contains(a.get()))
            showAnnotation(a);
    }
    // Centres each shown view on its projected point plus its centre offset.
    for (auto it = shown_.cbegin(); it != shown_.cend(); ++it) {
        AnnotationView *view = it.value();
        if (!view || !view->annotation())
            continue;
        const QPointF at = pointForCoordinate(view->annotation()->coordinate()) + view->centerOffset();
        // Example: an 18×30 pin projected to (100, 200) with no offset gets the frame (91, 185,
        // 18, 30).
        view->setFrame(QRectF(at.x() - view->width() / 2, at.y() - view->height() / 2, view->width(), view->height()));
    }
    updateCallout();
}

void MapView::layoutSubviews()
{
    placeAnnotationViews();
}

void MapView::selectAnnotation(const PointAnnotation::Ptr &annotation)
{
    if (!annotation || selected_ == annotation)
        return;
    // Only one annotation is selected at a time; the old one is deselected and reported first.
    if (selected_)
        deselectAnnotation(selected_);
    AnnotationView *view = viewForAnnotation(annotation);
    // With no shown view nothing becomes selected, though any earlier selection has already been
    // cleared.
    if (!view)
        return;
    selected_ = annotation;
    view->selected_ = true;
    if (MapViewDelegate *d = delegate())
        d->didSelectAnnotationView(this, view);
    updateCallout();
}

void MapView::deselectAnnotation(const PointAnnotation::Ptr &annotation)
{
    if (!annotation || selected_ != annotation)
        return;
    // Cleared before the callbacks, so a delegate reading selectedAnnotation sees none.
    selected_.reset();
    AnnotationView *view = viewForAnnotation(annotation);
    if (view)
        view->selected_ = false;
    // The bubble goes before the delegate is told of the deselection.
    updateCallout();
    if (view)
        if (MapViewDelegate *d = delegate())
            d->didDeselectAnnotationView(this, view);
}

void MapView::tapCallout()
{
    AnnotationView *view = viewForAnnotation(selected_);
    if (!view || !callout_)
        return;
    if (MapViewDelegate *d = delegate())
        d->annotationViewForBubble(this, view);
}

void MapView::updateCallout()
{
    AnnotationView *view = viewForAnnotation(selected_);
    // No selection, no shown view, or a view that disallows callouts removes the bubble.
    if (!view || !view->canShowCallout()) {
        if (callout_)
            callout_->deleteLater();
        callout_ = nullptr;
        return;
    }
    if (!callout_) {
        // Built once; the labels carry tags 1 and 2 so later updates can find them.
        callout_ = new View(QRectF(), this);
        callout_->setBackgroundColor(Qt::white);
        callout_->setCornerRadius(6);
        callout_->setBorder(0.5, QColor(180, 180, 180));
        auto *title = new Label(QRectF(), callout_);
        title->setTag(1);
        title->setFont(boldSystemFont(13));
        auto *subtitle = new Label(QRectF(), callout_);
        subtitle->setTag(2);
        subtitle->setFont(systemFont(11));
        subtitle->setTextColor(QColor(110, 110, 110));
        callout_->addTapGesture([this] { tapCallout(); });
    }
    // The static casts rely on those tags naming the two labels made above.
    auto *title = static_cast<Label *>(callout_->viewWithTag(1));
    auto *subtitle = static_cast<Label *>(callout_->viewWithTag(2));
    title->setText(selected_->title());
    subtitle->setText(selected_->subtitle());
    // Widest label plus 16 padding, kept between 80 and the view width minus 20 but never under
    // 80; labels of 150 and 90 give 166.
    const qreal w = std::clamp(std::max(title->sizeThatFits(QSizeF(400, 20)).width(),
                                        subtitle->sizeThatFits(QSizeF(400, 20)).width()) + 16,
                               80.0, std::max(80.0, width() - 20));
    title->setFrame(QRectF(8, 4, w - 16, 18));
    subtitle->setFrame(QRectF(8, 22, w - 16, 16));
    const QRectF pin = view->frame();
    // Centred over the pin, 42 tall, its bottom 4 points above the pin's top.
    callout_->setFrame(QRectF(pin.center().x() - w / 2, pin.top() - 46, w, 42));
    addSubview(callout_);
}

void MapView::viewWillAppear()
{
    appeared_ = true;
    update();
}

void MapView::viewWillDisappear()
{
    appeared_ = false;
}

void MapView::touchesBegan(const QPointF &point)
{
    dragFrom_ = point;
    dragging_ = false;
}

void MapView::touchesMoved(const QPointF &point)
{
    const QPointF delta = point - dragFrom_;
    // Movement must reach 4 points before it counts as a drag; after that every move pans.
    if (!dragging_ && std::hypot(delta.x(), delta.y()) < 4)
        return;
    dragging_ = true;
    // Dragging the map ends following the user.
    trackingMode_ = UserTrackingModeNone;
    // The new centre is the coordinate opposite the finger's motion, so the map follows the
    // finger: a 10-point move right centres on the spot 10 points left of the old centre.
    setCenterCoordinate(coordinateForPoint(QPointF(width() / 2, height() / 2) - delta));
    // Resetting the start makes each later delta relative to the previous move.
    dragFrom_ = point;
}

void MapView::touchesEnded(const QPointF &)
{
    // A tap on the plain map deselects the pin.
    if (!dragging_ && selected_)
        deselectAnnotation(selected_);
    // A drag never counts as a tap, so it leaves the selection alone.
    dragging_ = false;
}

void MapView::drawRect(QPainter &p, const QRectF &r)
{
    p.fillRect(r, LandColour);
    p.setRenderHint(QPainter::Antialiasing, true);
    // A grid of the projection's own squares, 256 points a side at every zoom level.
    const double world = worldSize();
    const MercatorPoint o = mercatorProject(center_, world);
    // World position of the rect's top-left corner, so grid lines can be placed in world units.
    const double left = o.x - r.width() / 2;
    const double top = o.y - r.height() / 2;
    p.setPen(QPen(GridColour, 1));
    // Lines fall on every multiple of 64 world points, so they move with the map as it pans.
    for (double x = std::ceil(left / 64) * 64; x < left + r.width(); x += 64)
        p.drawLine(QPointF(x - left, 0), QPointF(x - left, r.height()));
    for (double y = std::ceil(top / 64) * 64; y < top + r.height(); y += 64)
        p.drawLine(QPointF(0, y - top), QPointF(r.width(), y - top));

    // Scale bar: a round distance of about 80 points.
    const double metresPerPoint = 40075016.686 * std::cos(center_.latitude * M_PI / 180) / world;
    // The bar starts from the distance covered by 80 points at the centre's latitude; the metres
    // per point shrink with the cosine of that latitude.
    double metres = 80 * metresPerPoint;
    const double magnitude = std::pow(10, std::floor(std::log10(metres)));
    // Rounds down to 1, 2 or 5 times a power of ten: 3700 m gives magnitude 1000, ratio 3.7, so
    // 2000 m; the bar then spans 2000 / 46.25 ≈ 43 points.
    metres = (metres / magnitude >= 5 ? 5 : metres / magnitude >= 2 ? 2 : 1) * magnitude;
    const qreal bar = metres / metresPerPoint;
    p.setPen(QPen(QColor(90, 90, 90), 2));
    // Top left, clear of the controls a screen puts along the bottom.
    const QPointF base(10, 26);
    p.drawLine(base, base + QPointF(bar, 0));
    p.setFont(systemFont(10));
    // Distances from 1000 m upward are shown in kilometres, smaller ones in metres.
    p.drawText(QRectF(10, 8, 120, 14), Qt::AlignLeft,
               metres >= 1000 ? QStringLiteral("%1 公里").arg(metres / 1000) : QStringLiteral("%1 米").arg(metres));

    if (showsUserLocation_ && userLocation_.location.isValid()) {
        const QPointF at = pointForCoordinate(userLocation_.location.coordinate);
        const double accuracy = userLocation_.location.horizontalAccuracy;
        // The accuracy circle is drawn only for a positive accuracy, turned from metres into
        // points at the centre's scale.
        if (accuracy > 0) {
            const qreal radius = accuracy / metresPerPoint;
            p.setPen(QPen(QColor(30, 144, 255, 90), 1));
            p.setBrush(QColor(30, 144, 255, 40));
            p.drawEllipse(at, radius, radius);
        }
        p.setPen(QPen(Qt::white, 2));
        p.setBrush(UserColour);
        p.drawEllipse(at, 7, 7);
        if (std::isfinite(userLocation_.heading)) {
            // Heading in degrees clockwise from north; with view y pointing down, 90 draws the
            // 16-point line straight right.
            const double a = userLocation_.heading * M_PI / 180;
            p.setPen(QPen(UserColour, 2));
            p.drawLine(at, at + QPointF(std::sin(a) * 16, -std::cos(a) * 16));
        }
    }
}

} // namespace kit
