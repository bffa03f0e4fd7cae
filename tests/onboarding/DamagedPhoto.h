#pragma once
// A photo file as a failing disk or an interrupted copy leaves it: a PNG whose header reads (size
// and format are known) but whose image data is damaged, so it never decodes.
#include "core/merchants/MerchantsInfo.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>

namespace onboardingtest {

inline QByteArray damagedPng()
{
    QImage image(64, 48, QImage::Format_RGB32);
    QRandomGenerator noise(7);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, noise.generate());
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // Scramble the middle of the first data chunk; its checksum no longer matches.
    const qsizetype data = png.indexOf("IDAT") + 4;
    for (qsizetype i = data + 16; i < data + 80 && i < png.size() - 12; ++i)
        png[i] = char(png[i] ^ 0x5a);
    return png;
}

// Writes the damaged file as the record's photo of the index.
inline bool saveDamagedPhoto(const MerchantsInfo &record, int index)
{
    const QString path = record.localImagePath(index);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(damagedPng()) > 0;
}

} // namespace onboardingtest
