/*
 * Builds the two type tiles and the page they stand on, and fills the tiles' limit labels from the
 * server. The constructor lays out each tile through makeTile and addLimitRow and collects every
 * label of a tile into one list, so that each look method can recolour a tile in one loop through
 * paintTile. requestLimits starts merchent_config on a screen's running request and hands a
 * successful result to showLimits, which writes the value labels and keeps the two daily limits
 * that perDayLimit returns. loadMerchantsTypePage is separate from the tiles: it only sets up a
 * screen's view hierarchy.
 */
#include "onboarding/MerchantsTypeTilesView.h"
#include "core/DictionaryAdditions.h"
#include "core/merchants/Amounts.h"
#include "onboarding/OnboardingRequests.h"
#include "platform/Image.h"
#include "platform/Log.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"
#include "ui/ImitateNavigationBarView.h"
#include "ui/ReplyRoad.h"
#include "ui/ScreenRequest.h"
#include "ui/Tips.h"

namespace {

// Tile geometry in points: the individual tile spans y 0 to 120, and the merchant tile starts at
// 120 + 15 = 135 and ends at 135 + 145 = 280, the height of the whole view. Limit rows step down
// 26 from y 50 inside a tile, so the merchant tile's third row sits at 50 + 2 × 26 = 102 and ends
// at 122, inside its 145.
constexpr qreal TileWidth = 300;
constexpr qreal PersonalHeight = 120;
constexpr qreal MerchantsHeight = 145;
constexpr qreal TileGap = 15;
constexpr qreal FirstLimitRowY = 50;
constexpr qreal LimitRowStep = 26;

// Limits a tile shows before the server has given them.
const QString NoLimitText = QStringLiteral("--");

// Every tile label gets a transparent background so the tile's colour, white or the chosen blue,
// shows through behind the text.
kit::Label *makeLabel(const QRectF &frame, kit::View *parent, const QString &text, const QFont &font)
{
    auto *label = new kit::Label(frame, parent);
    label->setText(text);
    label->setFont(font);
    label->setBackgroundColor(Qt::transparent);
    return label;
}

} // namespace

MerchantsTypePage loadMerchantsTypePage(kit::ViewController *screen)
{
    const QRectF bounds = kit::Window::screenBounds();
    auto *root = new kit::View(QRectF(0, 0, bounds.width(), bounds.height()));
    screen->setView(root);
    MerchantsTypePage page{};
    page.wrapContentView = new kit::View(root->bounds(), root);
    page.wrapContentView->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
    // The scroll view starts under the 44-point bar and is 44 shorter than the screen, so together
    // they fill the root exactly.
    page.wrapContentScrollView = new kit::ScrollView(QRectF(0, 44, bounds.width(), bounds.height() - 44), page.wrapContentView);
    page.wrapContentScrollView->setShowsHorizontalScrollIndicator(false);
    page.wrapContentScrollView->setContentSize(QSizeF(320, 504));
    page.navigationBarView = new ImitateNavigationBarView(QRectF(0, 0, bounds.width(), 44), root);
    return page;
}

