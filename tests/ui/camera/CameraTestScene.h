#pragma once
// A camera scene whose colours tell where a pixel came from: red grows with the upright
// picture's y (0 at the top, 255 at the bottom of 1280 rows), green with its x (0 .. 255 over
// 720 columns). A photo's pixel colour thus names the scene point it shows.
#include "platform/camera/CaptureDevice.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPointF>
#include <QString>
#include <memory>

namespace cameratest {

inline QImage codedScene()
{
    QImage scene(720, 1280, QImage::Format_RGB32);
    for (int y = 0; y < scene.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(scene.scanLine(y));
        for (int x = 0; x < scene.width(); ++x)
            line[x] = qRgb(y * 255 / 1279, x * 255 / 719, 128);
    }
    return scene;
}

// The upright scene point a colour names (the middle of the band of that colour value).
inline QPointF scenePointOf(QRgb c) { return QPointF((qGreen(c) + 0.5) * 719.0 / 255, (qRed(c) + 0.5) * 1279.0 / 255); }

// Points the machine's camera at a folder holding the coded scene (written as PNG, no loss);
// returns the camera.
inline std::shared_ptr<kit::CaptureDevice> useCodedCamera(const QString &folder, double maxZoom = 4)
{
    QDir().mkpath(folder);
    codedScene().save(QDir(folder).filePath(QStringLiteral("scene.png")));
    auto camera = kit::CaptureDevice::virtualCamera(kit::CaptureDevicePosition::Back, folder);
    camera->setVideoMaxScaleAndCropFactor(maxZoom);
    kit::CaptureDevice::setDevices({camera});
    return camera;
}

} // namespace cameratest
