/*
 * Builds and fills the page on which the merchant reviews the whole application before it goes
 * out. loadView makes a screen-sized root, and buildViews lays every block out inside a scroll
 * view 320 points wide. initView then reads the shared MerchantsInfo record once. It shows either
 * the merchant or the individual business block and moves the blocks below it to match. The remark
 * text view is handled by the text view delegate methods, which swap its placeholder in and out
 * and lift the content for the keyboard. Submitting resigns the remark, writes it into the record,
 * saves the record and then pushes the submission page.
 */
#include "onboarding/submit/MerchantsInfoConfirmViewController.h"
#include "onboarding/submit/MerchantsSubmitInfoViewController.h"

#include "core/Validators.h"
#include "core/merchants/MerchantsAddress.h"
#include "core/merchants/MerchantsInfo.h"
#include "onboarding/MerchantsTypeTilesView.h"
#include "onboarding/StepForm.h"
#include "platform/Log.h"
#include "platform/ui/AlertView.h"
#include "ui/CommonUIButton.h"

#include <algorithm>

namespace {

constexpr qreal RowHeight = 21;     // one line of the blocks; a hidden number line frees this much
// Width of the caption column; the value labels start at 15 + 96 = 111 points and end at 305.
constexpr qreal CaptionWidth = 96;
// Height of the imitation navigation bar. The scroll view starts right below it, and the keyboard
// lift is measured from it.
constexpr qreal BarHeight = 44;
// Width of the scroll indicator bar, which sits 2 points in from the content's right edge.
constexpr qreal IndicatorWidth = 3;
const QColor PageColour(239, 239, 244);
const QColor CaptionColour(110, 110, 110);
const QColor PlaceholderColour(170, 170, 170);

// A white-backed card at frame inside parent, used for each section of the page.
kit::View *makeBlock(const QRectF &frame, kit::View *parent)
{
    auto *block = new kit::View(frame, parent);
    block->setBackgroundColor(Qt::white);
    return block;
}

// A caption on the left and the value label returned, on the line at y of the block.
kit::Label *makeRow(kit::View *block, qreal y, const QString &caption)
{
    auto *name = new kit::Label(QRectF(15, y, CaptionWidth, RowHeight), block);
    name->setFont(kit::systemFont(14));
    name->setTextColor(CaptionColour);
    name->setText(caption);
    // The value runs from x 111 to 305, a width of 194. A row is one line high, so the value
    // shrinks its font to fit rather than wrap.
    auto *value = new kit::Label(QRectF(15 + CaptionWidth, y, 305 - 15 - CaptionWidth, RowHeight), block);
    value->setFont(kit::systemFont(14));
    value->setAdjustsFontSizeToFitWidth(true);
    return value;
}

// A line per caption from top down; the value labels in the same order.
QList<kit::Label *> makeRows(kit::View *block, qreal top, const QStringList &captions)
{
    QList<kit::Label *> values;
    // Each row's y comes from how many labels exist so far, so the rows stack 21 points apart; a
    // top of 34 gives 34, 55, 76 and 97.
    for (const QString &caption : captions)
        values << makeRow(block, top + RowHeight * values.size(), caption);
    return values;
}

// A full-width line whose text carries its own caption.
kit::Label *makeLine(kit::View *block, qreal y)
{
    // Spans both columns (x 15 to 305), because its text carries the caption and the number
    // together; used for the licence, organisation code and tax lines.
    auto *line = new kit::Label(QRectF(15, y, 290, RowHeight), block);
    line->setFont(kit::systemFont(14));
    line->setAdjustsFontSizeToFitWidth(true);
    return line;
}

QString shopAddress(const MerchantsInfo &record)
{
    const MerchantsAddress::Ptr address = record.merchantShopAddress();
    // The county name and the detail are joined with no separator; without an address object the
    // result is an empty string.
    return address ? address->countyName() + address->detailAddress() : QString();
}

bool isBlank(const QString &text)
{
    // An empty string also counts as blank, because the loop then finds no non-space character.
    for (const QChar c : text)
        if (!c.isSpace())
            return false;
    return true;
}

} // namespace

MerchantsInfoConfirmViewController::MerchantsInfoConfirmViewController(QObject *parent)
    : kit::ViewController(parent)
{
}

