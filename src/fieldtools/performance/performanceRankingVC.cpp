/*
 * Builds the performance screen and opens its ranking lists. viewDidLoad lays out the labels and
 * buttons first, because loadPerformance's reply writes into those labels. The layout is a scroll
 * view holding a blue panel with the month's entries and share, a white panel with merchants and
 * total, and six ranking buttons. The user_performance reply is read through PerformanceFigures
 * and placed by showPerformance. Each button opens either the native rankingListViewController or
 * an in-app web page. The web page's address carries the session's token, flag and ids.
 * rankingButtons_ holds the five tagged buttons through QPointer.
 */
#include "fieldtools/performance/performanceRankingVC.h"

#include "core/AccountInfo.h"
#include "core/DictionaryAdditions.h"
#include "core/LMRequest.h"
#include "core/ServerAddress.h"
#include "fieldtools/LMWebViewController.h"
#include "fieldtools/performance/rankingListViewController.h"
#include "platform/Log.h"
#include "ui/ReplyRoad.h"
#include "ui/Tips.h"
#include "ui/WidgetLoading.h"

#include <QFontMetricsF>
#include <QJsonObject>

const QString performanceRankingVC::Title = QStringLiteral("业绩排行");

namespace {

const QString TotalAmountListTitle = QStringLiteral("交易总额排行榜");

// The buttons of merchantsNumRankingBtnAction, by tag: page (empty: the native list) and title.
struct RankingTarget {
    const char *page;
    const char *title;
};
// Indexed by button tag. The entry with an empty page opens the native list instead of a web page.
const RankingTarget Targets[] = {
    {"/Miravo/rank/new_mcht.html", "新增商户数"},
    {"/Miravo/rank/trade.html", "交易总额"},
    {"", "全国进件量排行榜"},
    {"/Miravo/rank/addMerchantRank.html", "新增商户排行榜"},
    {"/Miravo/rank/activeRateRank.html", "商户活跃率排行榜"},
};

kit::Label *makeLabel(const QRectF &frame, kit::View *parent, const QFont &font, const QColor &colour,
                      const QString &text, kit::TextAlignment alignment = kit::TextAlignment::Center)
{
    auto *label = new kit::Label(frame, parent);
    label->setFont(font);
    label->setTextColor(colour);
    label->setTextAlignment(alignment);
    label->setBackgroundColor(Qt::transparent);
    label->setText(text);
    return label;
}

} // namespace

performanceRankingVC::performanceRankingVC(QObject *parent) : kit::ViewController(parent) {}

kit::Button *performanceRankingVC::rankingButton(int tag) const
{
    // A linear search over the tagged buttons. It returns nullptr when no live button carries the
    // tag.
    for (const QPointer<kit::Button> &b : rankingButtons_)
        if (b && b->tag() == tag)
            return b;
    return nullptr;
}

void performanceRankingVC::viewDidLoad()
{
    buildLayout();
    loadPerformance();
}

