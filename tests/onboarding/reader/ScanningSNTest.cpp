// The serial-number scan through the real screen: the virtual camera over the build's sample
// package, ZBar reading its Code 128 barcode, the record, the opener's callback and the stack.
#include "OnboardingScreenFixture.h"
#include "onboarding/CreateMerchantsJudicialInfoViewController.h"
#include "onboarding/reader/CreateMerchantsScanningSNViewController.h"
#include "platform/camera/CaptureDevice.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using kit::TestSurface;
using namespace onboardingtest;

namespace {

const QString SampleSerial = QStringLiteral("880000000001");

class ScanningSNTest : public OnboardingScreenTest {
protected:
    void SetUp() override
    {
        OnboardingScreenTest::SetUp();
        // A screen between the opener and the scan: one read must pop the scan and nothing more.
        step = new kit::ViewController;
        push(step);
    }

    CreateMerchantsScanningSNViewController *openScan(std::shared_ptr<kit::CaptureDevice> device = {})
    {
        scan = new CreateMerchantsScanningSNViewController(std::move(device));
        scan->setSerialNumberScannedBlock([this](const QString &serial) {
            handedBack << serial;
            if (wantScreenshot && !screenshotTaken) {
                // The page as the user sees it at the moment of the read.
                test::saveScreenshot(window.get(), QStringLiteral("onboarding_scan_serial_number"));
                screenshotTaken = true;
            }
        });
        push(scan);
        return scan;
    }

    QPointer<kit::ViewController> step;
    QPointer<CreateMerchantsScanningSNViewController> scan;
    QStringList handedBack;
    bool wantScreenshot = false;
    bool screenshotTaken = false;
};

} // namespace

TEST_F(ScanningSNTest, ReadsTheSamplePackageOnceAndHandsTheSerialBack)
{
    const QString folder = ZBarReaderView::configuredFolder();
    ASSERT_FALSE(kit::CaptureDevice::virtualCamera(kit::CaptureDevicePosition::Back, folder)->pictures().isEmpty())
        << "no sample pictures in " << folder.toStdString();
    record()->setSnNumber(QStringLiteral("880000000002"));
    wantScreenshot = true;
    openScan();
    ASSERT_TRUE(test::waitUntil([&] { return scan.isNull() || nav->topViewController() != scan; }, 10000));

    EXPECT_EQ(handedBack, QStringList{SampleSerial});
    EXPECT_EQ(record()->snNumber(), SampleSerial);
    EXPECT_EQ(cachedRecord()->snNumber(), SampleSerial) << "the read is saved to the cache";
    // The camera keeps delivering the same package while the page leaves: still one read, one pop.
    test::spin(300);
    EXPECT_EQ(handedBack.size(), 1);
    EXPECT_EQ(TestSurface::navigationStack(), (QList<kit::ViewController *>{opener, step}));
    EXPECT_TRUE(screenshotTaken);
}

// What a frame's symbols do, delivered straight from the reader view.
struct ReadCase {
    const char *name;
    QList<ZBarSymbol> symbols;
    QString stored;   // the record's serial afterwards
    bool popped;
};

void PrintTo(const ReadCase &c, std::ostream *os) { *os << c.name; }

class ScanReadTest : public ScanningSNTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ScanReadTest, StoresTheFirstSymbolAsRead)
{
    const ReadCase c = GetParam();
    record()->setSnNumber(QStringLiteral("880000000002"));
    // A camera over an empty folder: nothing is read but what the test delivers.
    QTemporaryDir empty;
    openScan(kit::CaptureDevice::virtualCamera(kit::CaptureDevicePosition::Back, empty.path()));
    scan->readerViewDidReadSymbols(scan->readerView(), c.symbols, QImage());
    // A second frame with another barcode arrives before the pop has finished.
    scan->readerViewDidReadSymbols(scan->readerView(), {{QStringLiteral("CODE-128"), QStringLiteral("999999999999")}},
                                   QImage());
    settle();
    EXPECT_EQ(record()->snNumber(), c.stored);
    EXPECT_EQ(handedBack, c.popped ? QStringList{c.stored} : QStringList{QStringLiteral("999999999999")});
    EXPECT_EQ(TestSurface::navigationStack(), (QList<kit::ViewController *>{opener, step}));
}

