/*
 * Shows a one-section list of business scopes and marks the current choice. viewDidLoad builds the
 * table under the bar, with an optional progress strip and a loading overlay. loadList fetches and
 * parses the list, keeps it in businessScopeArray_ and caches it, and the table callbacks read
 * that array; a tap goes to entrySelected. The colour of the current entry follows the shared
 * merchant record's audit state for the service type.
 */
#include "onboarding/ScopeListViewController.h"

#include "core/DictionaryAdditions.h"
#include "core/merchants/MerchantsInfo.h"
#include "platform/Image.h"
#include "platform/Log.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ObjectCache.h"
#include "platform/ui/Controls.h"
#include "ui/CreateMerchantsWidgets.h"
#include "ui/ReplyRoad.h"
#include "ui/WidgetLoading.h"

// The key under which loadList caches the parsed list.
const QString ScopeListViewController::LocalCacheKeyBusinessScope = QStringLiteral("LocalCacheKeyBusinessScope");

namespace {
// One identifier serves both to register and to dequeue the cells.
const QString CellIdentifier = QStringLiteral("CellIdentifier");
} // namespace

ScopeListViewController::ScopeListViewController(QObject *parent)
    : kit::ViewController(parent)
{
}

void ScopeListViewController::viewDidLoad()
{
    kit::View *root = view();
    const qreal w = root->width();
    const qreal h = root->height();
    wrapContentView_ = new kit::View(QRectF(0, 0, w, h), root);
    wrapContentView_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);

    qreal top = 44;
    // With the progress strip the table moves down 4 points, to start at 48 instead of 44, and the
    // strip fills the gap.
    if (showsProgress()) {
        progressView_ = new CreateMerchantsProgressView(QRectF(0, 44, w, 4), wrapContentView_);
        top = 48;
    }
    tableView_ = new kit::TableView(QRectF(0, top, w, h - top), kit::TableViewStyle::Plain, wrapContentView_);
    tableView_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
    tableView_->setSeparatorStyle(kit::TableViewCellSeparatorStyle::None);
    tableView_->setBackgroundColor(Qt::transparent);
    tableView_->setRowHeight(44);
    tableView_->registerCell(CellIdentifier, [] { return CreateMerchantsTableviewCell::loadFromLayout(CellIdentifier); });
    tableView_->setTableHeaderView(makeTableHeader());
    tableView_->setDataSource(this);
    tableView_->setDelegate(this);

    // The loading overlay is added after the table so it covers it until hideLoadingView; it stays
    // up when a load fails on an expired session.
    dataLoadingView_ = new kit::View(QRectF(0, 49, 320, 686), wrapContentView_);
    dataLoadingView_->setAutoresizingMask(kit::FlexibleHeight);
    dataLoadingView_->setBackgroundColor(Palette::pageBackground());
    auto *spinner = new kit::ActivityIndicator(kit::ActivityIndicator::Style::Gray, dataLoadingView_);
    spinner->setFrame(QRectF(151, 72, 20, 20));
    spinner->startAnimating();
    auto *loadingLabel = new CreateMerchantsCommonGrayLabel(QRectF(0, 107, 320, 21), dataLoadingView_);
    loadingLabel->setFont(kit::systemFont(15));
    loadingLabel->setTextAlignment(kit::TextAlignment::Center);
    loadingLabel->setBackgroundColor(Qt::transparent);
    loadingLabel->setText(QStringLiteral("正在加载行业选项，请稍候……"));

    // The bar goes on the root after the wrapper's contents are built. The title's font and frame
    // are set after the shared setup, so they replace whatever that setup gave the title.
    navigationBar_ = new ImitateNavigationBarView(QRectF(0, 0, w, 44), root);
    ScreenNavigationBar look;
    look.title = screenTitle();
    look.leftAction = [this] { navigationBack(); };
    setupScreenNavigationBar(navigationBar_, root, wrapContentView_, look, this);
    navigationBar_->titleLabel()->setFont(kit::boldSystemFont(15));
    navigationBar_->titleLabel()->setFrame(QRectF(80, 0, 160, 44));
}

kit::View *ScopeListViewController::makeScopePromptHeader()
{
    // The header is 44 high with a 1-point line at y 43; the prompt spans y 16 to 39.
    auto *header = new kit::View(QRectF(0, 0, 320, 44));
    // Clear of the line below it, which the glyphs' bottoms would otherwise touch.
    auto *prompt = new kit::Label(QRectF(16, 16, 300, 23), header);
    prompt->setText(QStringLiteral("请选择最接近您经营范围的选项"));
    prompt->setFont(kit::systemFont(17));
    prompt->setTextColor(Qt::lightGray);
    prompt->setBackgroundColor(Qt::transparent);
    auto *line = new kit::ImageView(QRectF(0, 43, 320, 1), header);
    line->setImage(kit::Image::imageNamed(QStringLiteral("1pxLine_320Bottom")));
    return header;
}

