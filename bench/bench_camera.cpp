// The document camera's photo: one 1280 x 720 still of the camera, turned upright, scaled and
// cropped to what the 568-point screen shows, and written as a JPEG file at quality 0.7 -
// against libjpeg-turbo's own decode and encode of the same still at the same quality.
//
// Printed after the table: the ratio of our photo to libjpeg-turbo's decode and encode (target: at
// most 1.5), measured side by side - the two in turn in each iteration, the first changing from
// one iteration to the next, medians compared (bench/SideBySide.h) - so that both meet the same
// load of the machine; then the same from separate runs, and, for information, the whole road
// from the shutter (the virtual camera's frame and JPEG on its capture thread, the hand-back) to
// the file.
#include "platform/Image.h"
#include "platform/Paths.h"
#include "platform/camera/CaptureSession.h"
#include "ui/camera/PhotoCaptureSessionManager.h"
#include "SideBySide.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <vector>

#include <jpeglib.h>

namespace {

QTemporaryDir *workDir = nullptr;
QByteArray still;   // the camera's JPEG of one still

const QSizeF PreviewSize(320, 568);

// One still of the virtual camera, as its capture thread hands it over.
QByteArray captureOneStill()
{
    kit::CaptureSession session;
    auto output = std::make_shared<kit::CaptureStillImageOutput>();
    session.addInput(kit::CaptureDeviceInput::deviceInputWithDevice(
        kit::CaptureDevice::defaultDeviceWithMediaType(kit::MediaType::Video)));
    session.addOutput(output);
    session.startRunning();
    std::mutex m;
    std::condition_variable cv;
    QByteArray data;
    bool done = false;
    output->captureStillImageAsynchronouslyFromConnection(output->connectionWithMediaType(kit::MediaType::Video),
        [&](const QByteArray &jpeg, const kit::Error &) {
            std::lock_guard lock(m);
            data = jpeg;
            done = true;
            cv.notify_all();
        });
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return done; });
    return data;
}

// --- ours ---

// The file is written plainly, like libjpeg-turbo's below (the app's atomic writer adds a
// temporary file, a sync to disk and a rename, which are the file system's time, not the codec's).
bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

bool ourPhotoToFile(const QString &path)
{
    const QImage photo = PhotoCaptureSessionManager::photoFromJPEGData(still, PreviewSize);
    return writeFile(path, kit::Image::jpegRepresentation(photo, 0.7));
}

void BM_CameraPhotoToJpegFile(benchmark::State &state)
{
    const QString path = workDir->filePath(QStringLiteral("ours.jpg"));
    for (auto _ : state) {
        if (!ourPhotoToFile(path)) {
            state.SkipWithError("write failed");
            break;
        }
    }
}
BENCHMARK(BM_CameraPhotoToJpegFile)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// --- libjpeg-turbo: decode the still, encode it again at quality 70 into a file ---

void libjpegTurboDecodeEncode(const QByteArray &path, std::vector<unsigned char> &pixels)
{
    jpeg_decompress_struct din;
    jpeg_error_mgr derr;
    din.err = jpeg_std_error(&derr);
    jpeg_create_decompress(&din);
    jpeg_mem_src(&din, reinterpret_cast<const unsigned char *>(still.constData()), still.size());
    jpeg_read_header(&din, TRUE);
    din.out_color_space = JCS_RGB;
    jpeg_start_decompress(&din);
    const int w = int(din.output_width), h = int(din.output_height), c = din.output_components;
    pixels.resize(size_t(w) * h * c);
    while (din.output_scanline < din.output_height) {
        JSAMPROW row = pixels.data() + size_t(din.output_scanline) * w * c;
        jpeg_read_scanlines(&din, &row, 1);
    }
    jpeg_finish_decompress(&din);
    jpeg_destroy_decompress(&din);

    FILE *out = std::fopen(path.constData(), "wb");
    jpeg_compress_struct cin;
    jpeg_error_mgr cerr;
    cin.err = jpeg_std_error(&cerr);
    jpeg_create_compress(&cin);
    jpeg_stdio_dest(&cin, out);
    cin.image_width = JDIMENSION(w);
    cin.image_height = JDIMENSION(h);
    cin.input_components = c;
    cin.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cin);
    jpeg_set_quality(&cin, 70, TRUE);
    jpeg_start_compress(&cin, TRUE);
    while (cin.next_scanline < cin.image_height) {
        JSAMPROW row = pixels.data() + size_t(cin.next_scanline) * w * c;
        jpeg_write_scanlines(&cin, &row, 1);
    }
    jpeg_finish_compress(&cin);
    jpeg_destroy_compress(&cin);
    std::fclose(out);
}

