#pragma once
// The two merchant-type tiles of the wizard start and of the change of type: individual business
// ("个体经营", type "7") and merchant ("商家收款", type "6"). Each tile shows its logo, its choice
// mark and the limits the server gives for the type (merchent_config, in fen, shown in yuan); a
// transparent button over the whole tile takes the tap. The screens attach their actions to the
// buttons and choose the look.
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <functional>

class ImitateNavigationBarView;
class ScreenRequest;
namespace kit { class ScrollView; class ViewController; }

// The page the two type screens stand on: the root view of the screen's size, the content
// wrapper, a scroll view under the top bar (content 320 x 504) and the top bar.
struct MerchantsTypePage {
    kit::View *wrapContentView;
    kit::ScrollView *wrapContentScrollView;
    ImitateNavigationBarView *navigationBarView;
};
// Builds it as the screen's view (from loadView); the bar is made last, to lie on top.
MerchantsTypePage loadMerchantsTypePage(kit::ViewController *screen);

class MerchantsTypeTilesView : public kit::View {
    Q_OBJECT
public:
    // 300 points wide, 280 high: the individual tile above the merchant tile.
    explicit MerchantsTypeTilesView(const QRectF &frame, kit::View *parent = nullptr);

    // --- individual tile ---
    kit::View *personalView() const { return personalView_; }
    kit::ImageView *personalImageView() const { return personalImageView_; }
    kit::ImageView *personalSelectedImageView() const { return personalSelectedImageView_; }
    kit::Button *personalSelectedBtn() const { return personalSelectedBtn_; }
    kit::Label *personalTitleLabel() const { return personalTitleLabel_; }
    kit::Label *personalPerDayLimitLabel() const { return personalPerDayLimitLabel_; }
    kit::Label *personalSingleLimitedlabel() const { return personalSingleLimitedlabel_; }

    // --- merchant tile ---
    kit::View *merchantsView() const { return merchantsView_; }
    kit::ImageView *merchantsImageView() const { return merchantsImageView_; }
    kit::ImageView *merchantsSelectedImageView() const { return merchantsSelectedImageView_; }
    kit::Button *mercahntsSelectedBtn() const { return mercahntsSelectedBtn_; }
    kit::Label *merchantsTitleLabel() const { return merchantsTitleLabel_; }
    kit::Label *merchantsPerDayLimitLabel() const { return merchantsPerDayLimitLabel_; }
    kit::Label *merchantsDebitSingleLimitedlabel() const { return merchantsDebitSingleLimitedlabel_; }
    kit::Label *merchantsCreditSingleLimitedlabel() const { return merchantsCreditSingleLimitedlabel_; }

    // Every label of a tile (title, captions and values).
    QList<kit::Label *> personalLabels() const;
    QList<kit::Label *> merchantsLabels() const;

    // Both tiles white, coloured logos and titles, other labels black, no tile chosen.
    void applyNormalLook();
    // Both tiles white, grey logos and labels, no tile chosen, both disabled.
    void applyUnavailableLook();
    // The chosen tile blue with white labels, its pressed logo and mark; the other in its normal look.
    void applySelectedLook(bool personal);
    void setTilesEnabled(bool enabled);
    bool tilesEnabled() const;

    // Shows the limits of a merchent_config result; a limit the result does not carry keeps the
    // text it had.
    void showLimits(const QJsonObject &result);
    // The daily limit of a tile as the server gave it (yuan text), empty while it gave none: the
    // placeholder a tile shows meanwhile is never a limit.
    QString perDayLimit(bool personal) const { return personal ? personalDayLimit_ : merchantsDayLimit_; }
    // The text a page shows for a stored daily limit: "--" where there is none.
    static QString perDayLimitText(const QString &limit);

    // Asks merchent_config as `running` (the busy tip "正在获取数据" until the reply), shows the
    // limits on success and then runs completion; a refusal or failure takes the reply road of
    // `screen` and the labels keep their texts.
    void requestLimits(ScreenRequest &running, kit::ViewController *screen, std::function<void()> completion);

private:
    struct Tile {
        kit::View *view;
        kit::ImageView *logo;
        kit::ImageView *mark;
        kit::Button *button;
        kit::Label *title;
        QList<kit::Label *> labels;   // title, captions and values
    };
    kit::Label *addLimitRow(kit::View *tile, QList<kit::Label *> &labels, qreal y, const QString &caption);
    void paintTile(const Tile &tile, bool chosen, const QString &logo, const QColor &titleColor);
    Tile personalTile() const;
    Tile merchantsTile() const;

    QPointer<kit::View> personalView_, merchantsView_;
    QPointer<kit::ImageView> personalImageView_, personalSelectedImageView_;
    QPointer<kit::ImageView> merchantsImageView_, merchantsSelectedImageView_;
    QPointer<kit::Button> personalSelectedBtn_, mercahntsSelectedBtn_;
    QPointer<kit::Label> personalTitleLabel_, merchantsTitleLabel_;
    QPointer<kit::Label> personalPerDayLimitLabel_, personalSingleLimitedlabel_;
    QPointer<kit::Label> merchantsPerDayLimitLabel_, merchantsDebitSingleLimitedlabel_, merchantsCreditSingleLimitedlabel_;
    QList<kit::Label *> personalLabels_, merchantsLabels_;
    QString personalDayLimit_, merchantsDayLimit_;
};

// Colours of the tiles.
struct MerchantsTypeColors {
    static QColor chosenBackground() { return QColor(22, 93, 245); }
    static QColor merchantsTitle() { return QColor(22, 93, 245); }
    static QColor personalTitle() { return QColor(235, 118, 35); }
    static QColor unavailable() { return QColor(170, 170, 174); }
};
