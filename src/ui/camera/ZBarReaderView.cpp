/*
 * Shows a capture session's live preview and, while started, polls that preview on the main thread
 * about every 33 ms for its current frame. Each new frame goes through the image scanner, and any
 * symbols found go to the weak delegate. The constructor wires the device, its input, the session,
 * the preview layer and the timer. start and stop switch the session and the timer together,
 * guarded by running_. lastFrameKey_ is shared by start and the poll, so an unchanged picture is
 * scanned only once.
 */
#include "ui/camera/ZBarReaderView.h"

#include "platform/Config.h"
#include "platform/Log.h"
#include "platform/Paths.h"

#include <QTimer>

namespace {
// How often the view looks for a new frame: about the camera's frame rate.
constexpr int FramePollMs = 33;
} // namespace

ZBarReaderView::ZBarReaderView(const QRectF &frame, kit::View *parent, std::shared_ptr<kit::CaptureDevice> device)
    : kit::View(frame, parent),
      device_(device ? std::move(device) : kit::CaptureDevice::virtualCamera(kit::CaptureDevicePosition::Back, configuredFolder()))
{
    setBackgroundColor(Qt::black);
    session_ = new kit::CaptureSession(this);
    kit::Error error;
    // A missing or refused input is only logged. The preview and timer are still built, so the
    // view can be started without a camera.
    if (auto input = kit::CaptureDeviceInput::deviceInputWithDevice(device_, &error); input && session_->canAddInput(input))
        session_->addInput(input);
    else
        KIT_LOG_ERROR("the scan has no camera: %1", error.description());
    preview_ = new kit::CaptureVideoPreviewLayer(session_, this);
    // frame is in the parent's coordinates, so the preview takes only its size, placed at the
    // view's own origin.
    preview_->setFrame(QRectF(QPointF(0, 0), frame.size()));
    preview_->setUserInteractionEnabled(false);
    poll_ = new QTimer(this);
    poll_->setInterval(FramePollMs);
    connect(poll_, &QTimer::timeout, this, [this] { decodeNewestFrame(); });
}

ZBarReaderView::~ZBarReaderView()
{
    // stop returns at once for a view that was never started, so destroying an idle view does
    // nothing more.
    stop();
}

QString ZBarReaderView::configuredFolder()
{
    const QString configured = kit::Config::string(QStringLiteral("camera/scanFolder"));
    if (!configured.isEmpty())
        return configured;
    return kit::Paths::bundleFile(QStringLiteral("camera_reader"));
}

void ZBarReaderView::layoutSubviews()
{
    // Moving bounds back by their own top-left keeps the size at origin zero: bounds
    // (10,20,320,240) give (0,0,320,240).
    if (preview_)
        preview_->setFrame(bounds().translated(-bounds().topLeft()));
}

void ZBarReaderView::start()
{
    if (running_)
        return;
    running_ = true;
    // A frame seen before the stop may hold the same barcode: it is read again after a start.
    lastFrameKey_ = 0;
    if (session_)
        session_->startRunning();
    poll_->start();
}

void ZBarReaderView::stop()
{
    if (!running_)
        return;
    running_ = false;
    if (poll_)
        poll_->stop();
    if (session_)
        session_->stopRunning();
}

void ZBarReaderView::decodeNewestFrame()
{
    if (!running_ || !preview_)
        return;
    const QImage frame = preview_->currentFrame();
    // Copies of one unchanged QImage share a cacheKey, so a preview that hands back the same
    // picture twice is scanned once. A null frame leaves the key as it is.
    if (frame.isNull() || frame.cacheKey() == lastFrameKey_)
        return;
    lastFrameKey_ = frame.cacheKey();
    decodeFrame(frame);
}

QList<ZBarSymbol> ZBarReaderView::decodeFrame(const QImage &frame)
{
    // Counts every call, including direct calls from outside the poll and frames with no symbols.
    ++decoded_;
    const QList<ZBarSymbol> symbols = scanner_.scanImage(frame);
    if (!symbols.isEmpty()) {
        if (ZBarReaderViewDelegate *d = delegate_.get())
            d->readerViewDidReadSymbols(this, symbols, frame);
    }
    return symbols;
}
