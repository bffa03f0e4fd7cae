/*
 * Tests of the small onboarding models built from server replies: banks, business scopes and MCC
 * entries, a region from coordinates, settlement cycle rates, the shop address, and the yuan text
 * of fen amounts. The parsers are fed JSON with wrong types, nulls and missing fields to show what
 * each keeps, skips or defaults to. One test archives a list holding one record of each kind to a
 * file and reads it back, checking class and fields per record.
 */
#include "core/merchants/Amounts.h"
#include "core/merchants/Bank.h"
#include "core/merchants/BusinessScope.h"
#include "core/merchants/CoordinateToCity.h"
#include "core/merchants/MerchantsAddress.h"
#include "core/merchants/SettlementCycleRate.h"
#include "platform/KeyedArchive.h"
#include "platform/Paths.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

// Parses JSON text as an array; text that is not an array gives an empty array.
QJsonArray jsonArray(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).array();
}

// Archives the models to a file and reads them back.
kit::ModelList throughArchive(const kit::ModelList &models)
{
    // Every call writes the same file under the sandbox Documents, replacing the previous one.
    const QString path = QDir(kit::Paths::documents()).filePath(QStringLiteral("models.plist"));
    kit::Error error;
    EXPECT_TRUE(kit::KeyedArchiver::archiveRootObject(models, path, &error)) << error.description().toStdString();
    const auto root = kit::KeyedArchiver::unarchiveObjectWithFile(path, &error);
    EXPECT_TRUE(root.has_value()) << error.description().toStdString();
    // A failed read gives an empty list, so the caller's size check fails rather than indexing
    // into nothing.
    return root ? root->value<kit::ModelList>() : kit::ModelList();
}

} // namespace

TEST(OnboardingModels, BanksFollowTheReplyOrderWithTheirRanks)
{
    // The items mix rank as number, missing, numeric text and non-numeric text, a numeric code, a
    // null name, and one item that is not an object.
    const auto banks = Bank::parseBanksFromRawArray(jsonArray(R"([
        {"bankCode":"102","bankName":"中国工商银行","marketActivitySort":150},
        {"bankCode":"308","bankName":"招商银行"},
        {"bankCode":"403","bankName":"中国邮政储蓄银行","marketActivitySort":"20"},
        "not a bank",
        {"bankCode":105,"bankName":null,"marketActivitySort":"abc"}
    ])"));
    // The string item is dropped; the four objects stay in reply order, not sorted by rank (150,
    // 0, 20, 0).
    ASSERT_EQ(banks.size(), 4);
    // A missing or non-numeric rank becomes 0, numeric text such as "20" is read as a number, a
    // numeric code becomes its text, and a null name becomes an empty string.
    const QList<std::tuple<QString, QString, int>> expected{
        {QStringLiteral("102"), QStringLiteral("中国工商银行"), 150},
        {QStringLiteral("308"), QStringLiteral("招商银行"), 0},
        {QStringLiteral("403"), QStringLiteral("中国邮政储蓄银行"), 20},
        {QStringLiteral("105"), QStringLiteral(""), 0},
    };
    for (int i = 0; i < banks.size(); ++i) {
        EXPECT_EQ(banks[i]->bankCode(), std::get<0>(expected[i])) << i;
        EXPECT_EQ(banks[i]->name(), std::get<1>(expected[i])) << i;
        EXPECT_EQ(banks[i]->sortRank(), std::get<2>(expected[i])) << i;
    }
    EXPECT_TRUE(Bank::parseBanksFromRawArray(QJsonArray()).isEmpty());
}

