/*
 * Lists the staff member's prospects, reloading them each time the screen appears, with a
 * pull-down refresh, an empty-list label and taps that open the follow-up screen. Loading goes
 * through getMyBusinessDataWithCompletionBlock: one request at a time in runningRequest_, with the
 * rows sorted by status and stored in businessArray_, which the table's data source reads. The
 * table sits inside a one-page scroll view. The table's scroll callbacks drive the refresh header,
 * and doneLoadingTableViewData tells it the load has ended, on failure as well as on success.
 * Leaving the screen cancels a running load.
 */
#include "portfolio/prospects/MyBusinessMainViewController.h"

#include "core/DictionaryAdditions.h"
#include "core/Units.h"
#include "platform/Image.h"
#include "platform/RunLoop.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "portfolio/prospects/AddMyBusinessViewController.h"
#include "portfolio/prospects/FollowUpViewController.h"
#include "ui/ReplyRoad.h"
#include "ui/WidgetLoading.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
// registerCell and every dequeue share this identifier, so the two always use the same text.
const QString BusinessCellIdentifier = QStringLiteral("BusinessCellIdentifier");

kit::Label *makeLabel(const QRectF &frame, kit::View *parent, qreal size, const QColor &colour,
                      kit::TextAlignment alignment = kit::TextAlignment::Left)
{
    auto *label = new kit::Label(frame, parent);
    label->setFont(kit::systemFont(size));
    label->setTextColor(colour);
    label->setBackgroundColor(Qt::transparent);
    label->setTextAlignment(alignment);
    return label;
}

// Given up is grey, signed up green and to contact red; following up and any unknown value are
// black.
QColor statusColour(int status)
{
    switch (status) {
    case 0: return QColor(180, 180, 180);
    case 1: return QColor(0, 153, 68);
    case 2: return QColor(227, 32, 32);
    default: return QColor(Qt::black);
    }
}
} // namespace

// --- cell ---

BusinessTableViewCell::BusinessTableViewCell(const QString &reuseIdentifier)
    : kit::TableViewCell(kit::TableViewCellStyle::Default, reuseIdentifier)
{
    setBackgroundColor(Qt::white);
    kit::View *content = contentView();
    titleLabel_ = makeLabel(QRectF(15, 8, 200, 22), content, 16, Qt::black);
    statusLabel_ = makeLabel(QRectF(215, 8, 90, 22), content, 14, Qt::black, kit::TextAlignment::Right);
    addressLabel_ = makeLabel(QRectF(15, 32, 190, 20), content, 13, Palette::secondaryText());
    timeLabel_ = makeLabel(QRectF(205, 32, 100, 20), content, 12, Palette::secondaryText(), kit::TextAlignment::Right);
    bottomLineView_ = new kit::ImageView(QRectF(0, 59, 320, 1), content);
    bottomLineView_->setImage(kit::Image::imageNamed(QStringLiteral("1pxLine_320Bottom")));
    // The selected background covers the 60-point row, matching the line drawn at y 59.
    auto *selected = new kit::View(QRectF(0, 0, 320, 60));
    selected->setBackgroundColor(QColor(30, 185, 243));
    setSelectedBackgroundView(selected);
}

void BusinessTableViewCell::showProspect(const LatentMerchant &prospect)
{
    titleLabel_->setText(prospect.mchName);
    addressLabel_->setText(prospect.shopName);
    timeLabel_->setText(prospect.shownUpdateTime());
    // A reused cell must not keep the status of the row it showed before.
    statusLabel_->setText(LatentMerchantStatusText::listName(prospect.status));
    statusLabel_->setTextColor(statusColour(prospect.status));
}

// --- screen ---

MyBusinessMainViewController::MyBusinessMainViewController(QObject *parent) : kit::ViewController(parent)
{
    setObjectName(QStringLiteral("MyBusinessMainViewController"));
}

MyBusinessMainViewController::~MyBusinessMainViewController() = default;

kit::Label *MyBusinessMainViewController::emptyLabel() const
{
    // Gives the label only while it is on screen. A label taken off gives null here, while
    // showEmptyLabel can put the same one back.
    return emptyLabel_ && emptyLabel_->superview() ? emptyLabel_.data() : nullptr;
}

void MyBusinessMainViewController::loadView()
{
    const QRectF screen = kit::Window::screenBounds();
    auto *root = new kit::View(QRectF(0, 0, 320, screen.height()));
    setView(root);
    // The content starts below the 44-point bar, which is added last so it sits above the content.
    wrapContentView_ = new kit::View(QRectF(0, 44, 320, screen.height() - 44), root);
    wrapContentView_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
    warpSrollView_ = new kit::ScrollView(wrapContentView_->bounds(), wrapContentView_);
    warpSrollView_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
    warpSrollView_->setBackgroundColor(Qt::transparent);
    businessTabelView_ = new kit::TableView(warpSrollView_->bounds(), kit::TableViewStyle::Plain, warpSrollView_);
    businessTabelView_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
    navigationBarView_ = new ImitateNavigationBarView(QRectF(0, 0, 320, 44), root);
}

