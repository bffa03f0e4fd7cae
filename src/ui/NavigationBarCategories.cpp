/*
 * Restyles every navigation bar through one application-wide event filter. A bar's paint event is
 * replaced by the stretched background image, and any stacking change among a bar's subviews sends
 * the tagged background view back to the bottom. The helper functions find, set and reorder that
 * tagged view, while install and uninstall add and remove the single filter held in a guarded
 * pointer.
 */
#include "ui/NavigationBarCategories.h"

#include "platform/Image.h"

#include <QCoreApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>

namespace {

// Watches every widget of the application for the two moments the categories change:
// a navigation bar's painting, and a change of the stacking order among a bar's subviews.
class NavigationBarLook : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Paint:
            if (auto *bar = qobject_cast<kit::NavigationBar *>(watched)) {
                // In place of the bar's own drawing: the image stretched over the bar, nothing else.
                QPainter painter(bar);
                painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
                kit::drawImage(painter, kit::Image::imageNamed(QStringLiteral("nav_btn_bg")),
                               QRectF(0, 0, bar->width(), bar->height()));
                // Consumes the event, so the bar's own painting never runs.
                return true;
            }
            break;
        case QEvent::ZOrderChange:
            if (auto *view = qobject_cast<kit::View *>(watched)) {
                // Moves of the tagged view itself are skipped, so sending it back does not start
                // another check.
                if (auto *bar = qobject_cast<kit::NavigationBar *>(view->parentWidget());
                    bar && view->tag() != UINavigationBarBackgroundImage::backgroundImageViewTag)
                    UINavigationBarBackgroundImage::keepBackgroundImageViewBehind(bar);
            }
            break;
        default:
            break;
        }
        // Every other event goes on to its target unchanged.
        return QObject::eventFilter(watched, event);
    }
};

QPointer<NavigationBarLook> &installedLook()
{
    // A guarded pointer, so it reads null once the filter object is deleted, whether with the
    // application or by uninstall.
    static QPointer<NavigationBarLook> look;
    return look;
}

} // namespace

kit::ImageView *UINavigationBarBackgroundImage::backgroundImageView(const kit::NavigationBar *bar)
{
    if (!bar)
        return nullptr;
    for (kit::View *v : bar->subviews())
        if (v->tag() == backgroundImageViewTag)
            return qobject_cast<kit::ImageView *>(v);
    return nullptr;
}

void UINavigationBarBackgroundImage::setBackgroundImage(kit::NavigationBar *bar, const QImage &image)
{
    if (!bar)
        return;
    kit::ImageView *view = backgroundImageView(bar);
    if (image.isNull()) {
        if (view) {
            // The view is taken off the bar at once; the deletion itself happens later.
            view->removeFromSuperview();
            view->deleteLater();
        }
        return;
    }
    if (!view) {
        view = new kit::ImageView(QRectF(QPointF(0, 0), bar->frame().size()));
        view->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
        view->setTag(backgroundImageViewTag);
    }
    view->setImage(image);
    // Inserting at index 0 and then sending to the back also moves an existing tagged view to the
    // bottom.
    bar->insertSubview(view, 0);
    bar->sendSubviewToBack(view);
}

void UINavigationBarBackgroundImage::keepBackgroundImageViewBehind(kit::NavigationBar *bar)
{
    if (kit::ImageView *view = backgroundImageView(bar)) {
        const QList<kit::View *> order = bar->subviews();
        // The view is moved only when something else is at the back, so no needless stacking
        // changes are made.
        if (!order.isEmpty() && order.first() != view)
            bar->sendSubviewToBack(view);
    }
}

void UINavigationBarCustomImage::install()
{
    // A second call, or one made before the application exists, does nothing; the application
    // becomes the filter's parent.
    if (installedLook() || !QCoreApplication::instance())
        return;
    auto *look = new NavigationBarLook(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(look);
    installedLook() = look;
}

void UINavigationBarCustomImage::uninstall()
{
    if (NavigationBarLook *look = installedLook()) {
        QCoreApplication::instance()->removeEventFilter(look);
        delete look;
    }
    installedLook() = nullptr;
}

bool UINavigationBarCustomImage::isInstalled() { return !installedLook().isNull(); }
