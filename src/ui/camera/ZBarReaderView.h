#pragma once
// The scan's camera view (ZBar's reader view): the live picture of a camera, whose frames are
// decoded while the view runs; each frame with at least one barcode goes to the delegate with its
// symbols and the frame itself. The screen starts and stops it.
//
// These machines have no camera: the view's camera is a virtual one over the pictures of a folder
// (kit::Config "camera/scanFolder"; by default the app package's pictures of a card reader's
// package, folder "camera_reader"), apart from the document camera's folder, so that both can be
// used in one run.
//
// Frames are decoded on the main thread as they arrive; a frame that is the same picture as the
// one decoded before is not decoded again.
#include "platform/camera/CaptureSession.h"
#include "platform/ui/View.h"
#include "ui/camera/ZBarImageScanner.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <memory>

class QTimer;
class ZBarReaderView;

class ZBarReaderViewDelegate : public kit::Protocol {
public:
    // Barcodes were decoded in a frame: at least one symbol, in ZBar's order.
    virtual void readerViewDidReadSymbols(ZBarReaderView *, const QList<ZBarSymbol> & /*symbols*/,
                                          const QImage & /*image*/) {}
};

class ZBarReaderView : public kit::View {
    Q_OBJECT
public:
    // A reader over device; without one, a virtual back camera over the configured folder.
    explicit ZBarReaderView(const QRectF &frame, kit::View *parent = nullptr,
                            std::shared_ptr<kit::CaptureDevice> device = {});
    ~ZBarReaderView() override;

    // The folder of the scan's pictures: Config "camera/scanFolder", else the package's "camera_reader".
    static QString configuredFolder();

    ZBarReaderViewDelegate *readerDelegate() const { return delegate_.get(); }
    void setReaderDelegate(ZBarReaderViewDelegate *d) { delegate_.reset(d); }

    // Starts the camera and the decoding; stop ends both (a frame on its way is not reported).
    void start();
    void stop();
    bool isRunning() const { return running_; }

    std::shared_ptr<kit::CaptureDevice> device() const { return device_; }
    kit::CaptureSession *session() const { return session_; }
    kit::CaptureVideoPreviewLayer *previewLayer() const { return preview_; }
    // Frames decoded since the view was made.
    quint64 decodedFrames() const { return decoded_; }
    // Decodes one camera frame (sensor orientation, any format) and, when it holds a barcode,
    // hands the symbols to the delegate; what each new frame of a running view goes through.
    QList<ZBarSymbol> decodeFrame(const QImage &frame);

protected:
    void layoutSubviews() override;

private:
    void decodeNewestFrame();

    kit::WeakDelegate<ZBarReaderViewDelegate> delegate_;
    std::shared_ptr<kit::CaptureDevice> device_;
    QPointer<kit::CaptureSession> session_;
    QPointer<kit::CaptureVideoPreviewLayer> preview_;
    QPointer<QTimer> poll_;
    ZBarImageScanner scanner_;
    qint64 lastFrameKey_ = 0;
    quint64 decoded_ = 0;
    bool running_ = false;
};
