/*
 * Sets up the staff-flow tests on top of AppFixture and adds helpers that drive the staff pages
 * once a test has launched the app. SetUp makes four changes: it points the coded camera at a
 * scene folder in the sandbox home, saves two supported banks locally, makes the upload endpoint
 * echo each image name back as a path, and makes the branch-list endpoint answer with one fixed
 * branch. waitForTop polls whichever navigation stack is current for a page type. takeThreePhotos
 * and fillCard then work through the photo slots and the card pickers in order, each waiting for
 * the UI to settle between steps. uploadedNames reads back, in order, what the upload endpoint
 * received.
 */
#pragma once
// The staff account's roads through the launched app: a camera that sees a scene, the supported
// banks in the documents folder, a business server that takes every upload and knows one branch,
// and the steps a staff member takes on the identity photo screen and the bank-card page (each
// value through its own picker).
#include "AppFixture.h"
#include "core/merchants/Bank.h"
#include "onboarding/RegionPicking.h"
#include "onboarding/bank/SearchBranchBankViewController.h"
#include "onboarding/bank/SupportedBankLists.h"
#include "platform/camera/CaptureDevice.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/TestSurface.h"
#include "staff/account/ModifyBankInfoViewController.h"
#include "staff/certification/StaffIdentityPhotoViewController.h"
#include "support/Harness.h"
#include "ui/camera/CameraTestScene.h"

namespace apptest {

// Every endpoint the tests register, count or read goes through this prefix, so the reply set here
// and the count checked later always name the same path.
inline QString staffAction(const QString &name) { return QStringLiteral("/Corvella-Miravo/") + name; }

// The identity number is typed on the identity page, appears in the card-id check path and is
// expected in the submitted record.
inline const QString StaffIdNumber = QStringLiteral("110105199003078510");
// A card of 中国工商银行 by its BIN.
inline const QString StaffCardNumber = QStringLiteral("6222020200112233445");
// The branch-list reply in SetUp returns this number and name, and fillCard and the sign-up
// submission expect the same pair back.
inline const QString StaffBranchNo = QStringLiteral("102100099996");
inline const QString StaffBranchName = QStringLiteral("中国工商银行北京东城支行");

class StaffRoadFixture : public AppFixture {
protected:
    void SetUp() override
    {
        // The base setup runs before anything this fixture adds, so the fixture's changes are
        // layered on top of it.
        AppFixture::SetUp();
        cameratest::useCodedCamera(test::sandboxHome() + QStringLiteral("/scene"));
        // The card page resolves the typed card number against this local list; fillCard expects
        // the first entry's name, and its code is later sent as bankCode.
        SupportedBankLists::saveBanklistDataToLocalWithArrary({bank(QStringLiteral("ICBC"), QStringLiteral("中国工商银行")),
                                                               bank(QStringLiteral("ABC"), QStringLiteral("中国农业银行"))});
        // The reply builds imagePath from the request's imageName field, so an upload named
        // legalIdPositive comes back as /upload/legalIdPositive.png, which is what the submission
        // check expects.
        server.on(uploadPath(), [](const test::RecordedRequest &r) {
            return test::Reply::ok(QJsonObject{
                {QStringLiteral("imagePath"), QStringLiteral("/upload/%1.png").arg(r.field(QStringLiteral("imageName")))}});
        });
        // The branch reply ignores the query, so any search yields exactly one row, which fillCard
        // waits for and selects.
        server.on(staffAction(QStringLiteral("branch_bank_list")),
                  test::Reply::ok(QJsonArray{QJsonObject{{QStringLiteral("unionNo"), StaffBranchNo},
                                                         {QStringLiteral("unionName"), StaffBranchName}}}));
    }
    void TearDown() override
    {
        // The coded camera installed in SetUp is undone before the base teardown runs.
        kit::CaptureDevice::resetDevices();
        AppFixture::TearDown();
    }

