/*
 * Keeps the server's state from one start to the next: each action file registers named parts,
 * each with a save and a restore function, in one static list. open locks the folder, optionally
 * wipes it, and reads state.json into the registered parts under State's mutex. It copies or
 * renames aside a file it could not fully take, then writes the state once. save collects every
 * part's value under the same mutex, wraps them with kind and version, and writes only when the
 * bytes differ from the last write. Only parts registered before open are restored.
 */
#include "KeptState.h"

#include "DevServer.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSaveFile>
#include <QStringList>

#include <cstdio>
#include <optional>
#include <vector>

namespace dev {
namespace {

// One registered part: its key in the file's parts object and the two functions registerKept was
// given.
struct KeptPart {
    QString name;
    std::function<QJsonValue()> save;
    KeptRestore restore;
};

std::vector<KeptPart> &keptParts()
{
    // A function-local static, so registrations made from other files' static initialisers find
    // the list built whatever order those files are initialised in.
    static std::vector<KeptPart> parts;
    return parts;
}

// Kind and Version are checked by readParts and written by save; a file of any other version
// counts as unreadable and is set aside whole.
const QString Kind = QStringLiteral("miravo-devserver state");
constexpr int Version = 1;

// The parts of a state file, or why there are none.
std::optional<QJsonObject> readParts(const QByteArray &bytes, QString *why)
{
    // Checks run in order (valid JSON, kind, version, parts object) and the first failure alone
    // sets *why; doc.object() gives an empty object for a non-object document, so reading it
    // before the isObject test is harmless.
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        *why = QStringLiteral("not JSON: %1 at byte %2").arg(error.errorString()).arg(error.offset);
        return std::nullopt;
    }
    const QJsonObject top = doc.object();
    if (!doc.isObject() || top.value(QLatin1String("kind")).toString() != Kind) {
        *why = QStringLiteral("not a state file of this server");
        return std::nullopt;
    }
    if (top.value(QLatin1String("version")).toInt() != Version) {
        *why = QStringLiteral("version %1, this server reads %2").arg(top.value(QLatin1String("version")).toInt()).arg(Version);
        return std::nullopt;
    }
    if (!top.value(QLatin1String("parts")).isObject()) {
        *why = QStringLiteral("it has no parts");
        return std::nullopt;
    }
    return top.value(QLatin1String("parts")).toObject();
}

// Where a state file is set aside: beside it, named by the time, never read again.
QString asideName(const QString &stateFile)
{
    // The time runs down to the millisecond, so set-asides made in the same second still get
    // different names.
    return stateFile + QStringLiteral(".damaged-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
}

} // namespace

void registerKept(const QString &name, std::function<QJsonValue()> save, KeptRestore restore)
{
    keptParts().push_back({name, std::move(save), std::move(restore)});
}

void keepDataKey(const QString &key, QJsonValue::Type type)
{
    registerKept(QStringLiteral("data.") + key,
                 [key] { return State::instance().data.value(key); },
                 [key, type](const QJsonValue &value, QStringList &) {
                     // A value of another JSON type is refused and data's entry is left as it was,
                     // so the key keeps its demo value.
                     if (value.type() != type)
                         return false;
                     State::instance().data.insert(key, value);
                     return true;
                 });
}

QString KeptState::stateFile() const { return QDir(dir_).filePath(QStringLiteral("state.json")); }

QString KeptState::uploadDir() const { return QDir(dir_).filePath(QStringLiteral("uploads")); }

bool KeptState::open(const QString &dir, bool fresh)
{
    // Made absolute so stateFile and uploadDir stay right if the working directory changes later.
    dir_ = QDir(dir).absolutePath();
    if (!QDir().mkpath(dir_)) {
        std::fprintf(stderr, "miravo-devserver: cannot make the state folder %s\n", qPrintable(dir_));
        return false;
    }
    // Held in a local until every step succeeds: an early false return destroys it, releasing the
    // lock, and lock_ stays null so isOpen is false and save does nothing.
    auto lock = std::make_unique<QLockFile>(QDir(dir_).filePath(QStringLiteral("state.lock")));
    lock->setStaleLockTime(0);   // a lock is stale only when its process is gone
    // A zero timeout makes tryLock answer at once instead of waiting for the other server.
    if (!lock->tryLock(0)) {
        qint64 pid = 0;
        QString host, app;
        lock->getLockInfo(&pid, &host, &app);
        // LockFailedError means a live process holds the lock; any other error, such as missing
        // rights, gets the general message.
        if (lock->error() == QLockFile::LockFailedError)
            std::fprintf(stderr, "miravo-devserver: the state in %s is in use by another devserver (process %lld); "
                                 "give this one a folder of its own with --state DIR\n", qPrintable(dir_), static_cast<long long>(pid));
        else
            std::fprintf(stderr, "miravo-devserver: cannot lock the state folder %s\n", qPrintable(dir_));
        return false;
    }
    // Wiped before the upload folder is made below, so a fresh start also has an empty uploads
    // folder.
    if (fresh) {
        QFile::remove(stateFile());
        QDir(uploadDir()).removeRecursively();
    }
    if (!QDir().mkpath(uploadDir())) {
        std::fprintf(stderr, "miravo-devserver: cannot make the upload folder %s\n", qPrintable(uploadDir()));
        return false;
    }

    QFile file(stateFile());
    if (file.exists()) {
        QString why;
        std::optional<QJsonObject> parts;
        if (!file.open(QIODevice::ReadOnly))
            why = file.errorString();
        else
            parts = readParts(file.readAll(), &why);
        file.close();
        if (parts) {
            QStringList skipped, dropped;
            // A part this server does not keep (a later server's, a name mistyped by hand) would
            // not be written again.
            QStringList unknown = parts->keys();
            // Names in the file that match no registered part.
            for (const KeptPart &part : keptParts())
                unknown.removeAll(part.name);
            {
                // Restores run with State's mutex held, as KeptRestore requires, so they must not
                // call State methods that lock it again.
                std::lock_guard<std::mutex> guard(State::instance().mutex);
                for (const KeptPart &part : keptParts()) {
                    const QJsonValue value = parts->value(part.name);
                    QStringList droppedHere;
                    // A part absent from the file keeps its demo data and is not counted as
                    // skipped.
                    if (!value.isUndefined() && !part.restore(value, droppedHere))
                        skipped << part.name;
                    for (const QString &entry : std::as_const(droppedHere))
                        dropped << part.name + QStringLiteral(": ") + entry;
                }
            }
            std::printf("state restored from %s (--fresh starts from the demo data)\n", qPrintable(stateFile()));
            if (!skipped.isEmpty())
                std::printf("state parts not of their shape, left at the demo data: %s\n", qPrintable(skipped.join(QStringLiteral(", "))));
            if (!unknown.isEmpty())
                std::printf("state parts this server does not keep, dropped: %s\n", qPrintable(unknown.join(QStringLiteral(", "))));
            for (const QString &entry : std::as_const(dropped))
                std::printf("state entry dropped, %s\n", qPrintable(entry));
            // Only when something was lost is a copy made; a file read in full is simply written
            // over.
            if (!skipped.isEmpty() || !dropped.isEmpty() || !unknown.isEmpty()) {
                // The file is written again below without what was dropped: a copy keeps it whole.
                // Copied rather than renamed, so that a stop before that write still finds it.
                const QString aside = asideName(stateFile());
                if (!QFile::copy(stateFile(), aside)) {
                    std::fprintf(stderr, "miravo-devserver: the state file %s holds what this server cannot read, and no "
                                         "copy of it could be made as %s; move it away or start with --fresh\n",
                                 qPrintable(stateFile()), qPrintable(aside));
                    return false;
                }
                std::printf("state file %s copied aside as %s before it is written again\n", qPrintable(stateFile()),
                            qPrintable(aside));
            }
        } else {
            // Kept for a look, never read again: the next save writes a new state file.
            const QString aside = asideName(stateFile());
            // Reached for a file that could not be opened or failed readParts; renamed, not
            // copied, since nothing of it was taken.
            if (!QFile::rename(stateFile(), aside)) {
                std::fprintf(stderr, "miravo-devserver: the state file %s cannot be read (%s) nor set aside; "
                                     "move it away or start with --fresh\n", qPrintable(stateFile()), qPrintable(why));
                return false;
            }
            std::printf("state file %s was damaged (%s): set aside as %s; starting from the demo data\n",
                        qPrintable(stateFile()), qPrintable(why), qPrintable(aside));
        }
    }
    // Stored only now, after every early return, so the save below is the first that writes.
    lock_ = std::move(lock);
    // written_ is still empty here, so this first save always writes, replacing a damaged or
    // partly read file with the state as restored.
    save();
    return true;
}

void KeptState::save()
{
    if (!lock_)
        return;
    // Serialises concurrent saves, so two threads never write the file at once and written_ always
    // matches what was last committed.
    std::lock_guard<std::mutex> one(saving_);
    QJsonObject parts;
    {
        std::lock_guard<std::mutex> guard(State::instance().mutex);
        for (const KeptPart &part : keptParts()) {
            const QJsonValue value = part.save();
            // A part answering undefined is left out of the file; for example keepDataKey for a
            // key never set, since QJsonObject::value gives undefined for a missing key.
            if (!value.isUndefined())
                parts.insert(part.name, value);
        }
    }
    const QByteArray bytes = QJsonDocument(QJsonObject{{QStringLiteral("kind"), Kind},
                                                       {QStringLiteral("version"), Version},
                                                       {QStringLiteral("parts"), parts}})
                                 .toJson(QJsonDocument::Indented);
    // QJsonObject keeps its keys sorted, so the same state gives the same bytes and an unchanged
    // state skips the write.
    if (bytes == written_)
        return;
    QSaveFile out(stateFile());
    // QSaveFile writes to a temporary file and replaces the state file only on commit; on failure
    // the old file stays and written_ is not updated, so the next save tries again.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        std::fprintf(stderr, "state not written to %s: %s\n", qPrintable(stateFile()), qPrintable(out.errorString()));
        return;
    }
    written_ = bytes;
}

} // namespace dev
