/*
 * Collects the staff member's bank card (number, bank, region, branch and a photo of its front)
 * and, depending on the page id fixed at construction, writes it into a local record or binds it
 * on the server. viewDidLoad builds the form and the number entry panel, then fills it from the
 * session and loads the supported bank list. The BankCardNumberEntry entry_ owns the choice bank_
 * that this controller reads; its choice-changed callback and each picker hand-back refresh the
 * branch row and re-check the next button. The photo is fitted, saved to photoPath() and uploaded
 * at once, and the path the server returns is needed before the page can be submitted.
 */
#include "staff/account/ModifyBankInfoViewController.h"

#include "core/AccountInfo.h"
#include "core/DictionaryAdditions.h"
#include "core/PhotoUploadReply.h"
#include "core/ServerAddress.h"
#include "core/Units.h"
#include "core/Validators.h"
#include "core/refdata/CardBin.h"
#include "core/refdata/Region.h"
#include "onboarding/SelectProvinceViewController.h"
#include "onboarding/bank/SupportedBankLists.h"
#include "platform/Image.h"
#include "platform/Log.h"
#include "platform/RunLoop.h"
#include "staff/account/PhotoSource.h"
#include "staff/certification/StaffSubmitInfoViewController.h"
#include "staff/records/CertificationPersonInfo.h"
#include "staff/records/Registerinfo.h"
#include "staff/signup/RegisterChannelViewController.h"
#include "ui/ReplyRoad.h"
#include "ui/Tips.h"
#include "ui/WidgetLoading.h"

#include <QFontMetricsF>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// Height of every form row, of the labels inside the rows, and the step between rows.
constexpr qreal RowHeight = 44;
// The form is laid out for a fixed width of 320, whatever the view's own width.
constexpr qreal ScreenWidth = 320;
const QColor Grey = Palette::rgb(105, 105, 105);
const QString BranchPlaceholder = u"搜索支行"_s;
// Shown on the region row until a region is chosen; nothing puts it back afterwards.
const QString RegionPlaceholder = u"请选择支行所在地区"_s;

QString withoutBlanks(QString text)
{
    // Removes every whitespace character, so a label text such as "1234 5678 9012" becomes
    // "123456789012" (12 digits) for the length check.
    text.remove(QRegularExpression(u"\\s"_s));
    return text;
}

kit::Label *rowValueLabel(RegisterFormRow *row)
{
    // Sits at x 103, to the right of the caption that runs from 18 to 98.
    auto *label = new kit::Label(QRectF(103, 0, 200, RowHeight), row->formInputView());
    label->setFont(kit::systemFont(15));
    label->setTextColor(Qt::black);
    // The label does not take touches, so the row it sits on keeps its taps.
    label->setUserInteractionEnabled(false);
    return label;
}

} // namespace

ModifyBankInfoViewController::ModifyBankInfoViewController(int pageID, QObject *parent)
    : kit::ViewController(parent), pageID_(pageID)
{
    setObjectName(u"ModifyBankInfoViewController"_s);
    // The entry calls this after any change to its choice, so the branch row and the next button
    // follow every bank or number change.
    entry_.setChoiceChanged([this] {
        setupBranchBankButton();
        updateNextStepButtonState();
    });
}

ModifyBankInfoViewController::~ModifyBankInfoViewController()
{
    // Detaches the delegate so the picker cannot call back into this controller once it is gone;
    // the QPointer is null if the picker is already destroyed.
    if (imagePickerController_)
        imagePickerController_->setDelegate(nullptr);
}

QString ModifyBankInfoViewController::photoPath() const
{
    // On sign-up there is no member id yet, so the registration mobile number names the file;
    // every other page uses the member id.
    QString key;
    if (pageID_ == PageSignUp)
        key = Registerinfo::sharedRegisterinfo()->userMobile();
    else
        key = QString::number(AccountInfo::sharedAccountInfo()->memberId());
    // Saving and uploading both call this, so the key must stay the same while the page is open.
    return Units::saveMyBusinessImageFolderPathWithImageBackString(key);
}

void ModifyBankInfoViewController::viewDidLoad()
{
    // The UI must exist first, because initbankInfoData writes into its labels and buttons.
    setUpUI();
    initbankInfoData();
}

// ---- building ----

