/*
 * Checks that the URL opener accepts only allowed schemes that have something after them, and that
 * under test it records the addresses it opens instead of handing them on. Config overrides
 * replace the allowed schemes and set the record-only flag. webAddress trims text from servers and
 * percent-encodes characters a URL cannot hold. It keeps valid escapes and returns an empty URL
 * for anything that is not an absolute http or https address with a valid host.
 */
#include "platform/Config.h"
#include "platform/UrlOpener.h"
#include "support/Harness.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace kit;

TEST(UrlOpener, RecordsWhatItOpensAndRefusesWhatItCannot)
{
    // Under the tests nothing reaches the desktop: addresses are only recorded.
    EXPECT_TRUE(UrlOpener::isRecordOnly());

    const struct {
        const char *url;
        bool opens;
    } cases[] = {
        {"tel://13800138000", true},
        {"sms://13800138000", true},
        {"tel:13800138000", true},
        {"http://www.example.com/help", true},
        {"https://m.example.com/video", true},
        {"weixin://scanqrcode", false},   // no WeChat on this machine unless configured
        {"tel://", false},                // no number (an empty normalised mobile)
        {"sms:", false},
        {"http://", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"13800138000", false},           // no scheme
    };
    // Only the accepted URLs, in the order they were opened, so an open that is refused must leave
    // nothing in the record.
    QList<QUrl> expected;
    for (const auto &c : cases) {
        const QUrl url(QString::fromLatin1(c.url));
        EXPECT_EQ(UrlOpener::canOpenURL(url), c.opens) << c.url;
        // open agrees with canOpenURL on every case: it succeeds exactly when the URL is accepted.
        EXPECT_EQ(UrlOpener::open(url), c.opens) << c.url;
        if (c.opens)
            expected.append(url);
    }
    EXPECT_EQ(UrlOpener::openedUrls(), expected);

    // Clearing empties the record, so the next test starts with no opened URLs.
    UrlOpener::clearOpenedUrls();
    EXPECT_TRUE(UrlOpener::openedUrls().isEmpty());
}

TEST(UrlOpener, SchemesFollowTheSetting)
{
    // The setting is a comma-separated list whose spaces and letter case are ignored, so "TEL"
    // admits tel. The list replaces the default schemes, which is why https is then refused.
    Config::setOverride(QStringLiteral("urlOpener/schemes"), QStringLiteral("weixin, TEL"));
    EXPECT_TRUE(UrlOpener::canOpenURL(QUrl(QStringLiteral("weixin://scanqrcode"))));
    EXPECT_TRUE(UrlOpener::canOpenURL(QUrl(QStringLiteral("tel://10086"))));
    EXPECT_FALSE(UrlOpener::canOpenURL(QUrl(QStringLiteral("https://example.com"))));
    EXPECT_TRUE(UrlOpener::open(QUrl(QStringLiteral("weixin://scanqrcode"))));
    EXPECT_EQ(UrlOpener::openedUrls(), QList<QUrl>{QUrl(QStringLiteral("weixin://scanqrcode"))});

    // Record-only can be asked for explicitly, and is what a test run gets by default.
    Config::setOverride(QStringLiteral("urlOpener/recordOnly"), QStringLiteral("true"));
    EXPECT_TRUE(UrlOpener::isRecordOnly());
    // The flag is overridden with a bool here and with text above; both forms are read.
    Config::setOverride(QStringLiteral("urlOpener/recordOnly"), false);
    EXPECT_FALSE(UrlOpener::isRecordOnly());
}

TEST(UrlOpener, WebAddressesFromServersAreEncodedOrRefused)
{
    const struct {
        const char *address;
        const char *url;   // the encoded address; null: refused
    } cases[] = {
        {"http://a.example.com/news/1.html", "http://a.example.com/news/1.html"},
        {"https://a.example.com/a b|c{d}.html?x=1 2&y=|#f g",
         "https://a.example.com/a%20b%7Cc%7Bd%7D.html?x=1%202&y=%7C#f%20g"},
        {"  http://a.example.com/x  ", "http://a.example.com/x"},
        {"http://a.example.com/%zz", "http://a.example.com/%25zz"},
        {"http://a.example.com/%20x", "http://a.example.com/%20x"},   // an escape stays as it is
        {"https://a.example.com/新闻/1.html", "https://a.example.com/%E6%96%B0%E9%97%BB/1.html"},
        {"http://a.example.com/a\"b<c>^`\\", "http://a.example.com/a%22b%3Cc%3E%5E%60%5C"},
        {"http://exa mple.com/x", nullptr},
        {"javascript:alert(1)", nullptr},
        {"file:///etc/passwd", nullptr},
        {"tel:10086", nullptr},
        {"http://", nullptr},
        {"/relative/page.html", nullptr},
        {"", nullptr},
    };
    // A case with a null url expects refusal, shown as an empty QUrl. In the accepted cases "%zz"
    // is not a valid escape, so its percent sign becomes %25, while a valid "%20" is kept as it
    // is.
    for (const auto &c : cases) {
        const QUrl url = UrlOpener::webAddress(QString::fromUtf8(c.address));
        if (!c.url) {
            EXPECT_TRUE(url.isEmpty()) << c.address << " gave " << url.toString().toStdString();
            continue;
        }
        // The encoded bytes are compared as text, so a failure shows the exact escapes produced.
        EXPECT_EQ(QString::fromLatin1(url.toEncoded()), QString::fromLatin1(c.url)) << c.address;
    }
}
