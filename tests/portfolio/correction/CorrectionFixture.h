#pragma once
// The stage of the correction form's tests: the app's stack (home, merchant list, rejected page)
// in the offscreen window, the shared record set up from a rejected merchant's detail as the
// rejected page sets it up, the business server on loopback, the build's region store and card
// BIN table, a logged-in staff member and a recording shell in place of the app.
#include "core/AccountInfo.h"
#include "core/Validators.h"
#include "core/merchants/MerchantsInfo.h"
#include "core/refdata/RefdataFixture.h"
#include "platform/Config.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TestSurface.h"
#include "portfolio/correction/AuditStatusModifyViewController.h"
#include "support/FakeServer.h"
#include "support/Harness.h"
#include "support/RecordingShell.h"
#include "support/ScreenTest.h"
#include "support/TipRecorder.h"

#include <QJsonArray>
#include <QPointer>
#include <gtest/gtest.h>

namespace correctiontest {

inline const QString Token = QStringLiteral("TOK-7c1e");
inline const QString MerchantMobile = QStringLiteral("13800138000");
inline const QString MerchantId = QStringLiteral("5501");
inline const QString BoundSerial = QStringLiteral("880000000009");
inline const QString BankListPath = QStringLiteral("/Corvella-Miravo/bank_list");
inline const QString BindPath = QStringLiteral("/Corvella-Miravo/bind_lumioSN");
inline const QString UnbindPath = QStringLiteral("/Corvella-Miravo/unbind_lumioSN");
inline QString snStatusPath(const QString &serial) { return QStringLiteral("/Corvella-Miravo/sn_status/") + serial; }
inline const QColor Red(178, 56, 56);
inline const QColor Grey(105, 105, 105);
inline const QString NetworkTip = QStringLiteral("网络连接异常,请稍后重试");

inline QString validIdentity() { return QStringLiteral("11010519491231002") + idCardCheckCharacter(QStringLiteral("11010519491231002")); }

// Ranked to stand under their initials in the supported-bank picker.
inline QJsonObject bankItem(const char *code, const char *name)
{
    return {{QStringLiteral("bankCode"), QString::fromUtf8(code)}, {QStringLiteral("bankName"), QString::fromUtf8(name)},
            {QStringLiteral("marketActivitySort"), QStringLiteral("301")}};
}
// Two banks of the card-BIN table (ICBC: 6202..., ABC: 622848...) and one it does not know.
inline QJsonArray serverBanks()
{
    return {bankItem("ICBC", "中国工商银行"), bankItem("ABC", "中国农业银行"), bankItem("ZZB", "郑州银行")};
}

inline QJsonObject rejectedRemark(const char *field)
{
    return {{QStringLiteral("field"), QString::fromLatin1(field)}, {QStringLiteral("status"), 1}};
}

// The detail of a rejected merchant (level 6) as mch_material gives it, every photo on the server,
// with remarks on the named fields.
inline QJsonObject rejectedDetail(const QList<const char *> &rejected, int level = 6)
{
    QJsonObject d{
        {"status", 3}, {"auditStatus", 3}, {"level", level}, {"mobile", MerchantMobile},
        {"merchantContact", QStringLiteral("张三丰")}, {"cardId", validIdentity()},
        {"merchantName", QStringLiteral("三丰小吃店")}, {"servicesScope", QStringLiteral("餐饮美食")},
        {"serviceType", 1}, {"mccGroupDescr", QStringLiteral("餐饮")}, {"mccGroup", QStringLiteral("58")},
        {"mccDescr", QStringLiteral("快餐店")}, {"mccCode", QStringLiteral("5814")},
        {"businessLicenseNo", QStringLiteral("110105012345678")}, {"organizationcode", QStringLiteral("12345678-9")},
        {"taxRegistrationNo", QStringLiteral("110105123456789")}, {"businessRegionCode", QStringLiteral("110101")},
        {"businessAddress", QStringLiteral("南锣鼓巷12号")}, {"settlementInterval", QStringLiteral("1")},
        {"settlementRate", QStringLiteral("一般类 0.78%")}, {"rateId", QStringLiteral("11")},
        {"settlementDate", QStringLiteral("1")}, {"applySn", BoundSerial}, {"saLimitAmt", QStringLiteral("5万")},
        {"bankName", QStringLiteral("中国工商银行")}, {"accoutType", 1}, {"bankRegionCode", QStringLiteral("110101")},
        {"bankRegionName", QStringLiteral("北京市东城区")}, {"bankAccout", QStringLiteral("6202000011112222")},
        {"collectBankCode", QStringLiteral("ICBC")}, {"unionNo", QStringLiteral("102100000001")},
        {"oaaBankName", QStringLiteral("中国工商银行北京东城支行")}, {"merchantId", 5501},
        {"applyRemark", QString()}, {"authStatus", 3}, {"userStatus", 2}, {"source", 0},
    };
    for (int i = 0; i < MerchantsPhotoCount; ++i)
        d.insert(QString::fromLatin1(MerchantsInfo::photo(i).serverKey), QStringLiteral("/img/m/%1.jpg").arg(i));
    QJsonArray remarks;
    for (const char *field : rejected)
        remarks.append(rejectedRemark(field));
    d.insert(QStringLiteral("remark"), remarks);
    return d;
}

class CorrectionTest : public test::ScreenTest {
protected:
    CorrectionTest() : ScreenTest(Pace::Fast) {}
    void SetUp() override
    {
        ScreenTest::SetUp();
        kit::Paths::setBundle(refdatatest::buildBundle());
        server.useAsBusinessServer();
        server.on(BankListPath, test::Reply::ok(serverBanks()));
        server.on(BindPath, test::Reply::ok());
        server.on(UnbindPath, test::Reply::ok());
        shell = &test::RecordingShell::install(false);
        logIn(Token);
        home = new kit::ViewController;
        nav = new kit::NavigationController(home);
        nav->setNavigationBarHidden(true);
        window->setRootViewController(nav);
        list = new kit::ViewController;
        rejectedPage = new kit::ViewController;
        nav->pushViewController(list, false);
        nav->pushViewController(rejectedPage, false);
        kit::TestSurface::settle();
        notifications = 0;
        observer = kit::NotificationCenter::defaultCenter().addObserver(
            nullptr, AuditStatusModifyViewController::ModifySNNumberNotification,
            [this](const kit::Notification &) { ++notifications; });
    }
    void TearDown() override
    {
        kit::NotificationCenter::defaultCenter().removeObserver(observer);
        ScreenTest::TearDown();
        MerchantsInfo::setMerchantsInfo(nullptr);
        kit::Config::clearOverrides();
    }