MerchantsTypeTilesView::MerchantsTypeTilesView(const QRectF &frame, kit::View *parent) : kit::View(frame, parent)
{
    const auto makeTile = [this](qreal y, qreal height, const QString &title, QPointer<kit::View> &view,
                                 QPointer<kit::ImageView> &logo, QPointer<kit::ImageView> &mark,
                                 QPointer<kit::Label> &titleLabel, QList<kit::Label *> &labels) {
        view = new kit::View(QRectF(0, y, TileWidth, height), this);
        view->setBackgroundColor(Qt::white);
        view->setCornerRadius(6);
        // The logo is centred vertically, at (120 − 60) / 2 = 30 in the individual tile and (145 −
        // 60) / 2 = 42.5 in the merchant tile; the mark sits 34 from the right edge, at x 266.
        logo = new kit::ImageView(QRectF(15, (height - 60) / 2, 60, 60), view);
        mark = new kit::ImageView(QRectF(TileWidth - 34, 12, 22, 22), view);
        titleLabel = makeLabel(QRectF(90, 14, 150, 26), view, title, kit::boldSystemFont(17));
        // The title goes into the tile's label list first, so the list reads title, then caption
        // and value for each limit row in order.
        labels << titleLabel;
    };
    makeTile(0, PersonalHeight, QStringLiteral("个体经营"), personalView_, personalImageView_, personalSelectedImageView_,
             personalTitleLabel_, personalLabels_);
    personalPerDayLimitLabel_ = addLimitRow(personalView_, personalLabels_, FirstLimitRowY, QStringLiteral("日收款限额(元)"));
    personalSingleLimitedlabel_ = addLimitRow(personalView_, personalLabels_, FirstLimitRowY + LimitRowStep,
                                              QStringLiteral("单笔限额(元)"));

    makeTile(PersonalHeight + TileGap, MerchantsHeight, QStringLiteral("商家收款"), merchantsView_, merchantsImageView_,
             merchantsSelectedImageView_, merchantsTitleLabel_, merchantsLabels_);
    merchantsPerDayLimitLabel_ = addLimitRow(merchantsView_, merchantsLabels_, FirstLimitRowY, QStringLiteral("日收款限额(元)"));
    merchantsDebitSingleLimitedlabel_ = addLimitRow(merchantsView_, merchantsLabels_, FirstLimitRowY + LimitRowStep,
                                                    QStringLiteral("借记卡单笔(元)"));
    merchantsCreditSingleLimitedlabel_ = addLimitRow(merchantsView_, merchantsLabels_, FirstLimitRowY + 2 * LimitRowStep,
                                                     QStringLiteral("贷记卡单笔(元)"));

    // The buttons cover their tiles, above everything drawn in them.
    personalSelectedBtn_ = new kit::Button(personalView_->bounds(), personalView_);
    mercahntsSelectedBtn_ = new kit::Button(merchantsView_->bounds(), merchantsView_);
    // Painting here gives the tiles their logos and marks from the start; they keep the normal
    // look until a screen chooses another.
    applyNormalLook();
}

kit::Label *MerchantsTypeTilesView::addLimitRow(kit::View *tile, QList<kit::Label *> &labels, qreal y, const QString &caption)
{
    // The caption sits at x 90 with a full-width colon and the value beside it at x 195, starting
    // as "--". Both go into the tile's list, but only the value label is returned, so the
    // constructor can keep it for showLimits.
    labels << makeLabel(QRectF(90, y, 105, 20), tile, caption + QStringLiteral("："), kit::systemFont(13));
    kit::Label *value = makeLabel(QRectF(195, y, 100, 20), tile, NoLimitText, kit::systemFont(13));
    labels << value;
    return value;
}

QList<kit::Label *> MerchantsTypeTilesView::personalLabels() const { return personalLabels_; }
QList<kit::Label *> MerchantsTypeTilesView::merchantsLabels() const { return merchantsLabels_; }

MerchantsTypeTilesView::Tile MerchantsTypeTilesView::personalTile() const
{
    return {personalView_, personalImageView_, personalSelectedImageView_, personalSelectedBtn_, personalTitleLabel_,
            personalLabels_};
}

MerchantsTypeTilesView::Tile MerchantsTypeTilesView::merchantsTile() const
{
    return {merchantsView_, merchantsImageView_, merchantsSelectedImageView_, mercahntsSelectedBtn_, merchantsTitleLabel_,
            merchantsLabels_};
}

void MerchantsTypeTilesView::paintTile(const Tile &tile, bool chosen, const QString &logo, const QColor &titleColor)
{
    // In the unchosen look only the title takes titleColor and the other labels are black; in the
    // chosen look every label of the tile, title included, turns white on the blue background.
    tile.view->setBackgroundColor(chosen ? MerchantsTypeColors::chosenBackground() : QColor(Qt::white));
    tile.logo->setImage(kit::Image::imageNamed(logo));
    tile.mark->setImage(kit::Image::imageNamed(chosen ? QStringLiteral("choose_press_png") : QStringLiteral("choose_png")));
    for (kit::Label *label : tile.labels)
        label->setTextColor(chosen ? QColor(Qt::white) : (label == tile.title ? titleColor : QColor(Qt::black)));
}

void MerchantsTypeTilesView::applyNormalLook()
{
    paintTile(personalTile(), false, QStringLiteral("IndividualTypeLogo"), MerchantsTypeColors::personalTitle());
    paintTile(merchantsTile(), false, QStringLiteral("merchantTypeLogo"), MerchantsTypeColors::merchantsTitle());
}

void MerchantsTypeTilesView::applyUnavailableLook()
{
    // paintTile leaves captions and values black, so the loop after it greys every label of both
    // tiles; the disabled buttons then take no taps until setTilesEnabled(true).
    const QColor grey = MerchantsTypeColors::unavailable();
    paintTile(personalTile(), false, QStringLiteral("IndividualTypeLogo_gray"), grey);
    paintTile(merchantsTile(), false, QStringLiteral("merchantTypeLogo_gray"), grey);
    for (kit::Label *label : personalLabels_ + merchantsLabels_)
        label->setTextColor(grey);
    setTilesEnabled(false);
}

