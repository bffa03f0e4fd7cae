#pragma once
// The capture session (AVCaptureSession) with its device input, still image output, connection
// and preview layer.
//
// Threads: the session owns a capture thread. While the session runs, that thread reads a frame
// of the camera at the camera's frame rate and hands it to the preview layers, which show it on
// the main thread. Still requests are served on the capture thread too, and their completion
// handlers run there, not on the main thread, as on the platform: a handler that touches views
// moves that work to the main thread itself.
//
// A still asked of a session that does not run, of a connection without input, or of a session
// stopped before the still was taken completes with an error (domain kit::CaptureErrorDomain).
#include "platform/camera/CaptureDevice.h"
#include "platform/ui/View.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QVariantMap>
#include <functional>
#include <memory>

class QThread;

namespace kit {

inline const QString CaptureSessionPresetiFrame1280x720 = QStringLiteral("AVCaptureSessionPresetiFrame1280x720");
inline const QString CaptureSessionPresetPhoto = QStringLiteral("AVCaptureSessionPresetPhoto");
inline const QString VideoCodecKey = QStringLiteral("AVVideoCodecKey");
inline const QString VideoCodecJPEG = QStringLiteral("jpeg");

enum class VideoGravity { Resize, ResizeAspect, ResizeAspectFill };

class CaptureDeviceInput;
class CaptureSession;

// The format of a port: the clean aperture is the part of the sensor that pictures show.
struct FormatDescription {
    QSizeF cleanAperture;
};

class CaptureInputPort {
public:
    CaptureInputPort(MediaType type, FormatDescription format) : type_(type), format_(format) {}
    MediaType mediaType() const { return type_; }
    FormatDescription formatDescription() const { return format_; }

private:
    MediaType type_;
    FormatDescription format_;
};

class CaptureDeviceInput {
public:
    // The input of a device; null (and the error) when there is no device or it is used elsewhere.
    static std::shared_ptr<CaptureDeviceInput> deviceInputWithDevice(const std::shared_ptr<CaptureDevice> &device,
                                                                     Error *error = nullptr);
    std::shared_ptr<CaptureDevice> device() const { return device_; }
    QList<std::shared_ptr<CaptureInputPort>> ports() const { return ports_; }

    explicit CaptureDeviceInput(std::shared_ptr<CaptureDevice> device);

private:
    std::shared_ptr<CaptureDevice> device_;
    QList<std::shared_ptr<CaptureInputPort>> ports_;
};

// The link from an input's port to an output. The still connection zooms stills by its
// scale-and-crop factor, from 1 up to the device's maximum.
class CaptureConnection {
public:
    CaptureConnection(std::shared_ptr<CaptureDeviceInput> input, QList<std::shared_ptr<CaptureInputPort>> ports);
    QList<std::shared_ptr<CaptureInputPort>> inputPorts() const { return ports_; }
    std::shared_ptr<CaptureDeviceInput> input() const { return input_; }
    bool isActive() const;
    bool isEnabled() const;
    void setEnabled(bool on);
    double videoScaleAndCropFactor() const;
    // Clamped to 1 .. videoMaxScaleAndCropFactor.
    void setVideoScaleAndCropFactor(double factor);
    double videoMaxScaleAndCropFactor() const;

private:
    friend class CaptureSession;
    void setActive(bool on);
    std::shared_ptr<CaptureDeviceInput> input_;
    QList<std::shared_ptr<CaptureInputPort>> ports_;
    mutable QMutex mutex_;
    double factor_ = 1.0;
    bool active_ = true;
    bool enabled_ = true;
};

class CaptureStillImageOutput {
public:
    using CompletionHandler = std::function<void(const QByteArray &jpegData, const Error &error)>;