void performanceRankingVC::buildLayout()
{
    kit::View *root = view();
    const qreal w = root->width();
    const qreal h = root->height();
    wrapContentView_ = new kit::View(QRectF(0, 0, w, h), root);
    wrapContentView_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
    // The scroll view starts under the 44-point bar and takes the rest of the height.
    wrapContentScrollView_ = new kit::ScrollView(QRectF(0, 44, w, h - 44), wrapContentView_);
    wrapContentScrollView_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
    wrapContentScrollView_->setBackgroundColor(Qt::transparent);
    kit::View *content = wrapContentScrollView_;

    // The month's own figures on a blue panel.
    auto *panel = new kit::View(QRectF(0, 0, 320, 170), content);
    panel->setBackgroundColor(Palette::accentBlue());
    // The entry figure comes bare from the server: its caption stands before it.
    monthIntoCaptionLab_ = makeLabel(QRectF(0, 14, 160, 22), panel, kit::systemFont(15), Qt::white,
                                     QStringLiteral("本月进件："), kit::TextAlignment::Right);
    monthIntoNumLab_ = makeLabel(QRectF(160, 14, 160, 22), panel, kit::boldSystemFont(17), Qt::white,
                                 QStringLiteral("--"), kit::TextAlignment::Left);
    surpassLab_ = makeLabel(QRectF(20, 88, 57, 18), panel, kit::systemFont(15), Qt::white,
                            QStringLiteral("超过了"), kit::TextAlignment::Right);
    // The percentage label sits between "超过了" (x 20 to 77) and "的同行" (x 243 to 300).
    // showPerformance moves all three once a share arrives.
    proportionLab_ = makeLabel(QRectF(77, 44, 166, 84), panel, kit::systemFont(70), Qt::white, QStringLiteral("--"));
    peerLab_ = makeLabel(QRectF(243, 88, 57, 18), panel, kit::systemFont(15), Qt::white,
                         QStringLiteral("的同行"), kit::TextAlignment::Left);
    getToWorkLab_ = makeLabel(QRectF(0, 134, 320, 22), panel, kit::systemFont(15), Qt::white,
                              QStringLiteral("本月还没有进件，加油哦！"));
    // The encouragement line stays hidden until a reply without this month's entries shows it, in
    // place of the figure labels.
    getToWorkLab_->setHidden(true);

    // The month's merchant count and transaction total.
    auto *figures = new kit::View(QRectF(0, 180, 320, 130), content);
    figures->setBackgroundColor(Qt::white);
    monthnumberLab_ = makeLabel(QRectF(15, 12, 290, 18), figures, kit::systemFont(14), Palette::secondaryText(),
                                QStringLiteral("本月进件数量"), kit::TextAlignment::Left);
    merchantsNumLab_ = makeLabel(QRectF(15, 32, 290, 28), figures, kit::boldSystemFont(22), QColor(51, 51, 51),
                                 QStringLiteral("--户"), kit::TextAlignment::Left);
    monthamountLab_ = makeLabel(QRectF(15, 72, 290, 18), figures, kit::systemFont(14), Palette::secondaryText(),
                                QStringLiteral("本月交易总金额"), kit::TextAlignment::Left);
    totalAmountLab_ = makeLabel(QRectF(15, 92, 290, 28), figures, kit::boldSystemFont(22), QColor(51, 51, 51),
                                QStringLiteral("--元"), kit::TextAlignment::Left);

    // The ranking buttons, two to a row.
    auto makeButton = [&](const QRectF &frame, const QString &title) {
        auto *b = new kit::Button(frame, content);
        b->setBackgroundColor(Qt::white);
        b->setCornerRadius(4);
        b->setTitle(title);
        b->setTitleColor(Palette::accentBlue());
        b->setTitleColor(Palette::accentBluePressed(), kit::ControlState::Highlighted);
        b->titleLabel()->setFont(kit::systemFont(15));
        return b;
    };
    totalAmountRankingButton_ = makeButton(QRectF(10, 322, 145, 44), TotalAmountListTitle);
    totalAmountRankingButton_->addTarget(this, &performanceRankingVC::totalAmountRangkingBtnAction);
    // Slot 0 (left, first row) belongs to the total-amount button. Odd slots go right at x = 165,
    // even ones left at x = 10, with rows 54 points apart. So tag 2 takes slot 1 (165, 322), tags
    // 0 and 1 take the second row at y = 376, and tags 3 and 4 take the third row at y = 430.
    const int order[] = {2, 0, 1, 3, 4};
    int slot = 1;
    for (int tag : order) {
        const QRectF frame((slot % 2) ? 165 : 10, 322 + (slot / 2) * 54, 145, 44);
        kit::Button *b = makeButton(frame, QString::fromUtf8(Targets[tag].title));
        b->setTag(tag);
        b->addTarget(this, &performanceRankingVC::merchantsNumRankingBtnAction);
        rankingButtons_.append(b);
        ++slot;
    }
    // The last row ends at 430 + 44 = 474. The content height of 322 + 162 + 10 = 494 leaves 20
    // points below it.
    wrapContentScrollView_->setContentSize(QSizeF(320, 322 + 3 * 54 + 10));

    navigationBarView_ = new ImitateNavigationBarView(QRectF(0, 0, w, 44), root);
    ScreenNavigationBar look;
    look.title = Title;
    look.boldTitle = true;
    look.leftAction = [this] { navigationBackAct(); };
    setupScreenNavigationBar(navigationBarView_, root, wrapContentView_, look, this);
}

void performanceRankingVC::navigationBackAct()
{
    if (kit::NavigationController *nav = navigationController())
        nav->popViewController(true);
}

void performanceRankingVC::loadPerformance()
{
    const AccountInfo::Ptr account = AccountInfo::sharedAccountInfo();
    // The month is sent as yyyyMM from currentDateTime, e.g. "201503" for March 2015.
    auto request = LMRequest::requestWithURL(
        ServerAddress::action(QStringLiteral("user_performance")),
        QVariantMap{{QStringLiteral("queryMonth"), currentDateTime().toString(QStringLiteral("yyyyMM"))},
                    {QStringLiteral("access_token"), account->accessToken()}},
        QStringLiteral("POST"));
    // When no request can be built, neither the tip nor a fetch happens, and the labels keep their
    // "--" placeholders.
    if (!request)
        return;
    request->setRequestPageName(QStringLiteral("请求用户业绩"));
    Tips::showTipWithImage(QImage(), QStringLiteral("正在获取数据"), TipIntervalUntilHidden);
    // The screen's request dies with the screen, so a late reply never reaches a page that is gone.
    runningRequest_.start(std::move(request), [this](const QJsonObject &reply) {
        // A result that is not an array reads as empty. The figures then come out as hasFigure
        // false, share "0", total "0" and merchants "0".
        showPerformance(reply.value(QLatin1String("result")).toArray());
    });
}

