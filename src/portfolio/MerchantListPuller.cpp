#include "portfolio/MerchantListPuller.h"

#include <algorithm>

void MerchantListPuller::attach(kit::TableView *table, kit::PullRefreshDelegate *delegate, qreal screenHeight,
                                qreal contentHeight)
{
    if (header_) {
        header_->removeFromSuperview();
        header_->deleteLater();
    }
    table_ = table;
    header_ = new kit::RefreshTableHeaderView(QRectF(0, -table->height(), table->width(), table->height()), table);
    header_->setDelegate(delegate);
    header_->refreshLastUpdatedDate();
    if (!footer_) {
        footer_ = new kit::LoadMoreTableFooterView(QRectF(0, 0, 320, screenHeight), table);
        footer_->setDelegate(delegate);
    }
    placeFooter(table, screenHeight, contentHeight);
}

void MerchantListPuller::placeFooter(kit::TableView *table, qreal screenHeight, qreal contentHeight)
{
    if (!footer_ || !table)
        return;
    if (footer_->superview() != table)
        table->addSubview(footer_);
    footer_->setFrame(QRectF(0, std::max(table->height(), contentHeight), 320, screenHeight));
}

void MerchantListPuller::finishLoading(kit::TableView *table)
{
    if (!table)
        return;
    if (header_ && header_->superview() == table)
        header_->dataSourceDidFinishedLoading(table);
    if (footer_ && footer_->superview() == table)
        footer_->dataSourceDidFinishedLoading(table);
}

void MerchantListPuller::scrolled(kit::ScrollView *scrollView)
{
    if (!scrollView || scrollView != table_.data())
        return;
    if (header_)
        header_->scrollViewDidScroll(scrollView);
    if (footer_)
        footer_->scrollViewDidScroll(scrollView);
}

void MerchantListPuller::endedDragging(kit::ScrollView *scrollView)
{
    if (!scrollView || scrollView != table_.data())
        return;
    if (header_)
        header_->scrollViewDidEndDragging(scrollView);
    if (footer_)
        footer_->scrollViewDidEndDragging(scrollView);
}
