/*
 * Runs a camera barcode scan for a serial number. loadView places the reader view in a fixed
 * window under a 44-point bar, and setUpUI lays a frame image and a line over that window. While
 * the page is in sight, a repeating timer moves the line up and down. The delegate callback takes
 * the first decoded symbol's text, stores it in the shared merchant record, hands it to the
 * scanned block and pops the page. Once read_ is set, later callbacks are ignored and the reader
 * is not restarted when the page appears again.
 */
#include "onboarding/reader/CreateMerchantsScanningSNViewController.h"

#include "core/merchants/MerchantsInfo.h"
#include "onboarding/reader/CreateMerchantsAddSNNumberViewController.h"
#include "platform/Image.h"
#include "platform/Log.h"

namespace {
// Where the camera's window lies on the page, centred under the bar.
constexpr qreal ScanWindowWidth = 302;
constexpr qreal ScanWindowHeight = 103;
constexpr unsigned LineSteps = 40;
// At 0.05 s per step, one sweep in either direction takes 40 × 0.05 = 2 seconds.
constexpr double LineTickSeconds = 0.05;
} // namespace

CreateMerchantsScanningSNViewController::CreateMerchantsScanningSNViewController(std::shared_ptr<kit::CaptureDevice> device,
                                                                                 QObject *parent)
    : kit::ViewController(parent), device_(std::move(device))
{
}

CreateMerchantsScanningSNViewController::~CreateMerchantsScanningSNViewController()
{
    // The timer's callback captures this, so the timer is invalidated before the object goes.
    stopTimer();
    if (readerView_)
        readerView_->stop();
}

void CreateMerchantsScanningSNViewController::loadView()
{
    const QRectF screen = kit::Window::screenBounds();
    auto *root = new kit::View(screen);
    wrapContentView_ = new kit::View(screen, root);
    wrapContentView_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
    // The window sits 30% of the way down the space left under the bar: for a 568-high screen, 44
    // + (568 − 44 − 103) × 0.3 = 170.3.
    const qreal top = 44 + (screen.height() - 44 - ScanWindowHeight) * 0.3;
    // Centred horizontally: on a 320-wide screen, x = (320 − 302) / 2 = 9.
    readerView_ = new ZBarReaderView(QRectF((screen.width() - ScanWindowWidth) / 2, top, ScanWindowWidth, ScanWindowHeight),
                                     wrapContentView_, device_);
    navigationBar_ = new ImitateNavigationBarView(QRectF(0, 0, screen.width(), 44), root);
    setView(root);
}

void CreateMerchantsScanningSNViewController::viewDidLoad()
{
    // readerView_ exists here because loadView has already run.
    readerView_->setReaderDelegate(this);
    setUpUI();
}

void CreateMerchantsScanningSNViewController::setUpUI()
{
    ScreenNavigationBar look;
    look.title = QStringLiteral("扫描SN序列号");
    look.boldTitle = true;
    look.leftAction = [this] { navigationBack(); };
    setupScreenNavigationBar(navigationBar_, view(), wrapContentView_, look, this);
    // This overrides whatever frame setupScreenNavigationBar gave the title.
    navigationBar_->titleLabel()->setFrame(QRectF(90, 0, 145, 44));

    // The overlay has the reader's own size at its origin, so the frame image covers the camera
    // picture exactly; it takes no touches, so they reach the reader.
    auto *scanWindow = new kit::View(QRectF(0, 0, ScanWindowWidth, ScanWindowHeight), readerView_);
    scanWindow->setBackgroundColor(Qt::transparent);
    scanWindow->setUserInteractionEnabled(false);
    auto *frameImage = new kit::ImageView(QRectF(0, 0, ScanWindowWidth, ScanWindowHeight), scanWindow);
    frameImage->setImage(kit::Image::imageNamed(QStringLiteral("scanning")));
    line_ = new kit::ImageView(QRectF(30, 0, 242, 2), frameImage);
    line_->setImage(kit::Image::imageNamed(QStringLiteral("line.png")));
}

void CreateMerchantsScanningSNViewController::viewWillAppear(bool)
{
    // After a successful read the camera stays off, even if the page shows again.
    if (readerView_ && !read_)
        readerView_->start();
}

void CreateMerchantsScanningSNViewController::viewDidAppear(bool)
{
    // Any earlier timer is stopped first, so appearing twice never leaves two timers running; num_
    // and upOrdown_ are reset so the sweep restarts at the top.
    stopTimer();
    num_ = 0;
    upOrdown_ = false;
    timer_ = new kit::Timer(this);
    timer_->schedule(LineTickSeconds, true, [this] { animation(); });
}

void CreateMerchantsScanningSNViewController::viewWillDisappear(bool)
{
    if (readerView_)
        readerView_->stop();
    stopTimer();
}

void CreateMerchantsScanningSNViewController::stopTimer()
{
    if (!timer_)
        return;
    // Clearing the pointer makes a later call return early, so stopTimer can run from both
    // viewWillDisappear and the destructor.
    if (timer_->isValid())
        timer_->invalidate();
    timer_->deleteLater();
    timer_ = nullptr;
}

void CreateMerchantsScanningSNViewController::animation()
{
    // Going down, num_ climbs 0→40 and flips at 40; going up, it falls 40→0 and flips at 0, so y
    // stays between 10 and 90.
    if (!upOrdown_) {
        ++num_;
        if (num_ >= LineSteps)
            upOrdown_ = true;
    } else {
        if (num_ > 0)
            --num_;
        if (num_ == 0)
            upOrdown_ = false;
    }
    if (line_)
        line_->setFrame(QRectF(30, 10 + 2 * num_, 220, 2));
}

void CreateMerchantsScanningSNViewController::readerViewDidReadSymbols(ZBarReaderView *reader,
                                                                       const QList<ZBarSymbol> &symbols, const QImage &)
{
    // The first read ends the scan; frames decoded while the page leaves are not read again.
    if (read_)
        return;
    // The line jumps to the top on every callback, even one with no symbols.
    if (line_)
        line_->setFrame(QRectF(30, 0, 220, 2));
    if (symbols.isEmpty())
        return;
    // read_ is set before the reader stops and the data is saved, so a callback arriving during
    // the pop returns at once.
    read_ = true;
    if (reader)
        reader->stop();
    // Only the first symbol is used; its data becomes the stored serial number.
    savePageData(QStringLiteral("%1").arg(symbols.first().data));
}

void CreateMerchantsScanningSNViewController::savePageData(const QString &text)
{
    // With no shared record, the error is only logged, but the block still runs and the page still
    // pops.
    if (MerchantsInfo::Ptr record = MerchantsInfo::sharedMerchantsInfo()) {
        record->setSnNumber(text);
        record->saveToCache();
    } else {
        KIT_LOG_ERROR("a serial number was scanned with no application open");
    }
    if (scannedBlock_)
        scannedBlock_(text);
    navigationBack();
}

void CreateMerchantsScanningSNViewController::navigationBack()
{
    kit::NavigationController *nav = navigationController();
    // The page pops only when it is on top, so a second call, for example back tapped after a
    // read, does nothing.
    if (nav && nav->topViewController() == this)
        nav->popViewController(true);
}

void CreateMerchantsScanningSNViewController::pushCreateMerchantsAddSNNumberVC()
{
    if (kit::NavigationController *nav = navigationController()) {
        auto *step = new CreateMerchantsAddSNNumberViewController;
        // The binding step opens with an empty serial number.
        step->setSnNumberStr(QString());
        nav->pushViewController(step, true);
    }
}
