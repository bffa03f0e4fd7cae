#pragma once
// The card readers the local business server knows, shared by the serial-number check and the
// binding of a reader to a merchant: three free readers, two bound to other merchants, and the
// readers bound since the server started (kept in the state under "readerBindings").
#include "DevServer.h"

#include <array>

namespace dev {

inline constexpr std::array<const char *, 3> FreeSerials = {"880000000001", "880000000002", "880000000003"};
inline constexpr std::array<const char *, 2> BoundSerials = {"880000000100", "880000000101"};

inline bool isListed(const QString &serial, const auto &list)
{
    for (const char *s : list)
        if (serial == QLatin1String(s))
            return true;
    return false;
}

// The merchant a reader was bound to since the server started, or empty.
inline QString readerBoundTo(const QString &serial)
{
    auto &state = State::instance();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.data.value(QStringLiteral("readerBindings")).toObject().value(serial).toString();
}

// Binds the reader to the merchant (an empty merchant frees it).
inline void setReaderBinding(const QString &serial, const QString &merchantId)
{
    auto &state = State::instance();
    std::lock_guard<std::mutex> lock(state.mutex);
    QJsonObject bindings = state.data.value(QStringLiteral("readerBindings")).toObject();
    if (merchantId.isEmpty())
        bindings.remove(serial);
    else
        bindings.insert(serial, merchantId);
    state.data.insert(QStringLiteral("readerBindings"), bindings);
}

} // namespace dev
