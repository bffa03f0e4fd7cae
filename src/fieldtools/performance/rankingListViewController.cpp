/*
 * Shows one month of a field-staff ranking in a two-section table, with arrows that walk between
 * months. viewDidLoad takes the current month as dateStr_, which stays the latest month the arrows
 * can reach. loadMonth posts the shown month to trade_total_rank or performance_rank, chosen by
 * the title, and the reply replaces the rows and the explanation text together. changeMonth works
 * out shownMonth_ from monthOffset_, counted back from the current month, and clears the old rows
 * and cancels any running load before it starts the new one. The area list read from the app
 * package only feeds provinceText for each row.
 */
#include "fieldtools/performance/rankingListViewController.h"

#include "core/AccountInfo.h"
#include "core/LMRequest.h"
#include "core/ServerAddress.h"
#include "platform/Image.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "ui/ReplyRoad.h"
#include "ui/Tips.h"
#include "ui/WidgetLoading.h"

#include <QFile>
#include <QFontMetricsF>
#include <QJsonDocument>

#include <cmath>

// This title chooses both the server action and whether rows show an amount in 元 or a merchant
// count in 个; any other title gives the entries list.
const QString rankingListViewController::TotalAmountTitle = QStringLiteral("交易总额排行榜");
// Compared as a string with shownMonth_, so it must keep monthText's six-character form.
const QString rankingListViewController::FirstMonth = QStringLiteral("201406");
const QColor rankingListViewController::OwnRowColour = QColor(41, 187, 255);
const QString rankingLiatCell::Identifier = QStringLiteral("rankingLiatCell");

namespace {

const QColor NameColour(51, 51, 51);
const QColor FigureColour(255, 102, 0);
const QColor SoftColour(136, 136, 136);
// Lower bound for the explanation header and for its label's height.
constexpr qreal ContentHeaderHeight = 40;
// The explanation is wrapped at this width when measured, and the label gets the same width, so
// the measured height fits the label.
constexpr qreal ContentLabelWidth = 300;

} // namespace

rankingLiatCell::rankingLiatCell() : kit::TableViewCell(kit::TableViewCellStyle::Default, Identifier)
{
    // The cell and its selected background are laid out for a 320-point width; every label has a
    // fixed x position within it.
    setFrame(QRectF(0, 0, 320, 44));
    auto *selected = new kit::View(QRectF(0, 0, 320, 44));
    selected->setBackgroundColor(Palette::selectedRow());
    setSelectedBackgroundView(selected);
    kit::View *c = contentView();
    auto label = [c](const QRectF &f, const QFont &font, kit::TextAlignment a) {
        auto *l = new kit::Label(f, c);
        l->setFont(font);
        l->setTextAlignment(a);
        l->setBackgroundColor(Qt::transparent);
        return l;
    };
    // The medal image and the rank label share one spot; cellForRowAtIndexPath shows the image
    // only for the first rows.
    NOImgView_ = new kit::ImageView(QRectF(10, 9, 26, 26), c);
    NOLabel_ = label(QRectF(10, 12, 26, 20), kit::boldSystemFont(14), kit::TextAlignment::Center);
    nameLabel_ = label(QRectF(46, 12, 90, 20), kit::systemFont(15), kit::TextAlignment::Left);
    proviceLab_ = label(QRectF(136, 12, 74, 20), kit::systemFont(13), kit::TextAlignment::Left);
    numberLabel_ = label(QRectF(190, 12, 100, 20), kit::systemFont(15), kit::TextAlignment::Right);
    unitLabel_ = label(QRectF(292, 12, 20, 20), kit::systemFont(13), kit::TextAlignment::Left);
    bottomLineView_ = new kit::ImageView(QRectF(0, 43, 320, 1), c);
    // Colours are set at creation; cellForRowAtIndexPath calls resetColours again each time a cell
    // is reused.
    resetColours();
}

void rankingLiatCell::resetColours()
{
    NOLabel_->setTextColor(SoftColour);
    nameLabel_->setTextColor(NameColour);
    proviceLab_->setTextColor(SoftColour);
    numberLabel_->setTextColor(FigureColour);
    unitLabel_->setTextColor(SoftColour);
}

