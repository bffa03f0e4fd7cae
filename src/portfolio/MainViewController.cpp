/*
 * Builds three merchant tabs from the Tabs table; enum values map to array slots through index(),
 * not through table order. Once logged in, getMainFirstPage fills all three tabs from one reply.
 * The puller, attached to the current tab's table, drives a pull refresh (page 1) or the next page
 * through getSinglepageAuditList, which loads only the current tab using its filter. Switching
 * tabs by button or by paging reloads that tab's page 1. Tapping a row opens the rejected page for
 * the to-modify tab and the approved page for the other two tabs.
 */
#include "portfolio/MainViewController.h"

#include "core/AccountInfo.h"
#include "core/AppFlags.h"
#include "core/DictionaryAdditions.h"
#include "core/LMRequest.h"
#include "core/ServerReply.h"
#include "platform/Log.h"
#include "platform/RunLoop.h"
#include "platform/ui/Fonts.h"
#include "portfolio/AuditStatusFailureViewController.h"
#include "portfolio/AuditStatusSuccessViewController.h"
#include "ui/MainMerchantsTabelViewCell.h"
#include "ui/ReplyRoad.h"
#include "ui/Shell.h"
#include "ui/WidgetLoading.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace {

// One entry per tab: its enum value, cell reuse identifier, the list filter sent to the server,
// its page's x offset in the paging view, the empty text and the button title.
struct TabFacts {
    int tab;
    const char *cellIdentifier;
    const char *filter;
    qreal pageX;
    const char *emptyText;
    const char *title;
};
// In the order of the paging view's pages.
const TabFacts Tabs[] = {
    {MainViewController::NotPassedTab, "NotPassedCellIdentifier", "3", 0, "没有商户需要修改资料", "待修改"},
    {MainViewController::WaitingTab, "WeitingCellIdentifier", "1", 320, "没有商户等待审核", "待审核"},
    {MainViewController::PassedTab, "PassedCellIdentifier", "2", 640, "没有商户通过审核", "已通过"},
};

// An unknown tab falls back to the first entry: factsOf(7) gives NotPassedTab's facts, which is
// how selectTab normalizes its argument.
const TabFacts &factsOf(int tab)
{
    for (const TabFacts &facts : Tabs)
        if (facts.tab == tab)
            return facts;
    return Tabs[0];
}

} // namespace

MainViewController::MainViewController(QObject *parent) : kit::ViewController(parent)
{
    setObjectName(QStringLiteral("MainViewController"));
}