void ScopeListViewController::navigationBack()
{
    // Without a navigation controller the back action does nothing.
    if (kit::NavigationController *nav = navigationController())
        nav->popViewController(true);
}

void ScopeListViewController::hideLoadingView()
{
    if (dataLoadingView_)
        dataLoadingView_->setHidden(true);
}

void ScopeListViewController::setCurrentChoice(int scopeId, const QString &name)
{
    currentSelectBussinessScope_ = scopeId;
    currentSelectBussinessScopeName_ = name;
}

void ScopeListViewController::loadList(LMRequest::Ptr request, Parse parse, std::function<void()> done)
{
    // A call made while a request is running, or with a null request, is ignored, so only the
    // first load's parse and done run.
    if (runningRequest_.isRunning() || !request)
        return;
    // The callbacks are cleared when the screen goes (ScreenRequest), so `this` is alive in them.
    runningRequest_.startWithReplyBlock(std::move(request), [this, parse = std::move(parse), done = std::move(done)](
                                                     const QJsonObject &reply, const kit::Error &error) {
        // On failure the reply road runs first, and the list and the cache stay as they were.
        if (!replyRoad(this, reply, error)) {
            // An expired session leaves the loading view up under the login.
            if (!isSessionExpired(error))
                hideLoadingView();
            if (readServerReply(reply, error).refused())
                KIT_LOG_ERROR("请求经营范围列表失败,%1", runningRequest_.request()->description());
            return;
        }
        // The parsed list replaces the array and is archived into the shared cache for
        // BusinessScopeCacheSeconds before done runs; this path neither hides the loading view nor
        // reloads the table.
        businessScopeArray_ = parse(reply);
        kit::ObjectCache::sharedCache().setObject(kit::KeyedArchiver::toModelList(*businessScopeArray_),
                                                  LocalCacheKeyBusinessScope, BusinessScopeCacheSeconds);
        if (done)
            done();
    });
}

int ScopeListViewController::numberOfRowsInSection(kit::TableView *, int)
{
    return businessScopeArray_ ? int(businessScopeArray_->size()) : 0;
}

kit::TableViewCell *ScopeListViewController::cellForRowAtIndexPath(kit::TableView *table, const kit::IndexPath &path)
{
    auto *cell = static_cast<CreateMerchantsTableviewCell *>(table->dequeueReusableCell(CellIdentifier));
    // value gives null for a row outside the array, so such a row shows an empty label and no
    // checkmark.
    const BusinessScope::Ptr entry = businessScopeArray_ ? businessScopeArray_->value(path.row) : nullptr;
    cell->customLabel()->setText(entry ? entryText(*entry) : QString());
    // The current entry gets a checkmark and blue text. When the shared record's overall audit
    // status is false, a service type that passed its own audit shows in the secondary text colour
    // instead, and one that did not shows red until its error has been clicked.
    if (entry && isCurrentEntry(*entry)) {
        cell->setAccessoryType(kit::TableViewCellAccessory::Checkmark);
        QColor colour = Palette::accentBlue();
        const MerchantsInfo::Ptr record = MerchantsInfo::sharedMerchantsInfo();
        if (record && !record->auditStatus()) {
            if (record->auditStatusForKey(MerchantAuditKeyServiceType))
                colour = Palette::secondaryText();
            else if (!record->errorClickedForKey(MerchantAuditKeyServiceType))
                colour = Palette::errorRed();
        }
        cell->customLabel()->setTextColor(colour);
    } else {
        cell->setAccessoryType(kit::TableViewCellAccessory::None);
        cell->customLabel()->setTextColor(Qt::black);
    }
    // Only the array's last row is marked as the last row.
    cell->setIsLastRow(path.row == numberOfRowsInSection(table, path.section) - 1);
    return cell;
}

void ScopeListViewController::didSelectRowAtIndexPath(kit::TableView *table, const kit::IndexPath &path)
{
    table->deselectRowAtIndexPath(path, true);
    const BusinessScope::Ptr entry = businessScopeArray_ ? businessScopeArray_->value(path.row) : nullptr;
    if (!entry)
        return;
    const MerchantsInfo::Ptr record = MerchantsInfo::sharedMerchantsInfo();
    // Tapping a listed row while the service type has not passed its audit marks that error as
    // clicked, so from then on the current entry is drawn blue instead of red.
    if (record && !record->auditStatus() && !record->auditStatusForKey(MerchantAuditKeyServiceType))
        record->setErrorClickedForKey(MerchantAuditKeyServiceType);
    entrySelected(entry);
}
