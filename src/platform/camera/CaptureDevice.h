#pragma once
// Capture devices (AVCaptureDevice): the cameras of the machine.
//
// These machines have no camera, so the one device is a virtual back camera with a 1280 x 720
// sensor. What it "sees" is a picture of a folder (kit::Config "camera/folder"; by default the
// sample documents of the app package, folder "camera"), filled into the portrait field of view
// of a phone held upright, the way the phone's camera would frame a document on a table. Each
// still taken moves the camera on to the next picture of the folder.
//
// Like a phone's camera, the sensor is landscape: its frames are 1280 x 720 and hold the upright
// scene turned a quarter left; a JPEG still carries the EXIF orientation "Right" so that readers
// turn it upright (720 x 1280).
//
// Focus, exposure, flash and the zoom limit are configured between lockForConfiguration and
// unlockForConfiguration, as on the platform; a device used by another application refuses the
// lock. All operations are thread-safe.
#include "platform/Error.h"

#include <QImage>
#include <QList>
#include <QMutex>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <memory>

namespace kit {

inline const QString CaptureErrorDomain = QStringLiteral("kit.CaptureErrorDomain");
enum CaptureErrorCode {
    CaptureDeviceNotAvailable = 1,   // no device, or the device is used by another application
    CaptureSessionNotRunning = 2,    // a still was asked of a session that does not run
    CaptureConnectionInactive = 3,   // the connection lost its input or output
    CaptureSessionWasStopped = 4,    // the session stopped before the still was taken
    CaptureDeviceLockFailed = 5,     // lockForConfiguration refused
    CaptureNoPicture = 6,            // the camera's folder holds no readable picture
};

enum class MediaType { Video, Audio };
enum class CaptureDevicePosition { Unspecified = 0, Back = 1, Front = 2 };
enum class FocusMode { Locked = 0, AutoFocus = 1, ContinuousAutoFocus = 2 };
enum class ExposureMode { Locked = 0, AutoExpose = 1, ContinuousAutoExposure = 2 };
enum class FlashMode { Off = 0, On = 1, Auto = 2 };

class CaptureDevice {
public:
    // The devices with the media type; by default one virtual back camera (video only).
    static QList<std::shared_ptr<CaptureDevice>> devicesWithMediaType(MediaType type);
    static std::shared_ptr<CaptureDevice> defaultDeviceWithMediaType(MediaType type);
    // Replaces the machine's devices (tests: no camera, a front camera, a smaller zoom limit).
    static void setDevices(const QList<std::shared_ptr<CaptureDevice>> &devices);
    // Back to the default virtual back camera.
    static void resetDevices();

    // A virtual camera at position over the pictures of folder (empty: the configured folder).
    static std::shared_ptr<CaptureDevice> virtualCamera(CaptureDevicePosition position, const QString &folder = {});
    // The folder the default camera shows: Config "camera/folder", else the app package's "camera".
    static QString configuredFolder();

    QString uniqueID() const { return uniqueID_; }
    QString localizedName() const;
    CaptureDevicePosition position() const { return position_; }
    bool hasMediaType(MediaType type) const { return type == MediaType::Video; }

    // The sensor: frames of this size (also the clean aperture of its format) at this rate.
    static QSize sensorSize() { return QSize(1280, 720); }
    double maxFrameRate() const { return 30.0; }
    // The largest scale-and-crop factor the still connection accepts (4 unless changed).
    double videoMaxScaleAndCropFactor() const;
    void setVideoMaxScaleAndCropFactor(double factor);   // at least 1

    // --- configuration ---
    bool lockForConfiguration(Error *error = nullptr);
    void unlockForConfiguration();
    bool isLockedForConfiguration() const;
    // A device in use by another application refuses the configuration lock.
    bool isInUseByAnotherApplication() const;
    void setInUseByAnotherApplication(bool inUse);

    bool isFocusPointOfInterestSupported() const { return true; }
    bool isFocusModeSupported(FocusMode mode) const;
    FocusMode focusMode() const;
    QPointF focusPointOfInterest() const;   // (0,0) top left to (1,1) bottom right of the sensor
    // The setters need the configuration lock; without it they change nothing and answer false.
    bool setFocusMode(FocusMode mode);
    bool setFocusPointOfInterest(const QPointF &point);
    bool isExposurePointOfInterestSupported() const { return true; }
    bool isExposureModeSupported(ExposureMode mode) const;
    ExposureMode exposureMode() const;
    QPointF exposurePointOfInterest() const;
    bool setExposureMode(ExposureMode mode);
    bool setExposurePointOfInterest(const QPointF &point);
    bool isSubjectAreaChangeMonitoringEnabled() const;
    bool setSubjectAreaChangeMonitoringEnabled(bool on);
    // How many focus or exposure changes have been applied (each set under a lock).
    int configurationChangeCount() const;

    bool hasFlash() const { return false; }
    bool isFlashModeSupported(FlashMode mode) const { return mode == FlashMode::Off; }
    FlashMode flashMode() const { return FlashMode::Off; }
    bool setFlashMode(FlashMode mode);

    // --- the virtual sensor ---
    QString folder() const { return folder_; }
    // The pictures the camera shows, in name order.
    QStringList pictures() const;
    int currentPictureIndex() const;
    // Points the camera at the next picture (wrapping round).
    void advanceScene();
    // The current sensor frame (sensorSize, the upright scene turned a quarter left), zoomed by
    // factor (the centre 1/factor of the field, enlarged to the sensor size). Null when the
    // folder holds no readable picture. Frames at factor 1 share one bitmap until the scene changes.
    QImage sensorFrame(double factor = 1.0);

    // Made by virtualCamera.
    CaptureDevice(CaptureDevicePosition position, QString folder);

private:
    QImage sceneLocked();   // the factor-1 frame of the current picture; mutex_ held

    const CaptureDevicePosition position_;
    const QString folder_;
    QString uniqueID_;
    mutable QMutex mutex_;
    QStringList pictures_;
    bool scanned_ = false;
    int current_ = 0;
    QImage scene_;
    int sceneIndex_ = -1;
    double maxFactor_ = 4.0;
    bool locked_ = false;
    bool inUse_ = false;
    FocusMode focusMode_ = FocusMode::ContinuousAutoFocus;
    ExposureMode exposureMode_ = ExposureMode::ContinuousAutoExposure;
    QPointF focusPoint_{0.5, 0.5};
    QPointF exposurePoint_{0.5, 0.5};
    bool monitoring_ = false;
    int changes_ = 0;
};

} // namespace kit
