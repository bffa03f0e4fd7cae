// "完成" of the correction form: the write-back, the checks, the rejected photos not taken again,
// the hand-over to the submission page; and the photo completeness of the correction.
#include "portfolio/correction/AuditStatusModifyViewController.h"

#include "core/merchants/MerchantsSubmitParam.h"
#include "platform/UserDefaults.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ProgressHUD.h"

using namespace Qt::StringLiterals;

namespace {

QString nextStatusKey(const MerchantsInfo &record) { return u"%1isNextStatus"_s.arg(record.memberId()); }

} // namespace

void AuditStatusModifyViewController::applyPhotoCompleteness()
{
    auto &defaults = kit::UserDefaults::standardUserDefaults();
    modifyPictureView_->setHidden(false);
    if (correctionPhotosPassed(*record_) && !record_->isAddPic()) {
        isModifyPictureSuccess_ = true;
        setPhotoTipsComplete(true);
        defaults.setBool(true, nextStatusKey(*record_));
        return;
    }
    // An individual turned merchant must add the merchant photos whatever the marks say.
    setPhotoTipsComplete(false);
    if (record_->merchantType() != 1 || record_->isAddPic())
        isModifyPictureSuccess_ = false;
    defaults.setBool(false, nextStatusKey(*record_));
}

void AuditStatusModifyViewController::completeModifyMerchantsInfo()
{
    hideKeyboard();
    savepageData();
    const MerchantsInfo::Ptr r = record_;
    const CorrectionCheck check = checkCorrection(*r, isModifyPictureSuccess_, [r](int index) {
        return index >= 0 && r->photoPresent(index);
    }, serverCopy_);
    if (!check.failure.isEmpty()) {
        kit::Toast::show(check.failure, 2.0, kit::Toast::Position::Center, view());
        return;
    }
    if (check.rejectedPhotoTitles.isEmpty()) {
        handOver();
        return;
    }
    QPointer<AuditStatusModifyViewController> self(this);
    QPointer<kit::AlertView> alert = kit::AlertView::show(
        QString(), u"未修改 %1 以上照片不会提交审核"_s.arg(check.rejectedPhotoTitles.join(u' ')), u"取消"_s, {u"继续"_s},
        [self](int index) {
            if (self && index == 1)
                self->handOver();
        });
    if (alert)
        alert->setTag(RejectedPhotosAlertTag);
}

void AuditStatusModifyViewController::handOver()
{
    // The record as written above is what the submission page sends; in correction mode it sends
    // the rejected optional photos that were not taken again as removed.
    openSubmissionPage();
}
