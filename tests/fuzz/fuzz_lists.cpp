// Fuzzes the message and bulletin list replies as the message centre reads them: the reply checks,
// the page's rows into models, and the models through the cache file's archive and back, which
// must give the same models whatever the rows held.
#include "core/DictionaryAdditions.h"
#include "core/ReplyCheck.h"
#include "core/messages/LMMessageModel.h"
#include "core/messages/LumioTabloidModel.h"
#include "platform/KeyedArchive.h"

#include <QJsonArray>
#include <QJsonObject>
#include <cstddef>
#include <cstdint>

namespace {

template <class T>
void roundTrip(const QList<std::shared_ptr<T>> &models)
{
    const std::optional<QByteArray> bytes = kit::KeyedArchiver::archivedData(kit::KeyedArchiver::toModelList(models));
    if (!bytes)
        __builtin_trap();   // every parsed model can be cached
    kit::Error error;
    const std::optional<QVariant> back = kit::KeyedArchiver::unarchiveData(*bytes, &error);
    if (!back || !back->canConvert<kit::ModelList>())
        __builtin_trap();
    const kit::ModelList list = back->value<kit::ModelList>();
    if (list.size() != models.size())
        __builtin_trap();
    for (qsizetype i = 0; i < list.size(); ++i)
        if (!list.at(i) || !list.at(i)->isEqual(*models.at(i)))
            __builtin_trap();   // the cache gives back what it was given
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), int(size));
    const LMReplyOutcome out = checkReply(200, body);
    if (!out.passed())
        return 0;
    const QJsonObject reply = out.document.object();
    const QJsonObject result = dictionaryValueForKey(reply, u"result");
    (void)intValueForKey(result, u"totalPages");

    const LMMessageModel::List messages = LMMessageModel::parseMessagesFromRawArray(arrayValueForKey(result, u"content"));
    for (const auto &m : messages)
        if (!m || m->hasBeenRead())
            __builtin_trap();   // arriving messages are unread
    roundTrip(messages);

    const LumioTabloidModel::List bulletins = LumioTabloidModel::parseMessagesFromRawArray(arrayValueForKey(result, u"newsList"));
    roundTrip(bulletins);
    // A page whose rows stand at the top level.
    roundTrip(LMMessageModel::parseMessagesFromRawArray(out.document.array()));
    return 0;
}
