/*
 * Shows a paged list of sign-in dates, for the signed-in account or for the user in userID_, and
 * opens a track map for a tapped date. loadPage posts one page request at a time and appends or
 * replaces rows in mapsDateArray_. Pull-to-refresh reloads from page 1 with pullDown_ set, and the
 * bottom pull asks for pageNumber_ + 1. total_ from the latest reply limits how far paging may go.
 */
#include "fieldtools/maps/MapsDateTableVC.h"

#include "core/AccountInfo.h"
#include "core/DictionaryAdditions.h"
#include "core/LMRequest.h"
#include "core/ServerAddress.h"
#include "fieldtools/maps/MapsViewController.h"
#include "fieldtools/maps/SignInReplies.h"
#include "platform/RunLoop.h"
#include "ui/ReplyRoad.h"
#include "ui/WidgetLoading.h"

#include <QTimer>

MapsDateTableVC::MapsDateTableVC(QObject *parent) : MapsListScreen(parent) {}

void MapsDateTableVC::viewDidLoad()
{
    // With a user name the title is that name, set in a smaller bold font in a fixed frame.
    setUpList(userName_.isEmpty() ? QStringLiteral("每日记录") : userName_, true);
    if (!userName_.isEmpty()) {
        navigationBarView()->titleLabel()->setFont(kit::boldSystemFont(14));
        navigationBarView()->titleLabel()->setFrame(QRectF(70, 0, 180, 44));
    }
    pageNumber_ = 1;
    loadPage(1);
}

bool MapsDateTableVC::loadPage(int page)
{
    // Integer division: with total_ 45 and a page size of 20, 45 / 20 + 1 = 3, so page 4 is
    // refused. A request still running also refuses the call, and finishLoading ends the pull
    // indicator either way.
    if (runningRequest_.isRunning() || page > total_ / mapslists::PageSize + 1) {
        finishLoading();
        return false;
    }
    QVariantMap params{{QStringLiteral("page.pn"), QString::number(page)},
                       {QStringLiteral("page.size"), QString::number(mapslists::PageSize)},
                       {QStringLiteral("access_token"), AccountInfo::sharedAccountInfo()->accessToken()}};
    // systemId is sent only when a user id was given; without it the server answers for the
    // account.
    if (!userID_.isNull() && !userID_.isUndefined())
        params.insert(QStringLiteral("systemId"), stringValue(userID_));
    auto request = LMRequest::requestWithURL(ServerAddress::action(QStringLiteral("system_user_sign_date")), params,
                                             QStringLiteral("POST"));
    if (!request) {
        finishLoading();
        return false;
    }
    request->setRequestPageName(QStringLiteral("查询签到日期列表"));
    runningRequest_.startWithReplyBlock(std::move(request), [this, page](const QJsonObject &reply, const kit::Error &error) {
        if (!replyRoad(this, reply, error)) {
            finishLoading();
            return;
        }
        const std::optional<signin::DatePage> answer = signin::datePage(reply.value(QLatin1String("result")));
        if (!answer) {
            mapslists::placeEmptyLabel(wrapContentView(), table(), QStringLiteral("没有找到数据"));
            finishLoading();
            return;
        }
        // The page number moves only with a page that came: a page refused, failed or given up
        // is asked for again by the next pull.
        pageNumber_ = page;
        total_ = answer->total;
        const QStringList &dates = answer->dates;
        // A pull-down replaces the rows. Other pages are appended only while fewer than total_
        // rows are held.
        if (!mapsDateArray_.isEmpty()) {
            if (pullDown_)
                mapsDateArray_.clear();
            if (mapsDateArray_.size() < total_)
                mapsDateArray_ << dates;
        } else {
            mapsDateArray_ << dates;
        }
        table()->reloadData();
        finishLoading();
    });
    return true;
}

kit::TableViewCell *MapsDateTableVC::cellForRowAtIndexPath(kit::TableView *table, const kit::IndexPath &path)
{
    return mapslists::listCell(table, mapsDateArray_.value(path.row));
}

void MapsDateTableVC::didSelectRowAtIndexPath(kit::TableView *table, const kit::IndexPath &path)
{
    table->deselectRowAtIndexPath(path, true);
    if (path.row < 0 || path.row >= mapsDateArray_.size())
        return;
    // If there is no navigation controller, the new screen is deleted because nothing else owns
    // it.
    auto *track = new MapsViewController(MapsViewController::TrackMode);
    track->setDate(mapsDateArray_.at(path.row));
    track->setUserID(userID_);
    if (kit::NavigationController *nav = navigationController())
        nav->pushViewController(track, true);
    else
        delete track;
}

void MapsDateTableVC::pullRefreshDidTrigger(kit::View *pullView)
{
    loading_ = true;
    if (pullView == refreshHeaderView()) {
        // The load is deferred to a later run-loop turn instead of running inside the pull
        // callback.
        kit::after(0, [this] {
            pageNumber_ = 1;
            pullDown_ = true;
            loadPage(1);
        }, this);
    } else {
        kit::after(0, [this] {
            pullDown_ = false;
            loadPage(pageNumber_ + 1);
        }, this);
    }
}
