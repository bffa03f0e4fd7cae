#pragma once
// The common look of the onboarding screens and their pickers: the grey section header of the
// letter-indexed lists, the thin progress bar of the wizard steps, the one-line list cell and the
// settlement choice cell with their own check mark and divider, the explanatory block under a
// step's top bar, and two coloured label styles.
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "ui/WidgetLoading.h"

#include <QPointer>

class CreateMerchantsSectionHeaderView : public kit::View {
    Q_OBJECT
public:
    explicit CreateMerchantsSectionHeaderView(const QRectF &frame, kit::View *parent = nullptr);
    CreateMerchantsSectionHeaderView(const QRectF &frame, kit::View *parent, FromLayout) : kit::View(frame, parent) {}
    void awakeFromNib() { setup(); }

    QString sectionTitle() const { return sectionTitle_; }
    void setSectionTitle(const QString &title);
    kit::Label *label() const { return label_; }

private:
    void setup();
    QString sectionTitle_;
    QPointer<kit::Label> label_;
};

class CreateMerchantsProgressView : public kit::View {
    Q_OBJECT
public:
    explicit CreateMerchantsProgressView(const QRectF &frame, kit::View *parent = nullptr);
    CreateMerchantsProgressView(const QRectF &frame, kit::View *parent, FromLayout) : kit::View(frame, parent) {}
    void awakeFromNib() { setup(); }

    // 0 to 1 (not clamped): 1 fills the track exactly.
    void setValue(float value);
    float currrentProgress() const { return currrentProgress_; }
    kit::View *progressView() const { return progressView_; }

private:
    void setup();
    float currrentProgress_ = 0;
    QPointer<kit::View> progressView_;
};

// The one-line list cell of the pickers. Its label and divider come from its layout
// (loadFromLayout); the cell itself makes only its selection background and check mark, which
// stands in for the table cell's own accessory (never shown).
class CreateMerchantsTableviewCell : public kit::TableViewCell {
    Q_OBJECT
public:
    CreateMerchantsTableviewCell(kit::TableViewCellStyle style, const QString &reuseIdentifier);
    CreateMerchantsTableviewCell(const QString &reuseIdentifier, FromLayout);
    void awakeFromNib() { setup(); }
    // The cell from its layout "CreateMerchantsTableviewCell".
    static CreateMerchantsTableviewCell *loadFromLayout(const QString &reuseIdentifier);

    kit::Label *customLabel() const { return customLabel_; }
    kit::ImageView *bottomLineView() const { return bottomLineView_; }
    void setBottomLineView(kit::ImageView *view) { bottomLineView_ = view; }
    bool isLastRow() const { return isLastRow_; }
    void setIsLastRow(bool last);
    // Checkmark adds the check image once; any other type removes it.
    void setAccessoryType(kit::TableViewCellAccessory type) override;
    kit::ImageView *accessoryImageView() const { return accessoryImageView_; }

private:
    void setup();
    QPointer<kit::Label> customLabel_;
    QPointer<kit::ImageView> bottomLineView_;
    QPointer<kit::ImageView> accessoryImageView_;
    bool isLastRow_ = false;
};

// A row of the settlement page: cycle and rate with their titles, blue when selected.
class CycleRateViewCell : public kit::TableViewCell {
    Q_OBJECT
public:
    CycleRateViewCell(kit::TableViewCellStyle style, const QString &reuseIdentifier);
    CycleRateViewCell(const QString &reuseIdentifier, FromLayout);
    void awakeFromNib() { setup(); }
    // The cell from its layout "CycleRateViewCell".
    static CycleRateViewCell *loadFromLayout(const QString &reuseIdentifier);

    kit::Label *cycleTitleLabel() const { return cycleTitleLabel_; }
    kit::Label *cycleLabel() const { return cycleLabel_; }
    kit::Label *rateTitleLabel() const { return rateTitleLabel_; }
    kit::Label *rateLabel() const { return rateLabel_; }
    kit::ImageView *bottomLineView() const { return bottomLineView_; }
    bool isLastRow() const { return isLastRow_; }
    void setIsLastRow(bool last);
    bool isSelected() const { return isSelected_; }
    void setIsSelected(bool selected);
    void setAccessoryType(kit::TableViewCellAccessory type) override;
    kit::ImageView *accessoryImageView() const { return accessoryImageView_; }

private:
    void setup();
    QPointer<kit::Label> cycleTitleLabel_, cycleLabel_, rateTitleLabel_, rateLabel_;
    QPointer<kit::ImageView> bottomLineView_;
    QPointer<kit::ImageView> accessoryImageView_;
    bool isLastRow_ = false;
    bool isSelected_ = false;
};

// The explanatory block under a step's top bar: a large title and a grey explanation.
class NavigationBarTipsView : public kit::View {
    Q_OBJECT
public:
    explicit NavigationBarTipsView(const QRectF &frame, kit::View *parent = nullptr);
    NavigationBarTipsView(const QRectF &frame, kit::View *parent, FromLayout) : kit::View(frame, parent) {}
    void awakeFromNib() { setup(); }
    kit::Label *titleLabel() const { return titleLabel_; }
    kit::Label *contentLabel() const { return contentLabel_; }

private:
    void setup();
    QPointer<kit::Label> titleLabel_, contentLabel_;
};

class CreateMerchantsCommonGrayLabel : public kit::Label {
    Q_OBJECT
public:
    explicit CreateMerchantsCommonGrayLabel(const QRectF &frame, kit::View *parent = nullptr);
    CreateMerchantsCommonGrayLabel(const QRectF &frame, kit::View *parent, FromLayout) : kit::Label(frame, parent) {}
    void awakeFromNib() { setup(); }

private:
    void setup() { setTextColor(Palette::secondaryText()); }
};

class CreateMerchantscommonGreenLabel : public kit::Label {
    Q_OBJECT
public:
    explicit CreateMerchantscommonGreenLabel(const QRectF &frame, kit::View *parent = nullptr);
    CreateMerchantscommonGreenLabel(const QRectF &frame, kit::View *parent, FromLayout) : kit::Label(frame, parent) {}
    void awakeFromNib() { setup(); }

private:
    void setup() { setTextColor(Palette::rgb(0, 153, 68)); }
};
