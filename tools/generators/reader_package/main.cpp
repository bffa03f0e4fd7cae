// Draws the scan's sample pictures: a card reader's package lying on a desk as a phone held
// upright frames it (720 x 1280), its label carrying the reader's serial number as a Code 128
// barcode and in plain text.
//
//     reader_package <output folder> <barcode picture> <serial> [<barcode picture> <serial> ...]
//
// The barcodes are made by zint in the build; this tool only lays them out. Each picture is
// written as <output folder>/<n>_reader_<serial>.png, lossless, so that the bars keep their edges.
// The pictures are drawn in the order given: the virtual camera shows the first one first.
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <cstdio>

namespace {

constexpr int SceneWidth = 720;
constexpr int SceneHeight = 1280;

QFont font(int pixelSize, bool bold = false)
{
    QFont f(QStringLiteral("Noto Sans CJK SC"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

void drawDesk(QPainter &p)
{
    QLinearGradient g(0, 0, SceneWidth, SceneHeight);
    g.setColorAt(0, QColor(150, 150, 156));
    g.setColorAt(1, QColor(104, 104, 112));
    p.fillRect(0, 0, SceneWidth, SceneHeight, g);
    QRandomGenerator rng(17);
    for (int i = 0; i < 1500; ++i) {
        p.setPen(QColor(60, 60, 70, 20 + rng.bounded(30)));
        p.drawPoint(rng.bounded(SceneWidth), rng.bounded(SceneHeight));
    }
}

// The package: a white box with the maker's print, the reader's picture and the serial label.
QImage drawScene(const QImage &barcode, const QString &serial)
{
    QImage scene(SceneWidth, SceneHeight, QImage::Format_RGB32);
    QPainter p(&scene);
    p.setRenderHint(QPainter::Antialiasing);
    drawDesk(p);

    const QRectF box(70, 150, 580, 980);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 70));
    p.drawRoundedRect(box.translated(10, 14), 18, 18);
    p.setBrush(QColor(248, 248, 246));
    p.drawRoundedRect(box, 18, 18);
    // The maker's band and print.
    p.setBrush(QColor(30, 185, 243));
    p.drawRect(QRectF(box.left(), box.top() + 60, box.width(), 120));
    p.setPen(Qt::white);
    p.setFont(font(46, true));
    p.drawText(QRectF(box.left(), box.top() + 60, box.width(), 120), Qt::AlignCenter, QStringLiteral("Miravo 刷卡器"));
    // The reader: a small dark card reader with its card slot and light.
    const QRectF reader(box.center().x() - 100, box.top() + 220, 200, 150);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(45, 48, 52));
    p.drawRoundedRect(reader, 26, 26);
    p.setBrush(QColor(20, 20, 22));
    p.drawRect(QRectF(reader.left() + 20, reader.top() + 18, reader.width() - 40, 8));
    p.setBrush(QColor(0, 200, 120));
    p.drawEllipse(QPointF(reader.center().x(), reader.bottom() - 30), 8, 8);

    // The serial label in the middle of the package (where the phone is held over it): white, the
    // barcode at a whole multiple of its modules, the serial in text under it.
    const int factor = std::max(1, 520 / std::max(1, barcode.width()));
    const QImage bars = barcode.scaled(barcode.width() * factor, barcode.height() * factor, Qt::IgnoreAspectRatio,
                                       Qt::FastTransformation);
    const qreal labelHeight = bars.height() + 96;
    const QRectF label(SceneWidth / 2.0 - bars.width() / 2.0 - 16, SceneHeight / 2.0 - labelHeight / 2,
                       bars.width() + 32, labelHeight);
    p.setPen(QPen(QColor(190, 190, 190), 2));
    p.setBrush(Qt::white);
    p.drawRect(label);
    p.setPen(Qt::black);
    p.setFont(font(22, true));
    p.drawText(QRectF(label.left() + 20, label.top() + 4, label.width() - 40, 32), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("SN"));
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(QPointF(label.left() + 16, label.top() + 36), bars);
    p.setFont(font(26));
    p.drawText(QRectF(label.left(), label.top() + 36 + bars.height(), label.width(), 56), Qt::AlignCenter, serial);

    p.setPen(QColor(80, 80, 80));
    p.setFont(font(26));
    p.drawText(QRectF(box.left(), label.bottom() + 60, box.width(), 40), Qt::AlignCenter,
               QStringLiteral("型号 M-200  蓝牙刷卡器"));
    p.drawText(QRectF(box.left(), label.bottom() + 110, box.width(), 40), Qt::AlignCenter,
               QStringLiteral("请妥善保管包装盒上的SN号"));
    p.end();
    return scene;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4 || args.size() % 2 != 0) {
        std::fprintf(stderr, "usage: reader_package <output folder> <barcode picture> <serial> ...\n");
        return 2;
    }
    QDir out(args.at(1));
    if (!out.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(args.at(1)));
        return 1;
    }
    for (int i = 2, n = 1; i + 1 < args.size(); i += 2, ++n) {
        const QImage barcode(args.at(i));
        if (barcode.isNull()) {
            std::fprintf(stderr, "cannot read the barcode %s\n", qPrintable(args.at(i)));
            return 1;
        }
        const QString path = out.filePath(QStringLiteral("%1_reader_%2.png").arg(n, 2, 10, QLatin1Char('0')).arg(args.at(i + 1)));
        if (!drawScene(barcode.convertToFormat(QImage::Format_RGB32), args.at(i + 1)).save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