void ModifyBankInfoViewController::setUpUI()
{
    kit::View *root = view();
    const qreal w = root->width();
    const qreal h = root->height();
    root->setBackgroundColor(Qt::black);
    wrapContentView_ = new kit::View(QRectF(0, 0, w, h), root);
    wrapContentView_->setBackgroundColor(Palette::pageBackground());
    // Starts below the 44-point navigation bar and fills the rest of the height.
    wrapScrollView_ = new kit::ScrollView(QRectF(0, 44, w, h - 44), wrapContentView_);
    // The six rows end at 15 + 6 * 44 = 279 and the next button at 353, so a height of 420 leaves
    // room below it.
    wrapScrollView_->setContentSize(QSizeF(ScreenWidth, 420));

    QList<RegisterFormRow *> rows;
    // Rows 0 to 5 are the account name, number, bank, region, branch and photo; row i sits at y 15
    // + i * 44, so 15, 59, 103, 147, 191, 235.
    for (int i = 0; i < 6; ++i) {
        auto *row = new RegisterFormRow(QRectF(0, 15 + i * RowHeight, ScreenWidth, RowHeight), wrapScrollView_);
        row->setIsFirstRow(i == 0);
        row->setIsLastRow(i == 5);
        rows.append(row);
    }
    auto *caption = new kit::Label(QRectF(18, 0, 80, RowHeight), rows[0]->formInputView());
    caption->setFont(kit::systemFont(15));
    caption->setText(u"开户名："_s);
    accountLabel_ = rowValueLabel(rows[0]);

    // Tapping the number row opens the entry panel; the label beside it shows the confirmed number
    // with spaces.
    editAccountNumberButton_ = makeRowButton(rows[1], u"银行卡号"_s, 15, Qt::black);
    editAccountNumberButton_->addTarget(this, &ModifyBankInfoViewController::editAccountNumberButtonClicked);
    accountNumberLabel_ = rowValueLabel(rows[1]);

    selectBankButton_ = makeRowButton(rows[2], u"银行名称"_s, 15, Qt::black);
    selectBankButton_->addTarget(this, &ModifyBankInfoViewController::selectBankButtonClicked);
    bankNameLabel_ = rowValueLabel(rows[2]);

    selectBankCityButton_ = makeRowButton(rows[3], RegionPlaceholder, 15, Grey);
    selectBankCityButton_->addTarget(this, &ModifyBankInfoViewController::selectBankCityButtonClicked);

    searchBranchBankButton_ = makeRowButton(rows[4], BranchPlaceholder, 15, Grey);
    searchBranchBankButton_->addTarget(this, &ModifyBankInfoViewController::searchBranchBankButtonClicked);

    pictureTipLabel_ = new kit::Label(QRectF(18, 0, 230, RowHeight), rows[5]->formInputView());
    pictureTipLabel_->setFont(kit::systemFont(17));
    pictureTipLabel_->setTextColor(Palette::rgb(142, 142, 147));
    pictureTipLabel_->setText(u"拍摄银行卡正面照"_s);
    // The camera button sits at the right end, from 266 to 310.
    photoBankButton_ = new kit::Button(QRectF(266, 0, 44, RowHeight), rows[5]->formInputView());
    photoBankButton_->setImage(kit::Image::imageNamed(u"camera"_s));
    photoBankButton_->addTarget(this, &ModifyBankInfoViewController::photoBankButtonClicked);

    // Placed 30 points below the last row: 15 + 264 + 30 = 309.
    nextButton_ = new kit::Button(QRectF(15, 15 + 6 * RowHeight + 30, 290, 44), wrapScrollView_);
    nextButton_->setBackgroundImage(kit::Image::imageNamed(u"bluebutton_290"_s));
    nextButton_->setBackgroundImage(kit::Image::imageNamed(u"bluebutton_290_hl"_s), kit::ControlState::Highlighted);
    nextButton_->setBackgroundImage(kit::Image::imageNamed(u"bluebutton_290_disabled"_s), kit::ControlState::Disabled);
    nextButton_->setTitle(pageID_ == PageSignUp ? u"下一步"_s : u"提交"_s);
    nextButton_->setTitleColor(Qt::white);
    nextButton_->titleLabel()->setFont(kit::systemFont(18));
    nextButton_->addTarget(this, &ModifyBankInfoViewController::submitBankInfoAction);
    // Starts disabled; updateNextStepButtonState enables it once number, bank, branch and photo
    // path are all present.
    nextButton_->setEnabled(false);

    navigationBarView_ = new ImitateNavigationBarView(QRectF(0, 0, w, 44), root);
    ScreenNavigationBar look;
    // Sign-up has one step more after this page, hence 4/5 rather than 4/4.
    look.title = pageID_ == PageSignUp ? u"银行卡信息4/5"_s : u"银行卡信息4/4"_s;
    look.leftAction = [this] { backButtonClicked(); };
    setupScreenNavigationBar(navigationBarView_, root, wrapContentView_, look, this);
    QRectF titleFrame = navigationBarView_->titleLabel()->frame();
    // Widens the title by 15 on each side, 30 points in all, to make room for the longer title.
    navigationBarView_->titleLabel()->setFrame(titleFrame.adjusted(-15, 0, 15, 0));

    // Must run after the navigation bar and rows exist, because setViews hands navigationBarView_
    // and the row labels to the entry.
    buildNumberEntry();
    // One picker is created and reused for every photo; PhotoSource only sets its source type
    // before presenting it.
    imagePickerController_ = new kit::ImagePickerController(this);
    imagePickerController_->setDelegate(this);
}

