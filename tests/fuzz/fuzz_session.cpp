// Fuzzes the session's parses: the login reply's result and the real-name information, as the
// login screen and the real-name refresh feed them (after the reply checks).
#include "core/AccountInfoFields.h"
#include "core/DictionaryAdditions.h"
#include "core/ReplyCheck.h"
#include "core/ServerReply.h"

#include <QJsonObject>
#include <cstddef>
#include <cstdint>

namespace {
// Results are folded into an unsigned value so that nothing is optimised away.
volatile quint64 sink;
void use(qint64 v) { sink = sink * 31 + quint64(v); }

void touch(const AccountInfoFields &a)
{
    use(a.memberId());
    use(a.proxyId());
    use(a.proxyLevel());
    use(a.bindID());
    use(a.certifyStatus());
    use(a.account().size());
    use(a.accountName().size());
    use(a.proxyAdminName().size());
    use(a.adminFlag().size());
    use(a.proxyAdminFlag().size());
    use(a.proxyAreaId().size());
    use(a.mobile().size());
    use(a.idCard().size());
    use(a.authStatus().size());
    use(a.userStatus().size());
    use(a.dataStatus().size());
    use(a.accessToken().size());
    use(a.remark().size());
    use(a.bankNumber().size());
    use(a.bankID().size());
    use(a.bankName().size());
    use(a.branchName().size());
    use(a.branchId().size());
    use(a.marketStaffIdCNT().size());
    use(a.winPercent().size());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), int(size));
    const LMReplyOutcome out = checkReply(200, body);
    if (!out.passed())
        return 0;
    const QJsonObject reply = out.document.object();
    const QJsonValue result = reply.value(u"result");

    AccountInfoFields session;
    session.parseInfoWithInfoDictionary(result);
    touch(session);
    if (readServerReply(reply).succeeded())
        session.applyRealNameAuthInfo(dictionaryValueForKey(reply, u"result"));
    touch(session);
    // The same reply applied to a session that was filled before.
    session.parseInfoWithInfoDictionary(reply);
    session.applyRealNameAuthInfo(reply);
    touch(session);
    return 0;
}