    static void logIn(const QString &token)
    {
        const auto session = AccountInfo::sharedAccountInfo();
        session->setMemberId(1001);
        session->setAccountName(QStringLiteral("demo"));
        session->setAccessToken(token);
    }
    static MerchantsInfo::Ptr record() { return MerchantsInfo::sharedMerchantsInfo(); }

    // The record as the rejected page leaves it for the form.
    static MerchantsInfo::Ptr loadRejected(const QJsonObject &detail)
    {
        MerchantsInfo::parseMerchantsInfoAndAuditStatusFromDic(detail);
        const auto r = record();
        if (r)
            r->setIsAddPic(false);
        return r;
    }

    // Pushes a new form and waits until it has appeared and its bank list has come.
    AuditStatusModifyViewController *openForm()
    {
        nav->pushViewController(new AuditStatusModifyViewController, false);
        return formOnTop();
    }
    // Waits until a form stands on top of the stack, has appeared and has its bank list.
    AuditStatusModifyViewController *formOnTop()
    {
        kit::TestSurface::settle();
        AuditStatusModifyViewController *form = nullptr;
        EXPECT_TRUE(test::waitUntil([&] {
            form = qobject_cast<AuditStatusModifyViewController *>(nav->topViewController());
            return form && form->isVisible();
        }));
        if (!form)
            return nullptr;
        EXPECT_TRUE(test::waitUntil([form] { return form->supportedBanks().supportedBankArray().has_value(); }));
        EXPECT_TRUE(test::waitUntil([] { return kit::TestSurface::visibleHUD() == nullptr; }));
        // The tip strip under the bar covers the first row until it slides back up; a user waits.
        EXPECT_TRUE(test::waitUntil([form] { return !form->showTipsView() || form->showTipsView()->y() <= 0; }));
        settle();
        return form;
    }

