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
#include "KeptState.h"
#include "ReaderSerials.h"

#include <optional>

namespace {

// The refusal of a call that lacks the reader or the merchant, or none.
std::optional<dev::Answer> missingValue(const QString &serial, const QString &merchantId)
{
    if (serial.isEmpty())
        return dev::refusal(QStringLiteral("请输入Lumio的SN号"), QStringLiteral("2311"));
    if (merchantId.isEmpty())
        return dev::refusal(QStringLiteral("商户编号不能为空"), QStringLiteral("2312"));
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
    if (auto refused = missingValue(serial, merchantId))
        return *refused;
    if (auto refused = dev::readerRefusal(serial, merchantId))
        return *refused;
    dev::setReaderBinding(serial, merchantId);
    return dev::ok();
}

DEV_ACTION("unbind_lumioSN", true)
{
    const QString serial = call.param(QStringLiteral("lumioSN"));
    const QString merchantId = call.param(QStringLiteral("merchantId"));
    if (auto refused = missingValue(serial, merchantId))
        return *refused;
    const QString boundTo = dev::readerBoundTo(serial);
    if (dev::isListed(serial, dev::BoundSerials) || (!boundTo.isEmpty() && boundTo != merchantId))
        return dev::refusal(QStringLiteral("该刷卡器不属于该商户"), QStringLiteral("2313"));
    dev::setReaderBinding(serial, QString());
    return dev::ok();
}

// The reader bindings are kept with the server's state (--state): both tables together, since
// each is the other read the other way.
[[maybe_unused]] static const bool keptBindings = [] {
    const QString bindings = QStringLiteral("readerBindings");
    const QString readers = QStringLiteral("merchantReaders");
    dev::registerKept(QStringLiteral("readers"),
                      [=]() -> QJsonValue {
                          const QJsonObject &data = dev::State::instance().data;
                          if (!data.contains(bindings))
                              return QJsonValue::Undefined;   // never changed: the demo's bindings
                          return QJsonObject{{bindings, data.value(bindings)}, {readers, data.value(readers)}};
                      },
                      [=](const QJsonValue &value, QStringList &) {
                          if (!value[bindings].isObject() || !value[readers].isObject())
                              return false;
                          dev::State::instance().data.insert(bindings, value[bindings]);
                          dev::State::instance().data.insert(readers, value[readers]);
                          return true;
                      });
    return true;
}();
