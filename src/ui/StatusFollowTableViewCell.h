#pragma once
// A row of the prospect follow-up status list: a text, a bottom line and its own check mark in
// place of the table cell's accessory (never shown).
#include "platform/ui/TableView.h"
#include "ui/WidgetLoading.h"

#include <QPointer>

class StatusFollowTableViewCell : public kit::TableViewCell {
    Q_OBJECT
public:
    StatusFollowTableViewCell(kit::TableViewCellStyle style, const QString &reuseIdentifier);
    StatusFollowTableViewCell(const QString &reuseIdentifier, FromLayout);
    void awakeFromNib() { setup(); }
    // The cell from its layout "StatusFollowTableViewCell".
    static StatusFollowTableViewCell *loadFromLayout(const QString &reuseIdentifier);

    kit::Label *contentLabel() const { return contentLabel_; }
    kit::ImageView *bottomLineView() const { return bottomLineView_; }
    kit::ImageView *accessoryImageView() const { return accessoryImageView_; }
    // Checkmark adds the check image once, at x 200; any other type removes it.
    void setAccessoryType(kit::TableViewCellAccessory type) override;

private:
    void setup();
    QPointer<kit::Label> contentLabel_;
    QPointer<kit::ImageView> bottomLineView_;
    QPointer<kit::ImageView> accessoryImageView_;
};
