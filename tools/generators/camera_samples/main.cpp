// Draws the virtual camera's sample scenes: documents lying on a desk as a phone held upright
// would frame them (720 x 1280), plus the camera's PNG icons.
//
//     camera_samples <resources folder>
//
// writes <resources>/camera/*.jpg and <resources>/images/*@2x.png. The drawing is deterministic
// (fixed seeds), so the outputs only change when this file does.
#include <QCoreApplication>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <cstdio>
#include <functional>

namespace {

// The scene size used by every photo; drawDesk and placeDocument fill and centre on it, so
// changing it moves all documents while keeping them centred.
constexpr int SceneWidth = 720;
constexpr int SceneHeight = 1280;

// Sets the size in pixels, not points, so text height on the images does not depend on the screen
// resolution the offscreen platform reports.
QFont cjk(int pixelSize, bool bold = false)
{
    QFont f(QStringLiteral("Noto Sans CJK SC"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

// A wooden desk seen from above, lit from the top left.
void drawDesk(QPainter &p, quint32 seed)
{
    // The gradient runs diagonally from the top-left corner to the bottom-right, lighter first,
    // which gives the lighting from the top left.
    QLinearGradient g(0, 0, SceneWidth, SceneHeight);
    g.setColorAt(0, QColor(176, 132, 92));
    g.setColorAt(1, QColor(120, 84, 56));
    p.fillRect(0, 0, SceneWidth, SceneHeight, g);
    // The random generator is seeded, so a given seed always draws the same grain; each scene
    // passes its own seed (11 to 14), so no two desks look alike.
    QRandomGenerator rng(seed);
    for (int i = 0; i < 90; ++i) {
        // Each of the 90 grain lines starts at a random row, with alpha 10 to 34 and pen width 1
        // to 3, so the lines stay faint and vary.
        const int y = rng.bounded(SceneHeight);
        const int alpha = 10 + rng.bounded(25);
        p.setPen(QPen(QColor(70, 45, 25, alpha), 1 + rng.bounded(3)));
        QPainterPath grain(QPointF(0, y));
        // The curve crosses the full width, with control points at one and two thirds of it; each
        // bends the line by up to about 12 pixels and the end drifts by up to about 8, so grain
        // runs roughly level.
        grain.cubicTo(SceneWidth / 3.0, y + rng.bounded(-12, 12), 2 * SceneWidth / 3.0, y + rng.bounded(-12, 12), SceneWidth,
                      y + rng.bounded(-8, 8));
        p.drawPath(grain);
    }
}

// Places a document of size (w, h) centred on the desk, slightly turned, with a soft shadow,
// and runs draw with the painter in the document's coordinates.
void placeDocument(QPainter &p, qreal w, qreal h, qreal angle, const std::function<void(QPainter &)> &draw)
{
    // Saving here and restoring at the end undoes the transform and any pen, brush or font that
    // the draw callback sets, so the caller's painter state is unchanged.
    p.save();
    // The order matters: move to the scene centre, rotate about it, then shift back by half the
    // document. For example, w = 600 and h = 380 put the document's centre (300, 190) on the scene
    // centre (360, 640) at any angle.
    p.translate(SceneWidth / 2.0, SceneHeight / 2.0);
    p.rotate(angle);
    p.translate(-w / 2, -h / 2);
    // Six rounded rectangles at alpha 12 are offset from (5, 7) to (10, 12) down and right. Where
    // they overlap, the layers stack into a darker core that fades at the edges. They are drawn
    // first so that the document covers them, and in document coordinates so that the shadow turns
    // with it.
    for (int i = 6; i >= 1; --i) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 12));
        p.drawRoundedRect(QRectF(i + 4, i + 6, w, h), 14, 14);
    }
    draw(p);
    p.restore();
}

// Draws a faint red watermark across the area. The font is 35 percent of the area's height, so a
// 200-pixel area gives 70-pixel text. The painter is moved to the area's centre and rotated by -18
// degrees before the text is drawn in a rectangle centred on the origin, so the word turns about
// the area's centre. Alpha 110 leaves the content underneath readable.
void sampleStamp(QPainter &p, const QRectF &area)
{
    p.save();
    p.setPen(QPen(QColor(200, 30, 30, 110), 4));
    p.setFont(cjk(int(area.height() * 0.35), true));
    p.translate(area.center());
    p.rotate(-18);
    p.drawText(QRectF(-area.width() / 2, -area.height() / 2, area.width(), area.height()), Qt::AlignCenter,
               QStringLiteral("样例"));
    p.restore();
}

QImage identityFront()
{
    // RGB32 has no alpha channel. That is fine because drawDesk paints every pixel before anything
    // else.
    QImage img(SceneWidth, SceneHeight, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    drawDesk(p, 11);
    // An identity card (85.6 x 54 mm) turned to portrait, as it is photographed on this screen.
    placeDocument(p, 600, 380, 90.8, [](QPainter &d) {
        QLinearGradient g(0, 0, 600, 380);
        g.setColorAt(0, QColor(236, 243, 247));
        g.setColorAt(1, QColor(214, 228, 236));
        d.setPen(QPen(QColor(170, 185, 195), 2));
        d.setBrush(g);
        d.drawRoundedRect(QRectF(0, 0, 600, 380), 22, 22);
        d.setPen(QColor(60, 60, 60));
        d.setFont(cjk(24));
        const QStringList labels = {QStringLiteral("姓名"), QStringLiteral("性别"), QStringLiteral("出生"), QStringLiteral("住址")};
        const QStringList values = {QStringLiteral("张示例"), QStringLiteral("男     民族  汉"), QStringLiteral("1988 年 8 月 8 日"),
                                    QStringLiteral("示例省示例市示例路 88 号")};
        // Label and value share one baseline per row, 62 pixels apart: 64, 126, 188 and 250.
        for (int i = 0; i < labels.size(); ++i) {
            d.setPen(QColor(70, 110, 150));
            d.drawText(QPointF(36, 64 + i * 62), labels.at(i));
            d.setPen(QColor(30, 30, 30));
            d.drawText(QPointF(110, 64 + i * 62), values.at(i));
        }
        d.setPen(QColor(70, 110, 150));
        d.drawText(QPointF(36, 340), QStringLiteral("公民身份号码"));
        d.setPen(QColor(30, 30, 30));
        d.setFont(cjk(28, true));
        d.drawText(QPointF(210, 342), QStringLiteral("000000 19880808 000X"));
        // The portrait.
        d.setPen(Qt::NoPen);
        d.setBrush(QColor(190, 205, 215));
        d.drawRoundedRect(QRectF(420, 40, 150, 190), 8, 8);
        d.setBrush(QColor(120, 130, 140));
        d.drawEllipse(QPointF(495, 110), 42, 48);
        d.drawRoundedRect(QRectF(440, 165, 110, 70), 40, 40);
        // The stamp is drawn last so that it lies over the text and the portrait.
        sampleStamp(d, QRectF(150, 80, 300, 200));
    });
    return img;
}

QImage identityBack()
{
    QImage img(SceneWidth, SceneHeight, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    drawDesk(p, 12);
    // At 89.3 degrees the card falls just short of a quarter turn, the opposite way from the front
    // at 90.8, so the two photos are not tilted alike.
    placeDocument(p, 600, 380, 89.3, [](QPainter &d) {
        QLinearGradient g(0, 0, 0, 380);
        g.setColorAt(0, QColor(240, 236, 222));
        g.setColorAt(1, QColor(226, 233, 240));
        d.setPen(QPen(QColor(185, 175, 150), 2));
        d.setBrush(g);
        d.drawRoundedRect(QRectF(0, 0, 600, 380), 22, 22);
        // The emblem.
        d.setPen(QPen(QColor(200, 40, 40), 4));
        d.setBrush(QColor(230, 200, 60));
        d.drawEllipse(QPointF(95, 95), 58, 58);
        d.setPen(QColor(200, 40, 40));
        d.setFont(cjk(40, true));
        d.drawText(QRectF(170, 40, 400, 60), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("中华人民共和国"));
        d.setFont(cjk(52, true));
        d.drawText(QRectF(170, 100, 400, 80), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("居民身份证"));
        d.setPen(QColor(40, 40, 40));
        d.setFont(cjk(24));
        d.drawText(QPointF(60, 280), QStringLiteral("签发机关  示例市公安局"));
        d.drawText(QPointF(60, 330), QStringLiteral("有效期限  2016.08.08-2036.08.08"));
        sampleStamp(d, QRectF(300, 190, 260, 170));
    });
    return img;
}

QImage businessLicence()
{
    QImage img(SceneWidth, SceneHeight, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    drawDesk(p, 13);
    // A portrait sheet of 600 by 850, tilted by only -1.2 degrees, leaves a margin inside the 720
    // by 1280 scene.
    placeDocument(p, 600, 850, -1.2, [](QPainter &d) {
        // The 10-pixel pen is centred on the edge, so half the border falls outside the sheet,
        // over its shadow.
        d.setPen(QPen(QColor(200, 160, 60), 10));
        d.setBrush(QColor(252, 250, 243));
        d.drawRect(QRectF(0, 0, 600, 850));
        d.setPen(QPen(QColor(200, 160, 60), 2));
        d.setBrush(Qt::NoBrush);
        d.drawRect(QRectF(22, 22, 556, 806));
        d.setPen(QColor(30, 30, 30));
        d.setFont(cjk(64, true));
        d.drawText(QRectF(0, 60, 600, 100), Qt::AlignCenter, QStringLiteral("营业执照"));
        d.setFont(cjk(22));
        d.drawText(QRectF(0, 160, 600, 40), Qt::AlignCenter, QStringLiteral("统一社会信用代码  91000000MA00000000"));
        const QStringList rows = {QStringLiteral("名        称   示例便利店"), QStringLiteral("类        型   个体工商户"),
                                  QStringLiteral("经  营  者   张示例"), QStringLiteral("经营场所   示例市示例路 88 号"),
                                  QStringLiteral("组成形式   个人经营"), QStringLiteral("注册日期   2016 年 08 月 08 日"),
                                  QStringLiteral("经营范围   日用百货、预包装食品零售")};
        d.setFont(cjk(24));
        // Seven rows with baselines from 270 to 654 end above the seal, whose circle spans 640 to
        // 800 vertically but sits to the right at x 360 to 520.
        for (int i = 0; i < rows.size(); ++i)
            d.drawText(QPointF(60, 270 + i * 64), rows.at(i));
        d.setPen(QPen(QColor(210, 30, 30, 200), 6));
        d.setBrush(Qt::NoBrush);
        d.drawEllipse(QPointF(440, 720), 80, 80);
        d.setFont(cjk(20, true));
        d.setPen(QColor(210, 30, 30, 200));
        d.drawText(QRectF(360, 700, 160, 40), Qt::AlignCenter, QStringLiteral("示例登记机关"));
        sampleStamp(d, QRectF(120, 380, 360, 240));
    });
    return img;
}

QImage bankCard()
{
    QImage img(SceneWidth, SceneHeight, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    drawDesk(p, 14);
    // The card is drawn 378 pixels tall, not 380 as on the identity card, and turned 90.5 degrees.
    placeDocument(p, 600, 378, 90.5, [](QPainter &d) {
        QLinearGradient g(0, 0, 600, 378);
        g.setColorAt(0, QColor(24, 90, 160));
        g.setColorAt(1, QColor(10, 40, 90));
        d.setPen(Qt::NoPen);
        d.setBrush(g);
        d.drawRoundedRect(QRectF(0, 0, 600, 378), 26, 26);
        d.setPen(Qt::white);
        d.setFont(cjk(36, true));
        d.drawText(QPointF(40, 70), QStringLiteral("示例银行"));
        d.setFont(cjk(20));
        d.drawText(QPointF(42, 104), QStringLiteral("借记卡  DEBIT CARD"));
        // The chip.
        d.setBrush(QColor(214, 186, 110));
        d.setPen(QPen(QColor(150, 120, 60), 2));
        d.drawRoundedRect(QRectF(50, 140, 80, 62), 10, 10);
        d.setPen(Qt::white);
        // This QFont constructor takes a point size, unlike cjk, so the card number's pixel height
        // depends on the DPI that the offscreen platform reports.
        d.setFont(QFont(QStringLiteral("DejaVu Sans Mono"), 34, QFont::Bold));
        d.drawText(QPointF(40, 275), QStringLiteral("6222 0000 0000 0000"));
        d.setFont(cjk(20));
        d.drawText(QPointF(40, 330), QStringLiteral("ZHANG SHILI      08/30"));
        sampleStamp(d, QRectF(300, 110, 260, 180));
    });
    return img;
}

QImage shopFront()
{
    // The shop front is a street photo, not a document, so it does not use drawDesk or
    // placeDocument and everything is drawn straight in scene coordinates.
    QImage img(SceneWidth, SceneHeight, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Sky, wall, pavement.
    QLinearGradient sky(0, 0, 0, 300);
    sky.setColorAt(0, QColor(120, 170, 220));
    sky.setColorAt(1, QColor(190, 215, 235));
    p.fillRect(0, 0, SceneWidth, 300, sky);
    // Sky (0 to 300), wall (300 to 1060) and pavement (1060 to 1280) together cover all 1280 rows,
    // so the RGB32 image has no unset pixels.
    p.fillRect(0, 300, SceneWidth, 760, QColor(214, 204, 188));
    p.fillRect(0, 1060, SceneWidth, 220, QColor(150, 150, 150));
    p.setPen(QPen(QColor(120, 120, 120), 3));
    // The paving joints are every 90 pixels, each slanting 60 pixels left on its way down to the
    // bottom edge.
    for (int x = 0; x < SceneWidth; x += 90)
        p.drawLine(x, 1060, x - 60, 1280);
    // The sign board.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 30, 40));
    p.drawRect(40, 330, 640, 150);
    p.setPen(Qt::white);
    p.setFont(cjk(88, true));
    p.drawText(QRect(40, 330, 640, 150), Qt::AlignCenter, QStringLiteral("示例便利店"));
    // The awning.
    for (int i = 0; i < 8; ++i) {
        p.setPen(Qt::NoPen);
        p.setBrush(i % 2 ? QColor(240, 240, 240) : QColor(30, 150, 90));
        QPolygonF stripe;
        stripe << QPointF(40 + i * 80, 490) << QPointF(120 + i * 80, 490) << QPointF(130 + i * 80, 570) << QPointF(30 + i * 80, 570);
        p.drawPolygon(stripe);
    }
    // Windows and the door.
    p.setPen(QPen(QColor(80, 80, 80), 6));
    p.setBrush(QColor(150, 190, 210));
    p.drawRect(60, 610, 220, 330);
    p.drawRect(440, 610, 220, 330);
    p.setBrush(QColor(110, 150, 170));
    // The door fills the gap between the windows (280 to 440) and reaches down to the pavement,
    // because 610 + 450 = 1060.
    p.drawRect(300, 610, 120, 450);
    p.setPen(QColor(40, 40, 40));
    p.setFont(cjk(30, true));
    p.drawText(QRect(60, 760, 220, 60), Qt::AlignCenter, QStringLiteral("营业中"));
    p.drawText(QRect(440, 760, 220, 60), Qt::AlignCenter, QStringLiteral("刷卡消费"));
    p.setFont(cjk(24));
    p.drawText(QRect(0, 980, SceneWidth, 50), Qt::AlignCenter, QStringLiteral("示例市示例路 88 号"));
    sampleStamp(p, QRectF(160, 140, 400, 200));
    return img;
}

QImage focusMarker()
{
    // A new QImage holds no defined pixels, so the premultiplied ARGB image is filled transparent
    // before drawing. Only the strokes become opaque.
    QImage img(150, 150, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 204, 0), 4));
    p.drawRect(QRectF(6, 6, 138, 138));
    // Each tick is 16 pixels long. It runs inward from the middle of one side of the square, which
    // spans 6 to 144.
    for (const QLineF &tick : {QLineF(75, 6, 75, 22), QLineF(75, 128, 75, 144), QLineF(6, 75, 22, 75), QLineF(128, 75, 144, 75)})
        p.drawLine(tick);
    return img;
}

QImage flashIcon(const QString &label)
{
    // The bolt occupies the left part of the 60 by 60 icon, and the label is centred in the
    // bottom-right box from (30, 30) to (60, 58). The callers pass "On", "A" and "Off".
    QImage img(60, 60, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    QPolygonF bolt;
    bolt << QPointF(24, 4) << QPointF(8, 34) << QPointF(22, 34) << QPointF(16, 56) << QPointF(36, 22) << QPointF(22, 22)
         << QPointF(30, 4);
    p.drawPolygon(bolt);
    p.setPen(Qt::white);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(16);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(30, 30, 30, 28), Qt::AlignCenter, label);
    return img;
}

// A negative quality skips setQuality, so the writer keeps its format's default. The callers pass
// -1 for PNG and 72 for JPEG.
bool writeImage(const QImage &image, const QString &path, const char *format, int quality)
{
    QImageWriter writer(path, format);
    if (quality >= 0)
        writer.setQuality(quality);
    // On failure, it reports the path and the writer's error to stderr and returns false. On
    // success, it prints the written path to stdout.
    if (!writer.write(image)) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path), qPrintable(writer.errorString()));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // The platform has to be chosen before QGuiApplication is constructed. With offscreen, the
    // fonts and painting work without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The usage check comes after the application is built, and a wrong argument count exits with
    // 2. That keeps it apart from exit code 1, which means a failed write.
    if (argc != 2) {
        std::fprintf(stderr, "usage: camera_samples <resources folder>\n");
        return 2;
    }
    const QDir resources(QString::fromLocal8Bit(argv[1]));
    // The result of mkpath is not checked here. A folder that cannot be made shows up as a write
    // failure below, reported by writeImage.
    resources.mkpath(QStringLiteral("camera"));
    resources.mkpath(QStringLiteral("images"));
    const QDir camera(resources.filePath(QStringLiteral("camera")));
    const QDir images(resources.filePath(QStringLiteral("images")));

    bool ok = true;
    // Since ok is a bool, &= does not short-circuit: every image is drawn and written even after
    // an earlier failure, and ok turns false if any write fails.
    ok &= writeImage(identityFront(), camera.filePath(QStringLiteral("01_identity_card_front.jpg")), "jpeg", 72);
    ok &= writeImage(identityBack(), camera.filePath(QStringLiteral("02_identity_card_back.jpg")), "jpeg", 72);
    ok &= writeImage(businessLicence(), camera.filePath(QStringLiteral("03_business_licence.jpg")), "jpeg", 72);
    ok &= writeImage(bankCard(), camera.filePath(QStringLiteral("04_bank_card.jpg")), "jpeg", 72);
    ok &= writeImage(shopFront(), camera.filePath(QStringLiteral("05_shop_front.jpg")), "jpeg", 72);
    ok &= writeImage(focusMarker(), images.filePath(QStringLiteral("touch_focus_x@2x.png")), "png", -1);
    ok &= writeImage(flashIcon(QStringLiteral("On")), images.filePath(QStringLiteral("flashing_on@2x.png")), "png", -1);
    ok &= writeImage(flashIcon(QStringLiteral("A")), images.filePath(QStringLiteral("flashing_auto@2x.png")), "png", -1);
    ok &= writeImage(flashIcon(QStringLiteral("Off")), images.filePath(QStringLiteral("flashing_off@2x.png")), "png", -1);
    // Exits with 0 only when all nine files were written, and with 1 otherwise.
    return ok ? 0 : 1;
}