void ModifyBankInfoViewController::buildNumberEntry()
{
    kit::View *root = view();
    accountNumberInputWrapperView_ = new kit::View(BankCardNumberEntry::panelFrame(root), root);
    accountNumberInputWrapperView_->setBackgroundColor(Qt::white);
    // The panel starts transparent and hidden; the entry shows and fades it along with the
    // accessory bar.
    accountNumberInputWrapperView_->setAlpha(0);
    accountNumberInputWrapperView_->setHidden(true);

    auto *title = new kit::Label(QRectF(0, 20, ScreenWidth, 30), accountNumberInputWrapperView_);
    title->setTextAlignment(kit::TextAlignment::Center);
    title->setFont(kit::systemFont(15));
    title->setTextColor(Grey);
    title->setText(u"请输入本人名下的银行卡号"_s);
    // The logo and the bank name share the line at y 60.
    accountNumberInputViewBankLogoTipsImageView_ = new kit::ImageView(QRectF(0, 60, 36, 36), accountNumberInputWrapperView_);
    accountNumberInputViewBankNameLabel_ =
        BankCardNumberEntry::makeBankNameLabel(QRectF(0, 60, ScreenWidth, 36), accountNumberInputWrapperView_);
    accountNumberTextField_ =
        BankCardNumberEntry::makeNumberField(QRectF(10, 105, 300, 44), accountNumberInputWrapperView_, this);

    // The accessory bar sits on the keyboard, below the entry on the short screen: it shows and
    // fades with the entry.
    auto *bar = new kit::View(QRectF(0, root->height() - kit::NumberPadHeight - 55, ScreenWidth, 55), root);
    // Keeps the bar pinned to the bottom edge, right above the number pad, when the view's height
    // changes.
    bar->setAutoresizingMask(kit::FlexibleTopMargin);
    bar->setAlpha(0);
    bar->setHidden(true);
    inputAccessoryBar_ = bar;
    cancelInputButton_ = new kit::Button(QRectF(0, 0, 106, 55), bar);
    cancelInputButton_->setTitle(u"取消"_s);
    cancelInputButton_->titleLabel()->setFont(kit::boldSystemFont(21));
    cancelInputButton_->setTitleColor(Palette::rgb(82, 85, 97));
    cancelInputButton_->setBackgroundImage(kit::Image::imageNamed(u"accessory_cancel_bg"_s));
    cancelInputButton_->addTarget(this, &ModifyBankInfoViewController::accountNumberTextFieldDidCancelInput);
    confirmInputButton_ = new kit::Button(QRectF(106, 0, 214, 55), bar);
    confirmInputButton_->setTitle(u"确定"_s);
    confirmInputButton_->titleLabel()->setFont(kit::boldSystemFont(21));
    confirmInputButton_->setTitleColor(Qt::white);
    confirmInputButton_->setTitleColor(Palette::rgb(151, 152, 157), kit::ControlState::Disabled);
    confirmInputButton_->setBackgroundImage(kit::Image::imageNamed(u"accessory_confirm_bg"_s));
    confirmInputButton_->setBackgroundImage(kit::Image::imageNamed(u"accessory_confirm_dis_bg"_s), kit::ControlState::Disabled);
    confirmInputButton_->addTarget(this, &ModifyBankInfoViewController::accountNumberTextFieldDidConfirmInput);
    // Starts disabled; the entry, which receives this button in setViews, decides when it may be
    // pressed.
    confirmInputButton_->setEnabled(false);
    // The order and grouping of the views is the one setViews expects; the empty slot is passed as
    // null.
    entry_.setViews({{accountNumberInputWrapperView_, inputAccessoryBar_}, {navigationBarView_, wrapContentView_}, accountNumberTextField_,
                     accountNumberInputViewBankLogoTipsImageView_, accountNumberInputViewBankNameLabel_, nullptr,
                     confirmInputButton_, accountNumberLabel_, bankNameLabel_, selectBankButton_});
}