void MyBusinessMainViewController::viewDidLoad()
{
    ScreenNavigationBar look;
    look.title = QStringLiteral("我的商机");
    look.leftAction = [this] { backButtonClicked(); };
    look.rightTitle = QStringLiteral("添加");
    look.rightAction = [this] { addMyBusinessMerchants(); };
    setupScreenNavigationBar(navigationBarView_, view(), wrapContentView_, look, this);
    navigationBarView_->rightButton()->setEnabled(true);

    // One page exactly: the area scrolls only to let a pull reach the list.
    warpSrollView_->setContentSize(QSizeF(320, warpSrollView_->height()));
    warpSrollView_->setPagingEnabled(true);
    warpSrollView_->setShowsHorizontalScrollIndicator(false);
    // The controller is also the outer scroll view's delegate, so the scroll callbacks below can
    // come from either view; only scrollViewDidScroll checks which one.
    warpSrollView_->setDelegate(this);

    businessTabelView_->setDataSource(this);
    businessTabelView_->setDelegate(this);
    businessTabelView_->setSeparatorStyle(kit::TableViewCellSeparatorStyle::None);
    businessTabelView_->setBackgroundColor(Qt::transparent);
    businessTabelView_->registerCell(BusinessCellIdentifier, [] { return new BusinessTableViewCell(BusinessCellIdentifier); });

    createRefreshHeader();
    // The photo folder is created here so that later saves of downloaded shop photos have a folder
    // to go into.
    Units::createMyBusinessImageFolderIfNecessary();
}

void MyBusinessMainViewController::viewWillAppear(bool animated)
{
    kit::ViewController::viewWillAppear(animated);
    // The completion is empty: the reply still updates the table, and nothing more needs to follow
    // it.
    getMyBusinessDataWithCompletionBlock([] {});
}

void MyBusinessMainViewController::viewWillDisappear(bool animated)
{
    kit::ViewController::viewWillDisappear(animated);
    // Stops any running load; viewWillAppear starts a fresh one when the screen returns.
    runningRequest_.cancel();
}

void MyBusinessMainViewController::backButtonClicked()
{
    if (kit::NavigationController *nav = navigationController())
        nav->popViewController(true);
}

void MyBusinessMainViewController::addMyBusinessMerchants()
{
    if (kit::NavigationController *nav = navigationController())
        nav->pushViewController(new AddMyBusinessViewController, true);
}

// --- loading ---

void MyBusinessMainViewController::getMyBusinessDataWithCompletionBlock(std::function<void()> completion)
{
    // A load already running takes precedence: a pull or scroll during it starts nothing, and the
    // running load's reply ends the refresh.
    if (runningRequest_.isRunning())
        return;
    LMRequest::Ptr request = LatentMerchantRequests::list();
    if (!request)
        return;
    runningRequest_.startWithReplyBlock(request, [this, completion = std::move(completion)](const QJsonObject &reply,
                                                                                            const kit::Error &error) {
        // When replyRoad rejects the reply, the refresh header is still released and the previous
        // rows stay.
        if (!replyRoad(this, reply, error)) {
            doneLoadingTableViewData();
            return;
        }
        QList<LatentMerchant> rows = LatentMerchant::listFromJson(reply.value("result"_L1));
        // Sorting by status, highest first, puts following up (3) first, then to contact, signed
        // up and given up. stable_sort keeps the server's order within one status, so statuses 1,
        // 3, 0, 3 become 3, 3, 1, 0 with the two 3s in their old order.
        std::stable_sort(rows.begin(), rows.end(),
                         [](const LatentMerchant &a, const LatentMerchant &b) { return a.status > b.status; });
        businessArray_ = rows;
        // Only an empty result adds the label here; the label is taken off in
        // scrollViewDidEndDecelerating.
        if (businessArray_.isEmpty())
            showEmptyLabel();
        businessTabelView_->reloadData();
        doneLoadingTableViewData();
        // The completion runs only after a usable reply, never on failure.
        if (completion)
            completion();
    });
}

void MyBusinessMainViewController::showEmptyLabel()
{
    if (!emptyLabel_) {
        // The label is made once and kept; later calls only put it back if it was taken off.
        emptyLabel_ = new kit::Label(QRectF(10, 140, 300, 242));
        emptyLabel_->setBackgroundColor(Qt::transparent);
        emptyLabel_->setFont(kit::systemFont(18));
        emptyLabel_->setTextColor(Qt::lightGray);
        emptyLabel_->setTextAlignment(kit::TextAlignment::Center);
        emptyLabel_->setText(QStringLiteral("最近添加的商机会在这里"));
    }
    if (!emptyLabel_->superview())
        wrapContentView_->insertSubviewBelow(emptyLabel_, warpSrollView_);
}

