// The business-scope picker of the prospect forms (the marked scope, what it hands back, the
// stores it refreshes, refusals) and the shop-photo viewer (download, local copy, failures and the
// retry, a hostile path).
#include "ProspectFixture.h"

#include "core/Units.h"
#include "core/merchants/BusinessScope.h"
#include "platform/Image.h"
#include "platform/KeyedArchive.h"
#include "platform/ObjectCache.h"
#include "platform/Paths.h"
#include "portfolio/prospects/AddMerchantsBusinessScopeViewController.h"
#include "portfolio/prospects/AddMyBusinessViewController.h"
#include "portfolio/prospects/MyBusinessCheckImageViewController.h"
#include "ui/CreateMerchantsWidgets.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>

using kit::TestSurface;
using test::Reply;
using namespace prospecttest;

namespace {

// Two scopes, ids 3 and 5, in that order, so row 1 is the one with id 5.
QJsonArray scopes()
{
    return {QJsonObject{{QStringLiteral("serviceId"), 3}, {QStringLiteral("serviceName"), QStringLiteral("餐饮娱乐")}},
            QJsonObject{{QStringLiteral("serviceId"), 5}, {QStringLiteral("serviceName"), QStringLiteral("批发零售")}}};
}

class ScopePickerTest : public ProspectTest {
protected:
    // Presets the picker with a scope id string and a name, appends every (id, name) it hands back
    // to picked, pushes it and waits for its scope request to finish.
    AddMerchantsBusinessScopeViewController *openPicker(const QString &scopeId, const QString &name,
                                                        QList<QPair<int, QString>> *picked)
    {
        auto *picker = new AddMerchantsBusinessScopeViewController;
        picker->setBusinessScopeStr(scopeId);
        picker->setBussinessScopeName(name);
        // The callback holds the caller's list by pointer, so picked must outlive the picker's use
        // of it.
        picker->setAddMerchantsBusinessScopeDidFinished([picked](int id, const QString &n) { picked->append({id, n}); });
        show(picker);
        EXPECT_TRUE(test::waitUntil([picker] { return !picker->runningRequest().isRunning(); }));
        TestSurface::settle();
        return picker;
    }
    // Collects the marked rows, meaning rows whose cell has an accessory image; cells that fail
    // the cast are skipped.
    static QList<int> checkedRows(AddMerchantsBusinessScopeViewController *picker)
    {
        QList<int> rows;
        kit::TableView *table = picker->tableView();
        for (int row = 0; row < table->numberOfRowsInSection(0); ++row) {
            auto *cell = dynamic_cast<CreateMerchantsTableviewCell *>(table->cellForRowAtIndexPath(kit::IndexPath(0, row)));
            if (cell && cell->accessoryImageView())
                rows << row;
        }
        return rows;
    }
};

TEST_F(ScopePickerTest, TheChosenScopeIsMarkedAndBackHandsNothingBack)
{
    server.on(ScopePath, Reply::ok(scopes()));
    QList<QPair<int, QString>> picked;
    // The preset id "5" matches row 1's serviceId.
    AddMerchantsBusinessScopeViewController *picker = openPicker(QStringLiteral("5"), QStringLiteral("旧名称"), &picked);
    EXPECT_EQ(server.last(ScopePath).queryValue(QStringLiteral("access_token")), kToken);
    EXPECT_EQ(checkedRows(picker), QList<int>{1});
    // The current name stays the preset 旧名称 rather than becoming the list's name for id 5.
    EXPECT_EQ(picker->currentSelectBussinessScopeName(), QStringLiteral("旧名称"));
    auto *cell = dynamic_cast<CreateMerchantsTableviewCell *>(picker->tableView()->cellForRowAtIndexPath(kit::IndexPath(0, 1)));
    // The marked row's label is tinted blue.
    EXPECT_EQ(cell->customLabel()->textColor(), QColor(30, 185, 243));
    // The back action pops to the root and never calls the callback.
    picker->navigationBack();
    TestSurface::settle();
    EXPECT_EQ(top(), root);
    EXPECT_TRUE(picked.isEmpty());
}

TEST_F(ScopePickerTest, APickIsHandedBackAndTheListIsStoredForTheFollowUpPage)
{
    server.on(ScopePath, Reply::ok(scopes()));
    QList<QPair<int, QString>> picked;
    // With an empty id and name, no row is marked.
    AddMerchantsBusinessScopeViewController *picker = openPicker(QString(), QString(), &picked);
    EXPECT_TRUE(checkedRows(picker).isEmpty());
    ASSERT_TRUE(TestSurface::selectRow(picker->tableView(), kit::IndexPath(0, 0)));
    TestSurface::settle();
    // Selecting row 0 hands back id 3 and its name once, then pops the picker.
    EXPECT_EQ(picked, (QList<QPair<int, QString>>{{3, QStringLiteral("餐饮娱乐")}}));
    EXPECT_EQ(top(), root);

    // The loaded list is also archived to a local file in server order, and the shared cache holds
    // an entry under the scope key.
    const auto stored = kit::KeyedArchiver::unarchiveListWithFile<BusinessScope>(Units::saveBusinessScopeDataToLocalPlistPath());
    ASSERT_TRUE(stored.has_value());
    ASSERT_EQ(stored->size(), 2);
    EXPECT_EQ(stored->at(1)->scopeId(), 5);
    EXPECT_EQ(stored->at(1)->name(), QStringLiteral("批发零售"));
    EXPECT_TRUE(kit::ObjectCache::sharedCache().objectForKey(QStringLiteral("LocalCacheKeyBusinessScope")).isValid());
}

TEST_F(ScopePickerTest, AnEmptyListIsStoredEmptyAndARefusalLeavesTheFileAlone)
{
    // An empty reply still writes an archive, holding zero scopes.
    server.on(ScopePath, Reply::ok(QJsonArray{}));
    QList<QPair<int, QString>> picked;
    openPicker(QStringLiteral("0"), QString(), &picked);
    auto stored = kit::KeyedArchiver::unarchiveListWithFile<BusinessScope>(Units::saveBusinessScopeDataToLocalPlistPath());
    ASSERT_TRUE(stored.has_value());
    EXPECT_TRUE(stored->isEmpty());
    // Pops the first picker so the second one opens directly above the root.
    nav->popViewController(false);
    TestSurface::settle();

    server.on(ScopePath, Reply::refusal(QStringLiteral("无权限"), QStringLiteral("41")));
    AddMerchantsBusinessScopeViewController *picker = openPicker(QString(), QString(), &picked);
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alertMessage(), QStringLiteral("错误编码：41"));
    // After the refusal the loading view is hidden again and no rows are shown.
    EXPECT_TRUE(picker->dataLoadingView()->isHidden());
    EXPECT_EQ(picker->tableView()->numberOfRowsInSection(0), 0);
    // The archive still reads as the empty list written earlier, so the refusal did not overwrite
    // it.
    stored = kit::KeyedArchiver::unarchiveListWithFile<BusinessScope>(Units::saveBusinessScopeDataToLocalPlistPath());
    ASSERT_TRUE(stored.has_value());
    EXPECT_TRUE(stored->isEmpty());
}

