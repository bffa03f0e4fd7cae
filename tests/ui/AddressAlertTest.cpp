// Opening an address outside the app: where the system says no, the user gets the number or the
// address to copy, and whatever was waiting on that alert resumes once it has gone.
#include "platform/Config.h"
#include "platform/UrlOpener.h"
#include "platform/ui/TestSurface.h"
#include "support/Harness.h"
#include "support/ScreenTest.h"
#include "ui/Alerts.h"

#include <QClipboard>
#include <QGuiApplication>
#include <gtest/gtest.h>

using kit::TestSurface;

namespace {

class AddressAlertTest : public test::ScreenTest {
protected:
    void refuseEverything()
    {
        // Replaces the system's answer with one that records every URL it is asked to open in
        // `asked` and refuses it.
        kit::UrlOpener::setSystemAnswerForTests([this](const QUrl &url) {
            asked << url;
            return false;
        });
    }
    QList<QUrl> asked;
};

} // namespace

TEST_F(AddressAlertTest, AnAddressTheSystemOpensShowsNothing)
{
    int closed = 0;
    // No refusing answer is installed here, so the test's default answer opens the address, and
    // openedUrls records it.
    EXPECT_EQ(openAddressOrShowIt(QUrl(QStringLiteral("tel:4008123123")), QStringLiteral("4008123123"), [&] { ++closed; }),
              AddressOutcome::Opened);
    EXPECT_EQ(TestSurface::visibleAlert(), nullptr);
    EXPECT_EQ(kit::UrlOpener::openedUrls(), QList<QUrl>{QUrl(QStringLiteral("tel:4008123123"))});
    EXPECT_EQ(closed, 0);
}

TEST_F(AddressAlertTest, WhatTheSystemRefusesIsShownToBeCopied)
{
    const struct {
        const char *url;
        const char *shown;
        const char *title;
        const char *closeWith;
    } cases[] = {
        {"tel:4008123123", "4008123123", "本机无法拨打电话，请用其他电话拨打", "复制"},
        {"sms://13912345678", "13912345678", "本机无法发送短信，请用其他电话发送", "确定"},
        {"https://download.example.com/miravo?v=2", "https://download.example.com/miravo?v=2",
         "本机无法打开此地址，请复制后在浏览器中打开", "复制"},
    };
    refuseEverything();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url);
        // The clipboard is seeded with a marker so that closing with 确定 can be told apart from a
        // copy.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        int closed = 0;
        EXPECT_EQ(openAddressOrShowIt(QUrl(QString::fromUtf8(c.url)), QString::fromUtf8(c.shown), [&] { ++closed; }),
                  AddressOutcome::Shown);
        EXPECT_EQ(asked.last(), QUrl(QString::fromUtf8(c.url))) << "the system was asked";
        kit::AlertView *alert = TestSurface::visibleAlert();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->title(), QString::fromUtf8(c.title));
        EXPECT_EQ(alert->message(), QString::fromUtf8(c.shown));
        // Every case offers the same two buttons in the same order; only the button used to close
        // differs.
        EXPECT_EQ(TestSurface::alertButtonTitles(), (QStringList{QStringLiteral("确定"), QStringLiteral("复制")}));
        EXPECT_EQ(closed, 0) << "nothing resumes while the alert is up";

        // Only 复制 is expected to copy. The sms case closes with 确定, so its clipboard must still
        // read "before".
        const bool copy = QString::fromUtf8(c.closeWith) == QStringLiteral("复制");
        ASSERT_TRUE(TestSurface::tapAlertButton(QString::fromUtf8(c.closeWith)));
        // The resume callback may run after the tap returns, so the test waits for it instead of
        // checking at once.
        ASSERT_TRUE(test::waitUntil([&] { return closed == 1; }));
        EXPECT_EQ(TestSurface::visibleAlert(), nullptr);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), copy ? QString::fromUtf8(c.shown) : QStringLiteral("before"));
    }
}

