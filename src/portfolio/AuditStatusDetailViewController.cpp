/*
 * Shows one merchant's audit details. viewDidLoad builds a navigation bar and a scroll view, and
 * buildSummary lays out fixed-position labels in three blocks inside it.
 * getMerchantsAuditInfoWithCompletionBlock fetches "mch_material" for merchantsID_, and
 * fillSummary writes the reply's result into those labels, so the view must be loaded before the
 * reply arrives. The text and call buttons read the mobile number back out of its label and open
 * an sms or tel address for it.
 */
#include "portfolio/AuditStatusDetailViewController.h"

#include "core/AccountInfo.h"
#include "core/DictionaryAdditions.h"
#include "core/LMRequest.h"
#include "core/ServerAddress.h"
#include "core/ServerReply.h"
#include "core/Validators.h"
#include "platform/DeviceInfo.h"
#include "platform/Image.h"
#include "platform/UrlOpener.h"
#include "platform/Vendor.h"
#include "platform/ui/Fonts.h"
#include "ui/ReplyRoad.h"
#include "ui/Shell.h"
#include "ui/Tips.h"
#include "ui/WidgetLoading.h"
#include "ui/Alerts.h"

using namespace Qt::StringLiterals;

namespace {
// The height of every caption/value row, and the unit of the business block's height (4 rows,
// 160).
constexpr qreal RowHeight = 40;
}

// contentHeight sets the scroll view's content height; summaryTop is the y of the first block
// within it, and the later blocks are placed relative to it.
AuditStatusDetailViewController::AuditStatusDetailViewController(qreal contentHeight, qreal summaryTop, QObject *parent)
    : kit::ViewController(parent), contentHeight_(contentHeight), summaryTop_(summaryTop)
{
}

AuditStatusDetailViewController::~AuditStatusDetailViewController() = default;

void AuditStatusDetailViewController::viewDidLoad()
{
    kit::View *root = view();
    // The content view fills the root; the 44-high bar sits above the scroll view, which starts at
    // y 44 and takes the rest of the height.
    wrapContentView_ = new kit::View(QRectF(0, 0, root->width(), root->height()), root);
    wrapContentView_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
    navigationBarView_ = new ImitateNavigationBarView(QRectF(0, 0, root->width(), 44), root);
    ScreenNavigationBar look;
    look.title = QStringLiteral("商户详情");
    // Pops with animation when the screen is in a navigation controller; otherwise the button does
    // nothing.
    look.leftAction = [this] {
        if (kit::NavigationController *nav = navigationController())
            nav->popViewController(true);
    };
    setupScreenNavigationBar(navigationBarView_, root, wrapContentView_, look, this);

    wrapScrollView_ = new kit::ScrollView(QRectF(0, 44, root->width(), root->height() - 44), wrapContentView_);
    wrapScrollView_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
    wrapScrollView_->setBackgroundColor(Qt::transparent);
    // The content width is fixed at 320, matching the blocks built below, whatever the root's
    // width.
    wrapScrollView_->setContentSize(QSizeF(320, contentHeight_));
    if (kit::DeviceInfo::screenHeight() == 568)
        wrapScrollView_->setScrollEnabled(false);
    buildSummary();
}

// Makes an 80-wide caption at x 15 and a 215-wide value at x 95 (15 + 80 = 95; 95 + 215 = 310,
// leaving 10 of 320). It returns the value label, and hands back the caption only through
// titleLabel when one is given.
kit::Label *AuditStatusDetailViewController::addRow(kit::View *parent, qreal y, const QString &title, kit::Label **titleLabel)
{
    auto *caption = new kit::Label(QRectF(15, y, 80, RowHeight), parent);
    caption->setFont(kit::systemFont(15));
    caption->setTextColor(QColor(105, 105, 105));
    caption->setBackgroundColor(Qt::transparent);
    caption->setText(title);
    if (titleLabel)
        *titleLabel = caption;
    auto *value = new kit::Label(QRectF(95, y, 215, RowHeight), parent);
    value->setFont(kit::systemFont(15));
    value->setBackgroundColor(Qt::transparent);
    value->setNumberOfLines(2);
    value->setAdjustsFontSizeToFitWidth(true);
    return value;
}

