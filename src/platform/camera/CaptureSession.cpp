/*
 * Runs camera capture in Qt. A session holds device inputs and still-image outputs, and links each
 * output to each input that has video ports through a connection. It also owns a capture thread
 * that, while running, reads sensor frames on a timer and hands them to preview layers, which
 * repaint on their own thread. Still requests go from an output to its session and are queued on
 * the same capture thread. There they check the running state and the connection, read a zoomed
 * sensor frame, encode it as JPEG with an orientation EXIF block and call the handler. Where both
 * locks are held, the session mutex is always taken before an output's mutex.
 */
#include "platform/camera/CaptureSession.h"

#include <QBuffer>
#include <QImageWriter>
#include <QMutexLocker>
#include <QPainter>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace kit {
namespace {

// The camera's own JPEG quality for stills.
constexpr int StillJpegQuality = 90;

// An EXIF block (APP1) holding only the orientation "Right" (6): the sensor holds the upright
// picture turned a quarter left, and readers turn it back, as with a phone's camera.
QByteArray orientationRightSegment()
{
    static const unsigned char segment[] = {
        0xFF, 0xE1, 0x00, 0x22,                          // APP1, length 34
        'E', 'x', 'i', 'f', 0x00, 0x00,                  // EXIF header
        'M', 'M', 0x00, 0x2A, 0x00, 0x00, 0x00, 0x08,    // big-endian TIFF, IFD0 at 8
        0x00, 0x01,                                      // one entry
        0x01, 0x12, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01,  // Orientation, SHORT, 1 value
        0x00, 0x06, 0x00, 0x00,                          // 6: turn right to view
        0x00, 0x00, 0x00, 0x00,                          // no further IFD
    };
    return QByteArray(reinterpret_cast<const char *>(segment), sizeof segment);
}

// Encodes a sensor frame as JPEG at the camera's quality and splices the orientation block into
// it; returns an empty array if the writer fails.
QByteArray encodeStill(const QImage &sensorFrame)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(StillJpegQuality);
    if (!writer.write(sensorFrame))
        return {};
    // The EXIF block goes after the start of image and the JFIF segment, when there is one.
    qsizetype at = 2;
    // The start-of-image marker fills bytes 0–1. An APP0 segment at bytes 2–3 has a big-endian
    // length at bytes 4–5 that counts the two length bytes but not its marker, so a length of 16
    // puts the block at 4 + 16 = 20, just past that segment.
    if (data.size() > 6 && uchar(data.at(2)) == 0xFF && uchar(data.at(3)) == 0xE0)
        at = 4 + ((qsizetype(uchar(data.at(4))) << 8) | uchar(data.at(5)));
    data.insert(at, orientationRightSegment());
    return data;
}

// Hands fn to Qt's global thread pool, so it runs on a pool thread rather than on the calling
// thread.
void runOnWorkerThread(std::function<void()> fn)
{
    QThreadPool::globalInstance()->start(std::move(fn));
}

} // namespace

// --- CaptureDeviceInput ---

CaptureDeviceInput::CaptureDeviceInput(std::shared_ptr<CaptureDevice> device) : device_(std::move(device))
{
    // Each input gets one video port whose clean aperture is the whole sensor size.
    const QSize sensor = CaptureDevice::sensorSize();
    ports_.append(std::make_shared<CaptureInputPort>(MediaType::Video, FormatDescription{QSizeF(sensor)}));
}

std::shared_ptr<CaptureDeviceInput> CaptureDeviceInput::deviceInputWithDevice(const std::shared_ptr<CaptureDevice> &device,
                                                                             Error *error)
{
    // A null device and a device in use elsewhere both yield null; the error, when one is asked
    // for, says which case it was.
    if (!device || device->isInUseByAnotherApplication()) {
        if (error)
            *error = Error(CaptureErrorDomain, CaptureDeviceNotAvailable,
                           device ? QStringLiteral("the camera is used by another application")
                                  : QStringLiteral("no camera"));
        return nullptr;
    }
    return std::make_shared<CaptureDeviceInput>(device);
}

// --- CaptureConnection ---

CaptureConnection::CaptureConnection(std::shared_ptr<CaptureDeviceInput> input,
                                     QList<std::shared_ptr<CaptureInputPort>> ports)
    : input_(std::move(input)), ports_(std::move(ports))
{
}

// The flags and factor sit behind the connection's own mutex because the capture thread reads them
// while other threads set them.
bool CaptureConnection::isActive() const
{
    QMutexLocker lock(&mutex_);
    return active_;
}