TEST(OnboardingModels, ScopeGroupAndMccEntriesTakeTheirOwnKeys)
{
    using Source = BusinessScope::Source;
    struct Case {
        const char *what;
        Source source;
        const char *item;
        int scopeId;
        QString codeId;
        QString name;
    };
    // Each source reads its own keys: service scopes take serviceId and serviceName and ignore
    // "code", so codeId stays null; MCC groups take id, code and type; MCC entries take code and
    // descr, with scopeId the code's number.
    const Case cases[] = {
        {"business scope", Source::ServiceScope, R"({"serviceId":"12","serviceName":"宠物医疗","code":"9"})", 12, QString(),
         QStringLiteral("宠物医疗")},
        {"MCC group keeps its code text", Source::MccGroup, R"({"id":3,"code":"03","type":"民生类"})", 3,
         QStringLiteral("03"), QStringLiteral("民生类")},
        {"MCC code text keeps its leading zero", Source::Mcc, R"({"code":"0742","descr":"兽医服务"})", 742,
         QStringLiteral("0742"), QStringLiteral("兽医服务")},
        {"MCC code as a number gets its four digits back", Source::Mcc, R"({"code":742,"descr":"兽医服务"})", 742,
         QStringLiteral("0742"), QStringLiteral("兽医服务")},
        {"MCC code of four digits", Source::Mcc, R"({"code":5812,"descr":"餐馆"})", 5812, QStringLiteral("5812"),
         QStringLiteral("餐馆")},
        {"missing values", Source::MccGroup, R"({"type":null})", 0, QStringLiteral(""), QStringLiteral("")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto entry = BusinessScope::fromReplyItem(QJsonDocument::fromJson(c.item).object(), c.source);
        EXPECT_EQ(entry->scopeId(), c.scopeId);
        EXPECT_EQ(entry->codeId(), c.codeId);
        // EXPECT_EQ treats a null and an empty QString as equal, so null-ness is compared apart: a
        // missing code gives an empty, non-null text.
        EXPECT_EQ(entry->codeId().isNull(), c.codeId.isNull());
        EXPECT_EQ(entry->name(), c.name);
    }
    // The number 7 is not an object and is skipped, so the second entry is the third item.
    const auto list = BusinessScope::parseBusinessScopes(
        jsonArray(R"([{"code":"0742","descr":"兽医服务"}, 7, {"code":"5812","descr":"餐馆"}])"), Source::Mcc);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[1]->codeId(), QStringLiteral("5812"));
}

TEST(OnboardingModels, ARegionIsBuiltOnlyFromAnObjectResult)
{
    // A null, an undefined value, a string (even "null") and an array all give no region.
    for (const QJsonValue &result : {QJsonValue(), QJsonValue(QJsonValue::Undefined), QJsonValue(QStringLiteral("null")),
                                     QJsonValue(QJsonArray{})})
        EXPECT_FALSE(CoordinateToCity::fromResult(result));

    const auto region = CoordinateToCity::fromResult(QJsonDocument::fromJson(
        R"({"provCode":"410000","provName":"河南省","cityCode":410100,"cityName":"郑州市","districtCode":"410105"})").object());
    ASSERT_TRUE(region);
    EXPECT_EQ(region->provCode(), QStringLiteral("410000"));
    EXPECT_EQ(region->provName(), QStringLiteral("河南省"));
    // A numeric city code is kept as its text; the missing district name becomes empty but not
    // null.
    EXPECT_EQ(region->cityCode(), QStringLiteral("410100"));
    EXPECT_EQ(region->cityName(), QStringLiteral("郑州市"));
    EXPECT_EQ(region->districtCode(), QStringLiteral("410105"));
    EXPECT_TRUE(region->districtName().isEmpty());
    EXPECT_FALSE(region->districtName().isNull());
}

TEST(OnboardingModels, SettlementRatesReadTheirIdsFromTexts)
{
    // The second item reads a numeric cyclesID directly, gives 0 for the unreadable rateId "x" and
    // an empty name for null; the null item is dropped.
    const auto rates = SettlementCycleRate::parseSettlementCycleRates(jsonArray(R"([
        {"cyclesID":"1","cyclesName":"1","rateId":"3","rateName":"0.60%"},
        {"cyclesID":2,"cyclesName":"7","rateId":"x","rateName":null},
        null
    ])"));
    ASSERT_EQ(rates.size(), 2);
    EXPECT_EQ(rates[0]->cyclesID(), 1);
    EXPECT_EQ(rates[0]->cyclesName(), QStringLiteral("1"));
    EXPECT_EQ(rates[0]->rateId(), 3);
    EXPECT_EQ(rates[0]->name(), QStringLiteral("0.60%"));
    EXPECT_EQ(rates[1]->cyclesID(), 2);
    EXPECT_EQ(rates[1]->rateId(), 0);
    EXPECT_EQ(rates[1]->name(), QStringLiteral(""));
}