void MerchantsInfoConfirmViewController::loadView()
{
    const QRectF screen = kit::Window::screenBounds();
    // The root is sized from the screen bounds, since this controller supplies its own view rather
    // than taking one from a parent.
    auto *root = new kit::View(QRectF(0, 0, screen.width(), screen.height()));
    setView(root);
    buildViews();
}

void MerchantsInfoConfirmViewController::buildViews()
{
    kit::View *root = view();
    // Everything but the bar lives in this wrapper, which resizes with the root; the bar is added
    // after it, so it is drawn above.
    wrapContentView_ = new kit::View(QRectF(0, 0, root->width(), root->height()), root);
    wrapContentView_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
    navigationBarView_ = new ImitateNavigationBarView(QRectF(0, 0, root->width(), BarHeight), root);
    // The content fills the page below the bar, so that as much of it as fits shows at once (an
    // individual's page whole, its submit button included); editing the remark lifts it.
    contentScrollView_ = new kit::ScrollView(QRectF(0, BarHeight, 320, root->height() - BarHeight), wrapContentView_);
    contentScrollView_->setAutoresizingMask(kit::FlexibleHeight);
    // The delegate is set so that each scroll moves the custom indicator.
    contentScrollView_->setDelegate(this);

    // Account and legal person.
    kit::View *account = makeBlock(QRectF(0, 0, 320, 141), contentScrollView_);
    stepform::makeBlockTitle(QRectF(15, 8, 150, 20), account, QStringLiteral("账户信息"));
    identifyImageButton_ = stepform::makePhotoLinkButton(QRectF(170, 4, 136, 28), account, QStringLiteral("查看身份证照片"));
    identifyImageButton_->addTarget(this, &MerchantsInfoConfirmViewController::checkIdentifyImageAction);
    // The labels come back in caption order, so the indices below must follow the captions list.
    const QList<kit::Label *> accountRows = makeRows(
        account, 34, {QStringLiteral("商户手机号:"), QStringLiteral("法人姓名:"), QStringLiteral("身份证号:"), QStringLiteral("SN号:")});
    usermoblieLabel_ = accountRows[0];
    userNameLabel_ = accountRows[1];
    userIDLabel_ = accountRows[2];
    SNLabel_ = accountRows[3];

    // Business block of a merchant: its number lines are placed by showUserCodeNumber().
    businessView_ = makeBlock(QRectF(0, 151, 320, 241), contentScrollView_);
    stepform::makeBlockTitle(QRectF(15, 8, 150, 20), businessView_, QStringLiteral("经营信息"));
    businessLicenceImageButton_ = stepform::makePhotoLinkButton(QRectF(170, 4, 136, 28), businessView_, QStringLiteral("查看营业执照照片"));
    businessLicenceImageButton_->addTarget(this, &MerchantsInfoConfirmViewController::checkBusinessLicenceImageAction);
    userShopNameLabel_ = makeRow(businessView_, 34, QStringLiteral("商户名称:"));
    userMerchantsTypeLabel_ = makeRow(businessView_, 34 + RowHeight, QStringLiteral("商户类型:"));
    userBusinessLicenceLabel_ = makeLine(businessView_, 34 + 2 * RowHeight);
    userOrganizationCodeNumberLabel_ = makeLine(businessView_, 34 + 3 * RowHeight);
    userTaxRegistrationCertificateNumberLabel_ = makeLine(businessView_, 34 + 4 * RowHeight);
    // The lower four rows live in their own view, so that hidden number lines move the whole group
    // up with one frame change.
    businessDownView_ = new kit::View(QRectF(0, 131, 320, 110), businessView_);
    const QList<kit::Label *> downRows = makeRows(
        businessDownView_, 6, {QStringLiteral("单日限额:"), QStringLiteral("结算费率:"), QStringLiteral("经营范围:"), QStringLiteral("经营地址:")});
    userPayDayLimitedLabel_ = downRows[0];
    userRateTypeLabel_ = downRows[1];
    userBusinessScopeLabel_ = downRows[2];
    userBusinessAddressLabel_ = downRows[3];

    // Business block of an individual.
    PersonalBusinessInfoView_ = makeBlock(QRectF(0, 151, 320, 125), contentScrollView_);
    stepform::makeBlockTitle(QRectF(15, 8, 150, 20), PersonalBusinessInfoView_, QStringLiteral("经营信息"));
    const QList<kit::Label *> personalRows = makeRows(
        PersonalBusinessInfoView_, 34, {QStringLiteral("商户类型:"), QStringLiteral("单日限额:"), QStringLiteral("结算费率:"), QStringLiteral("经营地址:")});
    personalTypeLabel_ = personalRows[0];
    personalPayDayLimitedLabel_ = personalRows[1];
    personalRateTypeLabel_ = personalRows[2];
    personalAddressLabel_ = personalRows[3];

    // Bank account: its lines fill the top of the block, the remark follows right below them.
    backInfoView_ = new kit::View(QRectF(0, 410, 320, 134), contentScrollView_);
    // The rows here step by 17 points (21 − 4), at y 0, 17, 34 and 51, so the four of them fit the
    // 73-point (4 × 21 − 11) white area.
    kit::View *bankLines = makeBlock(QRectF(0, 0, 320, 4 * RowHeight - 11), backInfoView_);
    bankUserNameLab_ = makeRow(bankLines, 0, QStringLiteral("开户名:"));
    // Narrowed to 115 points, so the value ends at x 226, where the bank card photo link begins.
    bankUserNameLab_->setFrame(QRectF(15 + CaptionWidth, 0, 226 - 15 - CaptionWidth, RowHeight));   // the photo link is beside it
    userBankCardNumberLabel_ = makeRow(bankLines, RowHeight - 4, QStringLiteral("银行卡号:"));
    userBankNameLabel_ = makeRow(bankLines, 2 * RowHeight - 8, QStringLiteral("开户银行:"));
    userBankSearchNameLabel_ = makeRow(bankLines, 3 * RowHeight - 12, QStringLiteral("开户支行:"));
    // Its right edge lines up with the other photo links, clear of the window's edge.
    bankCardImageButton_ = stepform::makePhotoLinkButton(QRectF(226, -4, 80, 28), bankLines, QStringLiteral("查看银行卡"));
    bankCardImageButton_->addTarget(this, &MerchantsInfoConfirmViewController::checkBankCardImageAction);

    // The remark at 483 overlaps the bank view (410 to 544), which is why initView brings the
    // remark to the front.
    notesView_ = new kit::View(QRectF(0, 483, 320, 120), contentScrollView_);
    notesTV_ = new kit::TextView(QRectF(10, 4, 300, 72), notesView_);
    notesTV_->setFont(kit::systemFont(14));
    notesTV_->setBackgroundColor(Qt::white);
    notesTV_->setBorder(0.5, QColor(200, 200, 200));
    notesTV_->setReturnKeyType(kit::ReturnKeyType::Done);

    // The button in turn overlaps the remark view (483 to 603).
    submitBtn_ = new CommonUIButton(QRectF(20, 570, 280, 40), contentScrollView_);
    // The member is typed as a plain button, so the cast is needed to reach CommonUIButton's
    // colour setter; it was created as one just above.
    static_cast<CommonUIButton *>(submitBtn_.data())->setButtonColor(1);
    submitBtn_->setTitle(QStringLiteral("提交"));
    submitBtn_->addTarget(this, &MerchantsInfoConfirmViewController::submitBtnAction);

    // Starts with zero height and hidden; updateScrollIndicator gives it its length and position.
    scrollIndicator_ = new kit::View(QRectF(320 - IndicatorWidth - 2, 0, IndicatorWidth, 0), contentScrollView_);
    scrollIndicator_->setBackgroundColor(QColor(0, 0, 0, 90));
    scrollIndicator_->setCornerRadius(IndicatorWidth / 2);
    // Touches pass through it to the content underneath.
    scrollIndicator_->setUserInteractionEnabled(false);
    scrollIndicator_->setHidden(true);
}