void MerchantsTypeTilesView::applySelectedLook(bool personal)
{
    // Both tiles are repainted on each call, so choosing one clears the chosen look from the other
    // without the caller resetting it.
    if (personal) {
        paintTile(personalTile(), true, QStringLiteral("IndividualTypeLogo_press"), MerchantsTypeColors::personalTitle());
        paintTile(merchantsTile(), false, QStringLiteral("merchantTypeLogo"), MerchantsTypeColors::merchantsTitle());
    } else {
        paintTile(merchantsTile(), true, QStringLiteral("merchantTypeLogopress"), MerchantsTypeColors::merchantsTitle());
        paintTile(personalTile(), false, QStringLiteral("IndividualTypeLogo"), MerchantsTypeColors::personalTitle());
    }
}

void MerchantsTypeTilesView::setTilesEnabled(bool enabled)
{
    personalSelectedBtn_->setEnabled(enabled);
    mercahntsSelectedBtn_->setEnabled(enabled);
}

bool MerchantsTypeTilesView::tilesEnabled() const
{
    // True only while both buttons are enabled; a single disabled button makes the pair count as
    // disabled.
    return personalSelectedBtn_->isEnabled() && mercahntsSelectedBtn_->isEnabled();
}

void MerchantsTypeTilesView::showLimits(const QJsonObject &result)
{
    // Each row ties a result key to the label it fills and, for the two daily quotas, to the
    // string kept for perDayLimit; the single-transaction limits are only shown.
    const struct {
        const char16_t *key;
        kit::Label *label;
        QString *kept;   // the daily limits are kept for the record
    } limits[] = {
        {u"personalDayQuota", personalPerDayLimitLabel_, &personalDayLimit_},
        {u"personalEachQuota", personalSingleLimitedlabel_, nullptr},
        {u"merchantDayQuota", merchantsPerDayLimitLabel_, &merchantsDayLimit_},
        {u"merchantEachJQuota", merchantsDebitSingleLimitedlabel_, nullptr},
        {u"merchantEachDQuota", merchantsCreditSingleLimitedlabel_, nullptr},
    };
    for (const auto &limit : limits) {
        const QString key = QString::fromUtf16(limit.key);
        // A limit the reply does not give (missing, or null, which the reply reader takes as
        // missing) is no limit of 0: its label keeps its text.
        if (result.value(key).isUndefined() || result.value(key).isNull())
            continue;
        // The value is read as an amount in fen and turned into yuan text; that same text goes to
        // the label and, for a daily quota, to the kept limit, so after a reply that carries the
        // quota the label and perDayLimit agree.
        const QString text = yuanTextFromFen(fenAmount(result.value(key)));
        limit.label->setText(text);
        if (limit.kept)
            *limit.kept = text;
    }
}

QString MerchantsTypeTilesView::perDayLimitText(const QString &limit)
{
    // An empty stored limit shows as "--", the same placeholder the value labels start with; any
    // non-empty text is shown as given.
    return limit.isEmpty() ? NoLimitText : limit;
}

void MerchantsTypeTilesView::requestLimits(ScreenRequest &running, kit::ViewController *screen, std::function<void()> completion)
{
    Tips::showTipWithImage(QImage(), QStringLiteral("正在获取数据"), TipIntervalUntilHidden);
    // The reply can arrive after the tiles are gone, so the callback holds a guarded pointer and
    // stops once it has become null, which it checks only after the reply road has run for the
    // screen.
    QPointer<MerchantsTypeTilesView> self(this);
    running.startWithReplyBlock(merchentConfigRequest(), [self, screen, completion](const QJsonObject &reply, const kit::Error &error) {
        // A refusal is logged with the whole reply before the reply road decides anything, and
        // whether or not the tiles still exist.
        if (readServerReply(reply, error).refused())
            KIT_LOG_ERROR("请求经营范围列表失败,%1", reply);
        // completion runs only when replyRoad accepts the reply and the tiles still exist; on any
        // other path the labels keep their texts and completion is never called.
        if (!replyRoad(screen, reply, error) || !self)
            return;
        self->showLimits(dictionaryValueForKey(reply, u"result"));
        if (completion)
            completion();
    });
}
