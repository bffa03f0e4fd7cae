// The serial-number scan: one 1280 x 720 preview frame of the virtual camera over the sample
// package (colour, sensor orientation) through the reader view - grey conversion, ZBar's scan, the
// hand-over of the symbols to the delegate - to the decoded serial number, against ZBar's own
// decode of the same frame already in grey (the scanner and the grey picture made once, outside
// the timing).
//
// Printed after the table: the ratio of the two, measured side by side (bench/SideBySide.h; the
// thread's CPU time, as both only compute); target: at most 1.2, so that our conversion and
// hand-over cost no more than a fifth of the decode.
#include "platform/Paths.h"
#include "platform/camera/CaptureDevice.h"
#include "ui/camera/ZBarReaderView.h"
#include "SideBySide.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <zbar.h>

using namespace zbar;

namespace {

QImage frame;
QImage grey;
bench::SideBySide scanAgainstZBar;

class SerialCatcher : public ZBarReaderViewDelegate {
public:
    void readerViewDidReadSymbols(ZBarReaderView *, const QList<ZBarSymbol> &symbols, const QImage &) override
    {
        serial = symbols.first().data;
    }
    QString serial;
};

// ZBar alone: a grey picture in, the first symbol's text out.
class BareZBar {
public:
    BareZBar() : scanner_(zbar_image_scanner_create()) { zbar_image_scanner_set_config(scanner_, ZBAR_NONE, ZBAR_CFG_ENABLE, 1); }
    ~BareZBar() { zbar_image_scanner_destroy(scanner_); }
    QString decode(const QImage &g)
    {
        zbar_image_t *image = zbar_image_create();
        zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
        zbar_image_set_size(image, unsigned(g.width()), unsigned(g.height()));
        zbar_image_set_data(image, g.constBits(), size_t(g.sizeInBytes()), nullptr);
        QString text;
        if (zbar_scan_image(scanner_, image) > 0)
            if (const zbar_symbol_t *s = zbar_image_first_symbol(image))
                text = QString::fromLatin1(zbar_symbol_get_data(s));
        zbar_image_destroy(image);
        return text;
    }

private:
    zbar_image_scanner_t *scanner_;
};

void BM_ReaderViewFrameToSerial(benchmark::State &state)
{
    ZBarReaderView reader(QRectF(0, 0, 302, 103));
    SerialCatcher catcher;
    reader.setReaderDelegate(&catcher);
    for (auto _ : state) {
        reader.decodeFrame(frame);
        benchmark::DoNotOptimize(catcher.serial);
    }
}
BENCHMARK(BM_ReaderViewFrameToSerial)->Unit(benchmark::kMillisecond);

void BM_ZBarGreyDecode(benchmark::State &state)
{
    BareZBar zbar;
    for (auto _ : state)
        benchmark::DoNotOptimize(zbar.decode(grey));
}
BENCHMARK(BM_ZBarGreyDecode)->Unit(benchmark::kMillisecond);

void BM_SideBySide(benchmark::State &state)
{
    ZBarReaderView reader(QRectF(0, 0, 302, 103));
    SerialCatcher catcher;
    reader.setReaderDelegate(&catcher);
    BareZBar zbar;
    QString theirs;
    scanAgainstZBar.run(state, bench::SideClock::ThreadCpu, [&] { reader.decodeFrame(frame); },
                        [&] { theirs = zbar.decode(grey); });
    if (catcher.serial != theirs || theirs.isEmpty())
        state.SkipWithError("the two sides read different serial numbers");
}
BENCHMARK(BM_SideBySide)->Unit(benchmark::kMillisecond)->MinTime(2.0);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        if (scanAgainstZBar.measured())
            std::printf("\nscan (frame -> grey -> ZBar -> delegate) / ZBar's grey decode: %.2f (target <= 1.2)\n",
                        scanAgainstZBar.ratio());
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    kit::Paths::setHome(dir.filePath(QStringLiteral("home")));
    const QString folder = ZBarReaderView::configuredFolder();
    frame = kit::CaptureDevice::virtualCamera(kit::CaptureDevicePosition::Back, folder)->sensorFrame();
    if (frame.isNull()) {
        std::fprintf(stderr, "the scan's camera gave no frame (no pictures in %s?)\n", qPrintable(folder));
        return 1;
    }
    // The grey picture the reader view makes of the frame: both sides decode the same pixels.
    grey = ZBarImageScanner::greyImage(frame);
    const QString serial = BareZBar().decode(grey);
    std::printf("frame: %d x %d, serial number: %s\n", frame.width(), frame.height(), qPrintable(serial));
    if (serial.isEmpty()) {
        std::fprintf(stderr, "ZBar reads no barcode in the frame\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