void MerchantsInfoConfirmViewController::viewDidLoad()
{
    initView();
}

void MerchantsInfoConfirmViewController::initView()
{
    // The hand-over alert appears on every load, before the record is read.
    kit::AlertView::show(QString(), QStringLiteral("请将手机交给商户确认信息"), QStringLiteral("确认"));

    ScreenNavigationBar look;
    look.title = QStringLiteral("确认商户信息");
    look.boldTitle = true;
    look.leftAction = [this] { backButtonClicked(); };
    setupScreenNavigationBar(navigationBarView_, view(), wrapContentView_, look, this);
    wrapContentView_->setBackgroundColor(PageColour);
    navigationBarView_->setLeftButtonStyle(2);
    if (kit::Button *back = navigationBarView_->leftButton())
        back->setTitle(isModifyChants_ ? QStringLiteral("返回") : QStringLiteral("返回修改"));

    const MerchantsInfo::Ptr record = MerchantsInfo::sharedMerchantsInfo();
    // Without a record every value stays empty, and the remark editor gets neither a delegate nor
    // a placeholder, since the rest of the method is skipped.
    if (!record) {
        KIT_LOG_ERROR("The confirmation page opened without an application record");
        return;
    }
    usermoblieLabel_->setText(formatMobileNumberWithSpaces(record->account()));
    userNameLabel_->setText(record->applierName());
    userIDLabel_->setText(formatIdCardNumberWithSpaces(record->identifyID()));
    SNLabel_->setText(record->snNumber());

    // Type 1 takes the individual layout, whose positions are fixed: content 556 high, bank block
    // at 286, remark at 359 and button at 441. Every other type takes the merchant layout.
    if (record->merchantType() == 1) {
        businessView_->setHidden(true);
        PersonalBusinessInfoView_->setHidden(false);
        personalTypeLabel_->setText(QStringLiteral("个人"));
        personalPayDayLimitedLabel_->setText(MerchantsTypeTilesView::perDayLimitText(record->payDayLimited()));
        personalRateTypeLabel_->setText(record->settlementRateName());
        personalAddressLabel_->setText(shopAddress(*record));
        contentScrollView_->setContentSize(QSizeF(320, 556));
        backInfoView_->setFrame(QRectF(0, 286, 320, 134));
        notesView_->setFrame(QRectF(0, 359, 320, 120));
        submitBtn_->setFrame(QRectF(20, 441, 280, 40));
    } else {
        PersonalBusinessInfoView_->setHidden(true);
        businessView_->setHidden(false);
        // Counts the empty numbers, from 0 to 3, with the same emptiness tests that
        // showUserCodeNumber uses to hide lines, so the lift matches the lines actually hidden.
        const int hidden = int(record->businessLicenceCodeNumber().isEmpty()) + int(record->organizationCodeNumber().isEmpty())
                           + int(record->taxRegistrationCertificateNumber().isEmpty());
        showUserCodeNumber(hidden);
        userShopNameLabel_->setText(record->merchantShopName());
        userMerchantsTypeLabel_->setText(QStringLiteral("商户"));
        userPayDayLimitedLabel_->setText(MerchantsTypeTilesView::perDayLimitText(record->payDayLimited()));
        userRateTypeLabel_->setText(record->settlementRateName());
        userBusinessScopeLabel_->setText(record->businessScopeName());
        userBusinessAddressLabel_->setText(shopAddress(*record));
    }

    // The holder is named as the application post names it.
    const bool shopHolds = record->bankAccountNameSelectType() == 3 && record->merchantType() == 2;
    // Only account-holder type 3 together with merchant type 2 names the shop; every other
    // combination names the legal person.
    bankUserNameLab_->setText(shopHolds ? record->merchantShopName() : record->applierName());
    userBankCardNumberLabel_->setText(formatBankCardNumberWithSpaces(record->accountNumber()));
    userBankNameLabel_->setText(record->bankName());
    userBankSearchNameLabel_->setText(record->accountBranchBankName());

    notesTV_->setDelegate(this);
    showRemark(record->notes());
    // This raise order leaves the indicator on top, the button above the remark, and the remark
    // above the bank block that both overlap.
    contentScrollView_->bringSubviewToFront(notesView_);
    contentScrollView_->bringSubviewToFront(submitBtn_);
    contentScrollView_->bringSubviewToFront(scrollIndicator_);
    // Run once after the layout, since the content may already be taller than the page.
    updateScrollIndicator();
}

