// Fuzzes the reply checks of LMRequest and the typed getters over whatever the checks let through,
// as every screen reads a reply: the envelope, then the rows of `result`.
#include "core/DictionaryAdditions.h"
#include "core/LogRedaction.h"
#include "core/ReplyCheck.h"
#include "core/ServerReply.h"

#include <QJsonArray>
#include <QJsonObject>
#include <cstddef>
#include <cstdint>

namespace {

// Results are folded into an unsigned value so that nothing is optimised away.
volatile quint64 sink;
void use(qint64 v) { sink = sink * 31 + quint64(v); }

void readAll(const QJsonObject &o, int depth);

void readValue(const QJsonValue &v, int depth)
{
    use(boolValue(v));
    use(intValue(v, 7));
    use(longLongValue(v));
    use(qint64(doubleValue(v, 0.5) != 0));
    use(stringValue(v).size());
    use(stringValue(v, QString()).isNull());
    use(timeValue(v, -1));
    const QVariant var = v.toVariant();
    use(intValue(var));
    use(stringValue(var).size());
    use(timeValue(var));
    use(longLongValue(var));
    use(boolValue(var));
    use(qint64(doubleValue(var) > 0));
    if (depth < 8) {
        if (v.isObject())
            readAll(v.toObject(), depth + 1);
        else if (v.isArray())
            for (const QJsonValue &e : v.toArray())
                readValue(e, depth + 1);
    }
}

void readAll(const QJsonObject &o, int depth)
{
    for (auto it = o.begin(); it != o.end(); ++it) {
        const QString key = it.key();
        use(intValueForKey(o, key));
        use(stringValueForKey(o, key).size());
        use(timeValueForKey(o, key));
        use(dictionaryValueForKey(o, key).size());
        use(arrayValueForKey(o, key).size());
        readValue(it.value(), depth);
    }
    const QVariantMap map = o.toVariantMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        use(intValueForKey(map, it.key()));
        use(dictionaryValueForKey(map, it.key()).size());
        use(arrayValueForKey(map, it.key()).size());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte switches the four checks and picks the HTTP status; the rest is the body.
    const uint8_t flags = data[0];
    LMReplyChecks checks;
    checks.checkResponseHttpStatusCodeIs200 = flags & 1;
    checks.checkResponseDataLength = !(flags & 2);
    checks.checkResponseDataJSONData = !(flags & 4);
    checks.checkSessionTimeout = !(flags & 8);
    const int status = (flags & 16) ? 500 : 200;
    const QByteArray body(reinterpret_cast<const char *>(data + 1), int(size - 1));

    const LMReplyOutcome out = checkReply(status, body, checks);
    if (out.error.code == LMNetworkRequestErrorSessionTimeout && out.error.userInfo.isEmpty() && !out.document.object().isEmpty())
        __builtin_trap();   // an expiry must carry the reply
    const QJsonObject reply = out.document.object();
    const ServerReply read = readServerReply(reply, out.error);
    if (read.succeeded() && (!out.passed() || read.code != 0))
        __builtin_trap();   // a success is a completed request whose code is 0
    if (read.refused() && read.code == 0)
        __builtin_trap();
    use(int(read.outcome));
    use(read.errorNo.size());
    use(read.errorInfo.size());
    const QJsonObject result = dictionaryValueForKey(reply, u"result");
    use(intValueForKey(result, u"totalPages"));
    readAll(reply, 0);
    for (const QJsonValue &row : out.document.array())
        readValue(row, 1);

    // The texts of log lines are made from the same bytes.
    const QString text = QString::fromUtf8(body);
    use(redact::text(text).size());
    use(dict::leadingInteger(text));
    use(qint64(dict::leadingDouble(text) > 0));
    use(dict::textBool(text));
    qint64 secs = 0;
    use(dict::parseDateText(text, &secs));
    use(secs);
    return 0;
}
