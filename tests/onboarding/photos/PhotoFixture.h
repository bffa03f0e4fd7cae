#pragma once
// The photo screens' fixture: a logged-in staff member, a shared record of either type with its
// photo folder, a navigation stack in the key window, the recording shell, and the virtual camera
// over the coded scene.
#include "core/AccountInfo.h"
#include "core/merchants/MerchantsInfo.h"
#include "onboarding/photos/CreateMerchantsUploadPhotoViewController.h"
#include "onboarding/photos/PhotoSlots.h"
#include "platform/Config.h"
#include "platform/Image.h"
#include "platform/RunLoop.h"
#include "platform/UserDefaults.h"
#include "platform/ui/TestSurface.h"
#include "support/Harness.h"
#include "support/RecordingShell.h"
#include "support/ScreenTest.h"
#include "ui/camera/CameraTestScene.h"

#include <QDir>
#include <QFile>

namespace phototest {

inline const QString kMobile = QStringLiteral("13912345678");
inline constexpr int kMerchant = 2;
inline constexpr int kIndividual = 1;

// A photo of one colour, big enough to look like one.
inline QImage solidPhoto(const QColor &color, QSize size = QSize(640, 862))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// Mean absolute difference of two equally sized images over their channels (0 .. 255).
inline double meanDifference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size() || a.isNull())
        return 255;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); row += 4) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); col += 4)
            sum += std::abs(qRed(p[col]) - qRed(q[col])) + std::abs(qGreen(p[col]) - qGreen(q[col])) +
                   std::abs(qBlue(p[col]) - qBlue(q[col]));
    }
    const double samples = double((x.height() + 3) / 4) * ((x.width() + 3) / 4) * 3;
    return sum / samples;
}

class PhotoScreenTest : public test::ScreenTest {
protected:
    explicit PhotoScreenTest(Pace pace = Pace::Instant) : ScreenTest(pace) {}

    void SetUp() override
    {
        ScreenTest::SetUp();
        shell = &test::RecordingShell::install(false);
        const auto session = AccountInfo::sharedAccountInfo();
        session->setMemberId(1001);
        session->setAccountName(QStringLiteral("demo"));
        camera = cameratest::useCodedCamera(test::sandboxHome() + QStringLiteral("/scene"));
        // The screens draw their own top bar: the stack's system bar is hidden, as in the app.
        nav = new kit::NavigationController(new kit::ViewController);
        nav->setNavigationBarHidden(true);
        window->setRootViewController(nav);
        settle();
    }
    void TearDown() override
    {
        kit::CaptureDevice::resetDevices();
        kit::Config::clearOverrides();
        ScreenTest::TearDown();
    }

    // A new application of the type.
    MerchantsInfo::Ptr newRecord(int type)
    {
        MerchantsInfo::setupSharedMerchantsInfoWithMemberId(MerchantsInfo::newApplicationKey(kMobile));
        auto record = MerchantsInfo::sharedMerchantsInfo();
        record->setMerchantType(type);
        record->setAccount(kMobile);
        record->saveToCache();
        return record;
    }

    // A rejected application of the type: the keys listed are rejected, every other passed; each
    // photo has a server path unless listed in noServerPath.
    MerchantsInfo::Ptr correctionRecord(int type, const QList<int> &rejectedKeys, const QList<int> &noServerPath = {})
    {
        MerchantsInfo::setupSharedMerchantsInfoWithMemberId(kMobile);
        auto record = MerchantsInfo::sharedMerchantsInfo();
        record->setMerchantType(type);
        record->setAccount(kMobile);
        record->setAuditStatus(false);
        QVariantMap marks;
        for (int key : rejectedKeys)
            marks.insert(QString::number(key), false);
        record->setAuditStatusDic(marks);
        for (int i = 0; i < 15; ++i)
            record->setBackImagePath(i, noServerPath.contains(i) ? QString() : QStringLiteral("upload/%1/photo %2.jpg").arg(kMobile).arg(i));
        record->saveToCache();
        return record;
    }

    // Stores a photo as the record's file of the photo index (or its PNG twin).
    static QImage writePhoto(int photoIndex, const QColor &color = Qt::darkCyan, bool asPng = false)
    {
        auto record = MerchantsInfo::sharedMerchantsInfo();
        const QImage photo = solidPhoto(color, QSize(300, 200));
        const QString path = record->localImagePath(photoIndex);
        if (asPng)
            EXPECT_TRUE(kit::Image::writePng(photo, PhotoSlots::pngTwinPath(path)));
        else
            EXPECT_TRUE(MerchantsInfo::saveImage(photo, path));
        return photo;
    }

    template <class Screen>
    Screen *push(Screen *screen)
    {
        nav->pushViewController(screen, false);
        settle();
        return screen;
    }

    // The photo step's "返回": the foot bar's or the review panel's, whichever a finger reaches.
    static ::testing::AssertionResult tapBack(CreateMerchantsUploadPhotoViewController *step)
    {
        for (kit::Button *back : {step->footView()->leftOneButton(), step->showView()->leftOneButton()})
            if (kit::TestSurface::reach(back))
                return kit::TestSurface::tap(back);
        return kit::TestSurface::tap(step->footView()->leftOneButton());   // fails, saying why
    }

    // Appearance again: a screen over it comes and goes.
    void reappear()
    {
        nav->pushViewController(new kit::ViewController, false);
        settle();
        nav->popViewController(false);
        settle();
    }

    test::RecordingShell *shell = nullptr;
    kit::NavigationController *nav = nullptr;
    std::shared_ptr<kit::CaptureDevice> camera;
};

} // namespace phototest