void BM_LibjpegTurboDecodeEncode(benchmark::State &state)
{
    const QByteArray path = workDir->filePath(QStringLiteral("libjpeg.jpg")).toLocal8Bit();
    std::vector<unsigned char> pixels;
    for (auto _ : state)
        libjpegTurboDecodeEncode(path, pixels);
}
BENCHMARK(BM_LibjpegTurboDecodeEncode)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// --- the two in turn, so that both meet the same load of the machine ---

bench::SideBySide photoAgainstLibjpeg;

void BM_SideBySide(benchmark::State &state)
{
    const QString ours = workDir->filePath(QStringLiteral("ours-side.jpg"));
    const QByteArray theirs = workDir->filePath(QStringLiteral("libjpeg-side.jpg")).toLocal8Bit();
    std::vector<unsigned char> pixels;
    photoAgainstLibjpeg.run(state, bench::SideClock::Real, [&] { ourPhotoToFile(ours); },
                            [&] { libjpegTurboDecodeEncode(theirs, pixels); });
}
BENCHMARK(BM_SideBySide)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// --- for information: the whole road from the shutter ---

void BM_ShutterToJpegFile(benchmark::State &state)
{
    kit::View host(QRectF(0, 0, 320, 568));
    PhotoCaptureSessionManager manager;
    manager.configureWithParentLayer(&host, QRectF(0, 0, 320, 568));
    manager.session()->startRunning();
    const QString path = workDir->filePath(QStringLiteral("shutter.jpg"));
    std::mutex m;
    std::condition_variable cv;
    for (auto _ : state) {
        bool done = false;
        QImage photo;
        manager.takePicture([&](const QImage &image, const kit::Error &) {
            std::lock_guard lock(m);
            photo = image;
            done = true;
            cv.notify_all();
        });
        {
            std::unique_lock lock(m);
            cv.wait(lock, [&] { return done; });
        }
        writeFile(path, kit::Image::jpegRepresentation(photo, 0.7));
    }
    manager.session()->stopRunning();
}
BENCHMARK(BM_ShutterToJpegFile)->Unit(benchmark::kMillisecond);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // The median of the repetitions, or the single run: the machine may be busy with other work.
        for (const Run &r : runs) {
            if (r.error_occurred)
                continue;
            if ((r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") || r.run_type == Run::RT_Iteration)
                perIteration_[r.run_name.function_name] = r.GetAdjustedRealTime();
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const auto ours = perIteration_.find("BM_CameraPhotoToJpegFile");
        const auto turbo = perIteration_.find("BM_LibjpegTurboDecodeEncode");
        const auto shutter = perIteration_.find("BM_ShutterToJpegFile");
        if (ours != perIteration_.end() && turbo != perIteration_.end() && turbo->second > 0) {
            std::printf("\nphoto (upright, scale, crop, JPEG 0.7 file) / libjpeg-turbo decode + encode: %.2f (target <= 1.5)\n",
                        photoAgainstLibjpeg.measured() ? photoAgainstLibjpeg.ratio() : ours->second / turbo->second);
            std::printf("  separate runs (medians of 5): %.2f\n", ours->second / turbo->second);
            if (shutter != perIteration_.end())
                std::printf("shutter to file (camera frame and JPEG included) / libjpeg-turbo decode + encode: %.2f\n",
                            shutter->second / turbo->second);
        }
    }

private:
    std::map<std::string, double> perIteration_;
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    workDir = &dir;
    kit::Paths::setHome(dir.filePath(QStringLiteral("home")));
    still = captureOneStill();
    if (still.isEmpty()) {
        std::fprintf(stderr, "the camera gave no still (no pictures in %s?)\n",
                     qPrintable(kit::CaptureDevice::configuredFolder()));
        return 1;
    }
    std::printf("still: %d bytes, %s\n", int(still.size()),
                qPrintable(QStringLiteral("%1 x %2").arg(kit::Image::imageWithData(still, false).width())
                               .arg(kit::Image::imageWithData(still, false).height())));
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