TEST(OnboardingModels, EverySmallRecordRoundTripsThroughAnArchive)
{
    auto address = MerchantsAddress::create();
    address->setCountyCode(QStringLiteral("410105"));
    address->setCountyName(QStringLiteral("河南省郑州市金水区"));
    // Setting a null string keeps the property null; the check after the round trip shows the
    // archive keeps it null too.
    address->setDetailAddress(QString());   // never set: stays null
    auto bank = Bank::create();
    bank->setBankCode(QStringLiteral("102"));
    bank->setName(QStringLiteral("中国工商银行"));
    bank->setSortRank(150);
    auto scope = BusinessScope::fromReplyItem(QJsonDocument::fromJson(R"({"code":"0742","descr":"兽医服务"})").object(),
                                              BusinessScope::Source::Mcc);
    auto region = CoordinateToCity::fromResult(QJsonDocument::fromJson(
        R"({"provCode":"500000","provName":"重庆市","cityCode":"500100","cityName":"市辖区","districtCode":"500103","districtName":"渝中区"})").object());
    auto rate = SettlementCycleRate::fromReplyItem(QJsonDocument::fromJson(R"({"cyclesID":"1","cyclesName":"1","rateId":"3","rateName":"0.60%"})").object());
    // One record of each kind in a single list, so the archive must restore each one by its class.
    const kit::ModelList models{address, bank, scope, region, rate};

    const kit::ModelList back = throughArchive(models);
    ASSERT_EQ(back.size(), models.size());
    for (int i = 0; i < models.size(); ++i) {
        ASSERT_TRUE(back[i]) << i;
        // The class name is compared first, so a wrong type shows up before the field comparison.
        EXPECT_EQ(back[i]->className(), models[i]->className());
        EXPECT_TRUE(back[i]->isEqual(*models[i])) << models[i]->className().toStdString();
    }
    EXPECT_TRUE(std::dynamic_pointer_cast<MerchantsAddress>(back[0])->detailAddress().isNull());
    // The MCC code keeps its leading zero through the archive.
    EXPECT_EQ(std::dynamic_pointer_cast<BusinessScope>(back[2])->codeId(), QStringLiteral("0742"));
}

TEST(Amounts, FenAreWrittenAsYuanExactly)
{
    struct Case {
        QJsonValue value;
        QString text;
    };
    // Fen amounts, as text or number, are divided by 100 and grouped by commas, trailing zeros are
    // dropped and whole yuan get no decimal point: 12340 gives "123.4", 100000 gives "1,000", -250
    // gives "-2.5".
    const Case cases[] = {
        {QStringLiteral("5000000"), QStringLiteral("50,000")},
        {5000000, QStringLiteral("50,000")},
        {QStringLiteral("12345"), QStringLiteral("123.45")},
        {QStringLiteral("12340"), QStringLiteral("123.4")},
        {QStringLiteral("5"), QStringLiteral("0.05")},
        {QStringLiteral("0"), QStringLiteral("0")},
        {QStringLiteral("100"), QStringLiteral("1")},
        {QStringLiteral("99999"), QStringLiteral("999.99")},
        {QStringLiteral("100000"), QStringLiteral("1,000")},
        // Beyond what a 32-bit float holds: every fen stays.
        {QStringLiteral("1677721601"), QStringLiteral("16,777,216.01")},
        {QStringLiteral("2000000001"), QStringLiteral("20,000,000.01")},
        {QStringLiteral("123456789012345"), QStringLiteral("1,234,567,890,123.45")},
        {QStringLiteral("-250"), QStringLiteral("-2.5")},
        {QStringLiteral("  300元"), QStringLiteral("3")},
        {QStringLiteral("abc"), QStringLiteral("0")},
        {QJsonValue(), QStringLiteral("0")},
        {QJsonValue(QJsonValue::Undefined), QStringLiteral("0")},
    };
    // Leading spaces and a trailing non-digit suffix are ignored ("  300元" is 300 fen); unreadable
    // text, null and undefined give 0.
    for (const Case &c : cases)
        EXPECT_EQ(yuanTextFromFen(fenAmount(c.value)), c.text) << QJsonDocument(QJsonArray{c.value}).toJson().toStdString();
    // The smallest qint64 must still come out exact to the fen, sign included.
    EXPECT_EQ(yuanTextFromFen(std::numeric_limits<qint64>::min()), QStringLiteral("-92,233,720,368,547,758.08"));
}
