#pragma once
// The server's state kept in a folder (--state DIR) from one start to the next: what it was told
// (members, sessions, prospects, applications, reader bindings, sign-ins, ...) in one JSON file,
// written whole after every request that changed it, and the uploaded photos beside it.
#include <QByteArray>
#include <QJsonValue>
#include <QLockFile>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>

namespace dev {

// A part of the state that is kept under `name`: `save` gives its value, `restore` takes back a
// value read at start (any JSON value: a damaged part must not crash the server) and answers
// false, changing nothing, when the value is not of the part's shape; the part then keeps the
// demo data and the server says so. A part that is a list takes the entries that read and names
// each one it dropped in `dropped` (which entry, and why). Both run with State::mutex held. Each
// action file registers the parts it owns.
using KeptRestore = std::function<bool(const QJsonValue &value, QStringList &dropped)>;
void registerKept(const QString &name, std::function<QJsonValue()> save, KeptRestore restore);
// Keeps State::data's value under `key`, restored when it is of the type given.
void keepDataKey(const QString &key, QJsonValue::Type type);

class KeptState {
public:
    // Takes the folder (made when missing) for this server alone and restores what it holds. With
    // `fresh` the state and uploads kept there are dropped first. A state file that cannot be read
    // is set aside (renamed) and the server starts from the demo data, saying so on stdout. A file
    // that reads but holds a part or an entry this server cannot take is copied aside whole before
    // the state is written again, so that what was dropped can still be looked at. False, with the
    // reason printed, when the folder cannot be used (another server holds it, no rights) or a
    // file to be set aside cannot be.
    bool open(const QString &dir, bool fresh);
    // Writes the state when it changed since it was last written (atomically: the file is either
    // the old state or the new one). Safe to call from any thread.
    void save();

    bool isOpen() const { return lock_ != nullptr; }
    QString stateFile() const;
    QString uploadDir() const;

private:
    QString dir_;
    std::unique_ptr<QLockFile> lock_;
    std::mutex saving_;
    QByteArray written_;
};

} // namespace dev
