/*
 * Loads a manager's staff list with one POST that carries the access token, and shows one row per
 * member. A row opens a date list for that member. The list reloads each time the screen appears,
 * after a pull-down, and whenever a scroll stops moving. While a request is running, a new load
 * does nothing. Every reply, good or bad, ends the loading state so the pull header returns to
 * rest.
 */
#include "fieldtools/maps/MapsPersonnelViewController.h"

#include "core/AccountInfo.h"
#include "core/DictionaryAdditions.h"
#include "core/LMRequest.h"
#include "core/ServerAddress.h"
#include "fieldtools/maps/MapsDateTableVC.h"
#include "platform/RunLoop.h"
#include "ui/ReplyRoad.h"
#include "ui/WidgetLoading.h"

MapsPersonnelViewController::MapsPersonnelViewController(QObject *parent) : MapsListScreen(parent) {}

void MapsPersonnelViewController::viewDidLoad()
{
    setUpList(QStringLiteral("每日记录"), false);
}

void MapsPersonnelViewController::viewWillAppear(bool)
{
    loadStaff();
}

void MapsPersonnelViewController::loadStaff()
{
    // This guard also covers the pull-down path: a pull while a load is running adds no second
    // request.
    if (runningRequest_.isRunning())
        return;
    auto request = LMRequest::requestWithURL(
        ServerAddress::action(QStringLiteral("market_list")),
        QVariantMap{{QStringLiteral("access_token"), AccountInfo::sharedAccountInfo()->accessToken()}},
        QStringLiteral("POST"));
    if (!request)
        return;
    request->setRequestPageName(QStringLiteral("查询名下地推"));
    // replyRoad decides whether the reply can be used. On both paths finishLoading runs, so the
    // header does not stay in its loading state.
    runningRequest_.startWithReplyBlock(std::move(request), [this](const QJsonObject &reply, const kit::Error &error) {
        if (!replyRoad(this, reply, error)) {
            finishLoading();
            return;
        }
        // The rows are replaced as a whole, not added to, since this list does not page.
        mapsPersonArray_ = signin::staffRows(reply.value(QLatin1String("result")));
        table()->reloadData();
        finishLoading();
        mapslists::removeEmptyLabel(wrapContentView());
    });
}

kit::TableViewCell *MapsPersonnelViewController::cellForRowAtIndexPath(kit::TableView *table, const kit::IndexPath &path)
{
    // QList::value returns a default row for an index out of range, so such a row shows an empty
    // name.
    return mapslists::listCell(table, mapsPersonArray_.value(path.row).name);
}

void MapsPersonnelViewController::didSelectRowAtIndexPath(kit::TableView *table, const kit::IndexPath &path)
{
    table->deselectRowAtIndexPath(path, true);
    // A row outside the list opens nothing.
    if (path.row < 0 || path.row >= mapsPersonArray_.size())
        return;
    const signin::StaffRow &row = mapsPersonArray_.at(path.row);
    // The date screen gets the member's id and name and has no parent. It is deleted here when
    // there is no navigation controller to own it.
    auto *dates = new MapsDateTableVC;
    dates->setUserID(row.id);
    dates->setUserName(row.name);
    if (kit::NavigationController *nav = navigationController())
        nav->pushViewController(dates, true);
    else
        delete dates;
}

void MapsPersonnelViewController::scrollViewDidEndDecelerating(kit::ScrollView *)
{
    // A new header replaces the old one before loading.
    makeRefreshHeader();
    loadStaff();
}

void MapsPersonnelViewController::pullRefreshDidTrigger(kit::View *)
{
    // Both flags are set before the load starts, so pullRefreshIsLoading already reports true. The
    // load itself runs after a zero delay rather than inside the pull callback.
    loading_ = true;
    pullDown_ = true;
    kit::after(0, [this] { loadStaff(); }, this);
}
