/*
 * Stateless helpers for photos, documents-folder files, the draft look-up, login and text. Photos
 * are scaled in their stored orientation and then turned upright, or are watermarked or cropped
 * through kit::Image. Fixed paths under the documents folder feed the package copy, the photo
 * folder and the draft look-up, which unarchives draft.plist and hands its list to the header's
 * searchMerchants template. Login builds a POST request to the login action and can start it at
 * once. The text helpers count whole code points through charactersOfString from the validators,
 * and the only state they touch is on disk.
 */
#include "core/Units.h"
#include "core/ServerAddress.h"
#include "core/Validators.h"
#include "platform/Config.h"
#include "platform/DeviceInfo.h"
#include "platform/Log.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "platform/Reachability.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QPainter>
#include <QRegularExpression>
#include <cstdio>

namespace {


} // namespace

// --- photos ---

QImage Units::rotateAndCompressImage(const QImage &image, const QSizeF &size, kit::ImageOrientation orientation)
{
    if (image.isNull())
        return {};
    const double W = image.width();
    const double H = image.height();
    const double w = size.width();
    const double h = size.height();
    QSize target(image.width(), image.height());
    // Scaling happens only when the stored bitmap is larger than the box in some dimension and
    // both sides of the box are positive, so a box with a zero side keeps the stored size. The
    // ratios pick the limiting side: 4000x3000 into 1000x1000 gives 4/3 >= 1, so the width limits
    // and the target is 1000x750, while 3000x4000 gives 750x1000.
    if (!(W <= w && H <= h) && w > 0 && h > 0) {
        if (W / H >= w / h)
            target = QSize(qRound(w), qRound(w * H / W));
        else
            target = QSize(qRound(h * W / H), qRound(h));
    }
    // Keeps a side from rounding to 0 for an extreme aspect: 10000x10 into 100x100 gives 100x0
    // before this line and 100x1 after it.
    target = target.expandedTo(QSize(1, 1));
    // An image already at the target size is passed on as it is, without a resampling pass.
    QImage scaled = target == image.size()
        ? image
        : image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (orientation == kit::ImageOrientation::Up)
        return scaled;
    // Turning after scaling means the fit compares the box with the stored bitmap: a sideways
    // 4000x3000 photo in a 1000x800 box is scaled to 1000x750 and comes out 750x1000.
    QImage upright = kit::Image::applyOrientation(scaled, orientation);
    Q_ASSERT(!kit::isSideways(orientation) || upright.size() == target.transposed());
    return upright;
}

