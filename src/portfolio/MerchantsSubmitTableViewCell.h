#pragma once
// A row of the merchant list's submitted tab: the shop name, the submission time and the audit
// state's coloured text, with the bottom line of MainMerchantsTabelViewCell.
#include "platform/ui/TableView.h"

#include <QPointer>

class MerchantsSubmitTableViewCell : public kit::TableViewCell {
    Q_OBJECT
public:
    MerchantsSubmitTableViewCell(kit::TableViewCellStyle style, const QString &reuseIdentifier);
    // The cell from its layout "MerchantsSubmitTableViewCell" (60 points high).
    static MerchantsSubmitTableViewCell *loadFromLayout(const QString &reuseIdentifier);

    kit::Label *customLabel() const { return customLabel_; }
    kit::Label *timeLabel() const { return timeLabel_; }
    kit::Label *auditStatusLabel() const { return auditStatusLabel_; }
    kit::ImageView *bottomLineView() const { return bottomLineView_; }
    bool isLastRow() const { return isLastRow_; }
    // "1pxLine_320Bottom" under the last row, "1pxLine_304" otherwise.
    void setIsLastRow(bool last);
    // The text and colour of the state; a state without a text clears both, so that a reused
    // cell never keeps the state of the row it showed before.
    void setAuditStatus(int status);

private:
    void buildLayout();
    void setup();
    QPointer<kit::Label> customLabel_;
    QPointer<kit::Label> timeLabel_;
    QPointer<kit::Label> auditStatusLabel_;
    QPointer<kit::ImageView> bottomLineView_;
    bool isLastRow_ = false;
};