// The blocks stack with gaps. With summaryTop_ 0, the summary spans 0–110, the business block
// 120–280, and the card-reader block starts at 280 + 19 = 299.
void AuditStatusDetailViewController::buildSummary()
{
    kit::ScrollView *content = wrapScrollView_;
    // The merchant, their mobile, the text and call buttons and the time of submission.
    auto *summary = new kit::View(QRectF(0, summaryTop_, 320, 110), content);
    summary->setBackgroundColor(Qt::white);
    merchantsNameLabel_ = new kit::Label(QRectF(15, 10, 175, 26), summary);
    merchantsNameLabel_->setFont(kit::boldSystemFont(17));
    merchantsNameLabel_->setBackgroundColor(Qt::transparent);
    merchantsMobileLabel_ = new kit::Label(QRectF(15, 38, 175, 22), summary);
    merchantsMobileLabel_->setFont(kit::systemFont(15));
    merchantsMobileLabel_->setTextColor(QColor(105, 105, 105));
    merchantsMobileLabel_->setBackgroundColor(Qt::transparent);
    // Both buttons are 52 wide at y 17. At x 196 and 254 they leave a 6 gap and end at 306.
    auto makeButton = [this, summary](qreal x, const QString &title, std::function<void()> action) {
        auto *button = new kit::Button(QRectF(x, 17, 52, 34), summary);
        button->setTitle(title);
        button->setTitleColor(Qt::white);
        button->setBackgroundColor(QColor(30, 185, 243));
        button->setCornerRadius(4);
        button->titleLabel()->setFont(kit::systemFont(15));
        button->addTarget(this, std::move(action));
        return button;
    };
    messageButton_ = makeButton(196, QStringLiteral("短信"), [this] { takeMessageAction(); });
    callButton_ = makeButton(254, QStringLiteral("电话"), [this] { callMerchantAction(); });
    // The row at y 66 ends at 106, inside the summary's 110.
    submitTimeLabel_ = addRow(summary, 66, QStringLiteral("提交时间"));

    // The business: shop, address, service and settlement, one row each.
    businessInfoView_ = new kit::View(QRectF(0, summaryTop_ + 120, 320, 4 * RowHeight), content);
    businessInfoView_->setBackgroundColor(Qt::transparent);
    businessInfoBgImgView_ = new kit::ImageView(QRectF(0, 0, 320, 4 * RowHeight), businessInfoView_);
    businessInfoBgImgView_->setBackgroundColor(Qt::white);
    merchantsShopNameLabel_ = addRow(businessInfoView_, 0, QStringLiteral("商户名称"));
    merchantsBusinessinfoAddressLabel_ = addRow(businessInfoView_, RowHeight, QStringLiteral("经营地址"));
    kit::Label *serviceTitle = nullptr;
    merchantsServiceNameLabel_ = addRow(businessInfoView_, 2 * RowHeight, QStringLiteral("经营范围"), &serviceTitle);
    merchantsServiceNameTitleLabel_ = serviceTitle;
    kit::Label *settlementTitle = nullptr;
    // The service and settlement captions are kept in members, unlike the others, so that they can
    // be hidden or changed after the reply.
    settlementCycleLabel_ = addRow(businessInfoView_, 3 * RowHeight, QStringLiteral("结算周期"), &settlementTitle);
    settlementCycleTitleLabel_ = settlementTitle;

    // The card reader.
    merchantsTypeViewTop_ = businessInfoView_->frame().bottom() + 19;
    merchantsTypeView_ = new kit::View(QRectF(0, merchantsTypeViewTop_, 320, RowHeight), content);
    merchantsTypeView_->setBackgroundColor(Qt::white);
    snNumberLabel_ = addRow(merchantsTypeView_, 0, QStringLiteral("机具编号"));
}

