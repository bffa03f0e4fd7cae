// The card reader of a rejected application, as its correction form binds and unbinds it.
//
// Demo data (printed when the server starts):
//   bind_lumioSN    lumioSN and merchantId required; a free reader (880000000001-880000000003, see
//                   sn_status, or a demo merchant's reader once unbound) is bound to the merchant,
//                   whose detail (mch_material applySn) then names it; a reader bound to another
//                   merchant, or unknown, is refused.
//   unbind_lumioSN  lumioSN and merchantId required; a reader bound to another merchant
//                   (880000000100, 880000000101, or one bound here to another) is refused; any other
//                   reader is freed.
// `--refuse bind_lumioSN` (and the other switches) try the failures by hand.
#include "DevServer.h"
#include "ReaderSerials.h"

#include <optional>

namespace {

// The common check of both actions: a refusal when a value is missing or the reader belongs to
// another merchant (the code given), or none.
std::optional<dev::Answer> refusedReader(const QString &serial, const QString &merchantId, const QString &takenInfo,
                                         const QString &takenNo)
{
    if (serial.isEmpty())
        return dev::refusal(QStringLiteral("请输入Lumio的SN号"), QStringLiteral("2311"));
    if (merchantId.isEmpty())
        return dev::refusal(QStringLiteral("商户编号不能为空"), QStringLiteral("2312"));
    const QString boundTo = dev::readerBoundTo(serial);
    if (dev::isListed(serial, dev::BoundSerials) || (!boundTo.isEmpty() && boundTo != merchantId))
        return dev::refusal(takenInfo, takenNo);
    return std::nullopt;
}

[[maybe_unused]] const bool notes = [] {
    dev::addStartupNote(QStringLiteral("bind_lumioSN / unbind_lumioSN: the free readers of sn_status bind to a "
                                       "merchant once; readers bound to other merchants refuse"));
    return true;
}();

} // namespace

DEV_ACTION("bind_lumioSN", true)
{
    const QString serial = call.param(QStringLiteral("lumioSN"));
    const QString merchantId = call.param(QStringLiteral("merchantId"));
    if (auto refused = refusedReader(serial, merchantId, QStringLiteral("该刷卡器已绑定其他商户"), QStringLiteral("2302")))
        return *refused;
    if (!dev::isKnownReader(serial))
        return dev::refusal(QStringLiteral("刷卡器不存在，请核对SN号"), QStringLiteral("2301"));
    dev::setReaderBinding(serial, merchantId);
    return dev::ok();
}

DEV_ACTION("unbind_lumioSN", true)
{
    const QString serial = call.param(QStringLiteral("lumioSN"));
    const QString merchantId = call.param(QStringLiteral("merchantId"));
    if (auto refused = refusedReader(serial, merchantId, QStringLiteral("该刷卡器不属于该商户"), QStringLiteral("2313")))
        return *refused;
    dev::setReaderBinding(serial, QString());
    return dev::ok();
}