QImage Units::addImageLogo(const QImage &photo, const QImage &overlay)
{
    if (photo.isNull())
        return {};
    // The new canvas is premultiplied ARGB and cleared to transparent, so an overlay with alpha
    // blends over the photo instead of replacing its pixels. Both images are drawn into the canvas
    // rectangle, so the overlay is stretched to the photo's size whatever its own size is.
    QImage canvas(photo.size(), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter p(&canvas);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(canvas.rect(), photo);
    if (!overlay.isNull())
        p.drawImage(canvas.rect(), overlay);
    // Painting is ended before the canvas is returned, so no painter is still open on the image
    // handed back.
    p.end();
    return canvas;
}

QImage Units::imageByScalingAndCropping(const QImage &image, const QSizeF &size)
{
    // toSize rounds each side. A size that rounds to a zero or negative side skips scaling and
    // leaves out null, which is then reported on the console.
    const QSize target = size.toSize();
    QImage out;
    if (!image.isNull() && !target.isEmpty())
        out = image.size() == target ? image : kit::Image::scaledAndCropped(image, target);
    if (out.isNull())
        std::fprintf(stderr, "could not scale image\n");
    return out;
}

QImage Units::addImageLogo(const QImage &image, const QString &text)
{
    if (image.isNull())
        return {};
    QFont font(QStringLiteral("Georgia"));
    font.setPixelSize(18);
    // text.size() counts UTF-16 units, so the offset is 5 points per unit: on a 400-pixel-wide
    // photo a 4-unit text starts at x = 200 - 20 = 180.
    const QPointF position(image.width() / 2.0 - 5.0 * text.size(), image.height() / 2.0);
    return kit::Image::drawText(image, text, position, font, QColor(255, 0, 0));
}

// --- documents paths and folder ---

QString Units::saveDraftDataToLocalPlistPath() { return kit::Paths::documents() + QStringLiteral("/draft.plist"); }
QString Units::savebanklistDataToLocalPlistPath() { return kit::Paths::documents() + QStringLiteral("/banklist.plist"); }
QString Units::saveBusinessScopeDataToLocalPlistPath() { return kit::Paths::documents() + QStringLiteral("/businessScope.plist"); }
QString Units::saveMyBusinessImageFolderPath() { return kit::Paths::documents() + QStringLiteral("/myBusinessPic"); }

Units::PackageCopy Units::copyPackagedFileWhenMissing(const QString &name, const QString &target, QString *error)
{
    // Any existing entry at target, file or folder, counts as already there; its content is not
    // compared with the package's.
    if (QFileInfo::exists(target))
        return PackageCopy::AlreadyThere;
    const QString source = kit::Paths::bundleFile(name);
    QString why;
    // An empty source means the package holds no such file, so the failure text is built here;
    // otherwise copyFileAtomically supplies it.
    if (source.isEmpty()) {
        why = QStringLiteral("the app package holds no %1").arg(name);
    } else {
        // Private and synced as every file of the home.
        if (kit::copyFileAtomically(source, target, &why))
            return PackageCopy::Copied;
    }
    // *error is written only on failure, so a caller's earlier text is left alone on AlreadyThere
    // and Copied.
    if (error)
        *error = why;
    return PackageCopy::Failed;
}

void Units::copyBusinessScopeDataToDocument()
{
    QString error;
    // Only a failed copy is logged. A file already in the documents folder is kept as it is and
    // never refreshed from the package.
    if (copyPackagedFileWhenMissing(QStringLiteral("businessScope.plist"), saveBusinessScopeDataToLocalPlistPath(),
                                    &error) == PackageCopy::Failed)
        KIT_LOG_WARN("businessScope.plist was not copied to the documents folder: %1", error);
}

void Units::createMyBusinessImageFolderIfNecessary()
{
    const QString folder = saveMyBusinessImageFolderPath();
    // mkpath also creates any missing parent folders of the photo folder.
    if (!QFileInfo(folder).isDir())
        QDir().mkpath(folder);
}

bool Units::saveMyBusinessImage(const QImage &image, const QString &path)
{
    return kit::Image::writePng(image, path);
}

QString Units::saveMyBusinessImageFolderPathWithImageBackString(const QString &fileName)
{
    // The folder is created before the name is checked, so even a rejected name leaves the folder
    // in place.
    createMyBusinessImageFolderIfNecessary();
    // fileName keeps only the last path component: "a/b/c.png" gives "c.png", and "pics/" gives
    // "", which is rejected below. "." and ".." would name the folder or its parent, and isInside
    // checks again that the joined path stays in the folder.
    const QString name = QFileInfo(fileName).fileName();
    const QString folder = saveMyBusinessImageFolderPath();
    const QString path = folder + QLatin1Char('/') + name;
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || !kit::Paths::isInside(folder, path))
        return {};
    return path;
}

// --- draft index ---

bool Units::isExistDraftDataWithMerchantsAccount(const QString &key)
{
    const auto root = kit::KeyedArchiver::unarchiveObjectWithFile(saveDraftDataToLocalPlistPath());
    // A missing or unreadable file, or a root that is not a model list, means no draft exists for
    // the key.
    if (!root || !root->canConvert<kit::ModelList>())
        return false;
    return searchMerchants(root->value<kit::ModelList>(), key);
}

// --- reachability ---

bool Units::IsEnable3G() { return kit::Reachability::isInternetReachable(); }
bool Units::IsEnableWiFi() { return kit::Reachability::isLocalWiFiReachable(); }

