// Fuzzes the readers of the files the app takes as they are at start: the region store
// (cityData.sqlite, an SQLite file) with the walk the region pickers make through it, the region
// list it is imported from (cityCode.json), the settings file (miravo.ini) with the values read
// from it at start, the feedback conversation (conversation.json) and the NMEA log the locator
// replays. The first byte picks the file; the rest is its damaged content. A damaged file must be
// refused or read as what it holds, never crash.
#include "core/refdata/CityDataManager.h"
#include "core/refdata/ManagedObjectContext.h"
#include "core/refdata/Region.h"
#include "core/LocationManager.h"
#include "platform/Config.h"
#include "platform/FeedbackConversation.h"
#include "platform/Sandbox.h"
#include "platform/maps/PositionSource.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGeoCoordinate>
#include <QStringList>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

namespace {

QTemporaryDir *folder = nullptr;
QString sandboxHome;
int fileNumber = 0;

// Each input gets a file of its own: SQLite and the settings reader keep state per path.
QString writeFile(const QString &suffix, const QByteArray &bytes)
{
    const QString path = QDir(folder->path()).filePath(QStringLiteral("f%1.%2").arg(++fileNumber).arg(suffix));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        __builtin_trap();
    f.write(bytes);
    return path;
}

// What the region pickers and the address lines read: provinces, their cities and counties, the
// letter index of each level, and each object's way back up. Bounded, so that a store of many
// rows costs the fuzzer no more than a small one.
void walk(const std::shared_ptr<ManagedObjectContext> &context)
{
    const auto provinces = Province::findAllObjectsInManagedObjectContext(context);
    if (!provinces)
        return;
    for (const Province &p : provinces->mid(0, 4)) {
        (void)p.fullPinyin();
        const QStringList letters = p.citySectionIndexTitles();
        for (const QString &letter : letters.mid(0, 2))
            (void)p.citiesWithFirstLetter(letter);
        for (const City &c : p.cities().mid(0, 4)) {
            (void)c.province();
            const QStringList countyLetters = c.countySectionIndexTitles();
            for (const QString &letter : countyLetters.mid(0, 2))
                (void)c.countiesWithFirstLetter(letter);
            for (const County &k : c.counties().mid(0, 4)) {
                (void)k.code();
                (void)k.fullPinyin();
                if (const auto owner = k.city())
                    (void)owner->province();
            }
        }
    }
    if (const auto counties = County::findAllObjectsInManagedObjectContext(context))
        for (const County &k : counties->mid(0, 8))
            if (const auto c = k.city())
                (void)c->name();
    (void)County::findAnObjectWithPredicate(Predicate::equals(QStringLiteral("code"), QStringLiteral("110101")), context);
    (void)City::findAllObjectsWithPredicate(Predicate::beginsWith(QStringLiteral("name"), QStringLiteral("北")),
                                            {Province::fullPinyinSort()}, context);
}

void regionStore(const QByteArray &bytes)
{
    const QString path = writeFile(QStringLiteral("sqlite"), bytes);
    {
        QString error;
        const auto context = ManagedObjectContext::openStore(path, &error);
        if (!context && error.isEmpty())
            __builtin_trap();   // a refusal always says why
        if (context)
            walk(context);
    }
    QFile::remove(path);
}

void regionList(const QByteArray &bytes)
{
    const QString json = writeFile(QStringLiteral("json"), bytes);
    const QString store = QDir(folder->path()).filePath(QStringLiteral("import%1.sqlite").arg(fileNumber));
    {
        const auto context = ManagedObjectContext::createStore(store);
        if (!context)
            __builtin_trap();
        if (CityDataManager::parseJSONDataToCoreData(json, context))
            walk(context);
    }
    QFile::remove(json);
    QFile::remove(store);
}

void settings(const QByteArray &bytes)
{
    const QString path = writeFile(QStringLiteral("ini"), bytes);
    kit::Config::setFile(path);
    static const char *const keys[] = {
        "server/baseUrl", "server/newsBaseUrl", "server/smsBaseUrl", "location/enabled", "location/fixed",
        "location/nmeaFile", "log/level", "log/file", "keychain/timeout", "network/caBundle", "screen/height",
        "web/bridgeHosts", "urlOpener/schemes", "service/hotline",
    };
    for (const char *key : keys)
        (void)kit::Config::string(QString::fromLatin1(key));
    (void)kit::Config::serverBaseUrl();
    QGeoCoordinate fixed;
    if (kit::PositionSource::parseFixed(kit::Config::value(QStringLiteral("location/fixed")), &fixed) && !fixed.isValid())
        __builtin_trap();
    (void)kit::PositionSource::enabledBySettings();
    (void)kit::PositionSource::configured();
    kit::Config::setFile(QDir(folder->path()).filePath(QStringLiteral("none.ini")));
    QFile::remove(path);
}

// The conversation as the feedback screen reads it from the sandbox. Every message read has its
// text, and the conversation written back reads as the same messages.
void conversation(const QByteArray &bytes)
{
    const QString path = kit::feedback::conversationPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        __builtin_trap();
    f.write(bytes);
    f.close();
    const QList<kit::feedback::Entry> entries = kit::feedback::storedConversation();
    for (const kit::feedback::Entry &e : entries)
        if (e.text.isEmpty())
            __builtin_trap();
    const QList<kit::feedback::Entry> again = kit::feedback::readConversation(kit::feedback::conversationBytes(entries));
    if (again.size() != entries.size())
        __builtin_trap();
    for (qsizetype i = 0; i < entries.size(); ++i)
        if (again[i].text != entries[i].text || again[i].time.isValid() != entries[i].time.isValid())
            __builtin_trap();
    QFile::remove(path);
}

// The NMEA log as the locator replays it: the position source the settings name, started for a
// fix and given a bounded number of turns of the event loop. A fix taken is a place on the globe.
void nmeaLog(const QByteArray &bytes)
{
    const QString log = writeFile(QStringLiteral("nmea"), bytes);
    const QString ini = writeFile(QStringLiteral("ini"), QByteArray("[location]\nnmeaFile=") + QFile::encodeName(log) + '\n');
    kit::Config::setFile(ini);
    LocationManager *manager = LocationManager::sharedLocationManager();
    manager->updateLocation();
    for (int i = 0; i < 6; ++i)
        QCoreApplication::processEvents();
    const LocationCoordinate2D c = manager->latestCoordinate();
    if ((c.latitude != 0 || c.longitude != 0) && !QGeoCoordinate(c.latitude, c.longitude).isValid())
        __builtin_trap();
    // The next input starts from no fix and no running source.
    kit::Sandbox::reset(sandboxHome);
    kit::Config::setFile(QDir(folder->path()).filePath(QStringLiteral("none.ini")));
    QFile::remove(log);
    QFile::remove(ini);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    folder = new QTemporaryDir;
    sandboxHome = QDir(folder->path()).filePath(QStringLiteral("home"));
    kit::Sandbox::reset(sandboxHome);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), int(size - 1));
    switch (data[0] % 5) {
    case 0: regionStore(bytes); break;
    case 1: regionList(bytes); break;
    case 2: settings(bytes); break;
    case 3: conversation(bytes); break;
    default: nmeaLog(bytes); break;
    }
    return 0;
}
