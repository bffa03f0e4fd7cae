// The photos of a merchant application: the upload of one photo as soon as it is taken
// (upload_merchant_file), and the photos submitted earlier as the maker's web site serves them
// (/img/<server path>), handed only to pages of the same site (the Referer names this server).
//
// Demo data: every photo uploaded here is served again under /img/upload/<name>.
#include "DevServer.h"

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

const bool registered = [] {
    dev::registerPathPrefix(QStringLiteral("/img/"), [](const dev::Call &call) {
        if (!refererIsThisSite(call.raw))
            return dev::Answer{403, "forbidden", QStringLiteral("text/plain")};
        // Only "upload/<plain name>": a requested path never leaves the upload folder.
        static const QRegularExpression stored(QStringLiteral("^upload/([A-Za-z0-9_.-]+)$"));
        const QRegularExpressionMatch m = stored.match(call.pathValue);
        if (!m.hasMatch() || m.captured(1).startsWith(QLatin1Char('.')))
            return dev::Answer{404, "not found", QStringLiteral("text/plain")};
        QFile file(QDir(dev::State::instance().uploadDir).filePath(m.captured(1)));
        if (!file.open(QIODevice::ReadOnly))
            return dev::Answer{404, "not found", QStringLiteral("text/plain")};
        const QString lower = m.captured(1).toLower();
        const QString type = lower.endsWith(QLatin1String(".png")) ? QStringLiteral("image/png") : QStringLiteral("image/jpeg");
        return dev::Answer{200, file.readAll(), type};
    });
    dev::addStartupNote(QStringLiteral("upload_merchant_file: photos stored; served again under /img/upload/<name> "
                                       "to pages of this site (Referer)"));
    return true;
}();

} // namespace