// Only web addresses from outside reach the system; any other address is shown to be copied, and
// an empty one shows nothing.
TEST_F(AddressAlertTest, OnlyWebAddressesFromOutsideReachTheSystem)
{
    refuseEverything();
    // An empty address and one of spaces only are Refused and raise no alert.
    for (const QString &address : {QString(), QStringLiteral("  ")}) {
        EXPECT_EQ(openWebAddressOrShowIt(address), AddressOutcome::Refused) << qPrintable(address);
        EXPECT_EQ(TestSurface::visibleAlert(), nullptr) << qPrintable(address);
    }
    // None of these is a web address, so each is shown to be copied without the system being
    // asked. The final check on `asked` proves this.
    for (const QString &address : {QStringLiteral("tel:10086"), QStringLiteral("javascript:alert(1)"),
                                   QStringLiteral("file:///etc/passwd"), QStringLiteral("itms-services://?action=x")}) {
        SCOPED_TRACE(qPrintable(address));
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        int closed = 0;
        EXPECT_EQ(openWebAddressOrShowIt(address, [&] { ++closed; }), AddressOutcome::Shown);
        ASSERT_NE(TestSurface::visibleAlert(), nullptr);
        EXPECT_EQ(TestSurface::visibleAlert()->title(), QStringLiteral("本机无法打开此地址，请复制后在浏览器中打开"));
        EXPECT_EQ(TestSurface::visibleAlert()->message(), address);
        ASSERT_TRUE(TestSurface::tapAlertButton(QStringLiteral("复制")));
        ASSERT_TRUE(test::waitUntil([&] { return closed == 1; }));
        EXPECT_EQ(QGuiApplication::clipboard()->text(), address);
    }
    EXPECT_TRUE(asked.isEmpty()) << "none of them went to the system";
    // An http address does go to the system. The installed answer refuses it, so it ends up shown
    // with the address as the message.
    EXPECT_EQ(openWebAddressOrShowIt(QStringLiteral("http://download.example.com/a")), AddressOutcome::Shown);
    ASSERT_NE(TestSurface::visibleAlert(), nullptr);
    EXPECT_EQ(TestSurface::visibleAlert()->message(), QStringLiteral("http://download.example.com/a"));
}

TEST_F(AddressAlertTest, TheHotlineIsCalledOrShown)
{
    // No hotline is configured at this point, so the call fails and an alert explains why.
    EXPECT_FALSE(callServiceHotlineOrShowIt()) << "no number configured";
    EXPECT_TRUE(kit::UrlOpener::openedUrls().isEmpty());
    ASSERT_NE(TestSurface::visibleAlert(), nullptr) << "the button says why nothing is called";
    EXPECT_EQ(TestSurface::visibleAlert()->title(), QStringLiteral("未设置客服电话号码"));
    ASSERT_TRUE(TestSurface::tapAlertButton(QStringLiteral("确定")));
    ASSERT_TRUE(test::waitUntil([] { return TestSurface::visibleAlert() == nullptr; }));

    // The configured number carries surrounding spaces, and the tel: URL that is opened has them
    // trimmed.
    kit::Config::setOverride(QStringLiteral("service/hotline"), QStringLiteral(" 4006660000 "));
    EXPECT_TRUE(callServiceHotlineOrShowIt());
    EXPECT_EQ(kit::UrlOpener::openedUrls(), QList<QUrl>{QUrl(QStringLiteral("tel:4006660000"))});
    EXPECT_EQ(TestSurface::visibleAlert(), nullptr);

    // Once the system refuses, the hotline falls back to an alert whose message is the trimmed
    // number.
    refuseEverything();
    EXPECT_FALSE(callServiceHotlineOrShowIt());
    ASSERT_NE(TestSurface::visibleAlert(), nullptr);
    EXPECT_EQ(TestSurface::visibleAlert()->message(), QStringLiteral("4006660000"));
}