    CaptureStillImageOutput() = default;
    QVariantMap outputSettings() const;
    void setOutputSettings(const QVariantMap &settings);
    // The connections of this output (one per video input of its session), or empty.
    QList<std::shared_ptr<CaptureConnection>> connections() const;
    std::shared_ptr<CaptureConnection> connectionWithMediaType(MediaType type) const;
    // Takes a still through connection; handler runs on the capture thread (or, when the output is
    // in no session, on a worker thread) with the JPEG data or an error. Quality of the camera's
    // JPEG: 0.9, with the EXIF orientation of the sensor.
    void captureStillImageAsynchronouslyFromConnection(const std::shared_ptr<CaptureConnection> &connection,
                                                       CompletionHandler handler);
    bool isCapturingStillImage() const;
    // The JPEG file data of a still (the data itself: stills are JPEG already).
    static QByteArray jpegStillImageNSDataRepresentation(const QByteArray &jpegData) { return jpegData; }

private:
    friend class CaptureSession;
    mutable QMutex mutex_;
    QVariantMap settings_;
    QList<std::shared_ptr<CaptureConnection>> connections_;
    QPointer<CaptureSession> session_;
    int capturing_ = 0;
};

class CaptureVideoPreviewLayer;

class CaptureSession : public QObject {
    Q_OBJECT
public:
    explicit CaptureSession(QObject *parent = nullptr);
    ~CaptureSession() override;   // stops the session and its thread

    QString sessionPreset() const;
    bool canSetSessionPreset(const QString &preset) const;
    void setSessionPreset(const QString &preset);

    bool canAddInput(const std::shared_ptr<CaptureDeviceInput> &input) const;
    void addInput(const std::shared_ptr<CaptureDeviceInput> &input);
    void removeInput(const std::shared_ptr<CaptureDeviceInput> &input);
    QList<std::shared_ptr<CaptureDeviceInput>> inputs() const;
    bool canAddOutput(const std::shared_ptr<CaptureStillImageOutput> &output) const;
    void addOutput(const std::shared_ptr<CaptureStillImageOutput> &output);
    QList<std::shared_ptr<CaptureStillImageOutput>> outputs() const;
    // Changes made between these two take effect together (the connections are rebuilt once).
    void beginConfiguration();
    void commitConfiguration();

    // Starts or stops the frames; pending stills of a stopped session fail.
    void startRunning();
    void stopRunning();
    bool isRunning() const;
    // Frames delivered since the session was made (all layers share each frame).
    quint64 frameCount() const;
    // The capture thread (tests check where handlers run).
    QThread *captureThread() const { return thread_; }

signals:
    void runningChanged(bool running);

private:
    friend class CaptureStillImageOutput;
    friend class CaptureVideoPreviewLayer;
    void rebuildConnections();
    void captureStill(const std::shared_ptr<CaptureConnection> &connection,
                      CaptureStillImageOutput::CompletionHandler handler, std::shared_ptr<CaptureStillImageOutput> output);
    void produceFrame();
    void addLayer(CaptureVideoPreviewLayer *layer);
    void removeLayer(CaptureVideoPreviewLayer *layer);

    mutable QMutex mutex_;
    QString preset_ = CaptureSessionPresetiFrame1280x720;
    QList<std::shared_ptr<CaptureDeviceInput>> inputs_;
    QList<std::shared_ptr<CaptureStillImageOutput>> outputs_;
    QList<CaptureVideoPreviewLayer *> layers_;
    int configurationDepth_ = 0;
    bool running_ = false;
    quint64 frames_ = 0;
    QThread *thread_ = nullptr;
    QObject *worker_ = nullptr;   // lives on the capture thread; owns the frame timer
};

// The live picture of a session (AVCaptureVideoPreviewLayer), a view that shows the newest frame
// turned upright and fitted by its gravity (aspect fill by default). Its transform (zoom) scales
// the picture about the layer's centre.
class CaptureVideoPreviewLayer : public View {
    Q_OBJECT
public:
    explicit CaptureVideoPreviewLayer(CaptureSession *session, View *parent = nullptr);
    ~CaptureVideoPreviewLayer() override;

    CaptureSession *session() const { return session_; }
    VideoGravity videoGravity() const { return gravity_; }
    void setVideoGravity(VideoGravity gravity) { gravity_ = gravity; update(); }
    // The newest frame shown (sensor orientation), null before the first.
    QImage currentFrame() const;
    quint64 framesShown() const { return shown_; }

    void drawRect(QPainter &painter, const QRectF &rect) override;

private:
    friend class CaptureSession;
    void deliverFrame(const QImage &frame);   // any thread

    QPointer<CaptureSession> session_;
    VideoGravity gravity_ = VideoGravity::ResizeAspectFill;
    mutable QMutex frameMutex_;
    QImage frame_;
    bool pending_ = false;
    quint64 shown_ = 0;
};

} // namespace kit