void ModifyBankInfoViewController::initbankInfoData()
{
    AccountInfo::Ptr session = AccountInfo::sharedAccountInfo();
    // The account name comes from the sign-up record, the certification record, or the logged-in
    // session, in that order of pages.
    if (pageID_ == PageSignUp)
        accountLabel_->setText(Registerinfo::sharedRegisterinfo()->userName());
    else if (pageID_ == PageCertification)
        accountLabel_->setText(CertificationPersonInfo::sharedCertificationPersonInfo()->userName());
    else
        accountLabel_->setText(session->account());

    // Only the change page starts with the card on file; the add page starts empty.
    if (pageID_ == PageChange) {
        bank_.bankCode = session->bankID();
        // The card on file has no region of its own: the first region chosen takes its branch.
        bank_.setStoredBranch(session->branchId(), session->branchName(), session->bankID(), QString());
        // The number is shown with spaces; numberDigits strips them again for checks and requests.
        accountNumberLabel_->setText(formatBankCardNumberWithSpaces(session->bankNumber()));
        bankNameLabel_->setText(session->bankName());
        setupBranchBankButton();
    }
    loadSupportedBanks();
    // Even on the change page the button stays disabled here, because no photo has been uploaded
    // yet.
    updateNextStepButtonState();
}

void ModifyBankInfoViewController::loadSupportedBanks()
{
    // A stored list ends the work here, and no request is made.
    if (banks_.loadSupportedBanksFromDocuments())
        return;
    // Neither the documents folder nor the package holds the list: it is asked of the server
    // once, which also keeps it in the documents folder for the next time.
    auto request = LMRequest::requestWithURL(ServerAddress::action(u"bank_list"_s),
                                             QVariantMap{{u"access_token"_s, AccountInfo::sharedAccountInfo()->accessToken()}},
                                             u"POST"_s);
    // Without a request the page goes on with no bank list.
    if (!request)
        return;
    request->setRequestPageName(u"请求银行列表"_s);
    bankListRequest_.startWithReplyBlock(request, [this](const QJsonObject &reply, const kit::Error &error) {
        const ServerReply read = readServerReply(reply, error);
        // A failed reply is dropped silently; the list stays unset.
        if (!read.succeeded())
            return;
        const Bank::List banks = Bank::parseBanksFromRawArray(read.result.toArray());
        // A reply without banks is a fault of the server, not a new list: nothing is stored.
        if (banks.isEmpty()) {
            KIT_LOG_WARN("bank_list answered without banks");
            return;
        }
        banks_.setSupportedBankArray(banks);
        SupportedBankLists::saveBanklistDataToLocalWithArrary(banks);
        // Asks the entry to show the bank for the current number again, now that the list is held.
        entry_.showBank();
    });
}

// ---- banks ----

void ModifyBankInfoViewController::selectBankButtonClicked()
{
    entry_.pickBank(this);
}

void ModifyBankInfoViewController::bankChosen(const Bank::Ptr &bank)
{
    entry_.chooseBank(bank);
}

// ---- region and branch ----

void ModifyBankInfoViewController::selectBankCityButtonClicked()
{
    // The picked county comes back through countyChosen and from there to regionChosen.
    SelectProvinceViewController::presentOver(this, [this](const County &county) { countyChosen(county); });
}

void ModifyBankInfoViewController::countyChosen(const County &county)
{
    regionChosen(county.code(), County::getCountyFullNameByCode(county.code()));
}

void ModifyBankInfoViewController::regionChosen(const QString &countyCode, const QString &fullName)
{
    // Setting the region drops a branch from another region, so the branch row is refreshed right
    // after.
    bank_.setRegion(countyCode);
    setupBranchBankButton();
    // Kept only for the bankCardCityName() accessor; the request sends no region.
    bankCardCityName_ = fullName;
    selectBankCityButton_->setTitle(fullName);
    selectBankCityButton_->setTitleColor(Qt::black);
    updateNextStepButtonState();
}

void ModifyBankInfoViewController::searchBranchBankButtonClicked()
{
    // The entry runs the branch search; once a branch is shown, branchShown refreshes the row and
    // the button.
    entry_.searchBranch(this, BankCardNumberEntry::BranchFor::StaffMember, [this] { branchShown(); });
}

