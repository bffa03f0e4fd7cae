#pragma once
// Addresses on the business server: the base URL from the settings, a literal path, and a query
// whose keys and values are percent-encoded, so that no value (a token, a typed text) can change
// the address's shape.
//
//     ServerAddress::action("check_client_version")        -> "<base>/Corvella-Miravo/check_client_version"
//     ServerAddress::url("/Corvella-Miravo/mall/findOrderList", {{"tikct", token}})
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

namespace ServerAddress {

using Query = QList<QPair<QString, QString>>;

// "<base URL><path>", with the query when one is given. The path starts with "/".
QUrl url(const QString &path, const Query &query = {});
// The address of a server action as the request class takes it: "<base URL>/Corvella-Miravo/<name>".
QString action(const QString &name);
// "key=value&..." with every key and value percent-encoded (RFC 3986 unreserved characters kept).
QString encodedQuery(const Query &query);

} // namespace ServerAddress