void MainViewController::viewDidLoad()
{
    QPointer<MainViewController> self(this);
    // Runs on a later run-loop turn instead of during loading; the guarded pointer drops the call
    // if the controller has gone by then.
    kit::after(0, [self] { if (self) self->showLoginIfNeeded(); }, this);

    kit::View *root = view();
    wrapContentView_ = new kit::View(QRectF(0, 0, root->width(), root->height()), root);
    navigationBarView_ = new ImitateNavigationBarView(QRectF(0, 0, root->width(), 44), root);
    ScreenNavigationBar look;
    look.title = QStringLiteral("Miravo");
    look.leftAction = [this] { openMoreMenu(); };
    look.rightTitle = QStringLiteral("添加商户");
    look.rightAction = [this] { openHomeDashboard(); };
    setupScreenNavigationBar(navigationBarView_, root, wrapContentView_, look, this);
    navigationBarView_->setLeftButtonStyle(1);
    navigationBarView_->leftButton()->setTitle(QStringLiteral("更多"));

    chooseBtnBackLabel_ = new kit::Label(QRectF(10, 52, 300, 30), wrapContentView_);
    chooseBtnBackLabel_->setBackgroundColor(Palette::accentBlue());
    chooseBtnBackLabel_->setCornerRadius(2);
    // The pages start 90 points down, below the 44-point bar and the tab strip (53 to 81), so they
    // fill the rest of the root's height.
    const qreal pageHeight = root->height() - 90;
    emptyLabel_ = new kit::Label(QRectF(10, 140, 300, 242), wrapContentView_);
    emptyLabel_->setFont(kit::systemFont(18));
    emptyLabel_->setTextColor(QColor(Qt::lightGray));
    emptyLabel_->setTextAlignment(kit::TextAlignment::Center);
    emptyLabel_->setBackgroundColor(Qt::transparent);
    emptyLabel_->setHidden(true);
    wrapTableScrollView_ = new kit::ScrollView(QRectF(0, 90, root->width(), pageHeight), wrapContentView_);
    wrapTableScrollView_->setPagingEnabled(true);
    wrapTableScrollView_->setShowsHorizontalScrollIndicator(false);
    // A width of 960 holds the three 320-wide pages at x 0, 320 and 640.
    wrapTableScrollView_->setContentSize(QSizeF(960, pageHeight));
    wrapTableScrollView_->setBackgroundColor(Qt::transparent);
    wrapTableScrollView_->setDelegate(this);

    int position = 0;
    for (const TabFacts &facts : Tabs) {
        // Buttons sit at x 11, 110.3 and 209.6, one point inside the blue label behind them (52 to
        // 82 high, 300 wide), so the label shows as a frame.
        auto *button = new kit::Button(QRectF(11 + position * 99.3, 53, 99.3, 28), wrapContentView_);
        button->setTag(facts.tab);
        button->setTitle(QString::fromUtf8(facts.title));
        button->titleLabel()->setFont(kit::systemFont(15));
        button->addTarget(this, [this, button] { changeRecord(button); });
        // Stored by slot, not by table order: NotPassed (2) goes to slot 1, Waiting (3) to slot 2
        // and Passed (1) to slot 0.
        buttons_[index(facts.tab)] = button;
        auto *table = new kit::TableView(QRectF(facts.pageX, 0, 320, pageHeight), kit::TableViewStyle::Plain, wrapTableScrollView_);
        table->setSeparatorStyle(kit::TableViewCellSeparatorStyle::None);
        table->setBackgroundColor(Qt::transparent);
        const QString identifier = QString::fromLatin1(facts.cellIdentifier);
        table->registerCell(identifier, [identifier] { return MainMerchantsTabelViewCell::loadFromLayout(identifier); });
        table->setDataSource(this);
        table->setDelegate(this);
        tables_[index(facts.tab)] = table;
        ++position;
    }
    currentSelectStatus_ = NotPassedTab;
    colourTabButtons();
    puller_.setLoads(this, [this] { refreshView(); }, [this] { getNextPageView(); });
    // Content height is 0 here because no rows have loaded yet.
    puller_.attach(tableView(currentSelectStatus_), root->height(), 0);
    // Raised so the first appearance after login fetches the first page.
    AppFlags::shared().setIsMainviewRefresh(true);
}

void MainViewController::showLoginIfNeeded()
{
    if (!AppFlags::shared().isLogin() && !presentingViewController())
        Shell::current().presentLogin(this);
}

void MainViewController::viewDidAppear(bool animated)
{
    kit::ViewController::viewDidAppear(animated);
    AppFlags &flags = AppFlags::shared();
    // The flag is cleared after the fetch, so later appearances do not reload the lists.
    if (flags.isLogin() && flags.isMainviewRefresh()) {
        getMainFirstPage();
        flags.setIsMainviewRefresh(false);
    }
    if (flags.isNeedCertification()) {
        // The request is kept so isRefreshingCertification can report on it. The need is cleared
        // only when code is 0 and the auth status is neither 0 nor 3.
        certificationRefresh_ = AccountInfo::sharedAccountInfo()->getRealNameAuthInfoWithResultBlock([](int code, const QString &) {
            const int authStatus = AccountStatus::value(AccountInfo::sharedAccountInfo()->authStatus());
            if (code == 0 && authStatus != 0 && authStatus != 3)
                AppFlags::shared().setIsNeedCertification(false);
        });
    }
}

void MainViewController::openMoreMenu()
{
    Shell::current().openMoreMenu(this);
}

void MainViewController::openHomeDashboard()
{
    Shell::current().openHomeDashboard(this);
}

kit::Label *MainViewController::emptyTabLabel() const
{
    // Null unless the label is showing, so callers see the label only while the current tab is
    // empty.
    return emptyLabel_ && !emptyLabel_->isHidden() ? emptyLabel_.data() : nullptr;
}