TEST_F(ScopePickerTest, TheAddFormShowsThePickedScopeAndSendsItsId)
{
    server.on(ScopePath, Reply::ok(scopes()));
    server.on(EnterPath, Reply::ok());
    // The add form opens the picker from its scope button and takes back whatever it hands back.
    auto *form = show(new AddMyBusinessViewController);
    ASSERT_TRUE(TestSurface::tap(form->businessScopeButton()));
    TestSurface::settle();
    auto *picker = dynamic_cast<AddMerchantsBusinessScopeViewController *>(top());
    ASSERT_NE(picker, nullptr);
    // Waits for both scope rows before selecting the second one, id 5.
    ASSERT_TRUE(test::waitUntil([picker] { return picker->tableView()->numberOfRowsInSection(0) == 2; }));
    ASSERT_TRUE(TestSurface::selectRow(picker->tableView(), kit::IndexPath(0, 1)));
    TestSurface::settle();
    ASSERT_EQ(top(), form);
    // Once a scope is picked, the tip label shows its name in black.
    EXPECT_EQ(form->businessTipLabel()->text(), QStringLiteral("批发零售"));
    EXPECT_EQ(form->businessTipLabel()->textColor(), QColor(Qt::black));
    TestSurface::typeText(form->merchantsNameTextField(), QStringLiteral("张三"));
    TestSurface::typeText(form->merchantsMobileTextField(), QStringLiteral("13800138000"));
    // "完成" is weighed again a moment after the last key.
    ASSERT_TRUE(test::waitUntil([form] { return form->navigationBarView()->rightButton()->isEnabled(); }));
    ASSERT_TRUE(TestSurface::tap(form->navigationBarView()->rightButton()));
    ASSERT_TRUE(test::waitUntil([&] { return server.count(EnterPath) == 1; }));
    // The entry request carries the picked scope id as the text field serviceType.
    EXPECT_EQ(server.last(EnterPath).field(QStringLiteral("serviceType")), QStringLiteral("5"));
}

