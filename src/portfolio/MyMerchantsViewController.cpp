/*
 * Shows the staff member's merchant applications in two paged tables side by side in a
 * horizontally paging scroll view: the left tab holds rows to modify, the right tab holds
 * submitted rows grouped by day into sections. The first-page reply fills both tabs at load. After
 * that, each tab switch, pull-down or load-more asks merchant_list2 for one page of the current
 * tab and joins it through MerchantListPuller, which also keeps the loading state and the header
 * and footer. A row tap pushes the detail page for its tab. The submitted tab's grouping is held
 * in three day arrays plus sectionGroups_ and sectionIndexTitles_.
 */
#include "portfolio/MyMerchantsViewController.h"

#include "core/AccountInfo.h"
#include "core/AppFlags.h"
#include "core/DictionaryAdditions.h"
#include "core/LMRequest.h"
#include "core/ServerReply.h"
#include "platform/Image.h"
#include "platform/Log.h"
#include "platform/RunLoop.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/ImageView.h"
#include "portfolio/AuditStatusFailureViewController.h"
#include "portfolio/AuditStatusSuccessViewController.h"
#include "portfolio/MerchantsSubmitTableViewCell.h"
#include "ui/Alerts.h"
#include "ui/CreateMerchantsWidgets.h"
#include "ui/MainMerchantsTabelViewCell.h"
#include "ui/ReplyRoad.h"
#include "ui/Shell.h"
#include "ui/Tips.h"
#include "ui/WidgetLoading.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace {

// Each table registers one of these two identifiers and dequeues its cells by it.
const QString NotPassedCellIdentifier = QStringLiteral("NotPassedCellIdentifier");
const QString SubmitCellIdentifier = QStringLiteral("SubmitCellIdentifier");
const QString TodayTitle = QStringLiteral("今天");
const QString YesterdayTitle = QStringLiteral("昨天");
const QString OlderTitle = QStringLiteral("更早");
// The tables start 90 points down, below the navigation bar and the tab buttons at 52 to 82.
constexpr qreal TabsBottom = 90;
// These heights also feed contentHeight, so they must match what the table delegate methods
// return.
constexpr qreal SubmitRowHeight = 60;
constexpr qreal NotPassedRowHeight = 44;
constexpr qreal SectionHeaderHeight = 25;

} // namespace

MyMerchantsViewController::MyMerchantsViewController(QObject *parent) : kit::ViewController(parent)
{
    setObjectName(QStringLiteral("MyMerchantsViewController"));
}

void MyMerchantsViewController::viewDidLoad()
{
    kit::View *root = view();
    // All content is built on this wrapper rather than on root, and the wrapper is handed to
    // setupScreenNavigationBar with the bar.
    wrapContentView_ = new kit::View(QRectF(0, 0, root->width(), root->height()), root);
    wrapContentView_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
    navigationBarView_ = new ImitateNavigationBarView(QRectF(0, 0, root->width(), 44), root);
    ScreenNavigationBar look;
    look.title = QStringLiteral("我的商户");
    look.leftAction = [this] {
        if (kit::NavigationController *nav = navigationController())
            nav->popViewController(true);
    };
    look.rightTitle = QStringLiteral("地图");
    look.rightAction = [this] { openMap(); };
    setupScreenNavigationBar(navigationBarView_, root, wrapContentView_, look, this);
    // The distribution map is wired but never shown.
    if (kit::Button *map = navigationBarView_->rightButton())
        map->setHidden(true);

    // Starts on the to-modify tab, the table the puller is attached to below.
    currentSelectStatus_ = NotPassedTab;
    curSubmitPageNum_ = 1;
    curNotPassedPageNum_ = 1;
    isClickedSelectedRow_ = false;
    setupTabs(root);
    setupTables(root);
    colourTabButtons();
    // A pull on the header runs refreshView; a pull on the footer runs getNextPageView.
    puller_.setLoads(this, [this] { refreshView(); }, [this] { getNextPageView(); });
    // Both tables must exist first; the content height is 0 here, since no rows have come yet.
    puller_.attach(notPassedTabelView_, root->height(), contentHeight(notPassedTabelView_));

    AppFlags &flags = AppFlags::shared();
    // The flag is raised just before it is read, so when logged in the first page is always asked
    // for, and the flag is then lowered.
    flags.setIsMainviewRefresh(true);
    if (flags.isLogin() && flags.isMainviewRefresh()) {
        // The empty completion leaves nothing to run after the first page.
        getMainFirstPageAllDataArrayWithCompletionBlock([] {});
        flags.setIsMainviewRefresh(false);
    }
}

