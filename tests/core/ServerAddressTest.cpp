// Business-server addresses: the configured base, a literal path, and a query no value can reshape.
#include "core/ServerAddress.h"
#include "platform/Config.h"

#include <QUrlQuery>
#include <gtest/gtest.h>

TEST(ServerAddress, BaseFromTheSettingsAndEncodedQuery)
{
    // The base ends in a double slash, yet the results have a single slash before the path, so the
    // join does not double the separator. The override is cleared at the end so later tests do not
    // see this base.
    kit::Config::setOverride(QStringLiteral("server/baseUrl"), QStringLiteral("https://biz.example.com:8443//"));
    // action places a bare name under /Corvella-Miravo/, while url takes the whole path exactly as
    // given.
    EXPECT_EQ(ServerAddress::action(QStringLiteral("login")), QStringLiteral("https://biz.example.com:8443/Corvella-Miravo/login"));
    EXPECT_EQ(ServerAddress::url(QStringLiteral("/Corvella-Miravo/3g/tutorial.html")),
              QUrl(QStringLiteral("https://biz.example.com:8443/Corvella-Miravo/3g/tutorial.html")));

    // Values that would add parameters, end the query or start a fragment arrive as they are.
    const struct {
        QString value;
        const char *encoded;
    } values[] = {
        {QStringLiteral("DPT+a&b=c d"), "DPT%2Ba%26b%3Dc%20d"},
        {QStringLiteral("x#frag?y"), "x%23frag%3Fy"},
        {QStringLiteral("广州/越秀"), "%E5%B9%BF%E5%B7%9E%2F%E8%B6%8A%E7%A7%80"},
        {QString(), ""},
    };
    // Each value is checked four ways: the exact encoded query text, decoding back to the same two
    // items in the same order, no fragment, and an unchanged path. An empty value still gives its
    // key followed by an equals sign and nothing after it.
    for (const auto &v : values) {
        SCOPED_TRACE(v.encoded);
        const QUrl url = ServerAddress::url(QStringLiteral("/Corvella-Miravo/mall/findOrderList"),
                                            {{QStringLiteral("tikct"), v.value}, {QStringLiteral("systemId"), QStringLiteral("1001")}});
        EXPECT_EQ(url.query(QUrl::FullyEncoded), QStringLiteral("tikct=%1&systemId=1001").arg(QLatin1String(v.encoded)));
        EXPECT_EQ(QUrlQuery(url).queryItems(QUrl::FullyDecoded),
                  (QList<QPair<QString, QString>>{{QStringLiteral("tikct"), v.value}, {QStringLiteral("systemId"), QStringLiteral("1001")}}));
        EXPECT_EQ(url.fragment(), QString());
        EXPECT_EQ(url.path(), QStringLiteral("/Corvella-Miravo/mall/findOrderList"));
    }
    kit::Config::clearOverrides();
}