rankingListViewController::rankingListViewController(QObject *parent) : kit::ViewController(parent) {}

QString rankingListViewController::monthText(int year, int month)
{
    // Example: a four-digit year with month 11 gives six characters and is kept as it is; with
    // month 7 it gives five, so a '0' goes between year and month, making yyyy07.
    const QString text = QString::number(year) + QString::number(month);
    return text.size() == 6 ? text : QString::number(year) + QLatin1Char('0') + QString::number(month);
}

QString rankingListViewController::monthLabelText(const QString &month)
{
    QString text = month;
    // The year mark goes after the fourth character, or at the end of a shorter text, so no index
    // past the end is used.
    text.insert(std::min<qsizetype>(4, text.size()), QStringLiteral("年"));
    return text + QStringLiteral("月");
}

void rankingListViewController::viewDidLoad()
{
    // The layout must come first, because updateArrows and dateLab_ use the buttons and label
    // built there.
    buildLayout();
    const QDate today = currentDate();
    // dateStr_ keeps the month at load time; the next arrow stays off while shownMonth_ equals it.
    dateStr_ = monthText(today.year(), today.month());
    shownMonth_ = dateStr_;
    monthOffset_ = 0;
    updateArrows();
    dateLab_->setText(monthLabelText(shownMonth_));
    loadMonth();
    // The area list is read after the load has started; rows drawn before it exists get no
    // province.
    readAreaList();
}

void rankingListViewController::buildLayout()
{
    kit::View *root = view();
    const qreal w = root->width();
    const qreal h = root->height();
    containerView_ = new kit::View(QRectF(0, 0, w, h), root);
    containerView_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);

    // A 44-point month bar sits under the 44-point navigation bar, so the table starts at 88.
    auto *monthBar = new kit::View(QRectF(0, 44, w, 44), containerView_);
    monthBar->setBackgroundColor(Qt::white);
    upBtn_ = new kit::Button(QRectF(20, 0, 44, 44), monthBar);
    upBtn_->addTarget(this, &rankingListViewController::upBtnAct);
    nextBtn_ = new kit::Button(QRectF(w - 64, 0, 44, 44), monthBar);
    nextBtn_->addTarget(this, &rankingListViewController::nextBtnAct);
    dateLab_ = new kit::Label(QRectF(64, 0, w - 128, 44), monthBar);
    dateLab_->setFont(kit::systemFont(17));
    dateLab_->setTextAlignment(kit::TextAlignment::Center);
    dateLab_->setTextColor(QColor(51, 51, 51));
    dateLab_->setBackgroundColor(Qt::transparent);

    tableView_ = new kit::TableView(QRectF(0, 88, w, h - 88), kit::TableViewStyle::Plain, containerView_);
    tableView_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
    tableView_->setSeparatorStyle(kit::TableViewCellSeparatorStyle::None);
    tableView_->setBackgroundColor(Palette::pageBackground());
    // When dequeueReusableCell has no spare cell, it builds one through this factory.
    tableView_->registerCell(rankingLiatCell::Identifier, [] { return new rankingLiatCell; });
    tableView_->setDataSource(this);
    tableView_->setDelegate(this);

    navigationBar_ = new ImitateNavigationBarView(QRectF(0, 0, w, 44), root);
    ScreenNavigationBar look;
    // titleStr_ must be set before the view loads, because the bar's title is taken from it only
    // here.
    look.title = titleStr_;
    look.leftAction = [this] { navigationBackAct(); };
    setupScreenNavigationBar(navigationBar_, root, containerView_, look, this);
    navigationBar_->titleLabel()->setFont(kit::boldSystemFont(15));
}

void rankingListViewController::navigationBackAct()
{
    if (kit::NavigationController *nav = navigationController())
        nav->popViewController(true);
}

void rankingListViewController::readAreaList()
{
    // When the file is missing, the list stays empty and every province text is empty; a file that
    // is not a JSON array also gives an empty array.
    QFile file(kit::Paths::bundleFile(QStringLiteral("area.json")));
    if (!file.open(QIODevice::ReadOnly))
        return;
    AdataArr_ = QJsonDocument::fromJson(file.readAll()).array();
}