void MyMerchantsViewController::viewWillAppear(bool animated)
{
    kit::ViewController::viewWillAppear(animated);
    // Back from a detail page: the rows stay as they are.
    isClickedSelectedRow_ = false;
}

void MyMerchantsViewController::setupTabs(kit::View *root)
{
    chooseBtnBackLabel_ = new kit::Label(QRectF(10, 52, root->width() - 20, 30), wrapContentView_);
    chooseBtnBackLabel_->setBackgroundColor(Palette::accentBlue());
    chooseBtnBackLabel_->setCornerRadius(2);
    // Two equal halves inside a 1-point border of the blue label: at a width of 320 each is 149,
    // at x 11 and x 160.
    const qreal half = (root->width() - 22) / 2;
    auto makeButton = [this](const QRectF &frame, int tag, const QString &title) {
        auto *button = new kit::Button(frame, wrapContentView_);
        button->setTag(tag);
        button->setTitle(title);
        button->titleLabel()->setFont(kit::systemFont(15));
        // The tag, NotPassedTab or SubmittedTab, is what changeRecord reads to pick the page and
        // the tab.
        button->addTarget(this, [this, button] { changeRecord(button); });
        return button;
    };
    notPassedAuditDataButton_ = makeButton(QRectF(11, 53, half, 28), NotPassedTab, QStringLiteral("待修改"));
    submitDataButton_ = makeButton(QRectF(11 + half, 53, half, 28), SubmittedTab, QStringLiteral("已提交"));
}

void MyMerchantsViewController::setupTables(kit::View *root)
{
    // For example, a 568-high view gives pages 478 high.
    const qreal pageHeight = root->height() - TabsBottom;
    emptyLabel_ = new kit::Label(QRectF(10, 140, 300, 242), wrapContentView_);
    emptyLabel_->setBackgroundColor(Qt::transparent);
    emptyLabel_->setFont(kit::systemFont(18));
    emptyLabel_->setTextColor(QColor(Qt::lightGray));
    emptyLabel_->setTextAlignment(kit::TextAlignment::Center);
    emptyLabel_->setHidden(true);

    wrapTableScrollView_ = new kit::ScrollView(QRectF(0, TabsBottom, root->width(), pageHeight), wrapContentView_);
    wrapTableScrollView_->setBackgroundColor(Qt::transparent);
    // With paging on a 640-wide content, one 320-wide table shows per page; a swipe ends in
    // scrollViewDidEndDecelerating.
    wrapTableScrollView_->setPagingEnabled(true);
    wrapTableScrollView_->setShowsHorizontalScrollIndicator(false);
    wrapTableScrollView_->setContentSize(QSizeF(640, pageHeight));
    // This controller is also the delegate of both tables, so scroll callbacks come from all three
    // views; the puller drops any that are not from its table.
    wrapTableScrollView_->setDelegate(this);

    auto makeTable = [this, pageHeight](qreal x, const QString &identifier, std::function<kit::TableViewCell *()> factory) {
        // Each table is one page wide, at x 0 or 320 inside the paging view.
        auto *table = new kit::TableView(QRectF(x, 0, 320, pageHeight), kit::TableViewStyle::Plain, wrapTableScrollView_);
        table->setSeparatorStyle(kit::TableViewCellSeparatorStyle::None);
        table->setBackgroundColor(Qt::transparent);
        table->registerCell(identifier, std::move(factory));
        // Both tables share this data source; each method tells them apart by comparing with
        // submitTabelView_.
        table->setDataSource(this);
        table->setDelegate(this);
        return table;
    };
    notPassedTabelView_ = makeTable(0, NotPassedCellIdentifier, [] {
        return MainMerchantsTabelViewCell::loadFromLayout(NotPassedCellIdentifier);
    });
    submitTabelView_ = makeTable(320, SubmitCellIdentifier, [] {
        return MerchantsSubmitTableViewCell::loadFromLayout(SubmitCellIdentifier);
    });
}

void MyMerchantsViewController::colourTabButtons()
{
    const QColor blue = Palette::accentBlue();
    for (kit::Button *button : {submitDataButton_.data(), notPassedAuditDataButton_.data()}) {
        // Tags equal the tab values, so the button whose tag is the current tab is drawn filled.
        const bool selected = button->tag() == currentSelectStatus_;
        button->setBackgroundColor(selected ? blue : QColor(Qt::white));
        button->setTitleColor(selected ? QColor(Qt::white) : blue);
    }
}