int MainViewController::tabOf(const kit::TableView *table) const
{
    for (const TabFacts &facts : Tabs)
        if (tables_[index(facts.tab)].data() == table)
            return facts.tab;
    // A table that is not one of the three counts as NotPassedTab.
    return NotPassedTab;
}

void MainViewController::colourTabButtons()
{
    for (const QPointer<kit::Button> &button : buttons_) {
        // The selected button is the one whose tag equals the current tab.
        const bool selected = button->tag() == currentSelectStatus_;
        button->setBackgroundColor(selected ? Palette::accentBlue() : QColor(Qt::white));
        button->setTitleColor(selected ? QColor(Qt::white) : Palette::accentBlue());
    }
}

void MainViewController::getMainFirstPage()
{
    // A single request returns all three lists at once.
    firstPageRequest_.startWithReplyBlock(MerchantListPuller::firstPageRequest(), [this](const QJsonObject &reply,
                                                                                         const kit::Error &error) {
        // When replyRoad stops the reply, handling ends here; the way it is given ends the
        // puller's load through finishedLoadData.
        if (!replyRoad(this, reply, error, MerchantListPuller::firstPageWay([this] { finishedLoadData(); })))
            return;
        const QJsonObject result = dictionaryValueForKey(reply, "result"_L1);
        // The reply keys map to tabs: auditedList to Passed, rejectList to NotPassed and
        // auditingList to Waiting. Only the current tab's table is reloaded.
        rows_[index(PassedTab)] = merchantListItems(arrayValueForKey(result, "auditedList"_L1));
        rows_[index(NotPassedTab)] = merchantListItems(arrayValueForKey(result, "rejectList"_L1));
        rows_[index(WaitingTab)] = merchantListItems(arrayValueForKey(result, "auditingList"_L1));
        updateEmptyTabLabel();
        tableView(currentSelectStatus_)->reloadData();
        finishedLoadData();
    });
}

void MainViewController::getSinglepageAuditList(int pageNumber)
{
    // Without a login no request is made; the login is presented and the stack is popped instead.
    if (!AppFlags::shared().isLogin()) {
        Shell::current().presentLoginAndPopMainToRoot(this);
        return;
    }
    // Only one page load runs at a time. The puller is told the cancelled load has finished before
    // the new one starts.
    if (runningRequest_.isRunning()) {
        runningRequest_.cancel();
        finishedLoadData();
    }
    // The tab is captured now, so a reply that arrives after a switch is still stored in, and
    // reloads, the tab that asked for it.
    const int tab = currentSelectStatus_;
    // The tab's filter goes with the page number; Waiting sends "1", for example.
    LMRequest::Ptr request = MerchantListPuller::pageRequest(MerchantListPuller::PageParamNames::PageNo, pageNumber,
                                                            QString::fromLatin1(factsOf(tab).filter));
    runningRequest_.startWithReplyBlock(request, [this, tab, pageNumber](const QJsonObject &reply, const kit::Error &error) {
        const ReplyRoadWay way = MerchantListPuller::pageWay(
            [this] { puller_.pageFailed(tableView(currentSelectStatus_), view()->height(), contentHeight()); },
            [this] { finishedLoadData(); });
        if (!replyRoad(this, reply, error, way))
            return;
        const QJsonObject result = dictionaryValueForKey(reply, "result"_L1);
        const QList<MerchantListItem> content = merchantListItems(arrayValueForKey(result, "content"_L1));
        // The page number is recorded only on success, so a failed next page asks for the same
        // number again.
        pageNumbers_[index(tab)] = pageNumber;
        // joinPage merges the content into the tab's rows; isPullFresh_ tells it whether this was
        // a refresh, and the server's total is passed along.
        MerchantListPuller::joinPage(rows_[index(tab)], content, isPullFresh_, intValueForKey(result, "totalElements"_L1));
        updateEmptyTabLabel();
        tableView(tab)->reloadData();
        finishedLoadData();
    });
}

void MainViewController::updateEmptyTabLabel()
{
    emptyLabel_->setText(QString::fromUtf8(factsOf(currentSelectStatus_).emptyText));
    // Shown only while the current tab has no rows, with that tab's own text.
    emptyLabel_->setHidden(!rows(currentSelectStatus_).isEmpty());
}