// Only the session calls this; it turns a connection off when the connection's input leaves the
// session.
void CaptureConnection::setActive(bool on)
{
    QMutexLocker lock(&mutex_);
    active_ = on;
}

bool CaptureConnection::isEnabled() const
{
    QMutexLocker lock(&mutex_);
    return enabled_;
}

void CaptureConnection::setEnabled(bool on)
{
    QMutexLocker lock(&mutex_);
    enabled_ = on;
}

double CaptureConnection::videoScaleAndCropFactor() const
{
    QMutexLocker lock(&mutex_);
    return factor_;
}

void CaptureConnection::setVideoScaleAndCropFactor(double factor)
{
    // The device maximum is read before the lock is taken, so no device call runs under the
    // connection's mutex. Non-finite values reset to 1 and others are clamped: with a maximum of
    // 4, a factor of 6 becomes 4 and 0.5 becomes 1.
    const double maximum = videoMaxScaleAndCropFactor();
    QMutexLocker lock(&mutex_);
    factor_ = std::isfinite(factor) ? std::clamp(factor, 1.0, maximum) : 1.0;
}

double CaptureConnection::videoMaxScaleAndCropFactor() const
{
    // With no input or device there is nothing to zoom, so the maximum is 1.
    return input_ && input_->device() ? input_->device()->videoMaxScaleAndCropFactor() : 1.0;
}

// --- CaptureStillImageOutput ---

QVariantMap CaptureStillImageOutput::outputSettings() const
{
    QMutexLocker lock(&mutex_);
    return settings_;
}

void CaptureStillImageOutput::setOutputSettings(const QVariantMap &settings)
{
    QMutexLocker lock(&mutex_);
    settings_ = settings;
}

QList<std::shared_ptr<CaptureConnection>> CaptureStillImageOutput::connections() const
{
    QMutexLocker lock(&mutex_);
    return connections_;
}

std::shared_ptr<CaptureConnection> CaptureStillImageOutput::connectionWithMediaType(MediaType type) const
{
    // Walks a copy of the connections, so the output's mutex is not held while ports are read;
    // returns the first connection that has a port of the type, or null.
    for (const auto &c : connections())
        for (const auto &p : c->inputPorts())
            if (p->mediaType() == type)
                return c;
    return nullptr;
}

bool CaptureStillImageOutput::isCapturingStillImage() const
{
    QMutexLocker lock(&mutex_);
    // The counter rises when a still is queued and falls just before its handler runs, so this is
    // true while any request is still in flight.
    return capturing_ > 0;
}

void CaptureStillImageOutput::captureStillImageAsynchronouslyFromConnection(
    const std::shared_ptr<CaptureConnection> &connection, CompletionHandler handler)
{
    // A null handler becomes a no-op so the later paths can call it without checks.
    if (!handler)
        handler = [](const QByteArray &, const Error &) {};
    // The session is read under the output's lock, and that lock is released before the session's
    // lock is taken, so this path never nests the two against the session-then-output order used
    // elsewhere.
    QPointer<CaptureSession> session;
    std::shared_ptr<CaptureStillImageOutput> self;
    {
        QMutexLocker lock(&mutex_);
        session = session_;
    }
    // The output's own shared_ptr is looked up in the session's list so the queued capture keeps
    // the output alive until its handler has run.
    if (session) {
        QMutexLocker lock(&session->mutex_);
        for (const auto &o : session->outputs_)
            if (o.get() == this)
                self = o;
    }
    // With no session to queue on, the error still arrives asynchronously, on a pool thread.
    if (!session || !self) {
        runOnWorkerThread([handler] {
            handler({}, Error(CaptureErrorDomain, CaptureSessionNotRunning, QStringLiteral("the output is in no session")));
        });
        return;
    }
    session->captureStill(connection, std::move(handler), self);
}

// --- CaptureSession ---

CaptureSession::CaptureSession(QObject *parent) : QObject(parent)
{
    thread_ = new QThread;
    thread_->setObjectName(QStringLiteral("capture thread"));
    // The worker has no parent so it can be moved to the capture thread; calls queued to it run
    // there, and it parents the frame timer.
    worker_ = new QObject;
    worker_->moveToThread(thread_);
    thread_->start();
}

