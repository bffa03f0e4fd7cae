#include "fieldtools/maps/MapsPersonnelViewController.h"

#include "core/AccountInfo.h"
#include "core/DictionaryAdditions.h"
#include "core/LMRequest.h"
#include "core/ServerAddress.h"
#include "fieldtools/maps/MapsDateTableVC.h"
#include "platform/RunLoop.h"
#include "ui/ReplyRoad.h"
#include "ui/WidgetLoading.h"

MapsPersonnelViewController::MapsPersonnelViewController(QObject *parent) : kit::ViewController(parent) {}

void MapsPersonnelViewController::viewDidLoad()
{
    kit::View *root = view();
    const qreal w = root->width();
    mapsPersonTabelView_ = mapslists::makeListTable(root, wrapContentView_, this);
    makeRefreshHeader();

    navigationBarView_ = new ImitateNavigationBarView(QRectF(0, 0, w, 44), root);
    ScreenNavigationBar look;
    look.title = QStringLiteral("每日记录");
    look.leftAction = [this] { backButtonClicked(); };
    setupScreenNavigationBar(navigationBarView_, root, wrapContentView_, look, this);
}

void MapsPersonnelViewController::makeRefreshHeader()
{
    delete refreshHeaderView_.data();
    const qreal h = mapsPersonTabelView_->height();
    refreshHeaderView_ = new kit::RefreshTableHeaderView(QRectF(0, -h, mapsPersonTabelView_->width(), h), mapsPersonTabelView_);
    refreshHeaderView_->setDelegate(this);
    refreshHeaderView_->refreshLastUpdatedDate();
}

void MapsPersonnelViewController::viewWillAppear(bool)
{
    loadStaff();
}

void MapsPersonnelViewController::viewWillDisappear(bool)
{
    const bool wasRunning = runningRequest_.isRunning();
    runningRequest_.cancel();
    if (wasRunning || loading_)
        finishLoading();
}

void MapsPersonnelViewController::backButtonClicked()
{
    if (kit::NavigationController *nav = navigationController())
        nav->popViewController(true);
}

void MapsPersonnelViewController::finishLoading()
{
    loading_ = false;
    if (refreshHeaderView_)
        refreshHeaderView_->dataSourceDidFinishedLoading(mapsPersonTabelView_);
}

void MapsPersonnelViewController::loadStaff()
{
    if (runningRequest_.isRunning())
        return;
    auto request = LMRequest::requestWithURL(
        ServerAddress::action(QStringLiteral("market_list")),
        QVariantMap{{QStringLiteral("access_token"), AccountInfo::sharedAccountInfo()->accessToken()}},
        QStringLiteral("POST"));
    if (!request)
        return;
    request->setRequestPageName(QStringLiteral("查询名下地推"));
    runningRequest_.startWithReplyBlock(std::move(request), [this](const QJsonObject &reply, const kit::Error &error) {
        if (!replyRoad(this, reply, error)) {
            finishLoading();
            return;
        }
        mapsPersonArray_ = reply.value(QLatin1String("result")).toArray();
        mapsPersonTabelView_->reloadData();
        finishLoading();
        mapslists::removeEmptyLabel(wrapContentView_);
    });
}

kit::TableViewCell *MapsPersonnelViewController::cellForRowAtIndexPath(kit::TableView *table, const kit::IndexPath &path)
{
    const QJsonObject row = mapsPersonArray_.at(path.row).toObject();
    return mapslists::listCell(table, stringValueForKey(row, QLatin1StringView("userName")));
}

void MapsPersonnelViewController::didSelectRowAtIndexPath(kit::TableView *table, const kit::IndexPath &path)
{
    table->deselectRowAtIndexPath(path, true);
    if (path.row < 0 || path.row >= mapsPersonArray_.size())
        return;
    const QJsonObject row = mapsPersonArray_.at(path.row).toObject();
    auto *dates = new MapsDateTableVC;
    dates->setUserID(row.value(QLatin1String("id")));
    dates->setUserName(stringValueForKey(row, QLatin1StringView("userName")));
    if (kit::NavigationController *nav = navigationController())
        nav->pushViewController(dates, true);
    else
        delete dates;
}

void MapsPersonnelViewController::scrollViewDidScroll(kit::ScrollView *scrollView)
{
    refreshHeaderView_->scrollViewDidScroll(scrollView);
}

void MapsPersonnelViewController::scrollViewDidEndDragging(kit::ScrollView *scrollView, bool)
{
    refreshHeaderView_->scrollViewDidEndDragging(scrollView);
}

void MapsPersonnelViewController::scrollViewDidEndDecelerating(kit::ScrollView *)
{
    makeRefreshHeader();
    loadStaff();
}

void MapsPersonnelViewController::pullRefreshDidTrigger(kit::View *)
{
    loading_ = true;
    pullDown_ = true;
    kit::after(0, [this] { loadStaff(); }, this);
}
