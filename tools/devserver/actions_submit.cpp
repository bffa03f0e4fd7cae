// The text record of a merchant application (enter_mch_material), and the switches that make the
// submission's photo uploads fail, for trying interruption and resume by hand.
//
//   --set fail_upload=<imageName>       upload_file of that photo fails (e.g. fail_upload=bankCardPositive)
//   --set fail_upload_mode=MODE         refuse (default), expire (errorNo 1006), error (HTTP 500),
//                                       nopath (accepted without imagePath)
//   --refuse enter_mch_material / --expire enter_mch_material   the text record fails
// Both are also set while the server runs: /__control?set=fail_upload&value=... (an empty value
// ends it). An application taken is kept (actions_portfolio.cpp), its free reader bound to its
// merchant.
#include "DevServer.h"
#include "ReaderSerials.h"

#include <optional>

namespace {

// Sent for every application, empty or not.
const QStringList kFixedKeys{
    QStringLiteral("account"), QStringLiteral("settleRate"), QStringLiteral("settlementRate"),
    QStringLiteral("settleCycles"), QStringLiteral("settlementInterval"), QStringLiteral("picture1"),
    QStringLiteral("legalIdPositive"), QStringLiteral("legalIdNegative"), QStringLiteral("bankCardPositive"),
    QStringLiteral("terminalNo"), QStringLiteral("merchantContact"), QStringLiteral("cardId"),
    QStringLiteral("businessRegionName"), QStringLiteral("businessRegionCode"), QStringLiteral("businessAddress"),
    QStringLiteral("bankRegionName"), QStringLiteral("bankRegionCode"), QStringLiteral("collectBankCode"),
    QStringLiteral("bankAccout"), QStringLiteral("bankAccName"), QStringLiteral("bankName"),
    QStringLiteral("accoutType"), QStringLiteral("unionNo"), QStringLiteral("unionName"), QStringLiteral("mobile"),
    QStringLiteral("level"), QStringLiteral("latitude"), QStringLiteral("longitude"), QStringLiteral("serviceType"),
    QStringLiteral("servicesScope"), QStringLiteral("applyRemark"), QStringLiteral("merchantId"),
    QStringLiteral("legalIdPositiveSource"), QStringLiteral("legalIdNegativeSource"),
    QStringLiteral("picture1Source"), QStringLiteral("bankCardPositiveSource"),
    QStringLiteral("userMerchantPicSource"), QStringLiteral("picture7Source"), QStringLiteral("mccCode"),
    QStringLiteral("mccGroup"), QStringLiteral("access_token"),
};

// Sent for a merchant (level 6) as well.
const QStringList kMerchantKeys{
    QStringLiteral("businessLicenseSource"), QStringLiteral("orgCodeSource"), QStringLiteral("taxRegistrationSource"),
    QStringLiteral("picture6Source"), QStringLiteral("leaseAgreementSource"), QStringLiteral("picture2Source"),
    QStringLiteral("picture4Source"), QStringLiteral("picture5Source"), QStringLiteral("picture3Source"),
    QStringLiteral("businessLicenseNo"), QStringLiteral("organizationcode"), QStringLiteral("taxRegistrationNo"),
    QStringLiteral("picture2"), QStringLiteral("picture4"), QStringLiteral("picture5"), QStringLiteral("picture3"),
    QStringLiteral("merchantName"),
};

// Keys that must carry a value: the merchant's mobile and the server paths of the required photos.
const QStringList kFilledKeys{
    QStringLiteral("account"), QStringLiteral("mobile"), QStringLiteral("legalIdPositive"),
    QStringLiteral("legalIdNegative"), QStringLiteral("picture1"), QStringLiteral("bankCardPositive"),
};
const QStringList kFilledMerchantKeys{
    QStringLiteral("picture2"), QStringLiteral("picture4"), QStringLiteral("picture5"), QStringLiteral("picture3"),
    QStringLiteral("merchantName"),
};

std::optional<QString> missingKey(const dev::Call &call)
{
    const bool merchant = call.param(QStringLiteral("level")) == QLatin1String("6");
    for (const QString &key : kFixedKeys + (merchant ? kMerchantKeys : QStringList())) {
        if (!call.has(key))
            return key;
    }
    for (const QString &key : kFilledKeys + (merchant ? kFilledMerchantKeys : QStringList())) {
        if (call.param(key).isEmpty())
            return key;
    }
    return std::nullopt;
}

} // namespace

std::optional<dev::Answer> dev::chosenUploadFailure(const dev::Call &call)
{
    const QString chosen = State::instance().text(QStringLiteral("fail_upload"), QString());
    if (chosen.isEmpty() || call.param(QStringLiteral("imageName")) != chosen)
        return std::nullopt;
    const QString mode = State::instance().text(QStringLiteral("fail_upload_mode"), QStringLiteral("refuse"));
    if (mode == QLatin1String("expire"))
        return dev::envelope(1, QJsonValue(), QStringLiteral("登录超时，请重新登录"), QStringLiteral("1006"));
    if (mode == QLatin1String("error"))
        return dev::Answer{500, "Internal Server Error", QStringLiteral("text/plain")};
    if (mode == QLatin1String("nopath"))
        return dev::ok(QJsonObject());
    return dev::refusal(QStringLiteral("图片%1上传失败").arg(chosen), QStringLiteral("2004"));
}

DEV_ACTION("enter_mch_material", true)
{
    if (const auto key = missingKey(call))
        return dev::refusal(QStringLiteral("缺少参数%1").arg(*key), QStringLiteral("3001"));
    // The reader goes to this merchant: one of another merchant is refused, as bind_lumioSN does,
    // and one this server does not know as sn_status refuses it. A correction sends the reader its
    // merchant has now, which is its own.
    const QString serial = call.param(QStringLiteral("terminalNo"));
    const QString given = call.param(QStringLiteral("merchantId"));
    if (auto refused = dev::readerRefusal(serial, given))
        return *refused;
    const bool free = dev::readerBoundTo(serial).isEmpty();
    const QString merchantId = dev::storeApplication(call.fields());
    if (free)
        dev::setReaderBinding(serial, merchantId);
    return dev::ok();
}

namespace {

const bool noted = [] {
    dev::addStartupNote(QStringLiteral("enter_mch_material: refuses a missing key by name; --set fail_upload=<imageName> "
                                       "[--set fail_upload_mode=refuse|expire|error|nopath] fails that photo's upload_file"));
    return true;
}();

} // namespace