QString rankingListViewController::provinceText(const QString &proxyAreaId) const
{
    // Only the first two characters of the area id are matched against each area's code, and the
    // first match wins.
    if (proxyAreaId.size() < 2)
        return {};
    const QString prefix = proxyAreaId.left(2);
    for (const QJsonValue &area : AdataArr_) {
        const QJsonObject o = area.toObject();
        if (o.value(QLatin1String("code")).toString() == prefix)
            return QStringLiteral("(%1)").arg(o.value(QLatin1String("name")).toString());
    }
    return {};
}

void rankingListViewController::updateArrows()
{
    // The next arrow is live only while an earlier month than the load month is shown; the back
    // arrow stops at FirstMonth.
    const bool later = shownMonth_ != dateStr_;
    nextBtn_->setEnabled(later);
    nextBtn_->setImage(kit::Image::imageNamed(later ? QStringLiteral("rightArrow") : QStringLiteral("rightDisable")));
    const bool earlier = shownMonth_ != FirstMonth;
    upBtn_->setEnabled(earlier);
    upBtn_->setImage(kit::Image::imageNamed(earlier ? QStringLiteral("leftArrow") : QStringLiteral("leftDisable")));
}

void rankingListViewController::upBtnAct(kit::Button *)
{
    if (shownMonth_ != FirstMonth)
        changeMonth(-1);
}

void rankingListViewController::nextBtnAct(kit::Button *)
{
    // monthOffset_ is 0 for the current month and negative for earlier ones, so this never steps
    // past the current month.
    if (monthOffset_ < 0)
        changeMonth(+1);
}

void rankingListViewController::changeMonth(int delta)
{
    monthOffset_ += delta;
    const QDate today = currentDate();
    // Counting from the first day of the month means addMonths never has to adjust a day. Example:
    // an offset of -3 in March gives December of the year before, which monthText turns into
    // yyyy12.
    const QDate shown = QDate(today.year(), today.month(), 1).addMonths(monthOffset_);
    shownMonth_ = monthText(shown.year(), shown.month());
    updateArrows();
    dateLab_->setText(monthLabelText(shownMonth_));
    // The rows of the month left behind go at once, and a load still running for it gives way to
    // the new month, so that the label and the rows always tell the same month.
    rankingMutArr_.clear();
    contentStr_.clear();
    tableView_->reloadData();
    runningRequest_.cancel();
    Tips::hideShowingTip();
    loadMonth();
}

void rankingListViewController::loadMonth()
{
    // A second load while one runs is dropped; changeMonth cancels first, so its own load always
    // goes ahead.
    if (runningRequest_.isRunning())
        return;
    const QString action = isTotalAmountList() ? QStringLiteral("trade_total_rank") : QStringLiteral("performance_rank");
    auto request = LMRequest::requestWithURL(
        ServerAddress::action(action),
        QVariantMap{{QStringLiteral("queryMonth"), shownMonth_},
                    {QStringLiteral("access_token"), AccountInfo::sharedAccountInfo()->accessToken()}},
        QStringLiteral("POST"));
    // When requestWithURL gives no request, neither the tip nor the load starts.
    if (!request)
        return;
    request->setRequestPageName(QStringLiteral("查询累计商户月交易总额排行列表"));
    Tips::showTipWithImage(QImage(), QStringLiteral("正在获取数据"), TipIntervalUntilHidden);
    runningRequest_.start(std::move(request), [this](const QJsonObject &reply) {
        // The rows and the explanation come from the same reply and are replaced together before
        // the reload.
        RankingMonth month = RankingMonth::fromReply(reply);
        contentStr_ = std::move(month.content);
        rankingMutArr_ = std::move(month.rows);
        tableView_->reloadData();
    });
}

int rankingListViewController::numberOfRowsInSection(kit::TableView *, int section)
{
    // Only section 0 holds rows; section 1 exists only for its header, which carries the
    // explanation below the list.
    return section == 0 ? int(rankingMutArr_.size()) : 0;
}