    // SetUp's reply and uploadedNames share this path, so the requests counted are the ones the
    // echo reply answered.
    static QString uploadPath() { return staffAction(QStringLiteral("upload_file")); }

    // The stack the staff member works on: the login screen's while it is up, else the home's.
    kit::NavigationController *stack() const
    {
        // The login screen wins while it exists. After login the home stack is used, and nullptr
        // is returned when neither is up, so waitForTop simply keeps polling.
        if (MiravoLoginViewController *login = loginScreen())
            return login->navigationController();
        return app()->mainController() ? app()->mainController()->navigationController() : nullptr;
    }
    // Returns nullptr after a failed EXPECT naming the page class if the page never reaches the
    // top, so callers must check the result. The UI is settled only when a page was found.
    template <class Page>
    Page *waitForTop()
    {
        Page *page = nullptr;
        EXPECT_TRUE(test::waitUntil([&] {
            page = stack() ? qobject_cast<Page *>(stack()->topViewController()) : nullptr;
            return page != nullptr;
        })) << Page::staticMetaObject.className();
        if (page)
            settle();
        return page;
    }
    // What the user sees now.
    static void shoot(const QString &name)
    {
        // Saves the window of the topmost view controller, whichever stack or presentation it
        // belongs to.
        test::saveScreenshot(kit::TestSurface::topViewController()->view()->window(), name);
    }

    // A missing intro alert within the 2000 wait is not a failure, and the UI is settled either
    // way, so this is safe to call when no intro appears.
    static void dismissPhotoIntro(const QString &screenshot = QString())
    {
        if (waitForAlert(2000)) {
            if (!screenshot.isEmpty())
                shoot(screenshot);
            kit::TestSurface::tapAlertButton(QStringLiteral("已了解"));
        }
        settle();
    }

    // Shoots the three slots one after the other (a screenshot of each when a stem is given) and
    // confirms them.
    static void takeThreePhotos(StaffIdentityPhotoViewController *screen, const QString &stem = QString())
    {
        // currentPhotoIndex counts slots from 1 while the picture-state list is read from 0, hence
        // slot - 1. An ASSERT failure only leaves this helper, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        for (int slot = 1; slot <= StaffIdentityPhotoViewController::SlotCount; ++slot) {
            SCOPED_TRACE(slot);
            ASSERT_EQ(screen->currentPhotoIndex(), slot);
            ASSERT_EQ(screen->currentOperationType(), 0);
            ASSERT_TRUE(kit::TestSurface::tap(screen->footView()->cameraButton()));
            // The shot counts as taken once that slot's entry in the state list reaches 2.
            ASSERT_TRUE(test::waitUntil([&] { return screen->ishasPictureTackeOrSelected().value(slot - 1) == 2; }));
            settle();
            if (!stem.isEmpty())
                shoot(stem + QString::number(slot));
            ASSERT_TRUE(kit::TestSurface::tap(screen->showView()->rightTwoButton()));   // 下一张 / 确定
            settle();
        }
    }