void MainViewController::finishedLoadData()
{
    // The content height is 44 points per row of the current tab, matching the fixed row height.
    puller_.finishLoading(tableView(currentSelectStatus_), view()->height(), contentHeight());
}

void MainViewController::selectTab(int tab)
{
    currentSelectStatus_ = factsOf(tab).tab;
    puller_.attach(tableView(currentSelectStatus_), view()->height(), contentHeight());
}

void MainViewController::showTab(int tab)
{
    selectTab(tab);
    colourTabButtons();
    // Hidden until the new tab's reply updates it; the old rows stay until then.
    emptyLabel_->setHidden(true);
    refreshView();
}

void MainViewController::changeRecord(kit::Button *sender)
{
    if (!sender)
        return;
    // Jumps to the tab's page without animation, then makes that tab current.
    wrapTableScrollView_->setContentOffset(QPointF(factsOf(sender->tag()).pageX, 0), false);
    showTab(sender->tag());
}

void MainViewController::scrollViewDidEndDecelerating(kit::ScrollView *scrollView)
{
    // This delegate also receives the tables' scrolling, but only the paging view's deceleration
    // changes the tab.
    if (scrollView != wrapTableScrollView_.data())
        return;
    // An offset of 640 on a width of 320 gives page 2, which is PassedTab; the clamp covers
    // overscroll past either end.
    const int page = int(scrollView->contentOffset().x() / scrollView->width());
    showTab(Tabs[std::clamp(page, 0, 2)].tab);
}

void MainViewController::scrollViewDidScroll(kit::ScrollView *scrollView)
{
    puller_.scrolled(scrollView);
}

void MainViewController::scrollViewDidEndDragging(kit::ScrollView *scrollView, bool)
{
    puller_.endedDragging(scrollView);
}

void MainViewController::refreshView()
{
    isPullFresh_ = true;
    // All three page counters are reset, not just the current tab's.
    for (int &page : pageNumbers_)
        page = 1;
    getSinglepageAuditList(1);
}

void MainViewController::getNextPageView()
{
    isPullFresh_ = false;
    // Asks for the page after the last one the current tab loaded successfully.
    getSinglepageAuditList(pageNumber(currentSelectStatus_) + 1);
}

int MainViewController::numberOfRowsInSection(kit::TableView *table, int)
{
    return int(rows(tabOf(table)).size());
}

kit::TableViewCell *MainViewController::cellForRowAtIndexPath(kit::TableView *table, const kit::IndexPath &path)
{
    const int tab = tabOf(table);
    // Each table's reuse identifier is registered with a factory that makes a
    // MainMerchantsTabelViewCell, which is what makes this cast hold.
    auto *cell = static_cast<MainMerchantsTabelViewCell *>(table->dequeueReusableCell(QString::fromLatin1(factsOf(tab).cellIdentifier)));
    // value() gives an empty item for an out-of-range row instead of failing.
    const MerchantListItem row = rows(tab).value(path.row);
    cell->customLabel()->setText(stringValueForKey(row, "merchantName"_L1));
    cell->timeLabel()->setText(stringValueForKey(row, "modifyTime"_L1));
    cell->setIsLastRow(path.row == rows(tab).size() - 1);
    return cell;
}

void MainViewController::didSelectRowAtIndexPath(kit::TableView *table, const kit::IndexPath &path)
{
    table->deselectRowAtIndexPath(path, true);
    const int tab = tabOf(table);
    // Rows that are out of range are ignored, since the rows can change after the table has been
    // drawn.
    if (path.row < 0 || path.row >= rows(tab).size())
        return;
    const QString id = stringValue(rows(tab).at(path.row).value("merchantId"_L1));
    kit::NavigationController *nav = navigationController();
    if (!nav)
        return;
    // Waiting and passed rows both open the approved page, which then tells them apart by the
    // status in its own reply.
    if (tab == NotPassedTab) {
        auto *page = new AuditStatusFailureViewController;
        page->setMerchantsID(id);
        nav->pushViewController(page, true);
    } else {
        auto *page = new AuditStatusSuccessViewController;
        page->setMerchantsID(id);
        nav->pushViewController(page, true);
    }
}