QString performanceRankingVC::captionMonth(const PerformanceFigures &figures) const
{
    // The month taken from the reply's date comes first. The current date is used only when that
    // month is empty.
    if (!figures.month.isEmpty())
        return figures.month;
    // A date too short for a month (or not a date) falls back to today's rule.
    if (figures.dateGiven)
        KIT_LOG_WARN("业绩日期格式不正确:%1", figures.dateText);
    const QDateTime now = currentDateTime();
    // On the first of a month the figures are those of the month before.
    if (now.date().day() == 1)
        return QString::number(now.date().month() == 1 ? 12 : now.date().month() - 1);
    return QString::number(now.date().month());
}

void performanceRankingVC::showPerformance(const QJsonArray &result)
{
    const PerformanceFigures f = PerformanceFigures::fromResult(result);
    // A reply without this month's entries hides the entry figure, its caption and the words
    // around the percentage, and shows the encouragement line instead.
    monthIntoNumLab_->setHidden(!f.hasFigure);
    monthIntoCaptionLab_->setHidden(!f.hasFigure);
    surpassLab_->setHidden(!f.hasFigure);
    peerLab_->setHidden(!f.hasFigure);
    getToWorkLab_->setHidden(f.hasFigure);
    // Set in both cases, so a reply without entries shows a bare "0".
    proportionLab_->setText(f.share);
    if (f.hasFigure) {
        monthIntoNumLab_->setText(f.figure);
        // Centre the percentage and put the words on either side of it.
        const QSizeF measured = QFontMetricsF(kit::systemFont(70)).size(Qt::TextSingleLine, proportionLab_->text());
        const qreal width = std::min<qreal>(measured.width(), 206);
        const qreal height = measured.height();
        proportionLab_->setFrame(QRectF((320 - width) / 2, proportionLab_->y(), width, height));
        peerLab_->setX(proportionLab_->maxX());
        surpassLab_->setX(proportionLab_->x() - surpassLab_->width());
    }

    // One month number serves both captions, e.g. "3月进件数量" and "3月交易总金额".
    const QString month = captionMonth(f);
    monthnumberLab_->setText(month + QStringLiteral("月进件数量"));
    monthamountLab_->setText(month + QStringLiteral("月交易总金额"));
    totalAmountLab_->setText(f.total + QStringLiteral("元"));
    merchantsNumLab_->setText(f.merchants + QStringLiteral("户"));
}

QUrl performanceRankingVC::rankingPageUrl(const QString &page)
{
    const AccountInfo::Ptr account = AccountInfo::sharedAccountInfo();
    // Every value is percent-encoded: a token or flag can never change the page's address.
    return ServerAddress::url(page, {{QStringLiteral("access_token"), account->accessToken()},
                                     {QStringLiteral("proxyAdminFlag"), account->proxyAdminFlag()},
                                     {QStringLiteral("systemId"), QString::number(account->memberId())},
                                     {QStringLiteral("proxyId"), QString::number(account->proxyId())}});
}

void performanceRankingVC::totalAmountRangkingBtnAction(kit::Button *)
{
    // This button always opens the native list under the total-amount title.
    openNativeList(TotalAmountListTitle);
}

void performanceRankingVC::merchantsNumRankingBtnAction(kit::Button *sender)
{
    // A null sender gives -1, and that, like any tag outside Targets, is ignored.
    const int tag = sender ? sender->tag() : -1;
    if (tag < 0 || tag >= int(std::size(Targets)))
        return;
    const QString title = QString::fromUtf8(Targets[tag].title);
    // Titles are decoded as UTF-8 because they are Chinese, while page paths are plain ASCII and
    // are read as Latin-1.
    const QString page = QString::fromLatin1(Targets[tag].page);
    if (page.isEmpty())
        openNativeList(title);
    else
        openWebPage(page, title);
}

void performanceRankingVC::openWebPage(const QString &page, const QString &title)
{
    auto *web = new LMWebViewController;
    web->setTitle(title);
    web->setUrl(rankingPageUrl(page));
    // Without a navigation controller the new page has no owner and is deleted.
    if (kit::NavigationController *nav = navigationController())
        nav->pushViewController(web, true);
    else
        delete web;
}

void performanceRankingVC::openNativeList(const QString &title)
{
    auto *list = new rankingListViewController;
    list->setTitleStr(title);
    // As with the web page, an unpushed list is deleted here.
    if (kit::NavigationController *nav = navigationController())
        nav->pushViewController(list, true);
    else
        delete list;
}