CaptureSession::~CaptureSession()
{
    // Stopping first clears the running flag, so stills still queued behind it fail with the
    // stopped error. The blocking empty call then returns only after the capture thread has run
    // everything queued before it, so no queued lambda touches this object afterwards.
    stopRunning();
    // Let the capture thread finish what was asked of it (pending stills fail: the session no
    // longer runs), then end it.
    QMetaObject::invokeMethod(worker_, [] {}, Qt::BlockingQueuedConnection);
    // The thread is joined before the worker is deleted, and the timer, the worker's child, is
    // deleted with it.
    thread_->quit();
    thread_->wait();
    delete worker_;
    delete thread_;
    // Detaching the outputs sends later capture requests on them down the no-session path, and
    // drops their connections.
    QMutexLocker lock(&mutex_);
    for (const auto &o : outputs_) {
        QMutexLocker olock(&o->mutex_);
        o->session_ = nullptr;
        o->connections_.clear();
    }
    layers_.clear();
}

QString CaptureSession::sessionPreset() const
{
    QMutexLocker lock(&mutex_);
    return preset_;
}

bool CaptureSession::canSetSessionPreset(const QString &preset) const
{
    // Only these two presets are accepted; setSessionPreset silently ignores any other.
    return preset == CaptureSessionPresetiFrame1280x720 || preset == CaptureSessionPresetPhoto;
}

void CaptureSession::setSessionPreset(const QString &preset)
{
    if (!canSetSessionPreset(preset))
        return;
    QMutexLocker lock(&mutex_);
    preset_ = preset;
}

bool CaptureSession::canAddInput(const std::shared_ptr<CaptureDeviceInput> &input) const
{
    // Null inputs and inputs already in the session are refused.
    if (!input)
        return false;
    QMutexLocker lock(&mutex_);
    return !inputs_.contains(input);
}

void CaptureSession::addInput(const std::shared_ptr<CaptureDeviceInput> &input)
{
    if (!canAddInput(input))
        return;
    {
        // The lock is released before rebuilding because rebuildConnections takes the same
        // non-recursive mutex.
        QMutexLocker lock(&mutex_);
        inputs_.append(input);
    }
    rebuildConnections();
}

void CaptureSession::removeInput(const std::shared_ptr<CaptureDeviceInput> &input)
{
    {
        QMutexLocker lock(&mutex_);
        // An input that is not in the session changes nothing and causes no rebuild.
        if (!inputs_.removeOne(input))
            return;
    }
    rebuildConnections();
}

QList<std::shared_ptr<CaptureDeviceInput>> CaptureSession::inputs() const
{
    QMutexLocker lock(&mutex_);
    return inputs_;
}

bool CaptureSession::canAddOutput(const std::shared_ptr<CaptureStillImageOutput> &output) const
{
    if (!output)
        return false;
    // An output belongs to at most one session, so any output that already has one, this session
    // or another, is refused.
    QMutexLocker olock(&output->mutex_);
    return !output->session_;
}

void CaptureSession::addOutput(const std::shared_ptr<CaptureStillImageOutput> &output)
{
    if (!canAddOutput(output))
        return;
    {
        // Session mutex before output mutex, the same order rebuildConnections and the destructor
        // use, so the two cannot deadlock.
        QMutexLocker lock(&mutex_);
        outputs_.append(output);
        QMutexLocker olock(&output->mutex_);
        output->session_ = this;
    }
    rebuildConnections();
}

QList<std::shared_ptr<CaptureStillImageOutput>> CaptureSession::outputs() const
{
    QMutexLocker lock(&mutex_);
    return outputs_;
}

void CaptureSession::beginConfiguration()
{
    QMutexLocker lock(&mutex_);
    // Calls nest. Begin, begin, addInput, commit, commit rebuilds only once, at the second commit,
    // when the depth reaches zero.
    ++configurationDepth_;
}

void CaptureSession::commitConfiguration()
{
    {
        QMutexLocker lock(&mutex_);
        // An unmatched commit leaves the depth at zero and still rebuilds.
        if (configurationDepth_ > 0)
            --configurationDepth_;
    }
    rebuildConnections();
}