kit::TableView *MyMerchantsViewController::currentTableView() const
{
    // Any value other than SubmittedTab means the to-modify table.
    return currentSelectStatus_ == SubmittedTab ? submitTabelView_.data() : notPassedTabelView_.data();
}

kit::Label *MyMerchantsViewController::emptyTabLabel() const
{
    // Null while the label is hidden.
    return emptyLabel_ && !emptyLabel_->isHidden() ? emptyLabel_.data() : nullptr;
}

QList<QList<MerchantListItem>> MyMerchantsViewController::sectionedMerchantsArray() const
{
    QList<QList<MerchantListItem>> sections;
    // Sections follow sectionGroups_.
    for (int s = 0; s < sectionGroups_.size(); ++s)
        sections.append(*sectionRows(s));
    return sections;
}

const QList<MerchantListItem> *MyMerchantsViewController::sectionRows(int section) const
{
    // value(section, -1) turns an out-of-range section into -1, and so into nullptr.
    switch (sectionGroups_.value(section, -1)) {
    case 0: return &todayArray_;
    case 1: return &yestedayArray_;
    case 2: return &moreArray_;
    default: return nullptr;
    }
}

// --- server calls ---

void MyMerchantsViewController::getMainFirstPageAllDataArrayWithCompletionBlock(std::function<void()> completion)
{
    // The tip stays until something hides it.
    Tips::showTipWithImage(QImage(), QStringLiteral("数据加载中..."), TipIntervalUntilHidden);
    firstPageRequest_.startWithReplyBlock(MerchantListPuller::firstPageRequest(),
                                          [this, completion = std::move(completion)](const QJsonObject &reply, const kit::Error &error) {
        // A refused reply is logged with the request before the reply road routes it.
        if (readServerReply(reply, error).refused()) {
            if (LMRequest::Ptr r = firstPageRequest_.request())
                KIT_LOG_ERROR("请求首页数据失败,%1", r->description());
        }
        // When replyRoad returns false, the way has dealt with the reply and nothing is filled; on
        // a refusal finishedLoadData ends the loading.
        if (!replyRoad(this, reply, error, MerchantListPuller::firstPageWay([this] { finishedLoadData(); })))
            return;
        const QJsonObject result = dictionaryValueForKey(reply, "result"_L1);
        // With refresh false and total 0, the page is taken only while the tab is empty, so a
        // later first-page reply adds nothing to a filled submitted tab.
        separateTimeToDataWithArray(arrayValueForKey(result, "auditingAndAuditedList"_L1), false, 0);
        submitDataButton_->setTitle(QStringLiteral("已提交(%1)").arg(stringValueForKey(result, "auditingAndAuditedTotal"_L1)));
        // The to-modify rows are replaced outright, not joined.
        notPassedAuditDatas_ = merchantListItems(arrayValueForKey(result, "rejectList"_L1));
        notPassedAuditDataButton_->setTitle(QStringLiteral("待修改(%1)").arg(stringValueForKey(result, "rejectTotal"_L1)));
        updateEmptyTabLabel();
        // Only the visible table is reloaded; the other reloads when its tab is shown and page 1
        // comes again.
        currentTableView()->reloadData();
        finishedLoadData();
        if (completion)
            completion();
    });
}

