#pragma once
// The card readers the local business server knows, shared by the serial-number check, the
// binding of a reader to a merchant, the submission of an application and the merchant detail:
// three free readers, two bound to merchants of other staff, and one reader bound to each demo
// merchant. The bindings change while the server runs (kept in the state under "readerBindings",
// serial -> merchant id, and "merchantReaders", merchant id -> its reader).
#include "DevServer.h"

#include <array>
#include <optional>

namespace dev {

inline constexpr std::array<const char *, 3> FreeSerials = {"880000000001", "880000000002", "880000000003"};
inline constexpr std::array<const char *, 2> BoundSerials = {"880000000100", "880000000101"};

// The demo merchant applications of the merchant list: submitted ones, then rejected ones.
inline constexpr int FirstSubmittedId = 5001;
inline constexpr int SubmittedCount = 23;
inline constexpr int FirstRejectedId = 6001;
inline constexpr int RejectedCount = 12;

inline bool isDemoMerchant(int id)
{
    return (id >= FirstSubmittedId && id < FirstSubmittedId + SubmittedCount)
        || (id >= FirstRejectedId && id < FirstRejectedId + RejectedCount);
}

// The reader a demo merchant had when the server started: 5001 has 880000001001.
inline QString demoReaderOf(int merchantId)
{
    return QStringLiteral("8800000%1").arg(merchantId - 4000, 5, 10, QLatin1Char('0'));
}

inline bool isListed(const QString &serial, const auto &list)
{
    for (const char *s : list)
        if (serial == QLatin1String(s))
            return true;
    return false;
}

// A reader this server knows and may bind: a free one, or one of a demo merchant.
inline bool isKnownReader(const QString &serial)
{
    if (isListed(serial, FreeSerials))
        return true;
    bool ok = false;
    const int id = serial.startsWith(QLatin1String("8800000")) && serial.size() == 12 ? serial.mid(7).toInt(&ok) + 4000 : 0;
    return ok && isDemoMerchant(id) && demoReaderOf(id) == serial;
}

namespace detail {
// The two binding tables, made with the demo merchants' readers on first use; the state's mutex
// must be held.
inline void seedReaderBindings(State &state)
{
    if (state.data.contains(QStringLiteral("readerBindings")))
        return;
    QJsonObject bindings;
    QJsonObject readers;
    for (const auto &[first, count] : {std::pair{FirstSubmittedId, SubmittedCount}, std::pair{FirstRejectedId, RejectedCount}}) {
        for (int id = first; id < first + count; ++id) {
            bindings.insert(demoReaderOf(id), QString::number(id));
            readers.insert(QString::number(id), demoReaderOf(id));
        }
    }
    state.data.insert(QStringLiteral("readerBindings"), bindings);
    state.data.insert(QStringLiteral("merchantReaders"), readers);
}
} // namespace detail

// The merchant a reader is bound to, or empty (the readers of other staff's merchants aside).
inline QString readerBoundTo(const QString &serial)
{
    auto &state = State::instance();
    std::lock_guard<std::mutex> lock(state.mutex);
    detail::seedReaderBindings(state);
    return state.data.value(QStringLiteral("readerBindings")).toObject().value(serial).toString();
}

// The reader bound to the merchant, or empty when it has none.
inline QString readerOf(const QString &merchantId)
{
    auto &state = State::instance();
    std::lock_guard<std::mutex> lock(state.mutex);
    detail::seedReaderBindings(state);
    return state.data.value(QStringLiteral("merchantReaders")).toObject().value(merchantId).toString();
}

// Binds the reader to the merchant, which then shows it as its reader (an empty merchant frees
// the reader, and its merchant then has none). A merchant has one reader: the one it had before
// is freed, so that it can go to another merchant.
inline void setReaderBinding(const QString &serial, const QString &merchantId)
{
    auto &state = State::instance();
    std::lock_guard<std::mutex> lock(state.mutex);
    detail::seedReaderBindings(state);
    QJsonObject bindings = state.data.value(QStringLiteral("readerBindings")).toObject();
    QJsonObject readers = state.data.value(QStringLiteral("merchantReaders")).toObject();
    const QString previous = bindings.value(serial).toString();
    if (!previous.isEmpty() && readers.value(previous).toString() == serial)
        readers.remove(previous);
    if (merchantId.isEmpty()) {
        bindings.remove(serial);
    } else {
        const QString replaced = readers.value(merchantId).toString();
        if (!replaced.isEmpty() && replaced != serial && bindings.value(replaced).toString() == merchantId)
            bindings.remove(replaced);
        bindings.insert(serial, merchantId);
        readers.insert(merchantId, serial);
    }
    state.data.insert(QStringLiteral("readerBindings"), bindings);
    state.data.insert(QStringLiteral("merchantReaders"), readers);
}

// Why the reader cannot go to the merchant (empty for a new application, or a plain check): it
// is bound to another merchant (2302), or unknown here (2301). None when it is free, or already
// the merchant's own.
inline std::optional<Answer> readerRefusal(const QString &serial, const QString &merchantId)
{
    const QString boundTo = readerBoundTo(serial);
    if (isListed(serial, BoundSerials) || (!boundTo.isEmpty() && boundTo != merchantId))
        return refusal(QStringLiteral("该刷卡器已绑定其他商户"), QStringLiteral("2302"));
    if (boundTo.isEmpty() && !isKnownReader(serial))
        return refusal(QStringLiteral("刷卡器不存在，请核对SN号"), QStringLiteral("2301"));
    return std::nullopt;
}

} // namespace dev