void MerchantsInfoConfirmViewController::scrollViewDidScroll(kit::ScrollView *)
{
    updateScrollIndicator();
}

void MerchantsInfoConfirmViewController::updateScrollIndicator()
{
    // The QPointer members become null once their views are gone, so a late call returns here
    // instead of using them.
    if (!contentScrollView_ || !scrollIndicator_)
        return;
    const qreal visible = contentScrollView_->height();
    const qreal content = contentScrollView_->contentSize().height();
    scrollIndicator_->setHidden(content <= visible);
    if (content <= visible)
        return;
    // It lies in the content, so it follows the offset to stay in the visible part.
    const qreal offset = contentScrollView_->contentOffset().y();
    // The length is proportional to the visible share, with a minimum of 20, and along is the
    // scroll fraction. Example: visible 524, content 620, offset 48 give length 524 × 524 / 620 ≈
    // 442.9 and along 48 / 96 = 0.5, so y = 48 + 81.1 × 0.5 ≈ 88.6.
    const qreal length = std::max(20.0, visible * visible / content);
    // The clamp keeps the bar at the nearest end when the offset goes past the content's range.
    const qreal along = std::clamp(offset / (content - visible), 0.0, 1.0);
    scrollIndicator_->setFrame(QRectF(320 - IndicatorWidth - 2, offset + (visible - length) * along, IndicatorWidth, length));
}