void ModifyBankInfoViewController::branchChosen(const QString &unionNo, const QString &name)
{
    // A branch chosen directly is stored in the shared choice before the row shows it.
    bank_.setBranch(unionNo, name);
    branchShown();
}

void ModifyBankInfoViewController::branchShown()
{
    setupBranchBankButton();
    updateNextStepButtonState();
}

void ModifyBankInfoViewController::setupBranchBankButton()
{
    if (bank_.hasBranch()) {
        searchBranchBankButton_->setTitle(bank_.branchName);
        searchBranchBankButton_->setTitleColor(Qt::black);
        // A smaller font for branch names, which are usually longer than the placeholder.
        searchBranchBankButton_->titleLabel()->setFont(kit::systemFont(13));
    } else {
        searchBranchBankButton_->setTitle(BranchPlaceholder);
        searchBranchBankButton_->setTitleColor(Grey);
        searchBranchBankButton_->titleLabel()->setFont(kit::systemFont(15));
    }
}

// ---- number entry ----

QString ModifyBankInfoViewController::numberDigits() const { return withoutBlanks(accountNumberLabel_->text()); }

void ModifyBankInfoViewController::editAccountNumberButtonClicked()
{
    entry_.open();
}

bool ModifyBankInfoViewController::shouldChangeCharactersInRange(kit::TextField *field, kit::Range range, const QString &replacement)
{
    // The entry alone decides which characters the number field accepts.
    return entry_.shouldChangeCharacters(field, range, replacement);
}

void ModifyBankInfoViewController::accountNumberTextFieldDidConfirmInput()
{
    entry_.confirm();
}

void ModifyBankInfoViewController::accountNumberTextFieldDidCancelInput()
{
    entry_.cancel();
}

// ---- photo ----

void ModifyBankInfoViewController::photoBankButtonClicked() { PhotoSource::showSheet(this, this, true); }

void ModifyBankInfoViewController::clickedButtonAtIndex(kit::ActionSheet *sheet, int buttonIndex)
{
    // PhotoSource reads which button was pressed and presents the reused picker with the matching
    // source.
    PhotoSource::openPicker(this, imagePickerController_, sheet, buttonIndex);
}

void ModifyBankInfoViewController::imagePickerControllerDidFinishPickingMediaWithInfo(kit::ImagePickerController *picker,
                                                                                      const QVariantMap &info)
{
    // takePicked dismisses the picker first; a null image is ignored by cardPhotoTaken.
    cardPhotoTaken(PhotoSource::takePicked(picker, info));
}

void ModifyBankInfoViewController::imagePickerControllerDidCancel(kit::ImagePickerController *picker)
{
    if (picker)
        picker->dismissViewController(true);
}

void ModifyBankInfoViewController::cardPhotoTaken(const QImage &image)
{
    if (image.isNull())
        return;
    // Rotated and shrunk to fit within 640 by 640 before it is written and uploaded.
    const QImage fitted = Units::rotateAndCompressImage(image, QSizeF(640, 640));
    // If the write fails nothing is uploaded, and any path from an earlier upload stays.
    if (!Units::saveMyBusinessImage(fitted, photoPath())) {
        Tips::showTipWithImage(QImage(), u"照片保存失败，请重新拍摄"_s, 1.5);
        return;
    }
    uploadMyBankImage();
}

void ModifyBankInfoViewController::uploadMyBankImage()
{
    // This tip stays until hidden, so every later path hides it: the missing request below and the
    // first line of the reply.
    Tips::showTipWithImage(QImage(), u"正在上传照片"_s, TipIntervalUntilHidden);
    // The staff upload carries no access token, on every page.
    auto request = LMRequest::uploadRequestWithParams(QVariantMap{{u"imageName"_s, u"myBankpicture"_s}}, photoPath());
    if (!request) {
        Tips::hideShowingTip();
        return;
    }
    uploadRequest_.startWithReplyBlock(request, [this](const QJsonObject &reply, const kit::Error &error) {
        Tips::hideShowingTip();
        const PhotoUploadReply upload = readPhotoUploadReply(reply, error);
        // Three outcomes follow: no answer, a refusal shown to the user, or success without a
        // stored path.
        if (!upload.read.answered()) {
            Tips::showNetworkErrorTip();
            return;
        }
        if (upload.read.refused()) {
            showRefusalAlert(upload.read);
            return;
        }
        // A success without the server's path has not stored the photo anywhere the card can name.
        if (!upload.stored()) {
            Tips::showIncompleteAnswerTip();
            return;
        }
        // The server's path makes the photo count for the next button and is what gets submitted;
        // a failed later upload keeps the earlier one.
        callBackImagePath_ = upload.imagePath;
        pictureTipLabel_->setText(u"上传图片成功"_s);
        updateNextStepButtonState();
    });
}