void CaptureSession::rebuildConnections()
{
    QMutexLocker lock(&mutex_);
    // Outside configuration, each output keeps its connections whose input is still in the
    // session, so their zoom factor and enabled flag survive. The rest are deactivated, so a
    // caller still holding one gets the inactive-connection error. Each session input not yet
    // linked then gets a new connection carrying all its video ports; an input with no video port
    // gets none.
    if (configurationDepth_ > 0)
        return;
    for (const auto &output : outputs_) {
        QMutexLocker olock(&output->mutex_);
        QList<std::shared_ptr<CaptureConnection>> kept;
        for (const auto &c : output->connections_) {
            if (inputs_.contains(c->input()))
                kept.append(c);
            else
                c->setActive(false);
        }
        for (const auto &input : inputs_) {
            const bool connected = std::any_of(kept.begin(), kept.end(),
                                               [&](const auto &c) { return c->input() == input; });
            if (connected)
                continue;
            QList<std::shared_ptr<CaptureInputPort>> video;
            for (const auto &p : input->ports())
                if (p->mediaType() == MediaType::Video)
                    video.append(p);
            if (!video.isEmpty())
                kept.append(std::make_shared<CaptureConnection>(input, video));
        }
        output->connections_ = kept;
    }
}

void CaptureSession::startRunning()
{
    {
        QMutexLocker lock(&mutex_);
        // The flag flips under the lock, so repeated calls are no-ops and only one caller queues
        // the start.
        if (running_)
            return;
        running_ = true;
    }
    QMetaObject::invokeMethod(worker_, [this] {
        // The timer is created once, as a child of the worker, and reused by every later start.
        auto *timer = worker_->findChild<QTimer *>();
        if (!timer) {
            timer = new QTimer(worker_);
            timer->setTimerType(Qt::PreciseTimer);
            QObject::connect(timer, &QTimer::timeout, worker_, [this] { produceFrame(); });
        }
        // The interval follows the first input's device frame rate, or 30 fps with no inputs,
        // which gives lround(1000 / 30) = 33 ms. A first frame is produced at once instead of
        // after one interval.
        const double fps = [&] {
            const auto ins = inputs();
            return ins.isEmpty() ? 30.0 : ins.first()->device()->maxFrameRate();
        }();
        timer->start(int(std::lround(1000.0 / fps)));
        produceFrame();
    }, Qt::QueuedConnection);
    // The signal is emitted on the calling thread, possibly before the capture thread has started
    // the timer.
    emit runningChanged(true);
}

void CaptureSession::stopRunning()
{
    {
        QMutexLocker lock(&mutex_);
        if (!running_)
            return;
        running_ = false;
    }
    // A tick already queued when the flag clears still reaches produceFrame, which checks running_
    // and does nothing.
    QMetaObject::invokeMethod(worker_, [this] {
        if (auto *timer = worker_->findChild<QTimer *>())
            timer->stop();
    }, Qt::QueuedConnection);
    emit runningChanged(false);
}

bool CaptureSession::isRunning() const
{
    QMutexLocker lock(&mutex_);
    return running_;
}

quint64 CaptureSession::frameCount() const
{
    QMutexLocker lock(&mutex_);
    return frames_;
}

void CaptureSession::produceFrame()
{
    // Runs on the capture thread. The device is picked under the lock but read outside it, so a
    // slow sensor read does not block the session's other callers.
    std::shared_ptr<CaptureDevice> device;
    {
        QMutexLocker lock(&mutex_);
        if (!running_)
            return;
        for (const auto &input : inputs_)
            if (input->device()) {
                device = input->device();
                break;
            }
    }
    if (!device)
        return;
    const QImage frame = device->sensorFrame(1.0);
    if (frame.isNull())
        return;
    // Only non-null frames are counted. Layers are fed while the session mutex is held, so once
    // removeLayer returns, that layer gets no further frame.
    QMutexLocker lock(&mutex_);
    ++frames_;
    for (auto *layer : std::as_const(layers_))
        layer->deliverFrame(frame);
}