void MerchantsInfoConfirmViewController::showRemark(const QString &notes)
{
    // An empty note and the stored "无" both show the grey placeholder; any other note shows in
    // black as the merchant's own text.
    if (!notes.isEmpty() && notes != noNotes()) {
        notesTV_->setText(notes);
        notesTV_->setTextColor(Qt::black);
    } else {
        notesTV_->setText(notesPlaceholder());
        notesTV_->setTextColor(PlaceholderColour);
    }
}

// The hidden argument only sizes the lift, since each line hides by its own number, so the caller
// must pass the count of empty numbers.
void MerchantsInfoConfirmViewController::showUserCodeNumber(int hidden)
{
    const MerchantsInfo::Ptr record = MerchantsInfo::sharedMerchantsInfo();
    if (record) {
        userBusinessLicenceLabel_->setText(
            QStringLiteral("营业执照号: %1").arg(formatIdCardNumberWithSpaces(record->businessLicenceCodeNumber())));
        userOrganizationCodeNumberLabel_->setText(QStringLiteral("组织机构代码: %1").arg(record->organizationCodeNumber()));
        userTaxRegistrationCertificateNumberLabel_->setText(
            QStringLiteral("税务登记号: %1").arg(record->taxRegistrationCertificateNumber()));
        // Each line shows only with its number; the lines below a hidden one move up.
        qreal y = 34 + 2 * RowHeight;
        // Visible lines are packed from y 76 down in list order. For example, an empty
        // organisation code puts the tax line at 97 instead of 118.
        const QList<std::pair<kit::Label *, bool>> lines{
            {userBusinessLicenceLabel_, !record->businessLicenceCodeNumber().isEmpty()},
            {userOrganizationCodeNumberLabel_, !record->organizationCodeNumber().isEmpty()},
            {userTaxRegistrationCertificateNumberLabel_, !record->taxRegistrationCertificateNumber().isEmpty()},
        };
        for (const auto &[line, shown] : lines) {
            line->setHidden(!shown);
            if (shown) {
                line->setFrame(QRectF(15, y, 290, RowHeight));
                y += RowHeight;
            }
        }
    }
    // Example for hidden = 2: the lift is 42, so the content is 578 high, the bank block sits at
    // 368, and the merchant block is 199 high with its lower rows at 89. The remark then sits at
    // 441 and the button at 528.
    const qreal lift = RowHeight * hidden;
    contentScrollView_->setContentSize(QSizeF(320, 620 - lift));
    backInfoView_->setFrame(QRectF(0, 410 - lift, 320, 134));
    businessView_->setFrame(QRectF(0, 151, 320, 241 - lift));
    businessDownView_->setFrame(QRectF(0, 131 - lift, 320, 110));
    notesView_->setFrame(QRectF(0, 483 - lift, 320, 120));
    submitBtn_->setFrame(QRectF(20, 570 - lift, 280, 40));
}

void MerchantsInfoConfirmViewController::animationWithKeyBoard(qreal v)
{
    // A guarded copy goes into the animation, so a scroll view destroyed before the animation runs
    // is not touched.
    QPointer<kit::ScrollView> scroll = contentScrollView_;
    if (!scroll)
        return;
    // Measured from where the content rests under the bar, whatever the page's height.
    const qreal rest = BarHeight + scroll->height() / 2;
    kit::View::animate(0.25, [scroll, rest, v] {
        if (scroll)
            scroll->setCenter(QPointF(160, rest - 40 - v));
    });
}

