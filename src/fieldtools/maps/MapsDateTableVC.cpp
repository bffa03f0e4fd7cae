#include "fieldtools/maps/MapsDateTableVC.h"

#include "core/AccountInfo.h"
#include "core/DictionaryAdditions.h"
#include "core/LMRequest.h"
#include "core/ServerAddress.h"
#include "fieldtools/maps/MapsViewController.h"
#include "platform/Image.h"
#include "platform/RunLoop.h"
#include "platform/ui/ImageView.h"
#include "ui/ReplyRoad.h"
#include "ui/WidgetLoading.h"

#include <QTimer>

namespace mapslists {

kit::Label *placeEmptyLabel(kit::View *contentView, kit::View *table, const QString &text)
{
    auto *label = static_cast<kit::Label *>(contentView->viewWithTag(EmptyLabelTag));
    if (!label) {
        label = new kit::Label(QRectF(10, 140, 300, 242), contentView);
        label->setTag(EmptyLabelTag);
        label->setFont(kit::systemFont(18));
        label->setTextColor(Qt::lightGray);
        label->setTextAlignment(kit::TextAlignment::Center);
        label->setBackgroundColor(Qt::transparent);
    }
    label->setText(text);
    label->setHidden(false);
    if (table)
        contentView->insertSubviewBelow(label, table);
    return label;
}

void removeEmptyLabel(kit::View *contentView)
{
    if (kit::View *label = contentView ? contentView->viewWithTag(EmptyLabelTag) : nullptr)
        label->setHidden(true);
}

kit::TableViewCell *listCell(kit::TableView *table, const QString &text)
{
    const QString identifier = QStringLiteral("cell");
    kit::TableViewCell *cell = table->dequeueReusableCell(identifier);
    if (!cell) {
        cell = new kit::TableViewCell(kit::TableViewCellStyle::Default, identifier);
        cell->setAccessoryType(kit::TableViewCellAccessory::DisclosureIndicator);
        cell->setSelectionStyle(kit::TableViewCellSelectionStyle::None);
        auto *line = new kit::ImageView(QRectF(0, 43, 320, 1), cell);
        line->setImage(kit::Image::imageNamed(QStringLiteral("1pxLine_320Bottom")));
    }
    cell->textLabel()->setText(text);
    return cell;
}

} // namespace mapslists

MapsDateTableVC::MapsDateTableVC(QObject *parent) : kit::ViewController(parent) {}

void MapsDateTableVC::viewDidLoad()
{
    kit::View *root = view();
    const qreal w = root->width();
    mapsDateTabelView_ = mapslists::makeListTable(root, wrapContentView_, this);
    refreshHeaderView_ = new kit::RefreshTableHeaderView(QRectF(0, -mapsDateTabelView_->height(), w, mapsDateTabelView_->height()),
                                                         mapsDateTabelView_);
    refreshHeaderView_->setDelegate(this);
    refreshHeaderView_->refreshLastUpdatedDate();
    loadMoreFooterView_ = new kit::LoadMoreTableFooterView(QRectF(0, mapsDateTabelView_->height(), 320, mapsDateTabelView_->height()),
                                                           mapsDateTabelView_);
    loadMoreFooterView_->setDelegate(this);
    placeFooter();

    navigationBarView_ = new ImitateNavigationBarView(QRectF(0, 0, w, 44), root);
    ScreenNavigationBar look;
    look.title = userName_.isEmpty() ? QStringLiteral("每日记录") : userName_;
    look.leftAction = [this] { backButtonClicked(); };
    setupScreenNavigationBar(navigationBarView_, root, wrapContentView_, look, this);
    if (!userName_.isEmpty()) {
        navigationBarView_->titleLabel()->setFont(kit::boldSystemFont(14));
        navigationBarView_->titleLabel()->setFrame(QRectF(70, 0, 180, 44));
    }

    pageNumber_ = 1;
    loadPage(1);
}

void MapsDateTableVC::viewWillDisappear(bool)
{
    // A load given up here is over: the list must not stay "loading" for the next pull.
    const bool wasRunning = runningRequest_.isRunning();
    runningRequest_.cancel();
    if (wasRunning || loading_)
        finishLoading();
}

void MapsDateTableVC::backButtonClicked()
{
    if (kit::NavigationController *nav = navigationController())
        nav->popViewController(true);
}

void MapsDateTableVC::placeFooter()
{
    if (!loadMoreFooterView_ || !mapsDateTabelView_)
        return;
    const qreal y = std::max<qreal>(44.0 * mapsDateArray_.size(), mapsDateTabelView_->height());
    loadMoreFooterView_->setFrame(QRectF(0, y, 320, mapsDateTabelView_->height()));
}

void MapsDateTableVC::finishLoading()
{
    loading_ = false;
    if (refreshHeaderView_)
        refreshHeaderView_->dataSourceDidFinishedLoading(mapsDateTabelView_);
    if (loadMoreFooterView_)
        loadMoreFooterView_->dataSourceDidFinishedLoading(mapsDateTabelView_);
    placeFooter();
}

bool MapsDateTableVC::loadPage(int page)
{
    if (runningRequest_.isRunning() || page > total_ / mapslists::PageSize + 1) {
        finishLoading();
        return false;
    }
    QVariantMap params{{QStringLiteral("page.pn"), QString::number(page)},
                       {QStringLiteral("page.size"), QString::number(mapslists::PageSize)},
                       {QStringLiteral("access_token"), AccountInfo::sharedAccountInfo()->accessToken()}};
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
        const QJsonValue result = reply.value(QLatin1String("result"));
        if (!result.isObject() || !result.toObject().contains(QLatin1String("signDate"))) {
            mapslists::placeEmptyLabel(wrapContentView_, mapsDateTabelView_, QStringLiteral("没有找到数据"));
            finishLoading();
            return;
        }
        const QJsonObject answer = result.toObject();
        // The page number moves only with a page that came: a page refused, failed or given up
        // is asked for again by the next pull.
        pageNumber_ = page;
        total_ = intValueForKey(answer, QLatin1StringView("totalRow"));
        QStringList dates;
        for (const QJsonValue &d : arrayValueForKey(answer, QLatin1StringView("signDate")))
            dates << stringValue(d);
        if (!mapsDateArray_.isEmpty()) {
            if (pullDown_)
                mapsDateArray_.clear();
            if (mapsDateArray_.size() < total_)
                mapsDateArray_ << dates;
        } else {
            mapsDateArray_ << dates;
        }
        mapsDateTabelView_->reloadData();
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
    auto *track = new MapsViewController(MapsViewController::TrackMode);
    track->setDate(mapsDateArray_.at(path.row));
    track->setUserID(userID_);
    if (kit::NavigationController *nav = navigationController())
        nav->pushViewController(track, true);
    else
        delete track;
}

void MapsDateTableVC::scrollViewDidScroll(kit::ScrollView *scrollView)
{
    refreshHeaderView_->scrollViewDidScroll(scrollView);
    loadMoreFooterView_->scrollViewDidScroll(scrollView);
}

void MapsDateTableVC::scrollViewDidEndDragging(kit::ScrollView *scrollView, bool)
{
    mapslists::removeEmptyLabel(wrapContentView_);
    refreshHeaderView_->scrollViewDidEndDragging(scrollView);
    loadMoreFooterView_->scrollViewDidEndDragging(scrollView);
}

void MapsDateTableVC::pullRefreshDidTrigger(kit::View *pullView)
{
    loading_ = true;
    if (pullView == refreshHeaderView_) {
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