void CaptureSession::captureStill(const std::shared_ptr<CaptureConnection> &connection,
                                  CaptureStillImageOutput::CompletionHandler handler,
                                  std::shared_ptr<CaptureStillImageOutput> output)
{
    // The running state is sampled now and again on the capture thread. This tells apart a still
    // asked of a session that was not running from one whose session stopped while the still
    // waited.
    const bool askedWhileRunning = isRunning();
    {
        QMutexLocker olock(&output->mutex_);
        // Counting before queuing makes isCapturingStillImage true as soon as the request call
        // returns.
        ++output->capturing_;
    }
    QMetaObject::invokeMethod(worker_, [this, connection, handler = std::move(handler), output, askedWhileRunning] {
        // The count drops before the handler is called, so inside the handler this request no
        // longer counts as capturing.
        auto finish = [&](const QByteArray &data, const Error &error) {
            {
                QMutexLocker olock(&output->mutex_);
                --output->capturing_;
            }
            handler(data, error);
        };
        if (!askedWhileRunning)
            return finish({}, Error(CaptureErrorDomain, CaptureSessionNotRunning, QStringLiteral("the session is not running")));
        if (!isRunning())
            return finish({}, Error(CaptureErrorDomain, CaptureSessionWasStopped, QStringLiteral("the session was stopped")));
        // A connection dropped by a rebuild is inactive here, and so is one the caller disabled.
        if (!connection || !connection->isActive() || !connection->isEnabled() || !connection->input())
            return finish({}, Error(CaptureErrorDomain, CaptureConnectionInactive, QStringLiteral("the connection is inactive")));
        const auto device = connection->input()->device();
        // The connection's zoom factor goes to the sensor read, so stills are zoomed while preview
        // frames, read at 1.0, are not.
        const QImage frame = device->sensorFrame(connection->videoScaleAndCropFactor());
        if (frame.isNull())
            return finish({}, Error(CaptureErrorDomain, CaptureNoPicture, QStringLiteral("the camera shows no picture")));
        const QByteArray data = encodeStill(frame);
        // The next still shows the next document.
        device->advanceScene();
        finish(data, Error());
    }, Qt::QueuedConnection);
}

void CaptureSession::addLayer(CaptureVideoPreviewLayer *layer)
{
    QMutexLocker lock(&mutex_);
    // A layer is registered once, however often it is added.
    if (!layers_.contains(layer))
        layers_.append(layer);
}

void CaptureSession::removeLayer(CaptureVideoPreviewLayer *layer)
{
    QMutexLocker lock(&mutex_);
    layers_.removeAll(layer);
}

// --- CaptureVideoPreviewLayer ---

CaptureVideoPreviewLayer::CaptureVideoPreviewLayer(CaptureSession *session, View *parent)
    : View(QRectF(), parent), session_(session)
{
    setBackgroundColor(Qt::black);
    setUserInteractionEnabled(false);
    // The layer registers itself, so the session starts feeding it frames on the capture thread.
    if (session)
        session->addLayer(this);
}

CaptureVideoPreviewLayer::~CaptureVideoPreviewLayer()
{
    // The session pointer is guarded, so a session that is already destroyed is skipped.
    if (session_)
        session_->removeLayer(this);
}

QImage CaptureVideoPreviewLayer::currentFrame() const
{
    QMutexLocker lock(&frameMutex_);
    return frame_;
}

void CaptureVideoPreviewLayer::deliverFrame(const QImage &frame)
{
    // Called on the capture thread. Each frame replaces the stored one, but only one repaint is
    // queued at a time. If three frames arrive before the layer's thread runs the queued call,
    // frameCount rises by 3, framesShown by 1, and the last frame is drawn.
    QMutexLocker lock(&frameMutex_);
    frame_ = frame;
    if (pending_)
        return;
    pending_ = true;
    // The call is queued with the layer as context, so it is dropped if the layer is destroyed
    // first.
    QMetaObject::invokeMethod(this, [this] {
        {
            QMutexLocker lock(&frameMutex_);
            pending_ = false;
        }
        ++shown_;
        update();
    }, Qt::QueuedConnection);
}

void CaptureVideoPreviewLayer::drawRect(QPainter &painter, const QRectF &)
{
    const QImage frame = currentFrame();
    if (frame.isNull())
        return;
    const QSizeF bounds = this->bounds().size();
    // The frame is the upright picture turned a quarter left: draw it turned back.
    const QSizeF upright(frame.height(), frame.width());
    double sx = bounds.width() / upright.width(), sy = bounds.height() / upright.height();
    if (gravity_ == VideoGravity::ResizeAspectFill)
        sx = sy = std::max(sx, sy);
    else if (gravity_ == VideoGravity::ResizeAspect)
        sx = sy = std::min(sx, sy);
    painter.save();
    painter.setClipRect(QRectF(QPointF(0, 0), bounds));
    // The picture is turned 90 degrees, clockwise on screen, about the view's centre, which brings
    // it upright.
    painter.translate(bounds.width() / 2, bounds.height() / 2);
    painter.rotate(90);
    // After the turn, x runs down the view and y runs right to left.
    const QSizeF drawn(frame.width() * sy, frame.height() * sx);
    painter.drawImage(QRectF(-drawn.width() / 2, -drawn.height() / 2, drawn.width(), drawn.height()), frame);
    painter.restore();
}

} // namespace kit