// ---- next ----

void ModifyBankInfoViewController::updateNextStepButtonState()
{
    // Compiled once; the number must be 9 to 30 digits after blanks are removed, so "1234 5678" (8
    // digits) fails.
    static const QRegularExpression number(u"^\\d{9,30}$"_s);
    // Either a branch code or a branch name is enough, so a stored branch with only a name still
    // passes.
    const bool ok = number.match(numberDigits()).hasMatch() && !bank_.bankCode.isEmpty() &&
                    (!bank_.branchCode.isEmpty() || !bank_.branchName.isEmpty()) &&
                    !callBackImagePath_.isEmpty();
    nextButton_->setEnabled(ok);
}

void ModifyBankInfoViewController::writeCardIntoRecord()
{
    // A generic lambda, since the two records are different types with the same setters.
    auto write = [this](auto &record) {
        record.setAccountNumber(numberDigits());
        record.setBankName(bankNameLabel_->text());
        record.setBankID(bank_.bankCode);
        record.setAccountBranchBankID(bank_.branchCode);
        record.setAccountBranchBankName(bank_.branchName);
        record.setRegist_callBackImagePath(callBackImagePath_);
    };
    // Only sign-up writes into the registration record; every other caller gets the certification
    // record.
    if (pageID_ == PageSignUp)
        write(*Registerinfo::sharedRegisterinfo());
    else
        write(*CertificationPersonInfo::sharedCertificationPersonInfo());
}

void ModifyBankInfoViewController::submitBankInfoAction(kit::Button *)
{
    // Guards direct calls too, because the method is public and may be called without the button.
    if (!nextButton_->isEnabled())
        return;
    kit::NavigationController *nav = navigationController();
    // The certification and sign-up pages only keep the card locally; the server is not called
    // here.
    if (pageID_ == PageCertification) {
        writeCardIntoRecord();
        if (nav)
            nav->pushViewController(new CertificationSubmitInfoViewController, true);
        return;
    }
    if (pageID_ == PageSignUp) {
        writeCardIntoRecord();
        openAgencyStep();
        return;
    }
    // The change and add pages, and any other id, bind the card on the server.
    bindBankCard();
}

void ModifyBankInfoViewController::openAgencyStep()
{
    navigationController()->pushViewController(new RegisterChannelViewController, true);
}

void ModifyBankInfoViewController::bindBankCard()
{
    // Only one bind runs at a time; a tap while it runs does nothing.
    if (runningRequest_.isRunning())
        return;
    AccountInfo::Ptr session = AccountInfo::sharedAccountInfo();
    // id is the session's bind id, and cardId is the number without spaces.
    const QVariantMap params{
        {u"id"_s, QString::number(session->bindID())},
        {u"cardId"_s, numberDigits()},
        {u"bankName"_s, bankNameLabel_->text()},
        {u"bankId"_s, bank_.bankCode},
        {u"branchId"_s, bank_.branchCode},
        {u"branchName"_s, bank_.branchName},
        {u"bankCardImg"_s, callBackImagePath_},
        {u"access_token"_s, session->accessToken()},
    };
    auto request = LMRequest::requestWithURL(ServerAddress::action(u"system_user/bind_bank"_s), params, u"POST"_s);
    if (!request)
        return;
    request->setRequestPageName(u"实名认证绑定银行卡"_s);
    runningRequest_.startWithReplyBlock(request, [this](const QJsonObject &reply, const kit::Error &error) {
        // Only a reply whose code reads as 0 has bound the card: one without a code is no answer.
        const ServerReply read = readServerReply(reply, error);
        if (!read.answered()) {
            kit::AlertView::show(u"绑定银行卡出错"_s, u"连接失败,请检查你的网络设置"_s, u"确定"_s);
            return;
        }
        if (read.refused()) {
            showRefusalAlert(read);
            return;
        }
        // After a successful bind the page returns to the screen that pushed it.
        if (kit::NavigationController *nav = navigationController())
            nav->popViewController(true);
    });
}

void ModifyBankInfoViewController::backButtonClicked()
{
    if (kit::NavigationController *nav = navigationController())
        nav->popViewController(true);
}
