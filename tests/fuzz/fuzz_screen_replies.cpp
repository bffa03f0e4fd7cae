// Fuzzes the replies the app's screens read after the reply checks: the version check (its
// download address must never come out as anything but an http or https address with a host),
// the identity-card recognition and the unsupported-phone report. The first byte picks the reply
// and the checks its request runs with; the rest is the body.
#include "app/OCRModelInfo.h"
#include "core/DictionaryAdditions.h"
#include "core/LogRedaction.h"
#include "core/ReplyCheck.h"
#include "core/ServerReply.h"
#include "platform/UrlOpener.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <cstddef>
#include <cstdint>

namespace {

// Results are folded into an unsigned value so that nothing is optimised away.
volatile quint64 sink;
void use(qint64 v) { sink = sink * 31 + quint64(v); }

void versionCheck(const QJsonObject &reply)
{
    const ServerReply read = readServerReply(reply);
    use(int(read.outcome));
    use(read.errorInfo.size() + read.errorNo.size());
    const QJsonObject result = dictionaryValueForKey(reply, u"result");
    use(intValueForKey(result, u"status"));
    use(stringValueForKey(result, u"lastestVersion").size() + stringValueForKey(result, u"content").size());
    const QUrl address = kit::UrlOpener::webAddress(stringValueForKey(result, u"fileURL", QString()));
    if (!address.isEmpty()) {
        const QString scheme = address.scheme().toLower();
        if (!address.isValid() || address.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
            __builtin_trap();
    }
    use(redact::json(reply).toObject().size());
}

void recognition(const QJsonObject &reply)
{
    if (!readServerReply(reply).succeeded())
        return;
    const QJsonValue value = reply.value(QStringLiteral("result"));
    if (!value.isObject())
        return;
    OCRModelInfo info;
    info.parseInfoWithInfoDictionary(value.toObject());
    use(info.userNameStr().size() + info.userSexStr().size() + info.userNationStr().size()
        + info.userBirthDayStr().size() + info.userAddressStr().size() + info.userIdCardNumberStr().size());
    // What is logged of it holds neither the identity number nor the name.
    const QString logged = QString::fromUtf8(QJsonDocument(redact::json(reply).toObject()).toJson());
    static const QRegularExpression idNumber(QStringLiteral("^[0-9]{12,}[Xx]?$"));
    if (idNumber.match(info.userIdCardNumberStr()).hasMatch() && logged.contains(info.userIdCardNumberStr()))
        __builtin_trap();
    // The name is judged where it stands, as the value under "name": the same text may also be
    // a key or another field's value, which the log keeps.
    const QJsonValue loggedName = redact::json(reply).toObject().value(QStringLiteral("result")).toObject().value(QStringLiteral("name"));
    if (info.userNameStr().size() > 3 && loggedName.toString() == info.userNameStr())
        __builtin_trap();
    info.setClearData();
}

void report(const QJsonObject &reply)
{
    use(intValueForKey(reply, u"status"));
    use(redact::json(reply).toObject().size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const int which = data[0] % 3;
    const QByteArray body(reinterpret_cast<const char *>(data + 1), int(size - 1));
    const LMReplyOutcome out = checkReply(200, body);
    if (!out.passed())
        return 0;
    const QJsonObject reply = out.document.object();
    switch (which) {
    case 0: versionCheck(reply); break;
    case 1: recognition(reply); break;
    default: report(reply); break;
    }
    return 0;
}
