#pragma once
// A remark in the follow-up page's list: its text on as many lines as it needs and its time. The
// row is as tall as the text measured in the system font 15 at a width of 290 points (at least
// 22), plus 27 points.
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "portfolio/prospects/LatentMerchant.h"

#include <QPointer>

class RemarkTableViewCell : public kit::TableViewCell {
    Q_OBJECT
public:
    explicit RemarkTableViewCell(const QString &reuseIdentifier);

    kit::Label *contentLabel() const { return contentLabel_; }
    kit::Label *timeLabel() const { return timeLabel_; }
    kit::ImageView *bottomLineView() const { return bottomLineView_; }
    bool isLastRow() const { return isLastRow_; }
    // The last row's line runs the full width.
    void setIsLastRow(bool on);
    // Lays the cell out for the remark's text.
    void cellConfigHeightWithDictionary(const LatentMerchantRemark &remark);

    // The measured text height h (at least 22) and the row height h + 27.
    static qreal textHeight(const QString &text);
    static qreal rowHeight(const QString &text) { return textHeight(text) + 27; }

private:
    QPointer<kit::Label> contentLabel_;
    QPointer<kit::Label> timeLabel_;
    QPointer<kit::ImageView> bottomLineView_;
    bool isLastRow_ = false;
};
