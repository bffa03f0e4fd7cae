// Fuzzes the readers of the files the app keeps: keyed archives (the message and bulletin caches
// among them), the user defaults and the object cache. The first byte picks the reader; the rest
// is the damaged file. Each must answer with an error or an empty store, never crash.
#include "core/messages/LMMessageModel.h"
#include "core/messages/LumioTabloidModel.h"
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
