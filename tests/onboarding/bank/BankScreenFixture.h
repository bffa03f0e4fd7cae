#pragma once
// The ground of the settlement pickers' tests: a phone window whose root is a navigation stack with
// one plain screen (the caller), a business server on loopback, a recording shell, a logged-in
// session and a new application as the shared record.
#include "core/AccountInfo.h"
#include "core/merchants/Bank.h"
#include "core/merchants/MerchantsInfo.h"
#include "platform/ObjectCache.h"
#include "platform/ui/TestSurface.h"
#include "support/FakeServer.h"
#include "support/Harness.h"
#include "support/RecordingShell.h"
#include "support/ScreenTest.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <gtest/gtest.h>

namespace banktest {

inline const QString BankListPath = QStringLiteral("/Corvella-Miravo/bank_list");
inline const QString RateListPath = QStringLiteral("/Corvella-Miravo/rate_and_settle_list");
inline const QString BranchPath = QStringLiteral("/Corvella-Miravo/branch_bank_list");
inline const QString Token = QStringLiteral("tok-7f3a9c51e2");
inline const QString NetworkTip = QStringLiteral("网络连接异常,请稍后重试");

inline QJsonObject bankItem(const QString &code, const QString &name, const QString &rank)
{
    return {{QStringLiteral("bankCode"), code}, {QStringLiteral("bankName"), name},
            {QStringLiteral("marketActivitySort"), rank}};
}

inline Bank::Ptr bank(const QString &code, const QString &name, int rank)
{
    auto b = Bank::create();
    b->setBankCode(code);
    b->setName(name);
    b->setSortRank(rank);
    return b;
}

// The banks a server offers in the tests: two of the card-BIN table's banks and one it does not know.
inline QJsonArray serverBanks()
{
    return {bankItem(QStringLiteral("ICBC"), QStringLiteral("中国工商银行"), QStringLiteral("150")),
            bankItem(QStringLiteral("ABC"), QStringLiteral("中国农业银行"), QStringLiteral("400")),
            bankItem(QStringLiteral("ZZB"), QStringLiteral("郑州银行"), QStringLiteral("500"))};
}

inline QJsonObject rateItem(const QString &cycleId, const QString &cycleName, const QString &rateId, const QString &rateName)
{
    return {{QStringLiteral("cyclesID"), cycleId}, {QStringLiteral("cyclesName"), cycleName},
            {QStringLiteral("rateId"), rateId}, {QStringLiteral("rateName"), rateName}};
}

// Rows 1 and 3 share rate 12 with different cycles.
inline QJsonArray serverRates()
{
    return {rateItem(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("11"), QStringLiteral("一般类 0.78%")),
            rateItem(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("12"), QStringLiteral("民生类 0.50%")),
            rateItem(QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("13"), QStringLiteral("一般类 0.70%")),
            rateItem(QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("12"), QStringLiteral("民生类 0.50%"))};
}

class BankScreenFixture : public test::ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        server.useAsBusinessServer();
        server.on(BankListPath, test::Reply::ok(serverBanks()));
        server.on(RateListPath, test::Reply::ok(serverRates()));
        shell = &test::RecordingShell::install(false);
        AccountInfo::sharedAccountInfo()->setAccessToken(Token);
        MerchantsInfo::setupSharedMerchantsInfoWithMemberId(QStringLiteral("7_13800138000"));
        caller = new kit::ViewController;
        nav = new kit::NavigationController(caller);
        nav->setNavigationBarHidden(true);   // the screens draw their own bars
        window->setRootViewController(nav);
        kit::TestSurface::settle();
    }

    static MerchantsInfo::Ptr record() { return MerchantsInfo::sharedMerchantsInfo(); }
    // Moves the object cache's clock forward, so that entries of that age read as expired.
    static void ageCache(double seconds)
    {
        const QDateTime later = QDateTime::currentDateTimeUtc().addMSecs(qint64(seconds * 1000));
        kit::ObjectCache::sharedCache().setClock([later] { return later; });
    }

    test::FakeServer server;
    test::RecordingShell *shell = nullptr;
    kit::NavigationController *nav = nullptr;
    QPointer<kit::ViewController> caller;
};

} // namespace banktest
