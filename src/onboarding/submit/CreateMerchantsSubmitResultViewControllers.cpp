/*
 * Builds the two pages a submission ends on, both laid out in code with the same buildPage frame
 * and pageButton helper. The success page shows the download-code image and the tips, with the
 * login sentence coloured. It offers an explanation alert and returns to the stack's root after
 * raising the main-view refresh flag. The failure page either pops back to resubmit, or asks
 * keepDraftPlan whether to write a draft-index entry and which confirmation to show. The
 * confirmation's tag then decides, in clickedButtonAtIndex, whether the draft box opens.
 */
#include "onboarding/submit/CreateMerchantsSubmitResultViewControllers.h"

#include "core/AccountInfo.h"
#include "core/AppFlags.h"
#include "onboarding/drafts/DraftBoxViewController.h"
#include "onboarding/drafts/DraftIndex.h"
#include "platform/Image.h"
#include "platform/Log.h"
#include "platform/ui/Fonts.h"
#include "ui/CommonUIButton.h"

namespace {

// Black root, page-coloured content and the top bar with "返回" going back as `back` says.
void buildPage(kit::ViewController *page, QPointer<kit::View> &wrap, QPointer<ImitateNavigationBarView> &bar,
               const QString &title, std::function<void()> back)
{
    // The wrap covers the whole root and resizes with it. The 44-high bar is a child of the root,
    // not of the wrap.
    kit::View *root = page->view();
    wrap = new kit::View(QRectF(0, 0, root->width(), root->height()), root);
    wrap->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
    bar = new ImitateNavigationBarView(QRectF(0, 0, root->width(), 44), root);
    ScreenNavigationBar look;
    look.title = title;
    look.leftAction = std::move(back);
    setupScreenNavigationBar(bar, root, wrap, look, page);
}

kit::Button *pageButton(const QRectF &frame, kit::View *parent, const QString &title, int colour)
{
    auto *button = new CommonUIButton(frame, parent);
    button->setButtonColor(colour);
    button->setTitle(title);
    return button;
}

} // namespace

// ---- success ----

CreateMerchantsSubmitSuccessViewController::CreateMerchantsSubmitSuccessViewController(QObject *parent)
    : kit::ViewController(parent)
{
}

QString CreateMerchantsSubmitSuccessViewController::tipsText()
{
    return QStringLiteral("我们已经为商户开通了服务，账号为商户手机号，密码为手机号后6位。请帮助商户在手机上下载LumioApp，或者直接扫描上面的二维码下载。");
}

QString CreateMerchantsSubmitSuccessViewController::tipsHighlight()
{
    return QStringLiteral("账号为商户手机号，密码为手机号后6位");
}

QString CreateMerchantsSubmitSuccessViewController::explanationText()
{
    return QStringLiteral("若用户曾注册过Corvella个人端，请用原来的密码登陆Lumio。在审核通过前，商户可使用刷卡体验额度进行收款，款项将在审核通过后进行结算。");
}

void CreateMerchantsSubmitSuccessViewController::viewDidLoad()
{
    buildPage(this, wrapContentView_, navigationBarView_, QStringLiteral("完成录入"), [this] { navigationBack(); });
    const qreal w = view()->width();
    // The 150-point image is centred: on a 320-wide view, x = (320 − 150) / 2 = 85.
    codeImageView_ = new kit::ImageView(QRectF((w - 150) / 2, 74, 150, 150), wrapContentView_);
    codeImageView_->setImage(kit::Image::imageNamed(QStringLiteral("merchantAppDownloadCode")));
    tipsLabel_ = new kit::Label(QRectF(20, 240, w - 40, 110), wrapContentView_);
    tipsLabel_->setNumberOfLines(0);
    tipsLabel_->setFont(kit::systemFont(15));
    explainButton_ = pageButton(QRectF(20, 370, w - 40, 44), wrapContentView_, QStringLiteral("说明"), 1);
    explainButton_->addTarget(this, &CreateMerchantsSubmitSuccessViewController::explainBtnAct);
    updateUI();
}

void CreateMerchantsSubmitSuccessViewController::updateUI()
{
    view()->setBackgroundColor(Qt::black);
    wrapContentView_->setBackgroundColor(QColor(239, 239, 244));
    kit::AttributedString tips(tipsText());
    // indexOf gives the highlight's offset in UTF-16 units, and its size gives the range length.
    // If the highlight is not found inside the tips, the text is drawn uncoloured.
    const int at = int(tipsText().indexOf(tipsHighlight()));
    if (at >= 0)
        tips.setColor(QColor(189, 144, 7), kit::Range{at, int(tipsHighlight().size())});
    tipsLabel_->setAttributedText(tips);
}

void CreateMerchantsSubmitSuccessViewController::navigationBack()
{
    // Going back from the success page returns to the root, not to the previous page.
    popMainVC(true);
}

// The alert has no delegate and only a "了解" button, so it simply closes.
void CreateMerchantsSubmitSuccessViewController::explainBtnAct(kit::Button *)
{
    (new kit::AlertView(QString(), explanationText(), nullptr, QStringLiteral("了解"), {}))->show();
}

