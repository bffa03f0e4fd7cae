/*
 * Finds a card number's bank in the BIN table and builds that table. cardBinFromCardNumber loads
 * the packaged table under tableMutex, registers a sandbox reset hook that drops it, copies the
 * list out of the lock and scans it in order. parseFromJson turns a JSON array into entries,
 * keeping only BIN parts longer than two characters, and archives them to the given path.
 */
#include "core/refdata/CardBin.h"

#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Sandbox.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>

namespace {
// tableMutex guards heldTable; nullopt means the table is not loaded yet or the last load failed.
QMutex tableMutex;
std::optional<QList<std::shared_ptr<CardBin>>> heldTable;

const QString kTableName = QStringLiteral("cardBin.plist");
} // namespace

std::shared_ptr<CardBin> CardBin::cardBinFromCardNumber(const QString &cardNumber)
{
    QList<std::shared_ptr<CardBin>> table;
    {
        QMutexLocker lock(&tableMutex);
        if (!heldTable) {
            // The static initializer runs once per process, so the reset hook is added once even
            // though the load itself may be retried.
            static const bool hooked = [] {
                // A new sandbox (tests) starts without a held table.
                kit::Sandbox::addResetHook([] {
                    QMutexLocker l(&tableMutex);
                    heldTable.reset();
                });
                return true;
            }();
            (void)hooked;
            // A failed load stores nullopt again, so the next lookup tries the file again.
            heldTable = loadCardBin();
        }
        if (!heldTable)
            return nullptr;
        // The list is copied while locked, so the scan runs without the lock and a sandbox reset
        // meanwhile does not disturb this lookup.
        table = *heldTable;
    }
    // The first entry in table order wins: with "621" in an earlier entry and "6214" in a later
    // one, "6214..." goes to the earlier bank.
    for (const auto &entry : table) {
        if (entry && entry->matchCardNumber(cardNumber))
            return entry;
    }
    return nullptr;
}

std::optional<QList<std::shared_ptr<CardBin>>> CardBin::loadCardBin()
{
    const QString path = kit::Paths::bundleFile(kTableName);
    // A file absent from the package gives nullopt without a log line; only an unreadable archive
    // is logged.
    if (path.isEmpty())
        return std::nullopt;
    kit::Error error;
    auto table = kit::KeyedArchiver::unarchiveListWithFile<CardBin>(path, &error);
    if (!table)
        KIT_LOG_WARN("cannot read %1: %2", path, error.description());
    return table;
}

bool CardBin::matchCardNumber(const QString &cardNumber) const
{
    for (const QString &bin : binNumbers_) {
        // An empty BIN would prefix every number; the builder never writes one.
        if (!bin.isEmpty() && cardNumber.startsWith(bin))
            return true;
    }
    return false;
}

bool CardBin::parseFromJson()
{
    const QString path = kit::Paths::bundleFile(QStringLiteral("data/card_bin.json"));
    if (path.isEmpty()) {
        KIT_LOG_ERROR("card_bin.json is not in the app package");
        return false;
    }
    QString error;
    // The table is written to the documents folder, not into the package, where loadCardBin reads
    // it.
    if (!parseFromJson(path, kit::Paths::documents() + QLatin1Char('/') + kTableName, &error)) {
        KIT_LOG_ERROR("%1", error);
        return false;
    }
    return true;
}

bool CardBin::parseFromJson(const QString &jsonPath, const QString &tablePath, QString *error)
{
    QFile file(jsonPath);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read %1: %2").arg(jsonPath, file.errorString());
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (!doc.isArray()) {
        if (error)
            *error = QStringLiteral("%1 is not a JSON array: %2").arg(jsonPath, parseError.errorString());
        return false;
    }
    QList<std::shared_ptr<CardBin>> table;
    for (const QJsonValue &v : doc.array()) {
        // A non-object element becomes an empty object, which still adds an entry with empty names
        // and no BINs.
        const QJsonObject o = v.toObject();
        auto entry = CardBin::create();
        entry->setBankName(o.value(QLatin1String("bankName")).toString());
        entry->setBankCode(o.value(QLatin1String("bankCode")).toString());
        QStringList bins;
        // For example, "621;62;6214;" keeps "621" and "6214"; "62" and the empty part after the
        // last ";" are dropped.
        for (const QString &part : o.value(QLatin1String("binNum")).toString().split(QLatin1Char(';'))) {
            if (part.size() > 2)
                bins.append(part);
        }
        entry->setBinNumbers(bins);
        table.append(entry);
    }
    kit::Error archiveError;
    // The whole table is archived in one write; on failure only the error text tells the caller
    // why.
    if (!kit::KeyedArchiver::archiveRootObject(kit::KeyedArchiver::toModelList(table), tablePath, &archiveError)) {
        if (error)
            *error = QStringLiteral("cannot write %1: %2").arg(tablePath, archiveError.description());
        return false;
    }
    return true;
}
