/*
 * Keeps one shared device list, which the first video query fills with a single back camera and a
 * sandbox reset clears. It also implements each device's configuration and its virtual sensor.
 * Configuration setters succeed only while the configuration lock is held. The sensor lists its
 * folder's pictures once and renders the current picture into a 1280 x 720 frame, cached per
 * picture index. sensorFrame crops the centre of that frame and enlarges it. One mutex per device
 * guards every mutable field.
 */
#include "platform/camera/CaptureDevice.h"

#include "platform/Config.h"
#include "platform/Paths.h"
#include "platform/Sandbox.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QMutexLocker>
#include <QPainter>
#include <algorithm>
#include <atomic>

namespace kit {
namespace {

// devicesSet tells "never set" apart from a list set empty by setDevices, so an empty list stays
// empty instead of getting the default camera back.
QMutex devicesMutex;
bool devicesSet = false;
QList<std::shared_ptr<CaptureDevice>> &devicesList()
{
    static QList<std::shared_ptr<CaptureDevice>> list;
    return list;
}

// The counter is atomic, so devices made on different threads still get distinct ids. It is not
// reset by a sandbox reset.
std::atomic<int> deviceCounter{0};

// A new sandbox (each test) starts with the default camera again.
const bool hookInstalled = [] {
    Sandbox::addResetHook([] { CaptureDevice::resetDevices(); });
    return true;
}();

QPointF clampedPoint(const QPointF &p)
{
    // For example, (1.3, -0.2) becomes (1, 0).
    return QPointF(std::clamp(p.x(), 0.0, 1.0), std::clamp(p.y(), 0.0, 1.0));
}

} // namespace

CaptureDevice::CaptureDevice(CaptureDevicePosition position, QString folder)
    : position_(position), folder_(std::move(folder))
{
    // The id carries 1 for a front camera, else 0, then the counter; the second device made, at
    // the back, ends in ":0:1".
    uniqueID_ = QStringLiteral("com.miravo.virtual-camera:%1:%2")
                    .arg(position == CaptureDevicePosition::Front ? 1 : 0)
                    .arg(deviceCounter.fetch_add(1));
}

QString CaptureDevice::configuredFolder()
{
    const QString configured = Config::string(QStringLiteral("camera/folder"));
    if (!configured.isEmpty())
        return configured;
    return Paths::bundleFile(QStringLiteral("camera"));
}

std::shared_ptr<CaptureDevice> CaptureDevice::virtualCamera(CaptureDevicePosition position, const QString &folder)
{
    return std::make_shared<CaptureDevice>(position, folder.isEmpty() ? configuredFolder() : folder);
}

QList<std::shared_ptr<CaptureDevice>> CaptureDevice::devicesWithMediaType(MediaType type)
{
    if (type != MediaType::Video)
        return {};
    QMutexLocker lock(&devicesMutex);
    if (!devicesSet) {
        // The default camera is made under the lock, so concurrent first calls create only one
        // camera.
        devicesList() = {virtualCamera(CaptureDevicePosition::Back)};
        devicesSet = true;
    }
    return devicesList();
}

std::shared_ptr<CaptureDevice> CaptureDevice::defaultDeviceWithMediaType(MediaType type)
{
    const auto devices = devicesWithMediaType(type);
    if (devices.isEmpty())
        return nullptr;
    // The first back camera is preferred; a list holding only a front camera returns that front
    // camera.
    for (const auto &d : devices)
        if (d->position() == CaptureDevicePosition::Back)
            return d;
    return devices.first();
}

void CaptureDevice::setDevices(const QList<std::shared_ptr<CaptureDevice>> &devices)
{
    QMutexLocker lock(&devicesMutex);
    devicesList() = devices;
    devicesSet = true;
}

void CaptureDevice::resetDevices()
{
    QMutexLocker lock(&devicesMutex);
    devicesList().clear();
    devicesSet = false;
}

QString CaptureDevice::localizedName() const
{
    return position_ == CaptureDevicePosition::Front ? QStringLiteral("Front Camera") : QStringLiteral("Back Camera");
}

double CaptureDevice::videoMaxScaleAndCropFactor() const
{
    QMutexLocker lock(&mutex_);
    return maxFactor_;
}

void CaptureDevice::setVideoMaxScaleAndCropFactor(double factor)
{
    QMutexLocker lock(&mutex_);
    maxFactor_ = std::max(1.0, factor);
}

bool CaptureDevice::lockForConfiguration(Error *error)
{
    QMutexLocker lock(&mutex_);
    // In-use is checked only when locking; marking a device in use later does not end an existing
    // lock.
    if (inUse_) {
        if (error)
            *error = Error(CaptureErrorDomain, CaptureDeviceLockFailed,
                           QStringLiteral("the camera is used by another application"));
        return false;
    }
    // The lock has no owner or nesting count: a second lock succeeds, and a single unlock ends it.
    locked_ = true;
    return true;
}

void CaptureDevice::unlockForConfiguration()
{
    QMutexLocker lock(&mutex_);
    locked_ = false;
}

bool CaptureDevice::isLockedForConfiguration() const
{
    QMutexLocker lock(&mutex_);
    return locked_;
}

bool CaptureDevice::isInUseByAnotherApplication() const
{
    QMutexLocker lock(&mutex_);
    return inUse_;
}

void CaptureDevice::setInUseByAnotherApplication(bool inUse)
{
    QMutexLocker lock(&mutex_);
    inUse_ = inUse;
}

bool CaptureDevice::isFocusModeSupported(FocusMode mode) const
{
    return mode == FocusMode::Locked || mode == FocusMode::AutoFocus || mode == FocusMode::ContinuousAutoFocus;
}

bool CaptureDevice::isExposureModeSupported(ExposureMode mode) const
{
    // Like the phones of its time, the camera exposes continuously or stays locked.
    return mode == ExposureMode::Locked || mode == ExposureMode::ContinuousAutoExposure;
}

FocusMode CaptureDevice::focusMode() const
{
    QMutexLocker lock(&mutex_);
    return focusMode_;
}

QPointF CaptureDevice::focusPointOfInterest() const
{
    QMutexLocker lock(&mutex_);
    return focusPoint_;
}

bool CaptureDevice::setFocusMode(FocusMode mode)
{
    QMutexLocker lock(&mutex_);
    if (!locked_ || !isFocusModeSupported(mode))
        return false;
    focusMode_ = mode;
    // Every successful set counts, even when it sets the same value again; monitoring changes are
    // not counted.
    ++changes_;
    return true;
}

bool CaptureDevice::setFocusPointOfInterest(const QPointF &point)
{
    QMutexLocker lock(&mutex_);
    if (!locked_)
        return false;
    focusPoint_ = clampedPoint(point);
    ++changes_;
    return true;
}

ExposureMode CaptureDevice::exposureMode() const
{
    QMutexLocker lock(&mutex_);
    return exposureMode_;
}

QPointF CaptureDevice::exposurePointOfInterest() const
{
    QMutexLocker lock(&mutex_);
    return exposurePoint_;
}

bool CaptureDevice::setExposureMode(ExposureMode mode)
{
    QMutexLocker lock(&mutex_);
    if (!locked_ || !isExposureModeSupported(mode))
        return false;
    exposureMode_ = mode;
    ++changes_;
    return true;
}

bool CaptureDevice::setExposurePointOfInterest(const QPointF &point)
{
    QMutexLocker lock(&mutex_);
    if (!locked_)
        return false;
    exposurePoint_ = clampedPoint(point);
    ++changes_;
    return true;
}

bool CaptureDevice::isSubjectAreaChangeMonitoringEnabled() const
{
    QMutexLocker lock(&mutex_);
    return monitoring_;
}

bool CaptureDevice::setSubjectAreaChangeMonitoringEnabled(bool on)
{
    QMutexLocker lock(&mutex_);
    if (!locked_)
        return false;
    monitoring_ = on;
    return true;
}

int CaptureDevice::configurationChangeCount() const
{
    QMutexLocker lock(&mutex_);
    return changes_;
}

bool CaptureDevice::setFlashMode(FlashMode mode)
{
    QMutexLocker lock(&mutex_);
    // Only Off under the lock answers true; nothing is stored, because flashMode is always Off.
    return locked_ && mode == FlashMode::Off;
}

QStringList CaptureDevice::pictures() const
{
    QMutexLocker lock(&mutex_);
    // The folder is scanned once, so files added later are not seen; const_cast lets this const
    // reader fill the list lazily under the lock.
    if (!scanned_) {
        auto *self = const_cast<CaptureDevice *>(this);
        const QDir dir(folder_);
        // An empty folder gives no pictures; QDir("") would otherwise list the current directory.
        const QStringList names = folder_.isEmpty()
            ? QStringList()
            : dir.entryList({QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"), QStringLiteral("*.png"),
                             QStringLiteral("*.JPG"), QStringLiteral("*.JPEG"), QStringLiteral("*.PNG")},
                            QDir::Files | QDir::Readable, QDir::Name);
        for (const QString &n : names)
            self->pictures_.append(dir.filePath(n));
        self->scanned_ = true;
    }
    return pictures_;
}

int CaptureDevice::currentPictureIndex() const
{
    QMutexLocker lock(&mutex_);
    return current_;
}

void CaptureDevice::advanceScene()
{
    // The count is read before locking because pictures() takes the same non-recursive mutex; with
    // no pictures, current_ stays 0.
    const int count = int(pictures().size());
    QMutexLocker lock(&mutex_);
    if (count > 0)
        current_ = (current_ + 1) % count;
}

QImage CaptureDevice::sceneLocked()
{
    // The cache is used only if it belongs to the current index, so after advanceScene the next
    // call renders the frame again.
    if (sceneIndex_ == current_ && !scene_.isNull())
        return scene_;
    const QSize sensor = sensorSize();
    // The upright field of view of a phone held upright: the sensor's height wide, its width high.
    const QSizeF field(sensor.height(), sensor.width());
    QImage frame;
    // Try the current picture, then the next ones, so that one unreadable file does not blind the camera.
    for (int tries = 0; tries < pictures_.size() && frame.isNull(); ++tries) {
        const int index = (current_ + tries) % int(pictures_.size());
        QImageReader reader(pictures_.at(index));
        reader.setAutoTransform(true);
        const QImage picture = reader.read();
        if (picture.isNull())
            continue;
        current_ = index;
        frame = QImage(sensor, QImage::Format_RGB32);
        frame.fill(Qt::black);
        QPainter p(&frame);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // Into sensor space: the upright field turned a quarter left.
        p.translate(0, sensor.height());
        p.rotate(-90);
        // The larger ratio makes the picture cover the whole field, cutting off what overflows on
        // both sides evenly. For a 3000 x 4000 picture, the ratios are 0.24 and 0.32, so the drawn
        // size is 960 x 1280, and 120 px are cut from each side.
        const double scale = std::max(field.width() / picture.width(), field.height() / picture.height());
        const QSizeF drawn(picture.width() * scale, picture.height() * scale);
        p.drawImage(QRectF((field.width() - drawn.width()) / 2, (field.height() - drawn.height()) / 2,
                           drawn.width(), drawn.height()),
                    picture);
        p.end();
    }
    scene_ = frame;
    // -1 after a failure, so the next call tries every file again.
    sceneIndex_ = frame.isNull() ? -1 : current_;
    return scene_;
}

QImage CaptureDevice::sensorFrame(double factor)
{
    // pictures() is called before locking because it locks the mutex itself, while sceneLocked
    // reads pictures_ directly.
    pictures();   // scans the folder on first use
    QMutexLocker lock(&mutex_);
    const QImage scene = sceneLocked();
    if (scene.isNull())
        return {};
    // A factor of 1 or less returns the cached bitmap itself; a factor above the limit is lowered
    // to the limit.
    factor = std::clamp(factor, 1.0, maxFactor_);
    if (factor <= 1.0)
        return scene;
    const QSize s = scene.size();
    // For example, factor 2 on 1280 x 720 crops the rectangle (320, 180, 640, 360).
    const QRectF crop((s.width() - s.width() / factor) / 2, (s.height() - s.height() / factor) / 2,
                      s.width() / factor, s.height() / factor);
    // The lock is released before painting; scene is a QImage copy, so re-rendering scene_
    // meanwhile does not change it.
    lock.unlock();
    QImage zoomed(s, QImage::Format_RGB32);
    QPainter p(&zoomed);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(QPointF(0, 0), QSizeF(s)), scene, crop);
    p.end();
    return zoomed;
}

} // namespace kit
