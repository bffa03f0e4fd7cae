// Fuzzes the readers of the files the app keeps: keyed archives (the message and bulletin caches,
// the draft index and the reference lists among them), the user defaults and the object cache
// with the application records it holds. The first byte picks the reader; the rest is the
// damaged file. Each must answer with an error or an empty store, never crash.
#include "core/merchants/Bank.h"
#include "core/merchants/BusinessScope.h"
#include "core/merchants/DraftModel.h"
#include "core/merchants/MerchantsAddress.h"
#include "core/merchants/MerchantsInfo.h"
#include "core/messages/LMMessageModel.h"
#include "core/messages/LumioTabloidModel.h"
#include "core/refdata/CardBin.h"
#include "platform/KeyedArchive.h"
#include "platform/ObjectCache.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

namespace {

QTemporaryDir *folder = nullptr;

QString writeFile(const QString &name, const QByteArray &bytes)
{
    const QString path = QDir(folder->path()).filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        __builtin_trap();
    f.write(bytes);
    return path;
}

// Everything the screens read from a record that came back from the cache: the fields kept in an
// archive form of their own (address, upload states, audit and opened marks) and the paths
// derived from the key.
void readRecord(MerchantsInfo &record)
{
    if (const auto address = record.merchantShopAddress())
        (void)address->countyCode();
    for (int i = -1; i <= 16; ++i) {
        (void)record.imageUploadStatusForImage(i);
        (void)record.backImagePath(i);
        (void)record.imageSource(i);
    }
    for (int key = 0; key <= 42; ++key) {
        (void)record.auditStatusForKey(key);
        (void)record.errorClickedForKey(key);
    }
    (void)record.errorClickedDic();
    (void)record.merchantsImageFileFolder();
    (void)record.localImagePath(0);
    (void)record.contractSignImagePath();
    (void)record.copy();
}

void archive(const QByteArray &bytes)
{
    kit::Error error;
    const auto root = kit::KeyedArchiver::unarchiveData(bytes, &error);
    if (!root && error.isNull())
        __builtin_trap();   // a refusal always says why
    if (root) {
        // What was read can be written again.
        (void)kit::KeyedArchiver::archivedData(*root);
    }
    const QString path = writeFile(QStringLiteral("messageList.plist"), bytes);
    kit::Error listError;
    const auto messages = kit::KeyedArchiver::unarchiveListWithFile<LMMessageModel>(path, &listError);
    if (!messages && listError.isNull())
        __builtin_trap();
    if (messages)
        for (const auto &m : *messages)
            if (!m)
                __builtin_trap();
    (void)kit::KeyedArchiver::unarchiveListWithFile<LumioTabloidModel>(path);
    (void)kit::KeyedArchiver::unarchiveModelWithFile<LMMessageModel>(path);

    // The draft index and the reference lists kept as files: a list of one class or an error.
    const auto drafts = kit::KeyedArchiver::unarchiveListWithFile<DraftModel>(path);
    if (drafts)
        for (const auto &d : *drafts) {
            if (!d)
                __builtin_trap();
            (void)d->status();
            (void)d->account();
        }
    if (const auto scopes = kit::KeyedArchiver::unarchiveListWithFile<BusinessScope>(path))
        for (const auto &s : *scopes)
            if (!s)
                __builtin_trap();
    if (const auto banks = kit::KeyedArchiver::unarchiveListWithFile<Bank>(path))
        for (const auto &b : *banks)
            if (!b)
                __builtin_trap();
    if (const auto bins = kit::KeyedArchiver::unarchiveListWithFile<CardBin>(path))
        for (const auto &b : *bins)
            if (!b)
                __builtin_trap();
    if (const auto record = kit::KeyedArchiver::unarchiveModelWithFile<MerchantsInfo>(path))
        readRecord(*record);
}

void defaults(const QByteArray &bytes)
{
    const QString path = writeFile(QStringLiteral("app.defaults"), bytes);
    kit::UserDefaults d(path);
    for (const QString &key : d.allKeys()) {
        (void)d.boolForKey(key);
        (void)d.integerForKey(key);
        (void)d.stringForKey(key);
        (void)d.dateForKey(key);
        (void)d.arrayForKey(key);
        (void)d.dictionaryForKey(key);
    }
}

void cache(const QByteArray &bytes)
{
    const QString cacheFolder = QDir(folder->path()).filePath(QStringLiteral("ObjectCache"));
    kit::ObjectCache cache(cacheFolder);
    const QString key = QStringLiteral("record_13800138000");
    // An entry file in place, then its bytes replaced by the damaged ones.
    if (!cache.setObject(QVariant(QStringLiteral("x")), key, 60))
        __builtin_trap();
    const QStringList files = QDir(cacheFolder).entryList(QDir::Files);
    if (files.size() != 1)
        __builtin_trap();
    QFile f(QDir(cacheFolder).filePath(files.first()));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        __builtin_trap();
    f.write(bytes);
    f.close();
    (void)cache.objectForKey(key);
    (void)cache.hasCacheForKey(key);
    (void)cache.modelListForKey<LMMessageModel>(key);
    (void)cache.isDamagedForKey(key);
    if (const auto record = cache.modelForKey<MerchantsInfo>(key))
        readRecord(*record);
    cache.clearCache();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    folder = new QTemporaryDir;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), int(size - 1));
    switch (data[0] % 3) {
    case 0: archive(bytes); break;
    case 1: defaults(bytes); break;
    default: cache(bytes); break;
    }
    return 0;
}