    // Number, region, branch and photo of the card, each through its own picker.
    void fillCard(ModifyBankInfoViewController *card)
    {
        using kit::TestSurface;
        // Each picker step waits for the presented controller to return to this one, so the next
        // step never starts while a picker is still on screen.
        kit::ViewController *underPickers = TestSurface::presentedViewController();
        ASSERT_TRUE(TestSurface::tap(card->editAccountNumberButton()));
        settle();
        TestSurface::typeText(card->accountNumberTextField(), StaffCardNumber);
        // Confirm becomes enabled only after the typed number is accepted, and confirming is what
        // fills in the bank name from the local list.
        ASSERT_TRUE(test::waitUntil([&] { return card->confirmInputButton()->isEnabled(); }));
        settle();
        ASSERT_TRUE(TestSurface::tap(card->confirmInputButton()));
        settle();
        EXPECT_EQ(card->bankNameLabel()->text(), QStringLiteral("中国工商银行"));

        ASSERT_TRUE(TestSurface::tap(card->selectBankCityButton()));
        settle();
        ASSERT_TRUE(test::pickRegion(QStringLiteral("北京市"), QStringLiteral("市辖区"), QStringLiteral("东城区")));
        ASSERT_TRUE(test::waitUntil([&] { return TestSurface::presentedViewController() == underPickers; }));
        settle();
        // The region picker's three choices leave this code on the card page, and the branch
        // search later sends it.
        EXPECT_EQ(card->currentSelectedBankCityCode(), QStringLiteral("110101"));

        ASSERT_TRUE(TestSurface::tap(card->searchBranchBankButton()));
        settle();
        // The branch search is presented inside its own navigation controller, so the page is
        // found as that controller's top.
        auto *searchNav = qobject_cast<kit::NavigationController *>(TestSurface::presentedViewController());
        ASSERT_TRUE(searchNav);
        auto *search = qobject_cast<SearchBranchBankViewController *>(searchNav->topViewController());
        ASSERT_TRUE(search);
        // The staff member's own search runs on the return key.
        TestSurface::typeText(search->searchTextField(), QStringLiteral("东城"));
        ASSERT_TRUE(TestSurface::pressReturn(search->searchTextField()));
        ASSERT_TRUE(test::waitUntil([&] { return search->currentSearchResults().size() == 1; }));
        settle();
        // The query carries the bank code from the number step and the region code from the region
        // step, so the steps must run in this order.
        const test::RecordedRequest query = server.last(staffAction(QStringLiteral("branch_bank_list")));
        EXPECT_EQ(query.field(QStringLiteral("bankCode")), QStringLiteral("ICBC"));
        EXPECT_EQ(query.field(QStringLiteral("regionCode")), QStringLiteral("110101"));
        // Row 0 of section 0 is the single branch the server returns.
        ASSERT_TRUE(TestSurface::selectRow(search->tableView(), {0, 0}));
        ASSERT_TRUE(test::waitUntil([&] { return TestSurface::presentedViewController() == underPickers; }));
        settle();
        EXPECT_EQ(card->currentSelectedBranchBankCode(), StaffBranchNo);

        ASSERT_TRUE(TestSurface::tap(card->photoBankButton()));
        // The photo button first shows an action sheet; choosing 拍照 presents the image picker.
        ASSERT_TRUE(test::waitUntil([] { return TestSurface::visibleActionSheet() != nullptr; }));
        ASSERT_TRUE(TestSurface::tapActionSheetButton(QStringLiteral("拍照")));
        settle();
        auto *picker = qobject_cast<kit::ImagePickerController *>(TestSurface::presentedViewController());
        ASSERT_TRUE(picker);
        ASSERT_TRUE(TestSurface::tap(picker->shutterButton()));
        // callBackImagePath is filled from the upload reply, and isUploading must also be false
        // before the picker's dismissal is awaited.
        ASSERT_TRUE(test::waitUntil([&] { return !card->callBackImagePath().isEmpty() && !card->isUploading(); }));
        ASSERT_TRUE(test::waitUntil([&] { return TestSurface::presentedViewController() == underPickers; }));
        // The upload's busy tip goes a moment after the reply.
        ASSERT_TRUE(test::waitUntil([] { return TestSurface::visibleHUD() == nullptr; }));
        settle();
        EXPECT_EQ(card->pictureTipLabel()->text(), QStringLiteral("上传图片成功"));
    }

    // Names are collected in request order, so tests can compare the exact order of uploads.
    QStringList uploadedNames() const
    {
        QStringList names;
        for (const test::RecordedRequest &r : server.requests(uploadPath()))
            names.append(r.field(QStringLiteral("imageName")));
        return names;
    }

private:
    // Builds a bank with only a code and a name, which is all the local list needs for the lookups
    // here.
    static Bank::Ptr bank(const QString &code, const QString &name)
    {
        auto b = Bank::create();
        b->setBankCode(code);
        b->setName(name);
        return b;
    }
};

} // namespace apptest
