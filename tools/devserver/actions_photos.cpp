// The photos of a merchant application: the upload of one photo as soon as it is taken
// (upload_merchant_file), and the photos submitted earlier as the maker's web site serves them
// (/img/<server path>), handed only to pages of the same site (the Referer names this server).
//
// Demo data: every photo uploaded here is served again under /img/upload/<name>; the photos of the
// demo applications (mch_material) under /img/upload/demo/<merchant id>_<photo>.jpg are pictures
// of the app package's camera samples (an identity card, a bank card, a licence, a shop front).
#include "DevServer.h"
#include "ReaderSerials.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QUrl>

namespace {

const QStringList kImageNames{
    QStringLiteral("legalIdPositive"), QStringLiteral("legalIdNegative"), QStringLiteral("picture1"),
    QStringLiteral("bankCardPositive"), QStringLiteral("businessLicence"), QStringLiteral("leaseAgreement"),
    QStringLiteral("shopsDoorHeader"), QStringLiteral("shopsOverallView"), QStringLiteral("product"),
    QStringLiteral("checkstand"),
};

QString headerValue(const httplib::Request &req, const char *name)
{
    return QString::fromStdString(req.get_header_value(name));
}

// Whether the Referer names this server (scheme aside): its host and port equal the Host header's.
bool refererIsThisSite(const httplib::Request &req)
{
    const QUrl referer(headerValue(req, "Referer"));
    if (!referer.isValid() || referer.host().isEmpty())
        return false;
    const QString host = headerValue(req, "Host");
    const QString refererHost = referer.port() > 0 ? QStringLiteral("%1:%2").arg(referer.host()).arg(referer.port()) : referer.host();
    return refererHost.compare(host, Qt::CaseInsensitive) == 0;
}

} // namespace

// The photo as the form part "image", with imageName and the merchant's mobile; no token.
DEV_ACTION("upload_merchant_file", false)
{
    const QString imageName = call.param(QStringLiteral("imageName"));
    if (!kImageNames.contains(imageName))
        return dev::refusal(QStringLiteral("图片名称不正确"), QStringLiteral("2001"));
    if (!call.param(QStringLiteral("mobile")).contains(QRegularExpression(QStringLiteral("^1\\d{10}$"))))
        return dev::refusal(QStringLiteral("手机号码不正确"), QStringLiteral("2005"));
    return dev::storeImagePart(call);
}

namespace {

// The sample picture that stands for a demo application's photo, by the photo's key.
QByteArray demoApplicationPhoto(const QString &key)
{
    static const std::pair<const char *, const char *> samples[] = {
        {"legalIdPositive", "identity_card_front.jpg"}, {"picture1", "identity_card_front.jpg"},
        {"legalIdNegative", "identity_card_back.jpg"}, {"bankCardPositive", "bank_card.jpg"},
        {"businessLicense", "business_licence.jpg"}, {"leaseAgreement", "business_licence.jpg"},
        {"signContract", "business_licence.jpg"}, {"picture2", "shop_front.jpg"}, {"picture3", "shop_front.jpg"},
        {"picture4", "shop_front.jpg"}, {"picture5", "shop_front.jpg"},
    };
    for (const auto &[photo, sample] : samples) {
        if (key == QLatin1String(photo)) {
            QFile file(QStringLiteral(":/devserver/") + QLatin1String(sample));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }
    }
    return {};
}

} // namespace

QString dev::pictureType(const QByteArray &bytes)
{
    return bytes.startsWith("\x89PNG") ? QStringLiteral("image/png") : QStringLiteral("image/jpeg");
}

QByteArray dev::sitePicture(const QString &path)
{
    // Plain segments only: a requested path never leaves the upload folder.
    static const QRegularExpression segment(QStringLiteral("^[A-Za-z0-9_-][A-Za-z0-9_.-]*$"));
    const QStringList parts = path.split(QLatin1Char('/'));
    if (parts.size() < 2 || parts.first() != QLatin1String("upload"))
        return {};
    for (const QString &part : parts)
        if (!segment.match(part).hasMatch())
            return {};
    static const QRegularExpression demo(QStringLiteral("^(\\d+)_([A-Za-z0-9]+)\\.jpg$"));
    if (parts.size() == 3 && parts.at(1) == QLatin1String("demo")) {
        const QRegularExpressionMatch m = demo.match(parts.at(2));
        return m.hasMatch() && isDemoMerchant(m.captured(1).toInt()) ? demoApplicationPhoto(m.captured(2)) : QByteArray();
    }
    if (parts.size() != 2)
        return {};
    QString dir;
    {
        std::lock_guard<std::mutex> lock(State::instance().mutex);
        dir = State::instance().uploadDir;
    }
    QFile file(QDir(dir).filePath(parts.at(1)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

namespace {

const bool registered = [] {
    dev::registerPathPrefix(QStringLiteral("/img/"), [](const dev::Call &call) {
        if (!refererIsThisSite(call.raw))
            return dev::Answer{403, "forbidden", QStringLiteral("text/plain")};
        const QByteArray picture = dev::sitePicture(call.pathValue);
        if (picture.isEmpty())
            return dev::Answer{404, "not found", QStringLiteral("text/plain")};
        return dev::Answer{200, picture, dev::pictureType(picture)};
    });
    dev::addStartupNote(QStringLiteral("upload_merchant_file: photos stored; served again under /img/upload/<name> "
                                       "to pages of this site (Referer), as are the demo applications' photos "
                                       "(/img/upload/demo/<id>_<photo>.jpg)"));
    return true;
}();

} // namespace
