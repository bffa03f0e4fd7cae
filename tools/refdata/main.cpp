// Builds the generated reference data of the app package from the committed JSON sources:
//
//   refdata_builder regions <cityCode.json> <cityData.sqlite>    the region store (the importer)
//   refdata_builder card-bins <card_bin.json> <cardBin.plist>    the card-BIN table (the builder)
//   refdata_builder business-scopes <business_scope.json> <businessScope.plist>
//                                                                the business scopes a prospect is
//                                                                named by until the server's list is loaded
//   refdata_builder banks <banks.json> <banklist.plist>          the supported banks the bank picker
//                                                                offers until the server's list is
//                                                                loaded (the local server's own data)
//
// Each output is written beside its final name and moved into place only when complete.
#include "core/merchants/Bank.h"
#include "core/merchants/BusinessScope.h"
#include "core/refdata/CardBin.h"
#include "core/refdata/CityDataManager.h"
#include "core/refdata/ManagedObjectContext.h"
#include "core/refdata/Region.h"

#include "platform/Log.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTextStream>
#include <memory>

namespace {

int fail(const QString &message)
{
    QTextStream(stderr) << "refdata_builder: " << message << '\n';
    return 1;
}

bool moveIntoPlace(const QString &from, const QString &to)
{
    QFile::remove(to);
    return QFile::rename(from, to);
}

int buildRegions(const QString &json, const QString &out)
{
    const QString partial = out + QStringLiteral(".part");
    {
        QString error;
        auto context = ManagedObjectContext::createStore(partial, &error);
        if (!context)
            return fail(QStringLiteral("cannot create %1: %2").arg(partial, error));
        if (!CityDataManager::parseJSONDataToCoreData(json, context))
            return fail(QStringLiteral("cannot import %1").arg(json));
        const auto provinces = Province::findAllObjectsInManagedObjectContext(context).value_or(QList<Province>());
        const auto cities = City::findAllObjectsInManagedObjectContext(context).value_or(QList<City>());
        const auto counties = County::findAllObjectsInManagedObjectContext(context).value_or(QList<County>());
        if (provinces.isEmpty() || cities.isEmpty() || counties.isEmpty())
            return fail(QStringLiteral("%1 holds no regions").arg(json));
        QTextStream(stdout) << "cityData.sqlite: " << provinces.size() << " provinces, " << cities.size()
                            << " cities, " << counties.size() << " counties\n";
    }
    if (!moveIntoPlace(partial, out))
        return fail(QStringLiteral("cannot move %1 into place").arg(out));
    return 0;
}

int buildCardBins(const QString &json, const QString &out)
{
    QString error;
    if (!CardBin::parseFromJson(json, out, &error))
        return fail(error);
    kit::Error readError;
    const auto table = kit::KeyedArchiver::unarchiveListWithFile<CardBin>(out, &readError);
    if (!table || table->isEmpty())
        return fail(QStringLiteral("%1 cannot be read back: %2").arg(out, readError.description()));
    QTextStream(stdout) << "cardBin.plist: " << table->size() << " banks\n";
    return 0;
}

// The list as the server sends it (serviceId, serviceName), archived as the scope picker writes it.
int buildBusinessScopes(const QString &json, const QString &out)
{
    QFile file(json);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1").arg(json));
    const BusinessScope::List scopes = BusinessScope::parseBusinessScopes(QJsonDocument::fromJson(file.readAll()).array(),
                                                                         BusinessScope::Source::ServiceScope);
    if (scopes.isEmpty())
        return fail(QStringLiteral("%1 holds no business scopes").arg(json));
    kit::Error error;
    if (!kit::KeyedArchiver::archiveRootObject(kit::KeyedArchiver::toModelList(scopes), out, &error))
        return fail(QStringLiteral("cannot write %1: %2").arg(out, error.description()));
    QTextStream(stdout) << "businessScope.plist: " << scopes.size() << " scopes\n";
    return 0;
}

// The banks as bank_list sends them (bankCode, bankName, marketActivitySort), archived as the bank
// list is saved when the server's list arrives.
int buildBanks(const QString &json, const QString &out)
{
    QFile file(json);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1").arg(json));
    const Bank::List banks = Bank::parseBanksFromRawArray(QJsonDocument::fromJson(file.readAll()).array());
    if (banks.isEmpty())
        return fail(QStringLiteral("%1 holds no banks").arg(json));
    kit::Error error;
    if (!kit::KeyedArchiver::archiveRootObject(kit::KeyedArchiver::toModelList(banks), out, &error))
        return fail(QStringLiteral("cannot write %1: %2").arg(out, error.description()));
    QTextStream(stdout) << "banklist.plist: " << banks.size() << " banks\n";
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    kit::Log::setLevel(kit::LogLevel::Error);
    kit::Log::addSink(std::make_shared<kit::StderrLogSink>());
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QLatin1String("regions"))
        return buildRegions(args[2], args[3]);
    if (args.size() == 4 && args[1] == QLatin1String("card-bins"))
        return buildCardBins(args[2], args[3]);
    if (args.size() == 4 && args[1] == QLatin1String("business-scopes"))
        return buildBusinessScopes(args[2], args[3]);
    if (args.size() == 4 && args[1] == QLatin1String("banks"))
        return buildBanks(args[2], args[3]);
    return fail(QStringLiteral("usage: refdata_builder regions|card-bins|business-scopes|banks <input.json> <output>"));
}
