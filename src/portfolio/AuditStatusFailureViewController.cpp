#include "portfolio/AuditStatusFailureViewController.h"

#include "core/DictionaryAdditions.h"
#include "core/LogRedaction.h"
#include "core/merchants/MerchantsInfo.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/Fonts.h"
#include "portfolio/MerchantListItem.h"
#include "portfolio/correction/AuditStatusModifyViewController.h"
#include "ui/Alerts.h"
#include "ui/ReplyRoad.h"
#include "ui/Tips.h"
#include "ui/WidgetLoading.h"

using namespace Qt::StringLiterals;

AuditStatusFailureViewController::AuditStatusFailureViewController(QObject *parent)
    : AuditStatusDetailViewController(520, 90, parent)
{
    setObjectName(QStringLiteral("AuditStatusFailureViewController"));
}

void AuditStatusFailureViewController::viewDidLoad()
{
    AuditStatusDetailViewController::viewDidLoad();
    auto *remark = new kit::View(QRectF(0, 10, 320, 70), wrapScrollView());
    remark->setBackgroundColor(Qt::white);
    auto *caption = new kit::Label(QRectF(15, 4, 290, 16), remark);
    caption->setFont(kit::systemFont(12));
    caption->setTextColor(QColor(105, 105, 105));
    caption->setBackgroundColor(Qt::transparent);
    caption->setText(QStringLiteral("审核意见"));
    // Three lines: a remark with the note to correct it on a computer must be read whole.
    auditRemarkLabel_ = new kit::Label(QRectF(15, 20, 290, 48), remark);
    auditRemarkLabel_->setFont(kit::systemFont(13));
    auditRemarkLabel_->setTextColor(QColor(255, 59, 48));
    auditRemarkLabel_->setBackgroundColor(Qt::transparent);
    auditRemarkLabel_->setNumberOfLines(3);
    auditRemarkLabel_->setAdjustsFontSizeToFitWidth(true);

    ImitateNavigationBarView *bar = navigationBarView();
    // Looks like the bar's own right button ("完成" on the correction form).
    auto *modify = new kit::Button(QRectF(220, 0, 100, 44));
    modify->setTitle(QStringLiteral("修改"));
    modify->titleLabel()->setFont(kit::systemFont(18));
    modify->setTitleColor(Palette::accentBlue(), kit::ControlState::Normal);
    modify->setTitleColor(Palette::accentBluePressed(), kit::ControlState::Highlighted);
    bar->setRightButton(modify);
    bar->setRightButtonStyle(1);
    if (kit::Button *button = bar->rightButton()) {
        button->addTarget(this, [this] { modifyMerchantsInfo(); });
        button->setHidden(true);
    }

    kit::NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("ModifySNNumber"),
                                                         [this](const kit::Notification &) { updateSNNumber(); });
}

void AuditStatusFailureViewController::viewWillAppear(bool animated)
{
    AuditStatusDetailViewController::viewWillAppear(animated);
    getMerchantsAuditInfoWithCompletionBlock(nullptr);
}

kit::Button *AuditStatusFailureViewController::modifyButton() const
{
    return navigationBarView() ? navigationBarView()->rightButton() : nullptr;
}

void AuditStatusFailureViewController::showRefusal(const QJsonObject &reply)
{
    Tips::showNetworkErrorTip();
    showRefusalAlert(reply);
}

bool AuditStatusFailureViewController::checkStatus(const QJsonObject &result)
{
    if (intValueForKey(result, "status"_L1) != MerchantAuditStatusRejected) {
        // The detail names the merchant: its people, mobile, card and identity numbers are masked.
        KIT_LOG_ERROR("请求商户信息详情失败,%1", redact::json(result));
        Tips::showNetworkErrorTip();
        return false;
    }
    MerchantsInfo::parseMerchantsInfoAndAuditStatusFromDic(result);
    // The parse refuses a reply whose audit state is not a rejection (or whose mobile cannot name
    // a record) and leaves the shared record as it was: that record may be another merchant's,
    // so nothing here may write to it then.
    const QString key = stringValueForKey(result, "mobile"_L1);
    const MerchantsInfo::Ptr record = MerchantsInfo::sharedMerchantsInfo();
    recordLoaded_ = intValueForKey(result, "auditStatus"_L1) == 3 && record && !key.isEmpty() && record->memberId() == key;
    recordKey_ = recordLoaded_ ? key : QString();
    if (recordLoaded_) {
        record->setIsAddPic(false);
        record->saveToCache();
    }
    return true;
}

void AuditStatusFailureViewController::didFillSummary(const QJsonObject &result)
{
    authStatus_ = intValueForKey(result, "authStatus"_L1);
    userStatus_ = intValueForKey(result, "userStatus"_L1);
    const QString remark = stringValueForKey(result, "auditRemark"_L1);
    kit::Button *modify = modifyButton();
    if (intValueForKey(result, "source"_L1) == 1) {
        auditRemarkLabel_->setText(QStringLiteral("%1 请用电脑登陆商管系统进行修改并提交。").arg(remark));
        if (modify)
            modify->setHidden(true);
    } else {
        auditRemarkLabel_->setText(remark);
        // Without this merchant's record there is nothing the correction form could correct.
        if (modify)
            modify->setHidden(!recordLoaded_);
    }
}

void AuditStatusFailureViewController::closeServiceRowGap()
{
    for (kit::View *v : {settlementCycleLabel(), settlementCycleTitleLabel()})
        v->setFrame(QRectF(QPointF(v->frame().x(), 80), v->frame().size()));
    for (kit::View *v : {businessInfoView(), static_cast<kit::View *>(businessInfoBgImgView())})
        v->setFrame(QRectF(v->frame().topLeft(), QSizeF(v->frame().width(), 120)));
    merchantsTypeView()->setFrame(QRectF(QPointF(merchantsTypeView()->frame().x(), 349), merchantsTypeView()->frame().size()));
}

void AuditStatusFailureViewController::modifyMerchantsInfo()
{
    const bool refused = (userStatus_ != 2 && (authStatus_ == 1 || authStatus_ == 2 || authStatus_ == 4 || authStatus_ == 6))
                         || (userStatus_ == 2 && authStatus_ == 1);
    if (refused) {
        showAlert(QStringLiteral("温馨提示"), QStringLiteral("您好，你的账号当前状态不能修改资料"));
        return;
    }
    openCorrectionForm();
}

void AuditStatusFailureViewController::openCorrectionForm()
{
    // The form reads the shared record this page set up from the reply.
    navigationController()->pushViewController(new AuditStatusModifyViewController, true);
}

void AuditStatusFailureViewController::updateSNNumber()
{
    // Only the record of this merchant: a record shared for another merchant says nothing here.
    const MerchantsInfo::Ptr record = MerchantsInfo::sharedMerchantsInfo();
    if (record && recordLoaded_ && record->memberId() == recordKey_)
        snNumberLabel()->setText(record->snNumber());
}
