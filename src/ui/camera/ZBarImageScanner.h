#pragma once
// The barcode decoder of the scan: ZBar's image scanner over a picture of any format. A picture is
// turned into the 8-bit grey image ZBar reads (without a copy when it is one already), scanned
// with every symbology ZBar decodes by default, and its symbols handed back in ZBar's order.
//
// One scanner is used by one thread at a time; it keeps ZBar's scanner between pictures.
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

namespace zbar { struct zbar_image_scanner_s; }

struct ZBarSymbol {
    QString typeName;   // ZBar's name of the symbology, e.g. "CODE-128"
    QString data;       // the decoded text
};

class ZBarImageScanner {
public:
    ZBarImageScanner();
    ~ZBarImageScanner();
    ZBarImageScanner(const ZBarImageScanner &) = delete;
    ZBarImageScanner &operator=(const ZBarImageScanner &) = delete;

    // The symbols of a picture (empty when there are none or the picture is null).
    QList<ZBarSymbol> scanImage(const QImage &image);
    // The symbols of an 8-bit grey picture whose rows lie bytesPerLine apart.
    QList<ZBarSymbol> scanGrey(const uchar *grey, int width, int height, qsizetype bytesPerLine);

    // The grey picture ZBar reads: 8-bit luminance (Rec. 601 weights for colour pictures).
    static QImage greyImage(const QImage &image);

private:
    zbar::zbar_image_scanner_s *scanner_;
    QByteArray packed_;   // rows packed together when a picture's rows are padded
};
