#pragma once
// The feedback conversation kept in the sandbox (Library/Feedback/conversation.json): the staff
// member's messages, oldest first, each with its time, written whole as a JSON list. Nothing of
// it leaves the machine.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace kit::feedback {

struct Entry {
    QString text;
    QDateTime time;
};

QString conversationPath();
// The entries the bytes of a conversation file hold: every object with a text; empty when the
// bytes are not a list.
QList<Entry> readConversation(const QByteArray &bytes);
QByteArray conversationBytes(const QList<Entry> &entries);
// The kept conversation (empty when none or unreadable), and keeping one (false when it could not
// be written; the file before it then stays).
QList<Entry> storedConversation();
bool storeConversation(const QList<Entry> &entries);

} // namespace kit::feedback