void MerchantsInfoConfirmViewController::textViewDidBeginEditing(kit::TextView *textView)
{
    // Lifts the content 110 points while the remark is edited; textViewDidEndEditing undoes this
    // by passing −40.
    animationWithKeyBoard(70);
    // The lift makes room for a phone's keyboard; it does not move the remark within the page, so
    // a remark tapped while partly below the page's foot would stay cut off there while typed into.
    if (contentScrollView_)
        contentScrollView_->scrollRectToVisible(textView->convertRect(textView->bounds(), contentScrollView_), true);
    // Only the exact placeholder text is cleared, so a real remark stays for editing.
    if (textView->text() == notesPlaceholder()) {
        textView->setText(QString());
        textView->setTextColor(Qt::black);
    }
}

void MerchantsInfoConfirmViewController::textViewDidEndEditing(kit::TextView *textView)
{
    // A remark made only of spaces or newlines goes back to the placeholder, which saveRemarkData
    // later stores as "无".
    if (textView->text().trimmed().isEmpty()) {
        textView->setText(notesPlaceholder());
        textView->setTextColor(PlaceholderColour);
    }
    animationWithKeyBoard(-40);
}

bool MerchantsInfoConfirmViewController::shouldChangeTextInRange(kit::TextView *textView, kit::Range, const QString &replacement)
{
    // Only a lone newline, as the Done key sends it, ends editing, and it is not inserted; pasted
    // text with newlines inside it is accepted.
    if (replacement == QStringLiteral("\n")) {
        textView->resignFirstResponder();
        return false;
    }
    return true;
}

void MerchantsInfoConfirmViewController::saveRemarkData()
{
    const MerchantsInfo::Ptr record = MerchantsInfo::sharedMerchantsInfo();
    if (!record || !notesTV_)
        return;
    const QString text = notesTV_->text();
    // Example: "  " and the placeholder both store "无", while " closed Mondays " is stored as
    // typed, spaces included.
    record->setNotes(text == notesPlaceholder() || isBlank(text) ? noNotes() : text);
    // A failed save is only logged, and the submission page still opens; it works from the same
    // shared record in memory.
    if (!record->saveToCache())
        KIT_LOG_ERROR("The remark could not be saved with the application record");
}

void MerchantsInfoConfirmViewController::submitBtnAction(kit::Button *)
{
    // The submission sends the record: it must carry the remark the merchant just confirmed.
    if (notesTV_ && notesTV_->isFirstResponder())
        notesTV_->resignFirstResponder();
    saveRemarkData();
    openSubmissionPage();
}

void MerchantsInfoConfirmViewController::openSubmissionPage()
{
    // Never in correction mode from here: the correction form opens the submission itself.
    if (kit::NavigationController *nav = navigationController())
        nav->pushViewController(new MerchantsSubmitInfoViewController, true);
}

void MerchantsInfoConfirmViewController::checkIdentifyImageAction(kit::Button *)
{
    CheckConfirmImageViewController(MerchantsImageIdentifyFace);
}

void MerchantsInfoConfirmViewController::checkBusinessLicenceImageAction(kit::Button *)
{
    const MerchantsInfo::Ptr record = MerchantsInfo::sharedMerchantsInfo();
    // Falls back to the lease agreement photo when no licence photo is on the device or there is
    // no record at all.
    const bool hasLicencePhoto = record && record->photoPresent(MerchantsImageBusinessLicence);
    CheckConfirmImageViewController(hasLicencePhoto ? MerchantsImageBusinessLicence : MerchantsImageLeaseAgreement);
}

void MerchantsInfoConfirmViewController::checkBankCardImageAction(kit::Button *)
{
    CheckConfirmImageViewController(MerchantsImageBankCard);
}

void MerchantsInfoConfirmViewController::CheckConfirmImageViewController(int index)
{
    // Without a shared record nothing opens.
    if (const MerchantsInfo::Ptr record = MerchantsInfo::sharedMerchantsInfo())
        stepform::openComparisonPage(this, *record, index);
}

void MerchantsInfoConfirmViewController::backButtonClicked()
{
    // Nothing is saved on the way back, so a remark typed but not submitted is not written to the
    // record.
    if (kit::NavigationController *nav = navigationController())
        nav->popViewController(true);
}