void AuditStatusDetailViewController::getMerchantsAuditInfoWithCompletionBlock(std::function<void()> completion)
{
    // The parameters go as a list of one-key maps: the merchant id, the device id under
    // "devideId", and the current access token.
    LMRequest::Ptr request = LMRequest::requestWithURL(
        ServerAddress::action(QStringLiteral("mch_material")),
        QVariantList{QVariantMap{{QStringLiteral("mchID"), merchantsID_}},
                     QVariantMap{{QStringLiteral("devideId"), kit::DeviceInfo::deviceIdentifier()}},
                     QVariantMap{{QStringLiteral("access_token"), AccountInfo::sharedAccountInfo()->accessToken()}}},
        QStringLiteral("GET"));
    request->setRequestPageName(QStringLiteral("请求商户信息详情"));
    Tips::showTipWithImage(QImage(), QStringLiteral("数据加载中..."), TipIntervalUntilHidden);
    // The reply block captures this and the completion; replyRoad decides whether to go on, and on
    // a refusal it passes the whole reply to showRefusal.
    runningRequest_.startWithReplyBlock(request, [this, completion = std::move(completion)](const QJsonObject &reply,
                                                                                          const kit::Error &error) {
        ReplyRoadWay way;
        way.popMainToRoot = true;
        way.refused = [this, reply](const ServerReply &) { showRefusal(reply); };
        if (!replyRoad(this, reply, error, way))
            return;
        const QJsonObject result = dictionaryValueForKey(reply, "result"_L1);
        // The result is stored, and the level-7 rows are hidden, before checkStatus, so both
        // happen even when checkStatus stops the filling and the completion.
        resultDic_ = result;
        if (intValueForKey(result, "level"_L1) == 7) {
            merchantsServiceNameLabel_->setHidden(true);
            merchantsServiceNameTitleLabel_->setHidden(true);
            closeServiceRowGap();
        }
        if (!checkStatus(result))
            return;
        fillSummary(result);
        didFillSummary(result);
        if (completion)
            completion();
    });
}

void AuditStatusDetailViewController::showRefusal(const QJsonObject &reply)
{
    showRefusalAlert(reply);
}

// The mobile is shown in its spaced form, or raw when the formatter returns a null string.
void AuditStatusDetailViewController::fillSummary(const QJsonObject &result)
{
    // Every value through the typed getters: a missing or null value shows as empty.
    const QString mobile = stringValueForKey(result, "mobile"_L1);
    const QString spaced = formatMobileNumberWithSpaces(mobile);
    merchantsMobileLabel_->setText(spaced.isNull() ? mobile : spaced);
    merchantsNameLabel_->setText(stringValueForKey(result, "merchantContact"_L1));
    submitTimeLabel_->setText(stringValueForKey(result, "submitTime"_L1));
    merchantsShopNameLabel_->setText(stringValueForKey(result, "merchantName"_L1));
    // A token starting with "MRV" shows servicesScope. Any other token shows "group>description",
    // e.g. "A" and "B" give "A>B".
    if (AccountInfo::sharedAccountInfo()->accessToken().left(3) == QLatin1String("MRV"))
        merchantsServiceNameLabel_->setText(stringValueForKey(result, "servicesScope"_L1));
    else
        merchantsServiceNameLabel_->setText(QStringLiteral("%1>%2").arg(stringValueForKey(result, "mccGroupDescr"_L1),
                                                                      stringValueForKey(result, "mccDescr"_L1)));
    // Region and address are joined with no separator.
    merchantsBusinessinfoAddressLabel_->setText(stringValueForKey(result, "businessRegionName"_L1)
                                                + stringValueForKey(result, "businessAddress"_L1));
    // For example, interval "1" and rate "0.6" give "1个工作日,0.6".
    settlementCycleLabel_->setText(QStringLiteral("%1个工作日,%2").arg(stringValueForKey(result, "settlementInterval"_L1),
                                                                   stringValueForKey(result, "settlementRate"_L1)));
    snNumberLabel_->setText(stringValueForKey(result, "applySn"_L1));
}

void AuditStatusDetailViewController::takeMessageAction()
{
    openMerchantAddress(QStringLiteral("sms://%1"), QStringLiteral("AuditStatusMessage"));
}

void AuditStatusDetailViewController::callMerchantAction()
{
    openMerchantAddress(QStringLiteral("tel://%1"), QStringLiteral("AuditStatusPhone"));
}

// The number is recovered from the label's displayed, possibly spaced, text. The analytics event
// is sent even when no number results, but the address is opened only for a non-empty number.
void AuditStatusDetailViewController::openMerchantAddress(const QString &format, const QString &event)
{
    kit::Analytics::event(event);
    const QString number = normalizedMobileNumber(merchantsMobileLabel_->text());
    const QUrl url(format.arg(number));
    if (!number.isEmpty())
        openAddressOrShowIt(url, number);
}
