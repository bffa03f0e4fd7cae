#pragma once
// What the camera screens (the application's photo step and the staff member's identity photos)
// share: their views, and the shutter's road from the capture to the file on disk.
#include "ui/camera/PhotoCustomHeadView.h"
#include "ui/camera/PhotoCustomShowView.h"

#include <QImage>
#include <functional>

class QObject;
class PhotoCaptureSessionManager;

namespace kit {
class View;
class ViewController;
} // namespace kit

// A camera screen's views: the black, screen-sized root (made the screen's view), the big view
// under the photo strip, the strip at the top and the button bar over the bottom.
struct CameraScreenViews {
    kit::View *root = nullptr;
    PhotoCustomShowView *showView = nullptr;
    PhotoCustomHeadView *headView = nullptr;
    PhotoCustomFootView *footView = nullptr;
};
CameraScreenViews buildCameraScreenViews(kit::ViewController *screen);

// What became of a shot once the screen has kept it off the main thread.
struct CameraShot {
    QImage image;      // the photo as kept (what the screen shows)
    int outcome = 0;   // the screen's own word for what became of its file
};

// Takes a picture with capture. Without a capture, or when the capture gives no image, failed
// runs (on the main thread). Otherwise keep runs on the camera screens' writer thread, which
// handles one shot after the other in the order they were taken (so an older photo of a slot
// never lands over a newer one), and written then runs with its result on the main thread.
// Neither runs once owner is gone.
void takeCameraShot(PhotoCaptureSessionManager *capture, const QObject *owner,
                    std::function<CameraShot(const QImage &)> keep,
                    std::function<void(const CameraShot &)> written, std::function<void()> failed);