void MyBusinessMainViewController::removeEmptyLabel()
{
    if (emptyLabel_ && emptyLabel_->superview())
        emptyLabel_->removeFromSuperview();
}

// --- pull-down refresh ---

void MyBusinessMainViewController::createRefreshHeader()
{
    // Any previous header is removed first, so repeated calls leave one header on the table.
    if (kit::RefreshTableHeaderView *old = refreshHeaderView_) {
        old->removeFromSuperview();
        old->deleteLater();
    }
    const QRectF bounds = view()->bounds();
    // The header sits one full view height above the table's top, so it is seen only when the list
    // is pulled down past its start.
    auto *header = new kit::RefreshTableHeaderView(QRectF(0, -bounds.height(), bounds.width(), bounds.height()),
                                                   businessTabelView_);
    header->setDelegate(this);
    header->refreshLastUpdatedDate();
    refreshHeaderView_ = header;
}

void MyBusinessMainViewController::doneLoadingTableViewData()
{
    // Clears the reloading flag on every finished load, whether or not a pull started it.
    reloading_ = false;
    if (refreshHeaderView_)
        refreshHeaderView_->dataSourceDidFinishedLoading(businessTabelView_);
}

void MyBusinessMainViewController::pullRefreshDidTrigger(kit::View *)
{
    reloading_ = true;
    // The load is queued for the next turn of the run loop rather than started inside the header's
    // callback.
    kit::after(0, [this] { getMyBusinessDataWithCompletionBlock({}); }, this);
}

void MyBusinessMainViewController::scrollViewDidScroll(kit::ScrollView *scrollView)
{
    // Only the table's scrolling moves the header; scrolling of the outer one-page view is
    // ignored.
    if (refreshHeaderView_ && scrollView == businessTabelView_)
        refreshHeaderView_->scrollViewDidScroll(scrollView);
}

void MyBusinessMainViewController::scrollViewDidEndDragging(kit::ScrollView *scrollView, bool)
{
    if (refreshHeaderView_)
        refreshHeaderView_->scrollViewDidEndDragging(scrollView);
}

void MyBusinessMainViewController::scrollViewDidEndDecelerating(kit::ScrollView *)
{
    // When either view stops decelerating, the header is rebuilt, the empty label is taken off and
    // a load is tried. If a load is already running, that last step does nothing.
    createRefreshHeader();
    removeEmptyLabel();
    getMyBusinessDataWithCompletionBlock({});
}

// --- table ---

int MyBusinessMainViewController::numberOfRowsInSection(kit::TableView *, int)
{
    return int(businessArray_.size());
}

kit::TableViewCell *MyBusinessMainViewController::cellForRowAtIndexPath(kit::TableView *table, const kit::IndexPath &path)
{
    auto *cell = static_cast<BusinessTableViewCell *>(table->dequeueReusableCell(BusinessCellIdentifier));
    // A row outside businessArray_ leaves the dequeued cell unfilled.
    if (path.row >= 0 && path.row < businessArray_.size())
        cell->showProspect(businessArray_.at(path.row));
    return cell;
}

kit::View *MyBusinessMainViewController::viewForHeaderInSection(kit::TableView *, int)
{
    // A new header view is built on every call.
    auto *header = new kit::View(QRectF(0, 0, 320, 38));
    header->setBackgroundColor(Palette::pageBackground());
    auto *label = new kit::Label(QRectF(15, 0, 290, 38), header);
    label->setBackgroundColor(Qt::transparent);
    label->setFont(kit::systemFont(15));
    label->setTextColor(Qt::gray);
    label->setText(QStringLiteral("记录潜在商户，随时管理商机"));
    auto *line = new kit::ImageView(QRectF(0, 37, 320, 1), header);
    line->setImage(kit::Image::imageNamed(QStringLiteral("1pxLine_320Bottom")));
    return header;
}

void MyBusinessMainViewController::didSelectRowAtIndexPath(kit::TableView *table, const kit::IndexPath &path)
{
    table->deselectRowAtIndexPath(path, true);
    // The row is deselected before the range check, so even an out-of-range row loses its
    // highlight.
    if (path.row < 0 || path.row >= businessArray_.size())
        return;
    auto *followUp = new FollowUpViewController;
    // Only the prospect's id is handed over, not the record itself.
    followUp->setBusinessId(businessArray_.at(path.row).id);
    if (kit::NavigationController *nav = navigationController())
        nav->pushViewController(followUp, true);
    else
        delete followUp;
}