void MyMerchantsViewController::getSinglepageAuditList(int pageNumber)
{
    if (!AppFlags::shared().isLogin()) {
        Shell::current().presentLoginAndPopMainToRoot(this);
        return;
    }
    // A page still on its way is cancelled and its loading ended, so only the latest request can
    // fill a tab.
    if (runningRequest_.isRunning()) {
        runningRequest_.cancel();
        finishedLoadData();
    }
    // The tab is captured now, so a reply that comes after a tab change still fills the tab that
    // asked for it.
    const int tab = currentSelectStatus_;
    LMRequest::Ptr request = MerchantListPuller::pageRequest(MerchantListPuller::PageParamNames::PagePn, pageNumber,
                                                            tab == SubmittedTab ? QStringLiteral("1") : QStringLiteral("3"));
    // The reply belongs to the tab and page it asked for: a page that fails leaves the tab's page
    // counter where it was, so that the next load-more asks for the same page again.
    runningRequest_.startWithReplyBlock(request, [this, tab, pageNumber](const QJsonObject &reply, const kit::Error &error) {
        const ReplyRoadWay way = MerchantListPuller::pageWay(
            [this] { puller_.pageFailed(currentTableView(), view()->height(), contentHeight(currentTableView())); },
            [this] { finishedLoadData(); });
        if (!replyRoad(this, reply, error, way))
            return;
        const QJsonObject result = dictionaryValueForKey(reply, "result"_L1);
        const QJsonArray content = arrayValueForKey(result, "content"_L1);
        // The total is read as a number for joining and as text for the button title.
        const int total = intValueForKey(result, "totalElements"_L1);
        const QString totalText = stringValueForKey(result, "totalElements"_L1);
        // Read at reply time, so it holds whatever the last refreshView or getNextPageView set.
        const bool replaced = isPullFresh_;
        if (tab == SubmittedTab) {
            curSubmitPageNum_ = pageNumber;
            separateTimeToDataWithArray(content, isPullFresh_, total);
            submitDataButton_->setTitle(QStringLiteral("已提交(%1)").arg(totalText));
        } else {
            curNotPassedPageNum_ = pageNumber;
            addNotPassedRows(content, isPullFresh_, total);
            notPassedAuditDataButton_->setTitle(QStringLiteral("待修改(%1)").arg(totalText));
        }
        updateEmptyTabLabel();
        // The table is chosen from the captured tab, not the current one.
        kit::TableView *table = tab == SubmittedTab ? submitTabelView_ : notPassedTabelView_;
        table->reloadData();
        // Rows replaced by page 1 (a tab change or a refresh) show from the top: an offset kept
        // from a longer list would point past the new rows and leave the page blank.
        if (replaced && table->contentOffset().y() > 0)
            table->setContentOffset(QPointF(0, 0), false);
        finishedLoadData();
    });
}

void MyMerchantsViewController::addNotPassedRows(const QJsonArray &rows, bool isPullFresh, int totalElements)
{
    // The page is turned into rows first; pageJoin decides whether they are kept.
    MerchantListPuller::joinPage(notPassedAuditDatas_, merchantListItems(rows), isPullFresh, totalElements);
}

void MyMerchantsViewController::separateTimeToDataWithArray(const QJsonArray &rows, bool isPullFresh, int totalElements)
{
    // Today and yesterday are whole dates, so that a row of the same day a year ago is older.
    const QDate today = QDate::currentDate();
    // Held rows are counted across all three groups; for example, a load-more with 20 held and
    // total 20 adds nothing.
    const MerchantListPuller::PageJoin join = MerchantListPuller::pageJoin(
        todayArray_.size() + yestedayArray_.size() + moreArray_.size(), isPullFresh, totalElements);
    if (join.dropHeld) {
        sectionIndexTitles_.clear();
        todayArray_.clear();
        yestedayArray_.clear();
        moreArray_.clear();
        sectionGroups_.clear();
    }
    if (!join.addPage)
        return;
    // Each row lands in one group by its submitTime; a row without a valid date goes to older.
    for (const QJsonValue &value : rows) {
        const QJsonObject row = value.toObject();
        switch (merchantDayGroup(stringValueForKey(row, "submitTime"_L1), today)) {
        case MerchantDayGroup::Today: todayArray_.append(row); break;
        case MerchantDayGroup::Yesterday: yestedayArray_.append(row); break;
        case MerchantDayGroup::Older: moreArray_.append(row); break;
        }
    }
    const QStringList titles{TodayTitle, YesterdayTitle, OlderTitle};
    const QList<const QList<MerchantListItem> *> groups{&todayArray_, &yestedayArray_, &moreArray_};
    // Groups are walked today, yesterday, older, and each group with rows is moved to the end of
    // sectionGroups_, so afterwards that list holds the groups with rows in today, yesterday,
    // older order.
    for (int group = 0; group < 3; ++group) {
        if (groups.at(group)->isEmpty())
            continue;
        if (!sectionIndexTitles_.contains(titles.at(group)))
            sectionIndexTitles_.append(titles.at(group));
        sectionGroups_.removeAll(group);
        sectionGroups_.append(group);
    }
}

void MyMerchantsViewController::updateEmptyTabLabel()
{
    const bool submitted = currentSelectStatus_ == SubmittedTab;
    // The submitted tab counts as empty when it has no section title, the other tab when it has no
    // rows.
    const bool empty = submitted ? sectionIndexTitles_.isEmpty() : notPassedAuditDatas_.isEmpty();
    emptyLabel_->setText(submitted ? QStringLiteral("没有商户提交资料") : QStringLiteral("没有商户需要修改资料"));
    emptyLabel_->setHidden(!empty);
}

