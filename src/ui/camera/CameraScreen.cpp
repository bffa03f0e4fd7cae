/*
 * Lays out a camera screen's black root and its three views. Also routes a shutter press from the
 * capture manager through one static background writer to callbacks on the main thread. A guarded
 * pointer to the owner is checked on the main thread before written or failed runs.
 */
#include "ui/camera/CameraScreen.h"

#include "platform/BackgroundWriter.h"
#include "platform/Error.h"
#include "platform/RunLoop.h"
#include "platform/ui/ViewController.h"
#include "ui/camera/CameraLayout.h"
#include "ui/camera/PhotoCaptureSessionManager.h"

#include <QPointer>

namespace {

// The shots' files, written in the order the shots were taken.
kit::BackgroundWriter &shotWriter()
{
    // One writer serves every camera screen, so the shots of all of them share a single order.
    static kit::BackgroundWriter w;
    return w;
}

} // namespace

CameraScreenViews buildCameraScreenViews(kit::ViewController *screen)
{
    const qreal h = kit::Window::screenBounds().height();
    CameraScreenViews v;
    // On a 568-point screen the show view spans y 85 to 568 and the strip y 0 to 85. The bar spans
    // y 516 to 568, over the show view's bottom.
    v.root = new kit::View(QRectF(0, 0, kit::Window::screenBounds().width(), h));
    v.root->setBackgroundColor(Qt::black);
    screen->setView(v.root);
    v.showView = new PhotoCustomShowView(QRectF(0, CameraLayout::stripHeight, 320, h - CameraLayout::stripHeight), v.root);
    v.headView = new PhotoCustomHeadView(QRectF(0, 0, 320, CameraLayout::stripHeight), v.root);
    v.footView = new PhotoCustomFootView(QRectF(0, h - CameraLayout::barHeight, 320, CameraLayout::barHeight), v.root);
    return v;
}

void takeCameraShot(PhotoCaptureSessionManager *capture, const QObject *owner,
                    std::function<CameraShot(const QImage &)> keep,
                    std::function<void(const CameraShot &)> written, std::function<void()> failed)
{
    // Without a capture, failed runs at once on the caller's thread, before takeCameraShot
    // returns.
    if (!capture) {
        failed();
        return;
    }
    QPointer<const QObject> alive(owner);
    capture->takePicture([alive, keep = std::move(keep), written = std::move(written),
                          failed = std::move(failed)](const QImage &image, const kit::Error &) {
        // The capture's error is not looked at; only a null image counts as failure.
        if (image.isNull()) {
            kit::onMainThread([alive, failed] {
                if (alive)
                    failed();
            });
            return;
        }
        // keep runs on the writer thread without checking the owner; only the hop back to the main
        // thread checks it.
        shotWriter().start([alive, keep, written, image] {
            const CameraShot shot = keep(image);
            kit::onMainThread([alive, written, shot] {
                if (alive)
                    written(shot);
            });
        });
    });
}