void CreateMerchantsSubmitSuccessViewController::popMainVC(bool animated)
{
    // The flag is raised before the pop, so it is already set when the root comes back into view.
    AppFlags::shared().setIsMainviewRefresh(true);
    if (kit::NavigationController *nav = navigationController())
        nav->popToRootViewController(animated);
}

// ---- failure ----

CreateMerchantsSubmitFailureViewController::CreateMerchantsSubmitFailureViewController(QObject *parent)
    : kit::ViewController(parent)
{
}

KeepDraftPlan CreateMerchantsSubmitFailureViewController::keepDraftPlan(const MerchantsInfo &record, int staffMemberId)
{
    KeepDraftPlan plan;
    plan.title = QStringLiteral("温馨提示");
    // An application whose auditStatus is true is a new one. Its key is built from the staff id
    // and the record's account, e.g. staff 12 and mobile 13800000000 give "12_13800000000".
    if (record.auditStatus()) {
        plan.writesEntry = true;
        plan.key = MerchantsInfo::newApplicationKey(staffMemberId, record.account());
        plan.message = QStringLiteral("资料已经保存到资料柜，请进入资料柜");
        plan.opensDraftBox = true;
    } else {
        // The correction stays on the device under its own key; the draft box cannot list it.
        plan.message = QStringLiteral("修改的资料不能保存到资料柜，请返回重新提交");
    }
    return plan;
}

void CreateMerchantsSubmitFailureViewController::viewDidLoad()
{
    buildPage(this, wrapContentView_, navigationBarView_, QStringLiteral("提交结果"), [this] { navigationBack(); });
    const qreal w = view()->width();
    messageLabel_ = new kit::Label(QRectF(20, 84, w - 40, 60), wrapContentView_);
    messageLabel_->setNumberOfLines(0);
    messageLabel_->setFont(kit::systemFont(15));
    messageLabel_->setTextAlignment(kit::TextAlignment::Center);
    messageLabel_->setText(QStringLiteral("资料没有全部提交成功"));
    // The colour arguments 1 and 5 select different CommonUIButton colours for the two buttons.
    submitButton_ = pageButton(QRectF(20, 170, w - 40, 44), wrapContentView_, QStringLiteral("重新提交"), 1);
    submitButton_->addTarget(this, &CreateMerchantsSubmitFailureViewController::submitMaterial);
    saveDraftButton_ = pageButton(QRectF(20, 230, w - 40, 44), wrapContentView_, QStringLiteral("保存到资料柜"), 5);
    saveDraftButton_->addTarget(this, &CreateMerchantsSubmitFailureViewController::saveDraftToLocal);
    updateUI();
}

void CreateMerchantsSubmitFailureViewController::updateUI()
{
    view()->setBackgroundColor(Qt::black);
    wrapContentView_->setBackgroundColor(QColor(239, 239, 244));
}

void CreateMerchantsSubmitFailureViewController::navigationBack()
{
    if (kit::NavigationController *nav = navigationController())
        nav->popViewController(true);
}

void CreateMerchantsSubmitFailureViewController::submitMaterial(kit::Button *)
{
    // Resubmitting means returning to the submission page, which does the sending.
    navigationBack();
}

void CreateMerchantsSubmitFailureViewController::saveDraftToLocal(kit::Button *)
{
    const MerchantsInfo::Ptr record = MerchantsInfo::sharedMerchantsInfo();
    // Without a shared record there is nothing to keep: the failure is logged and no alert is
    // shown.
    if (!record) {
        KIT_LOG_ERROR("保存文件失败%1", QStringLiteral("(no application record)"));
        return;
    }
    // The staff id comes from the session's account.
    const KeepDraftPlan plan = keepDraftPlan(*record, AccountInfo::sharedAccountInfo()->memberId());
    // Only new applications write an entry. A correction goes straight to its alert.
    if (plan.writesEntry && !writeDraftIndexEntry(plan.key))
        return;   // logged by the writer; the page stays as it is
    auto *alert = new kit::AlertView(plan.title, plan.message, this, QString(), {QStringLiteral("确定")});
    // The tag records which message was shown, so only the "saved" confirmation leads on to the
    // draft box.
    alert->setTag(plan.opensDraftBox ? FailurePageAlertDraftSaved : FailurePageAlertCorrectionNotKept);
    alert->show();
}

bool CreateMerchantsSubmitFailureViewController::writeDraftIndexEntry(const QString &key)
{
    // The draft index module does the write; its result is passed back unchanged.
    return draftindex::keepForSubmission(key);
}

void CreateMerchantsSubmitFailureViewController::pushDraftBoxVC()
{
    if (kit::NavigationController *nav = navigationController())
        nav->pushViewController(new DraftBoxViewController, true);
}

void CreateMerchantsSubmitFailureViewController::clickedButtonAtIndex(kit::AlertView *alertView, int)
{
    // The only button is "确定", so any tap on the saved confirmation opens the draft box. The
    // correction's alert just closes.
    if (alertView->tag() == FailurePageAlertDraftSaved)
        pushDraftBoxVC();
}