// --- viewer ---

QByteArray jpegBytes()
{
    // A small single-colour image, encoded as JPEG in memory and served as photo bytes.
    QImage image(120, 90, QImage::Format_RGB32);
    image.fill(QColor(200, 120, 40));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

class PhotoViewerTest : public ProspectTest {
protected:
    // The path is set before the push, so the viewer has it when it appears; the caller then waits
    // for either the image or the failure label.
    MyBusinessCheckImageViewController *openViewer(const QString &pictureUrl)
    {
        auto *viewer = new MyBusinessCheckImageViewController;
        viewer->setPictureUrl(pictureUrl);
        show(viewer);
        return viewer;
    }
    // Looks the failure label up by its tag; null means no failure is shown.
    static kit::View *failureLabel(MyBusinessCheckImageViewController *viewer)
    {
        return viewer->view()->viewWithTag(MyBusinessCheckImageViewController::FailureLabelTag);
    }
    // Lists every file below dir, recursively, so tests can check what the viewer wrote.
    static QStringList filesUnder(const QString &dir)
    {
        QStringList files;
        QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        return files;
    }
};

TEST_F(PhotoViewerTest, APhotoIsDownloadedOnceAndThenShownFromItsCopy)
{
    // The photo is fetched from the company site under an /img prefix, so /upload/shop 1.jpg is
    // served as /img/upload/shop 1.jpg, with the space kept in the route.
    server.on(QStringLiteral("/img/upload/shop 1.jpg"), Reply::raw(jpegBytes(), QStringLiteral("image/jpeg")));
    MyBusinessCheckImageViewController *viewer = openViewer(QStringLiteral("/upload/shop 1.jpg"));
    EXPECT_EQ(viewer->navigationBarView()->titleLabel()->text(), QStringLiteral("查看照片"));
    ASSERT_TRUE(test::waitUntil([viewer] { return !viewer->zoomScrollView()->theImage()->image().isNull(); }));
    EXPECT_EQ(failureLabel(viewer), nullptr);
    // After the download the activity indicator is hidden and no failure label is shown.
    EXPECT_TRUE(viewer->showActivity()->isHidden());
    // The copy is written at the path LatentMerchantPhotos derives from the picture path.
    EXPECT_FALSE(kit::Image::readImage(LatentMerchantPhotos::localCopyPath(QStringLiteral("/upload/shop 1.jpg"))).isNull());
    test::saveScreenshot(window.get(), QStringLiteral("prospect_photo_viewer"));
    nav->popViewController(false);
    TestSurface::settle();

    // A second viewer for the same path shows the image at once from the copy, and the server
    // still counts a single download.
    viewer = openViewer(QStringLiteral("/upload/shop 1.jpg"));
    EXPECT_FALSE(viewer->zoomScrollView()->theImage()->image().isNull());
    EXPECT_EQ(server.count(QStringLiteral("/img/upload/shop 1.jpg")), 1);
}

TEST_F(PhotoViewerTest, WithoutAPathTheFailureShowsAndEachTapRetriesWithoutARequest)
{
    // An empty path fails at once.
    MyBusinessCheckImageViewController *viewer = openViewer(QString());
    ASSERT_NE(failureLabel(viewer), nullptr);
    auto *label = dynamic_cast<kit::Label *>(failureLabel(viewer));
    EXPECT_EQ(label->text(), QStringLiteral("下载图片失败，轻触屏重新下载"));
    EXPECT_EQ(label->frame(), QRectF(10, 140, 300, 242));
    // One tap recognizer sits on the content view, ready to retry.
    EXPECT_EQ(viewer->wrapContentView()->gestureRecognizers().size(), 1);
    test::saveScreenshot(window.get(), QStringLiteral("prospect_photo_viewer_failed"));
    // Each of two taps retries. With no path no request goes out, the label stays, and the
    // recognizer count stays at one, so retries do not pile up recognizers.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(TestSurface::tapGesture(viewer->wrapContentView()));
        TestSurface::settle();
        ASSERT_NE(failureLabel(viewer), nullptr);
        EXPECT_EQ(viewer->wrapContentView()->gestureRecognizers().size(), 1);
    }
    EXPECT_EQ(server.count(), 0);
}