void MyMerchantsViewController::finishedLoadData()
{
    // Heights are read after the rows have changed, so the footer lands under the new last row.
    puller_.finishLoading(currentTableView(), view()->height(), contentHeight(currentTableView()));
}

qreal MyMerchantsViewController::contentHeight(kit::TableView *table) const
{
    if (table == submitTabelView_.data()) {
        const qsizetype rows = todayArray_.size() + yestedayArray_.size() + moreArray_.size();
        // For example, two sections with 3 and 4 rows give 2×25 + 7×60 = 470.
        return SectionHeaderHeight * qreal(sectionIndexTitles_.size()) + SubmitRowHeight * qreal(rows);
    }
    // Any table other than the submitted one is measured as the to-modify list.
    return NotPassedRowHeight * qreal(notPassedAuditDatas_.size());
}

// --- tabs, refresh and load-more ---

void MyMerchantsViewController::changeRecord(kit::Button *sender)
{
    if (!sender)
        return;
    // A tap does not scroll by itself, so the paging view is moved to the tab's page without
    // animation.
    wrapTableScrollView_->setContentOffset(QPointF(sender->tag() == SubmittedTab ? 320 : 0, 0), false);
    showTab(sender->tag());
}

void MyMerchantsViewController::selectTab(int tab)
{
    // Only SubmittedTab is kept as given; any other value selects the to-modify tab.
    currentSelectStatus_ = tab == SubmittedTab ? SubmittedTab : NotPassedTab;
    kit::TableView *table = currentTableView();
    // The header moves to the table being shown.
    puller_.attach(table, view()->height(), contentHeight(table));
}

void MyMerchantsViewController::showTab(int tab)
{
    isClickedSelectedRow_ = false;
    selectTab(tab);
    colourTabButtons();
    // The label stays hidden until page 1 of the new tab shows whether it is empty.
    emptyLabel_->setHidden(true);
    refreshView();
}

void MyMerchantsViewController::scrollViewDidEndDecelerating(kit::ScrollView *scrollView)
{
    if (scrollView != wrapTableScrollView_.data())
        return;
    // An offset of 320 on a 320-wide view gives page 1, the submitted tab; 0 gives the to-modify
    // tab. Every settled swipe refreshes, even one back to the same page.
    const int page = int(scrollView->contentOffset().x() / scrollView->width());
    showTab(page == 1 ? SubmittedTab : NotPassedTab);
}

void MyMerchantsViewController::scrollViewDidScroll(kit::ScrollView *scrollView)
{
    puller_.scrolled(scrollView);
}

void MyMerchantsViewController::scrollViewDidEndDragging(kit::ScrollView *scrollView, bool)
{
    puller_.endedDragging(scrollView);
}

void MyMerchantsViewController::refreshView()
{
    // Both counters restart at 1, though only the current tab's page is asked for.
    isPullFresh_ = true;
    curSubmitPageNum_ = 1;
    curNotPassedPageNum_ = 1;
    isClickedSelectedRow_ = false;
    getSinglepageAuditList(1);
}

void MyMerchantsViewController::getNextPageView()
{
    isClickedSelectedRow_ = false;
    // Taken from the current tab's counter: after page 2 has come, the footer asks for 3.
    const int next = (currentSelectStatus_ == SubmittedTab ? curSubmitPageNum_ : curNotPassedPageNum_) + 1;
    isPullFresh_ = false;
    getSinglepageAuditList(next);
}

void MyMerchantsViewController::openMap()
{
    // The distribution map lives beside this library: the app opens it on this stack.
    Shell::current().openDistributionMap(this);
}

// --- tables ---

int MyMerchantsViewController::numberOfSectionsInTableView(kit::TableView *table)
{
    // The to-modify table is one section; the submitted table has one section per title.
    return table == submitTabelView_.data() ? int(sectionIndexTitles_.size()) : 1;
}

int MyMerchantsViewController::numberOfRowsInSection(kit::TableView *table, int section)
{
    if (table == submitTabelView_.data()) {
        const QList<MerchantListItem> *rows = sectionRows(section);
        // A section with no group has 0 rows.
        return rows ? int(rows->size()) : 0;
    }
    return int(notPassedAuditDatas_.size());
}

qreal MyMerchantsViewController::heightForRowAtIndexPath(kit::TableView *table, const kit::IndexPath &)
{
    return table == submitTabelView_.data() ? SubmitRowHeight : NotPassedRowHeight;
}

qreal MyMerchantsViewController::heightForHeaderInSection(kit::TableView *table, int)
{
    // Only the submitted table shows day headers.
    return table == submitTabelView_.data() ? SectionHeaderHeight : 0;
}

