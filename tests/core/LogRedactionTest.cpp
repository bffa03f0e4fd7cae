// What log lines keep and what they mask: secrets, identity and card numbers, mobile numbers and
// real names, in JSON replies, form texts, addresses and free text.
#include "core/LogLineFormatter.h"
#include "core/LogRedaction.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

struct TextCase {
    const char *name;
    const char *input;
    const char *expected;
};

class RedactedText : public ::testing::TestWithParam<TextCase> {};

TEST_P(RedactedText, MasksPersonalDataAndKeepsTheRest)
{
    const TextCase c = GetParam();
    EXPECT_EQ(redact::text(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, RedactedText,
    ::testing::Values(
        // Mobile numbers wherever they stand, written whole or grouped 3-4-4.
        TextCase{"MobileInJson", R"({"mobile":"13800138000","mobileBrand":"OPPO"})", R"({"mobile":"***","mobileBrand":"OPPO"})"},
        TextCase{"MobileAsNumber", R"({"userMobile":15912345678,"count":12})", R"({"count":12,"userMobile":"***"})"},
        TextCase{"MobileInFreeText", "call 13800138000 now", "call *** now"},
        TextCase{"MobileGrouped", "tel 138 0013 8000 / 159-1234-5678", "tel *** / ***"},
        TextCase{"MobileInForm", "phone=18612345678&page.pn=1", "phone=***&page.pn=1"},
        // Numbers that are no mobile numbers stay.
        TextCase{"TenDigits", "order 1380013800", "order 1380013800"},
        TextCase{"ElevenDigitsNotMobile", "code 12345678901", "code 12345678901"},
        TextCase{"UnixTime", R"({"createTime":1700000000})", R"({"createTime":1700000000})"},
        TextCase{"PartOfALongerNumber", "6222021380013800099", "***"},
        // Real names by their keys, in JSON, in JSON-ish text and in forms; other names stay.
        TextCase{"RealNames", R"({"realName":"张三","userName":"演示员工","systemName":"demo"})",
                 R"({"realName":"***","systemName":"demo","userName":"***"})"},
        TextCase{"RecognisedCard", R"({"name":"李四","sex":"男","cardId":"110101199003078515"})",
                 R"({"cardId":"***","name":"***","sex":"男"})"},
        TextCase{"NumbersAsKeys", R"({"13800138000":{"orders":2},"6222020200112233445":1,"2026":3})",
                 R"({"***":1,"2026":3})"},   // masked keys fall together
        TextCase{"NamesOfThings", R"({"bankName":"招商银行","branchName":"中关村支行","handlerName":"echo"})",
                 R"({"bankName":"招商银行","branchName":"中关村支行","handlerName":"echo"})"},
        TextCase{"BrokenJsonNames", R"({"applierName":"王五","bankAccName":"赵六","status":)",
                 R"({"applierName":"***","bankAccName":"***","status":)"},
        // A merchant's and a shop's name: an individual merchant goes by its legal person's name, and
        // a shop's name often holds its owner's.
        TextCase{"MerchantPeople", R"({"mchName":"王小明","merchantContact":"王丽","merchantName":"丽丽花店","shopName":"小明便利店"})",
                 R"({"mchName":"***","merchantContact":"***","merchantName":"***","shopName":"***"})"},
        TextCase{"IndividualMerchantInAList", R"({"content":[{"merchantId":6001,"merchantName":"王丽","status":1}]})",
                 R"({"content":[{"merchantId":6001,"merchantName":"***","status":1}]})"},
        TextCase{"MerchantNameInAForm", "merchantName=%E7%8E%8B%E4%B8%BD&level=7", "merchantName=***&level=7"},
        TextCase{"PushToken", "deviceId=5a5a5a5a5a5a5a5a&os=ios", "deviceId=***&os=ios"},
        TextCase{"FormNames", "accountName=%E5%BC%A0&linkMan=Li&shop=A", "accountName=***&linkMan=***&shop=A"},
        // Mobiles inside record keys and paths, as the draft and photo lines write them.
        TextCase{"RecordKey", "删除资料柜外的资料1001_15912345678", "删除资料柜外的资料1001_***"},
        TextCase{"PhotoFolder", "成功保存文件/home/d/Documents/1001_15912345678/shopDoor.jpg",
                 "成功保存文件/home/d/Documents/1001_***/shopDoor.jpg"},
        TextCase{"StaffPhoto", "成功保存文件/home/d/Documents/CertificationImage/13700137000identifyFaceImage.png",
                 "成功保存文件/home/d/Documents/CertificationImage/***identifyFaceImage.png"},
        // Device identifiers: under the key the detail request spells "devideId", and wherever a
        // run of 32 or more hex digits stands; a short head of a token stays.
        TextCase{"MisspeltDeviceKey", "mchID=6001&devideId=DEV-7&access_token=MRV-1",
                 "mchID=6001&devideId=***&access_token=***"},
        TextCase{"DeviceIdInText", "Miravo;1.0;x86_64;ab12cd34ef56ab12cd34ef56ab12cd34ef56ab12 sent",
                 "Miravo;1.0;x86_64;*** sent"},
        TextCase{"TokenHead", "deviceToken: 0a1b2c3d...", "deviceToken: 0a1b2c3d..."},
        // Card and identity numbers grouped as the forms show them; dates, times and landlines stay.
        TextCase{"GroupedNumbers", "卡号 6222 0202 0011 2233 445, 证件 110105 1949 1231 002X, 6222-0202-0011-2233",
                 "卡号 ***, 证件 ***, ***"},
        TextCase{"DatesAndLandlines", "2026-12-12 09:05:07 tel 021-12345678 sn 8800 0000 0001 v 1.2.3",
                 "2026-12-12 09:05:07 tel 021-12345678 sn *** v 1.2.3"},
        // What was masked before still is.
        TextCase{"Secrets", "access_token=MRV-1&systemPW=abc", "access_token=***&systemPW=***"},
        TextCase{"CardNumber", "card 6222020200112233445", "card ***"}),
    [](const ::testing::TestParamInfo<TextCase> &info) { return std::string(info.param.name); });

TEST(Redaction, AddressesLoseMobilesAndNamesInTheirQuery)
{
    const QUrl url(QStringLiteral("http://127.0.0.1:8808/Corvella-Miravo/x?realName=%E5%BC%A0&mobile=13800138000&page.pn=1"));
    EXPECT_EQ(redact::url(url), QStringLiteral("http://127.0.0.1:8808/Corvella-Miravo/x?realName=***&mobile=***&page.pn=1"));
}

TEST(Redaction, NestedRepliesAreMaskedAtAnyDepth)
{
    const QJsonObject reply = QJsonDocument::fromJson(R"({"returnCode":0,"result":{"content":[
        {"realName":"张三","mobile":"13800138000","shopName":"张三便利店"},
        {"list":[{"contactName":"李四","tel":"021-12345678","bankName":"招商银行"}]}]}})").object();
    const QString masked = QString::fromUtf8(QJsonDocument(redact::json(reply).toObject()).toJson(QJsonDocument::Compact));
    for (const char *gone : {"张三", "13800138000", "李四"})
        EXPECT_FALSE(masked.contains(QString::fromUtf8(gone))) << gone;
    for (const char *kept : {"招商银行", "021-12345678", "returnCode"})
        EXPECT_TRUE(masked.contains(QString::fromUtf8(kept))) << kept;
}

TEST(Redaction, TheLogLineMasksWhatACallSiteLetThrough)
{
    LogLineFormatter f;
    kit::LogMessage m;
    m.timestamp = QDateTime(QDate(2026, 12, 12), QTime(9, 5, 7, 42));
    m.file = QStringLiteral("LMRequest.cpp");
    m.function = QStringLiteral("requestFinished");
    m.line = 195;
    m.message = QStringLiteral(R"(login reply: {"userName":"演示员工","mobile":"13800138000","proxyLevel":1})");
    EXPECT_EQ(f.formatLogMessage(m), QStringLiteral("2026-12-12 09:05:07:042 [LMRequest.cpp requestFinished] [Line 195] "
                                                    R"(login reply: {"userName":"***","mobile":"***","proxyLevel":1})"));
}

} // namespace