// --- login requests ---

LMRequest::Ptr Units::loginRequestWithParams(const QVariantMap &params)
{
    // Only builds the request; nothing is sent until startWithReplyBlock is called, as
    // loginWithParams does.
    return LMRequest::requestWithURL(ServerAddress::action(QStringLiteral("login")), params, QStringLiteral("POST"));
}

LMRequest::Ptr Units::loginWithParams(const QVariantMap &params, LoginResultBlock resultBlock)
{
    auto req = loginRequestWithParams(params);
    req->startWithReplyBlock(std::move(resultBlock));
    return req;
}

LMRequest::Ptr Units::loginWithUserName(const QString &name, const QString &password, LoginResultBlock resultBlock)
{
    // The password is sent as its upper-case hex MD5 digest, never as typed; clientVersion is the
    // app's short version string.
    return loginWithParams({{QStringLiteral("account"), name},
                            {QStringLiteral("password"), MD5Hash::md5(password)},
                            {QStringLiteral("clientType"), QStringLiteral("ios")},
                            {QStringLiteral("clientVersion"), kit::DeviceInfo::shortVersionString()}},
                           std::move(resultBlock));
}

// --- text operations ---

QString Units::getNSString(const QString &text, int index)
{
    // The empty text is rejected first, so chars.first() and chars.last() below always have an
    // element.
    if (text.isEmpty() || index < 0)
        return {};
    // Positions count whole code points, so an emoji comes back entire. With "abc", index 2 gives
    // "b", and index 3 or 5 gives "c".
    const QStringList chars = charactersOfString(text);
    if (index == 0)
        return chars.first();
    if (index > chars.size())
        return chars.last();
    return chars.at(index - 1);
}

QStringList Units::stringToArray(const QString &text)
{
    return charactersOfString(text);
}

int Units::lastIndexofsubStringInString(const QString &text, const QString &searchText)
{
    if (text.isEmpty() || searchText.isEmpty())
        return 0;
    const QStringList chars = charactersOfString(text);
    // Only the first code point of the search text is looked for. The result counts code points,
    // so in a text of "a", an emoji and "b", the "b" is at 2.
    const QString wanted = charactersOfString(searchText).first();
    for (int i = int(chars.size()) - 1; i >= 0; --i)
        if (chars[i] == wanted)
            return i;
    return 0;
}

QString Units::decimalNumberFromString(const QString &text)
{
    // Accepts blanks around an optional sign, integer digits and an optional point with fraction
    // digits. At least one digit must be present, so "." and "-" are rejected.
    static const QRegularExpression number(QStringLiteral("^\\s*([+-]?)([0-9]*)(?:\\.([0-9]*))?\\s*$"));
    const auto m = number.match(text);
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty()))
        return {};
    QString integer = m.captured(2);
    QString fraction = m.captured(3);
    // Times 100: two digits move from the fraction to the integer part.
    fraction += QStringLiteral("00");
    // Trace of "12.5": the fraction becomes "500", the integer "1250" and the remaining "0" is
    // chopped, giving "1250". Trace of "-0.004": the integer "00" shrinks to "0" and the fraction
    // "400" to "4", giving "0.4" and then "-0.4".
    integer += fraction.left(2);
    fraction = fraction.mid(2);
    // Leading zeros go, but one digit is kept: "0.5" makes the integer "050", then "50".
    while (integer.size() > 1 && integer.startsWith(QLatin1Char('0')))
        integer.remove(0, 1);
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    QString out = integer.isEmpty() ? QStringLiteral("0") : integer;
    if (!fraction.isEmpty())
        out += QLatin1Char('.') + fraction;
    // A minus is kept only on a nonzero result, so "-0" and "-0.00" both give "0", and a plus sign
    // is always dropped.
    if (m.captured(1) == QLatin1String("-") && out != QLatin1String("0"))
        out.prepend(QLatin1Char('-'));
    return out;
}
