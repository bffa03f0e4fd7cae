/*
 * Reads and writes the feedback conversation as one compact JSON array of text and time objects.
 * storeConversation replaces the whole file with an atomic write, and storedConversation reads it
 * back through readConversation.
 */
#include "platform/FeedbackConversation.h"

#include "platform/AtomicFile.h"
#include "platform/Log.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace kit::feedback {

QString conversationPath()
{
    return QDir(Paths::library()).filePath(QStringLiteral("Feedback/conversation.json"));
}

QList<Entry> readConversation(const QByteArray &bytes)
{
    QList<Entry> out;
    // Bytes that are not JSON, or JSON that is not an array, give an empty array and so an empty
    // list.
    const QJsonArray items = QJsonDocument::fromJson(bytes).array();
    for (const QJsonValue &v : items) {
        const QJsonObject o = v.toObject();
        const QString text = o.value(QStringLiteral("text")).toString();
        // Entries without text are dropped; an unreadable time still keeps its entry, with an
        // invalid date.
        if (!text.isEmpty())
            out.append({text, QDateTime::fromString(o.value(QStringLiteral("time")).toString(), Qt::ISODate)});
    }
    return out;
}

QByteArray conversationBytes(const QList<Entry> &entries)
{
    QJsonArray items;
    for (const Entry &e : entries)
        items.append(QJsonObject{{QStringLiteral("text"), e.text}, {QStringLiteral("time"), e.time.toString(Qt::ISODate)}});
    return QJsonDocument(items).toJson(QJsonDocument::Compact);
}

QList<Entry> storedConversation()
{
    QFile file(conversationPath());
    // A missing file reads as an empty conversation.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return readConversation(file.readAll());
}

bool storeConversation(const QList<Entry> &entries)
{
    QString why;
    if (!writeFileAtomically(conversationPath(), conversationBytes(entries), &why)) {
        KIT_LOG_ERROR("feedback conversation not kept: %1", why);
        return false;
    }
    return true;
}

} // namespace kit::feedback
