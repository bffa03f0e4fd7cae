/*
 * Shows the summary of an application whose audit was approved, is waiting, is in re-audit or is
 * abnormal, on a base page set up with content height 500 and the summary 10 points down.
 * viewDidLoad builds the hidden stamp and the tip, then starts the single load. The base hands
 * each reply to checkStatus, which slides the tip down for waiting or re-audit, shows a stamp for
 * passed or abnormal, and ends the handling for any other status. The tip slides down over 0.5 s
 * and rises again 5 s after arriving.
 */
#include "portfolio/AuditStatusSuccessViewController.h"

#include "core/DictionaryAdditions.h"
#include "core/LogRedaction.h"
#include "platform/Image.h"
#include "platform/Log.h"
#include "platform/RunLoop.h"
#include "platform/ui/Fonts.h"
#include "portfolio/MerchantListItem.h"

using namespace Qt::StringLiterals;

AuditStatusSuccessViewController::AuditStatusSuccessViewController(QObject *parent)
    : AuditStatusDetailViewController(500, 10, parent)
{
    setObjectName(QStringLiteral("AuditStatusSuccessViewController"));
}

void AuditStatusSuccessViewController::viewDidLoad()
{
    AuditStatusDetailViewController::viewDidLoad();
    kit::View *root = view();
    // Placed 52 points below the merchant type view on the right side; it stays hidden until
    // checkStatus picks an image for it.
    auditStatusSuccsessImgVIew_ = new kit::ImageView(QRectF(220, merchantsTypeViewTop() + 52, 80, 80), wrapScrollView());
    auditStatusSuccsessImgVIew_->setHidden(true);

    // The tip waits behind the bar until a waiting application slides it down.
    showTipsView_ = new kit::View(QRectF(0, 0, root->width(), 30), root);
    showTipsView_->setBackgroundColor(QColor(255, 246, 214));
    auto *tip = new kit::Label(QRectF(10, 0, root->width() - 20, 30), showTipsView_);
    tip->setFont(kit::systemFont(13));
    tip->setTextColor(QColor(249, 150, 30));
    tip->setTextAlignment(kit::TextAlignment::Center);
    tip->setBackgroundColor(Qt::transparent);
    tip->setText(QStringLiteral("资料正在审核中，请耐心等待审核结果"));
    // Added to the root view, not the scroll view, so the tip stays fixed while the summary
    // scrolls beneath it.
    root->insertSubviewBelow(showTipsView_, navigationBarView());

    // The completion does nothing, because checkStatus does all the page's own work. No load is
    // started on later appearances.
    getMerchantsAuditInfoWithCompletionBlock([] {});
}

bool AuditStatusSuccessViewController::checkStatus(const QJsonObject &result)
{
    switch (intValueForKey(result, "status"_L1)) {
    case MerchantAuditStatusWaiting:
    case MerchantAuditStatusReAudit:
        moveDownShowTipsViewAnimation();
        return true;
    case MerchantAuditStatusPassed:
        auditStatusSuccsessImgVIew_->setImage(kit::Image::imageNamed(QStringLiteral("auditStatusSuccsess")));
        auditStatusSuccsessImgVIew_->setHidden(false);
        return true;
    case MerchantAuditStatusAbnormal:
        auditStatusSuccsessImgVIew_->setImage(kit::Image::imageNamed(QStringLiteral("auditStatusAbnormal")));
        auditStatusSuccsessImgVIew_->setHidden(false);
        return true;
    // Every other status, rejected included, is logged and ends the handling with no tip, unlike
    // the rejected page, which shows the network error tip.
    default:
        // The detail names the merchant: its people, mobile, card and identity numbers are masked.
        KIT_LOG_ERROR("请求商户信息详情失败,%1", redact::json(result));
        return false;
    }
}

void AuditStatusSuccessViewController::closeServiceRowGap()
{
    // The moves below are relative, so a second call would shift the rows 80 points up; the flag
    // makes only the first call count.
    if (gapClosed_)
        return;
    gapClosed_ = true;
    // The stamp is included because it was placed relative to the merchant type view's top, so it
    // moves up with that view.
    for (kit::View *v : {static_cast<kit::View *>(settlementCycleLabel()), static_cast<kit::View *>(settlementCycleTitleLabel()),
                         merchantsTypeView(), static_cast<kit::View *>(auditStatusSuccsessImgVIew_.data())})
        v->setFrame(v->frame().translated(0, -40));
    // The background and its image shrink by the same 40 points, so their bottom stays level with
    // the raised rows.
    for (kit::View *v : {businessInfoView(), static_cast<kit::View *>(businessInfoBgImgView())}) {
        QRectF frame = v->frame();
        frame.setHeight(frame.height() - 40);
        v->setFrame(frame);
    }
}

void AuditStatusSuccessViewController::moveDownShowTipsViewAnimation()
{
    // The page may be popped during the 0.5 s slide or the 5 s wait, so each block checks the
    // guarded pointer before touching the tip.
    QPointer<AuditStatusSuccessViewController> self(this);
    kit::View::animate(0.5, [self] {
        if (self)
            self->showTipsView_->setFrame(QRectF(QPointF(0, 44), self->showTipsView_->frame().size()));
    }, [self](bool) {
        if (self)
            kit::after(5, [self] { if (self) self->moveUpShowTipsViewAnimation(); }, self);
    });
}

void AuditStatusSuccessViewController::moveUpShowTipsViewAnimation()
{
    QPointer<AuditStatusSuccessViewController> self(this);
    // Moves the tip back to y 0, where the navigation bar covers it again.
    kit::View::animate(0.5, [self] {
        if (self)
            self->showTipsView_->setFrame(QRectF(QPointF(0, 0), self->showTipsView_->frame().size()));
    });
}