kit::View *MyMerchantsViewController::viewForHeaderInSection(kit::TableView *table, int section)
{
    if (table != submitTabelView_.data())
        return nullptr;
    // A new header is made each time one is asked for; its title comes from sectionIndexTitles_
    // and is empty for a section past its end.
    auto *header = new CreateMerchantsSectionHeaderView(QRectF(0, 0, 304, SectionHeaderHeight));
    header->setSectionTitle(sectionIndexTitles_.value(section));
    // The title stands centred above the bottom line, which would cut through it otherwise.
    if (kit::Label *title = header->label())
        title->setFrame(QRectF(15, 0, 304 - 15, SectionHeaderHeight - 1));
    // The line fills the header's last point, at y 24 of 25.
    auto *line = new kit::ImageView(QRectF(0, 24, 320, 1), header);
    line->setImage(kit::Image::imageNamed(QStringLiteral("1pxLine_320Bottom")));
    return header;
}

kit::TableViewCell *MyMerchantsViewController::cellForRowAtIndexPath(kit::TableView *table, const kit::IndexPath &path)
{
    // While a detail page is being opened, rows are drawn empty.
    if (isClickedSelectedRow_)
        return new kit::TableViewCell(kit::TableViewCellStyle::Default, QString());
    // Counted first for the last-row test on both tables.
    const int rowsInSection = numberOfRowsInSection(table, path.section);
    if (table == submitTabelView_.data()) {
        // The cast relies on this table having registered only the submitted cell under this
        // identifier.
        auto *cell = static_cast<MerchantsSubmitTableViewCell *>(table->dequeueReusableCell(SubmitCellIdentifier));
        const QList<MerchantListItem> *rows = sectionRows(path.section);
        // A row out of range reads as an empty object, which gives empty labels.
        const MerchantListItem row = rows ? rows->value(path.row) : MerchantListItem();
        cell->customLabel()->setText(stringValueForKey(row, "merchantName"_L1));
        cell->timeLabel()->setText(stringValueForKey(row, "submitTime"_L1));
        // The status goes through merchantAuditStatusLook, so 3 or an unknown value shows no text.
        cell->setAuditStatus(intValueForKey(row, "status"_L1));
        cell->setIsLastRow(path.row == rowsInSection - 1);
        return cell;
    }
    auto *cell = static_cast<MainMerchantsTabelViewCell *>(table->dequeueReusableCell(NotPassedCellIdentifier));
    const MerchantListItem row = notPassedAuditDatas_.value(path.row);
    cell->customLabel()->setText(stringValueForKey(row, "merchantName"_L1));
    cell->timeLabel()->setText(stringValueForKey(row, "modifyTime"_L1));
    cell->setIsLastRow(path.row == rowsInSection - 1);
    return cell;
}

void MyMerchantsViewController::didSelectRowAtIndexPath(kit::TableView *table, const kit::IndexPath &path)
{
    // Deselected at once, so the selected background only flashes.
    table->deselectRowAtIndexPath(path, true);
    MerchantListItem row;
    if (table == submitTabelView_.data()) {
        const QList<MerchantListItem> *rows = sectionRows(path.section);
        // Bounds are checked, so a stale index path opens nothing.
        if (!rows || path.row < 0 || path.row >= rows->size())
            return;
        row = rows->at(path.row);
    } else {
        if (path.row < 0 || path.row >= notPassedAuditDatas_.size())
            return;
        row = notPassedAuditDatas_.at(path.row);
    }
    // Rows draw empty from here until viewWillAppear on return, or a tab change, refresh or
    // load-more clears the flag.
    isClickedSelectedRow_ = true;
    // merchantId is passed as the raw JSON value and turned into text in openDetailPage.
    openDetailPage(table == submitTabelView_.data() ? SubmittedTab : NotPassedTab, row.value("merchantId"_L1));
}

void MyMerchantsViewController::openDetailPage(int tab, const QJsonValue &merchantId)
{
    kit::NavigationController *nav = navigationController();
    if (!nav)
        return;
    // Both detail pages take the id as text.
    const QString id = stringValue(merchantId);
    if (tab == SubmittedTab) {
        auto *page = new AuditStatusSuccessViewController;
        page->setMerchantsID(id);
        nav->pushViewController(page, true);
    } else {
        auto *page = new AuditStatusFailureViewController;
        page->setMerchantsID(id);
        nav->pushViewController(page, true);
    }
}
