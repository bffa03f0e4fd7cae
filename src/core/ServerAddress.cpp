/*
 * Builds server addresses by appending a path or action name to the configured base URL,
 * percent-encoding each query key and value before setting the query in strict mode.
 */
#include "core/ServerAddress.h"
#include "platform/Config.h"

#include <QStringList>

namespace ServerAddress {

QString encodedQuery(const Query &query)
{
    QStringList pairs;
    pairs.reserve(query.size());
    for (const auto &[key, value] : query)
        pairs << QString::fromLatin1(QUrl::toPercentEncoding(key)) + QLatin1Char('=')
                     + QString::fromLatin1(QUrl::toPercentEncoding(value));
    return pairs.join(QLatin1Char('&'));
}

QUrl url(const QString &path, const Query &query)
{
    QUrl address(kit::Config::serverBaseUrl() + path);
    if (!query.isEmpty())
        address.setQuery(encodedQuery(query), QUrl::StrictMode);
    return address;
}

QString action(const QString &name)
{
    // The name is appended unencoded.
    return kit::Config::serverBaseUrl() + QStringLiteral("/Corvella-Miravo/") + name;
}

} // namespace ServerAddress
