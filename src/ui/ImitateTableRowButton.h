#pragma once
// A button drawn like a row of a grouped table, with an accessory arrow, an accessory label,
// and check and error marks.
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "ui/WidgetLoading.h"

#include <QPointer>

class ImitateTableRowButton : public kit::Button {
    Q_OBJECT
public:
    explicit ImitateTableRowButton(const QRectF &frame, kit::View *parent = nullptr);
    ImitateTableRowButton(const QRectF &frame, kit::View *parent, FromLayout);
    void awakeFromNib() { setup(); }

    // 1 a stand-alone framed row, 2 first row of a group, 3 last row, any other a middle row.
    int tableRowbuttonType() const { return tableRowbuttonType_; }
    void setTableRowbuttonType(int type);
    // 2 a blue down arrow; any other value the grey right arrow.
    int accessoryArrowDirection() const { return accessoryArrowDirection_; }
    void setAccessoryArrowDirection(int direction);
    // Replaces the arrow with a new one of the current direction.
    void addAccessoryImageView();

    kit::Label *accessoryLabel() const { return accessoryLabel_; }
    void setAccessoryLabel(kit::Label *label);
    kit::ImageView *accessoryImageView() const { return accessoryImageView_; }
    kit::ImageView *checkMarkImageView() const { return checkMarkImageView_; }
    kit::ImageView *errorMarkImageView() const { return errorMarkImageView_; }
    kit::ImageView *borderImageView() const { return borderImageView_; }

    // Disabled with its colours kept, a check mark instead of the arrow.
    void setDisableAndAddCheckMark();
    // The error mark and the red border of the row's type instead of the arrow.
    void addErrorHightLight();
    // Takes the error marks away and puts the arrow back.
    void removeErrorHighLight();

private:
    void setup();
    kit::ImageView *markView(QPointer<kit::ImageView> &slot, const QString &image);

    int tableRowbuttonType_ = 0;
    int accessoryArrowDirection_ = 0;
    QPointer<kit::Label> accessoryLabel_;
    QPointer<kit::ImageView> accessoryImageView_;
    QPointer<kit::ImageView> checkMarkImageView_;
    QPointer<kit::ImageView> errorMarkImageView_;
    QPointer<kit::ImageView> borderImageView_;
};