TEST_F(PhotoViewerTest, AWebPageInsteadOfAPhotoLeavesTheFailureAndWritesNothingUntilARetryWorks)
{
    const QString path = QStringLiteral("/img/upload/shop.png");
    server.on(path, Reply::raw("<html>not here</html>", QStringLiteral("text/html")));
    // A path without a leading slash gets the same prefix: upload/shop.png is fetched as
    // /img/upload/shop.png.
    MyBusinessCheckImageViewController *viewer = openViewer(QStringLiteral("upload/shop.png"));
    ASSERT_TRUE(test::waitUntil([viewer] { return failureLabel(viewer) != nullptr; }));
    // The HTML reply is not stored as a photo.
    EXPECT_TRUE(filesUnder(Units::saveMyBusinessImageFolderPath()).isEmpty());

    server.on(path, Reply::raw(jpegBytes(), QStringLiteral("image/jpeg")));
    // The tap retries against the route that now serves JPEG bytes.
    ASSERT_TRUE(TestSurface::tapGesture(viewer->wrapContentView()));
    ASSERT_TRUE(test::waitUntil([viewer] { return !viewer->zoomScrollView()->theImage()->image().isNull(); }));
    EXPECT_EQ(failureLabel(viewer), nullptr);
    // After a success the retry recognizer is removed, and exactly one file has been written.
    EXPECT_TRUE(viewer->wrapContentView()->gestureRecognizers().isEmpty());
    EXPECT_EQ(filesUnder(Units::saveMyBusinessImageFolderPath()).size(), 1);
}

TEST_F(PhotoViewerTest, AHostilePathIsNeitherFetchedNorWrittenOutsideTheFolder)
{
    const QString home = test::sandboxHome();
    // A path that climbs with .. segments is refused before any request is sent, and the failure
    // label shows.
    MyBusinessCheckImageViewController *viewer = openViewer(QStringLiteral("../../../Library/x.png"));
    ASSERT_TRUE(test::waitUntil([viewer] { return failureLabel(viewer) != nullptr; }));
    EXPECT_EQ(server.count(), 0);

    // A path whose segments are plain is fetched encoded, and its copy stays in the folder.
    server.on(QStringLiteral("/img/a/..%2F..%2Fx.png"), Reply::raw(jpegBytes(), QStringLiteral("image/jpeg")));
    nav->popViewController(false);
    TestSurface::settle();
    // Takes a snapshot of the sandbox home, so that only files this viewer adds are checked.
    const QStringList before = filesUnder(home);
    viewer = openViewer(QStringLiteral("a/..%2F..%2Fx.png"));
    // Waits for the one request and for either outcome; only the place where a copy may land
    // matters here.
    ASSERT_TRUE(test::waitUntil([&] { return server.count() == 1 && (failureLabel(viewer) || !viewer->zoomScrollView()->theImage()->image().isNull()); }));
    for (const QString &file : filesUnder(home)) {
        // Every file that was not there before must lie inside the image folder.
        if (!before.contains(file)) {
            EXPECT_TRUE(file.startsWith(Units::saveMyBusinessImageFolderPath() + QLatin1Char('/'))) << qPrintable(file);
        }
    }
}

} // namespace