qreal rankingListViewController::contentHeaderHeight() const
{
    if (contentStr_.isEmpty())
        return ContentHeaderHeight;
    const QRectF needed = QFontMetricsF(kit::systemFont(15))
                              .boundingRect(QRectF(0, 0, ContentLabelWidth, 1e6), Qt::TextWordWrap, contentStr_);
    // Example: a text measuring 53.2 points high gives 54 plus 6, so 60; a text up to 34 points
    // high stays at 40.
    return std::max(ContentHeaderHeight, std::ceil(needed.height()) + 6);
}

qreal rankingListViewController::heightForHeaderInSection(kit::TableView *, int section)
{
    // Section 0's header is a 1-point spacer.
    return section == 0 ? 1 : contentHeaderHeight();
}

kit::View *rankingListViewController::viewForHeaderInSection(kit::TableView *, int section)
{
    const qreal height = section == 0 ? 1 : contentHeaderHeight();
    auto *header = new kit::View(QRectF(0, 0, 320, height));
    header->setBackgroundColor(Qt::transparent);
    // The label is at least 40 points high, even in the 1-point spacer header, whose text is
    // empty.
    auto *label = new kit::Label(QRectF(10, 0, ContentLabelWidth, std::max(height, ContentHeaderHeight)), header);
    label->setFont(kit::systemFont(15));
    label->setTextAlignment(kit::TextAlignment::Left);
    label->setNumberOfLines(0);
    label->setBackgroundColor(Qt::transparent);
    label->setTextColor(QColor(136, 136, 136));
    label->setText(section == 0 ? QString() : contentStr_);
    return header;
}

kit::TableViewCell *rankingListViewController::cellForRowAtIndexPath(kit::TableView *table, const kit::IndexPath &path)
{
    // The cast holds because registerCell makes every cell under this identifier a
    // rankingLiatCell.
    auto *cell = static_cast<rankingLiatCell *>(table->dequeueReusableCell(rankingLiatCell::Identifier));
    const int n = path.row;
    const rankingObj::Ptr row = rankingMutArr_.value(n);
    cell->setSelectionStyle(kit::TableViewCellSelectionStyle::None);
    cell->setAccessoryType(kit::TableViewCellAccessory::None);
    // A reused cell may still carry the own-row colours or the hidden province of an earlier row,
    // so colours are reset here and visibility is set in both branches below.
    cell->resetColours();
    // The rank is the row's position plus one, so the order of the reply's rows is the ranking.
    cell->NOLabel()->setText(QString::number(n + 1));
    // Rows 0 to 3 show the image named after their rank; for example row 2 shows ranging_NO3.
    // Later rows show only the number.
    if (n <= 3) {
        cell->NOImgView()->setImage(kit::Image::imageNamed(QStringLiteral("ranging_NO%1").arg(n + 1)));
        cell->NOImgView()->setHidden(false);
    } else {
        cell->NOImgView()->setHidden(true);
    }
    // An index past the list leaves the cell with only its rank.
    if (!row)
        return cell;
    cell->proviceLab()->setText(provinceText(row->proxyAreaId));
    // The staff member's own row shows "我" without a province and paints rank, name, figure and
    // unit in OwnRowColour.
    if (row->isMember(AccountInfo::sharedAccountInfo()->memberId())) {
        cell->nameLabel()->setText(QStringLiteral("我"));
        cell->proviceLab()->setHidden(true);
        for (kit::Label *l : {cell->nameLabel(), cell->numberLabel(), cell->unitLabel(), cell->NOLabel()})
            l->setTextColor(OwnRowColour);
    } else {
        cell->nameLabel()->setText(row->realNameStr);
        cell->proviceLab()->setHidden(false);
    }
    if (isTotalAmountList()) {
        cell->numberLabel()->setText(row->amountText());
        cell->unitLabel()->setText(QStringLiteral("元"));
    } else {
        cell->numberLabel()->setText(row->merchant);
        cell->unitLabel()->setText(QStringLiteral("个"));
    }
    // The last row gets the full-width line image; every other row gets the 304 variant.
    const bool last = n == int(rankingMutArr_.size()) - 1;
    cell->bottomLineView()->setImage(kit::Image::imageNamed(last ? QStringLiteral("1pxLine_320Bottom") : QStringLiteral("1pxLine_304")));
    return cell;
}