INSTANTIATE_TEST_SUITE_P(
    Frames, ScanReadTest,
    ::testing::Values(
        ReadCase{"TwelveDigits", {{QStringLiteral("CODE-128"), QStringLiteral("880000000003")}},
                 QStringLiteral("880000000003"), true},
        ReadCase{"TwoInOneFrameTakesTheFirst",
                 {{QStringLiteral("CODE-128"), QStringLiteral("880000000101")},
                  {QStringLiteral("EAN-13"), QStringLiteral("6901234567892")}},
                 QStringLiteral("880000000101"), true},
        // The scan checks nothing: the legal-person step judges the length.
        ReadCase{"OtherTextStoredUnchanged", {{QStringLiteral("QR-Code"), QStringLiteral("SN:12-AB")}},
                 QStringLiteral("SN:12-AB"), true},
        // An empty set reads nothing, so the next frame's barcode is the one taken.
        ReadCase{"EmptySetWaitsForTheNext", {}, QStringLiteral("999999999999"), false}),
    [](const ::testing::TestParamInfo<ReadCase> &info) { return std::string(info.param.name); });

TEST_F(ScanningSNTest, BackKeepsTheEarlierSerialAndStopsTheCamera)
{
    record()->setSnNumber(QStringLiteral("880000000002"));
    QTemporaryDir empty;
    openScan(kit::CaptureDevice::virtualCamera(kit::CaptureDevicePosition::Back, empty.path()));
    ASSERT_TRUE(scan->readerView()->isRunning());
    ASSERT_TRUE(scan->timer() && scan->timer()->isValid());
    QPointer<ZBarReaderView> reader = scan->readerView();
    QPointer<kit::Timer> timer = scan->timer();

    ASSERT_TRUE(TestSurface::tap(scan->navigationBar()->leftButton()));
    settle();
    EXPECT_TRUE(reader.isNull() || !reader->isRunning());
    EXPECT_TRUE(reader.isNull() || !reader->session()->isRunning());
    EXPECT_TRUE(timer.isNull() || !timer->isValid());
    EXPECT_EQ(TestSurface::navigationStack(), (QList<kit::ViewController *>{opener, step}));
    EXPECT_EQ(record()->snNumber(), QStringLiteral("880000000002"));
    EXPECT_TRUE(handedBack.isEmpty());
}

TEST_F(ScanningSNTest, TheLineSweepsTheWindowAndStartsAtTheTopOnReturn)
{
    // The page's own ticks wait far longer than the test: the line moves only by hand here.
    kit::TimeScale::setFactor(1000);
    QTemporaryDir empty;
    openScan(kit::CaptureDevice::virtualCamera(kit::CaptureDevicePosition::Back, empty.path()));
    ASSERT_EQ(scan->num(), 0u);

    struct Step { int ticks; qreal y; bool up; };
    // Down 2 points a tick to y 90, where it turns; up to y 10, where it turns again.
    for (const Step s : {Step{1, 12, false}, Step{39, 90, true}, Step{1, 88, true}, Step{39, 10, false},
                         Step{1, 12, false}}) {
        for (int i = 0; i < s.ticks; ++i)
            scan->animation();
        EXPECT_EQ(scan->line()->frame(), QRectF(30, s.y, 220, 2)) << s.ticks;
        EXPECT_EQ(scan->upOrdown(), s.up) << s.ticks;
    }

    // Moving up near the bottom, the page is covered and shown again: the line starts at the top.
    for (int i = 0; i < 45; ++i)
        scan->animation();
    ASSERT_TRUE(scan->upOrdown());
    QPointer<kit::Timer> before = scan->timer();
    push(new kit::ViewController);
    EXPECT_TRUE(before.isNull() || !before->isValid()) << "the timer ends when the page is covered";
    nav->popViewController(false);
    settle();
    ASSERT_TRUE(scan->isVisible());
    EXPECT_EQ(scan->num(), 0u);
    EXPECT_FALSE(scan->upOrdown());
    EXPECT_TRUE(scan->timer() && scan->timer()->isValid());
}

// From the legal-person step: its scan button opens the scan, and the field shows what was read.
TEST_F(ScanningSNTest, TheLegalPersonStepsScanButtonFillsItsField)
{
    record()->setSnNumber(QString());
    auto *legal = new CreateMerchantsJudicialInfoViewController;
    push(legal);
    ASSERT_TRUE(TestSurface::tap(legal->merchantsSNNumberButton()));
    settle();
    ASSERT_TRUE(qobject_cast<CreateMerchantsScanningSNViewController *>(nav->topViewController()));
    ASSERT_TRUE(test::waitUntil([&] { return nav->topViewController() == legal; }));
    settle();
    EXPECT_EQ(legal->SNNumberTextField()->text(), SampleSerial);
    EXPECT_EQ(cachedRecord()->snNumber(), SampleSerial);
}
