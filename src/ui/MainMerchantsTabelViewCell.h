#pragma once
// A row of the merchant lists (the merchant list and the draft box): a name on the left, a time
// on the right and a bottom line that runs the full width under a section's last row.
#include "platform/ui/TableView.h"
#include "ui/WidgetLoading.h"

#include <QPointer>

class MainMerchantsTabelViewCell : public kit::TableViewCell {
    Q_OBJECT
public:
    MainMerchantsTabelViewCell(kit::TableViewCellStyle style, const QString &reuseIdentifier);
    MainMerchantsTabelViewCell(const QString &reuseIdentifier, FromLayout);
    void awakeFromNib() { setup(); }
    // The cell from its layout "MainMerchantsTableViewCell"; the caller registers it under its
    // reuse identifier.
    static MainMerchantsTabelViewCell *loadFromLayout(const QString &reuseIdentifier);

    kit::Label *customLabel() const { return customLabel_; }
    kit::Label *timeLabel() const { return timeLabel_; }
    kit::ImageView *bottomLineView() const { return bottomLineView_; }
    bool isLastRow() const { return isLastRow_; }
    // "1pxLine_320Bottom" under the last row, "1pxLine_304" otherwise.
    void setIsLastRow(bool last);

private:
    void setup();
    QPointer<kit::Label> customLabel_;
    QPointer<kit::Label> timeLabel_;
    QPointer<kit::ImageView> bottomLineView_;
    bool isLastRow_ = false;
};