    // A finger meets the screen as it stands once a push or pop has ended, so the transition is
    // brought to its end first.
    static void tap(kit::Control *control)
    {
        kit::TestSurface::settle();
        EXPECT_TRUE(kit::TestSurface::tap(control));
        kit::TestSurface::settle();
    }
    // Types into the field as a user does, then ends its editing.
    static void enter(kit::TextField *field, const QString &text)
    {
        if (!field->isFirstResponder()) {
            EXPECT_TRUE(kit::TestSurface::tap(field));
        }
        // The strip of an earlier check goes a moment after editing begins.
        for (kit::View *v = field->superview(); v; v = v->superview())
            if (auto *row = qobject_cast<RegisterFormRow *>(v)) {
                EXPECT_TRUE(test::waitUntil([row] { return !row->showingErrorView(); }));
                break;
            }
        EXPECT_TRUE(kit::TestSurface::deleteAll(field));
        kit::TestSurface::typeText(field, text);
        EXPECT_TRUE(kit::TestSurface::pressReturn(field));   // the form's return key ends editing
        EXPECT_FALSE(field->isFirstResponder());
        test::spin(20);
        kit::TestSurface::settle();
    }
    // Types a new card number into the open panel, as a user does, and waits until the bank has
    // been found for the whole number: a look-up also runs whenever typing pauses, and one made
    // for the first digits may already have dropped the old bank and disabled "确定".
    // Types a serial into the form's serial field and waits until the button it enables is
    // enabled and every update its keys left has run. Each key leaves an update 0.1 s later,
    // and each update that sees twelve digits closes the keyboard: the first enables the button,
    // and on a busy machine those of the last keys can still be due, so that one of them would
    // close the keyboard again under the next tap on the field.
    static void typeSerial(AuditStatusModifyViewController *form, const QString &serial)
    {
        kit::TestSurface::typeText(form->snNumberTextField(), serial);
        EXPECT_TRUE(test::waitUntil([form] { return form->addOrModifyBankNumberButton()->isEnabled(); }));
        EXPECT_TRUE(test::waitForDelaysSetBefore(0.1));
    }
    static void typeCardNumber(AuditStatusModifyViewController *form, const QString &digits)
    {
        kit::TextField *number = form->accountNumberTextField();
        EXPECT_TRUE(kit::TestSurface::deleteAll(number));
        kit::TestSurface::typeText(number, digits);
        EXPECT_TRUE(test::waitUntil([form] { return !form->isFindingBank(); }));
    }
    // The text of the row's error strip while it is out, else empty.
    static QString stripText(RegisterFormRow *row)
    {
        if (!row->showingErrorView())
            return {};
        if (auto *label = qobject_cast<kit::Label *>(row->errorView()))
            return label->text();
        const QStringList texts = kit::TestSurface::visibleTexts(row->errorView());
        return texts.isEmpty() ? QString() : texts.first();
    }
    static bool waitForAlertText(const QString &message)
    {
        return test::waitUntil([&] { return kit::TestSurface::visibleAlert() && alertMessage() == message; });
    }
    // The centred toast with the text, if one is up.
    static kit::Toast *toast(const QString &text)
    {
        for (kit::Toast *t : kit::Toast::visibleToasts())
            if (t->text() == text)
                return t;
        return nullptr;
    }

    test::FakeServer server;
    test::RecordingShell *shell = nullptr;
    kit::NavigationController *nav = nullptr;
    kit::ViewController *home = nullptr;
    QPointer<kit::ViewController> list;
    QPointer<kit::ViewController> rejectedPage;
    int notifications = 0;
    int observer = 0;
};

} // namespace correctiontest
