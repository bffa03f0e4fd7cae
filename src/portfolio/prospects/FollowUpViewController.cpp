/*
 * Shows one prospect and lets the user edit it, on top of the shared prospect form. buildLastRow
 * adds the status row, a remark header and a remark table that does not scroll. viewDidLoad makes
 * the inherited fields read-only, adds the text, call and photo-viewer buttons, and builds a
 * parentless status overlay that is added to and removed from the page as needed. On each
 * appearance, unless isNeedModifyProperty_ was set by a picker or a picked photo, the prospect is
 * reloaded, and showProspect fills the fields, scope, region, status and remarks. The reload, the
 * save, the status change and remark deletion all go through runningRequest_. A status chosen
 * while a request runs stays flagged in isNeedUpdateFollowStatus_ and is sent later. The class is
 * data source and delegate for both tables and tells them apart by pointer.
 */
#include "portfolio/prospects/FollowUpViewController.h"

#include "core/DictionaryAdditions.h"
#include "core/Units.h"
#include "core/Validators.h"
#include "onboarding/StepForm.h"
#include "platform/Image.h"
#include "platform/KeyedArchive.h"
#include "platform/UrlOpener.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "portfolio/prospects/AddRemarkViewController.h"
#include "portfolio/prospects/MyBusinessCheckImageViewController.h"
#include "ui/Alerts.h"
#include "ui/ReplyRoad.h"
#include "ui/StatusFollowTableViewCell.h"
#include "ui/Tips.h"
#include "ui/WidgetLoading.h"

using namespace Qt::StringLiterals;

namespace {
// Reuse identifiers of the two tables' cells; each one is registered with its matching factory in
// buildLastRow or viewDidLoad.
const QString RemarkCellIdentifier = QStringLiteral("RemarkCellIdentifier");
const QString StatusCellIdentifier = QStringLiteral("StatusCellIdentifier");
// Fixed y positions in the scroll view, 44 apart, which is the header's height: 382 + 44 = 426.
constexpr qreal kRemarkHeaderY = 382;
constexpr qreal kRemarkTableY = 426;
} // namespace

FollowUpViewController::FollowUpViewController(QObject *parent)
    : ProspectFormViewController(parent), statusArray_(LatentMerchantStatusText::pickerTexts())
{
    setObjectName(QStringLiteral("FollowUpViewController"));
}

FollowUpViewController::~FollowUpViewController()
{
    // The status overlay belongs to the page's view only while it is shown; off the page it has
    // no parent, and nothing else would free it.
    if (modalPopView_ && !modalPopView_->superview())
        delete modalPopView_;
}

// --- page ---

void FollowUpViewController::buildLastRow(qreal y)
{
    // The follow-up row is the form's last row, placed at the y the caller passes in.
    merchantsFollowUpRow_ = stepform::makeFormRow(QRectF(0, y, 320, 44), wrapContentScrollView_);
    merchantsFollowUpRow_->setIsLastRow(true);
    kit::View *input = merchantsFollowUpRow_->formInputView();
    prospectRowTitle(input, QStringLiteral("跟进状态:"));
    followUpStatusLabel_ = prospectRowTip(input, QString());
    followUpStatusLabel_->setTextColor(Qt::black);
    auto *arrow = new kit::ImageView(QRectF(304, 15, 7, 13), input);
    arrow->setImage(kit::Image::imageNamed(QStringLiteral("cell_arr")));
    // Covers the full 320×44 row, so a tap anywhere on it opens the status overlay, in edit mode
    // or not.
    followUpStatusButton_ = new kit::Button(QRectF(0, 0, 320, 44), input);
    followUpStatusButton_->addTarget(this, [this] { changefollowStatusAction(); });

    // The remarks: a title with the add control, then the list.
    remarkHeaderView_ = new kit::View(QRectF(0, kRemarkHeaderY, 320, 44), wrapContentScrollView_);
    auto *title = new kit::Label(QRectF(15, 0, 150, 44), remarkHeaderView_);
    title->setText(QStringLiteral("备注"));
    title->setFont(kit::systemFont(15));
    title->setTextColor(Palette::secondaryText());
    title->setBackgroundColor(Qt::transparent);
    addRemarkButton_ = new kit::Button(QRectF(200, 0, 110, 44), remarkHeaderView_);
    addRemarkButton_->setTitle(QStringLiteral("添加备注"));
    addRemarkButton_->setTitleColor(QColor(41, 187, 255));
    addRemarkButton_->setTitleColor(Palette::secondaryText(), kit::ControlState::Highlighted);
    addRemarkButton_->titleLabel()->setFont(kit::systemFont(15));
    addRemarkButton_->setContentHorizontalAlignment(kit::ContentHorizontalAlignment::Right);
    addRemarkButton_->addTarget(this, [this] { addRemarkAction(); });

    // Starts at RemarkTableLayoutHeight (78) and grows in showRemarks by the rows' summed heights;
    // its own scrolling is off, and the page's scroll view moves it.
    remarkTabelView_ = new kit::TableView(QRectF(0, kRemarkTableY, 320, RemarkTableLayoutHeight), kit::TableViewStyle::Plain,
                                          wrapContentScrollView_);
    remarkTabelView_->setScrollEnabled(false);
    remarkTabelView_->setSeparatorStyle(kit::TableViewCellSeparatorStyle::None);
    remarkTabelView_->setBackgroundColor(Qt::transparent);
    remarkTabelView_->registerCell(RemarkCellIdentifier, [] { return new RemarkTableViewCell(RemarkCellIdentifier); });

    // ContentHeight (504) is the page height with no remarks; showRemarks adds the remark heights
    // to it.
    setFormContentHeight(ContentHeight);
}

QList<QObject *> FollowUpViewController::viewsBelowLastRow() const
{
    return {merchantsFollowUpRow_.data(), remarkHeaderView_.data(), remarkTabelView_.data()};
}

void FollowUpViewController::viewDidLoad()
{
    ProspectFormViewController::viewDidLoad();
    // The follow-up row itself lies below the address row, not below itself.
    merchantsCityAddressRow_->setUnderViews({merchantsFollowUpRow_.data(), remarkHeaderView_.data(), remarkTabelView_.data()});
    // "修改" needs no valid input, so it is enabled at once; later, updateNextButtonStatus, run when
    // a field begins editing, ties the button to the name and mobile.
    navigationBarView_->rightButton()->setEnabled(true);

    // The mobile row's text and call buttons.
    kit::View *mobileInput = merchantsMobileRow_->formInputView();
    // The two buttons sit on the mobile row's input at x 230 and 270, each 50 wide.
    messageButton_ = new kit::Button(QRectF(230, 0, 50, 44), mobileInput);
    messageButton_->setImage(kit::Image::imageNamed(QStringLiteral("message")));
    messageButton_->addTarget(this, [this] { takeMessageAction(); });
    phoneButton_ = new kit::Button(QRectF(270, 0, 50, 44), mobileInput);
    phoneButton_->setImage(kit::Image::imageNamed(QStringLiteral("phone")));
    phoneButton_->addTarget(this, [this] { callMerchantAction(); });

    // The photo row: no tip until the prospect is loaded, the viewer button instead of the camera.
    pictureTipLabel_->setText(QString());
    // The camera button stays hidden until edit mode; checkPictureButton_ takes its place, and
    // showProspect enables it only when the prospect has a photo path.
    takePictureButton_->setHidden(true);
    checkPictureButton_ = new kit::Button(QRectF(250, 0, 70, 44), merchantsPictureRow_->formInputView());
    checkPictureButton_->setTitle(QStringLiteral("查看照片"));
    checkPictureButton_->titleLabel()->setFont(kit::systemFont(15));
    checkPictureButton_->setTitleColor(QColor(41, 187, 255));
    checkPictureButton_->setTitleColor(Palette::secondaryText(), kit::ControlState::Highlighted);
    checkPictureButton_->setTitleColor(Palette::secondaryText(), kit::ControlState::Disabled);
    checkPictureButton_->addTarget(this, [this] { checkPictureAction(); });

    merchantsShopAddressTextField_->setReturnKeyType(kit::ReturnKeyType::Done);
    // All four text fields start read-only; modifyBusinessAction enables the same four.
    for (kit::TextField *field : {merchantsNameTextField(), merchantsMobileTextField(), merchantsShopNameTextField(),
                                  static_cast<kit::TextField *>(merchantsShopAddressTextField_.data())})
        field->setEnabled(false);

    remarkTabelView_->setDelegate(this);
    remarkTabelView_->setDataSource(this);

    // The status overlay over the whole page.
    modalPopView_ = new kit::View(view()->bounds());
    modalPopView_->setBackgroundColor(Palette::rgb(0, 0, 0, 0.3));
    // 240 high with 60-high rows gives room for four rows without scrolling.
    statusTabelview_ = new kit::TableView(QRectF(40, 150, 240, 240), kit::TableViewStyle::Plain, modalPopView_);
    statusTabelview_->setCornerRadius(5);
    statusTabelview_->setClipsToBounds(true);
    statusTabelview_->setScrollEnabled(false);
    statusTabelview_->setSeparatorStyle(kit::TableViewCellSeparatorStyle::SingleLine);
    statusTabelview_->setRowHeight(60);
    statusTabelview_->registerCell(StatusCellIdentifier, [] { return StatusFollowTableViewCell::loadFromLayout(StatusCellIdentifier); });
    statusTabelview_->setDelegate(this);
    statusTabelview_->setDataSource(this);
    // A tap on the dimmed area closes the overlay without a choice.
    modalPopView_->addTapGesture([this] { removeModalPopView(); });

    // The scope list is read from the archive at the local path; if unarchiving yields nothing,
    // businessScopeArray_ stays empty and every scope is shown without a name.
    Units::copyBusinessScopeDataToDocument();
    if (auto list = kit::KeyedArchiver::unarchiveListWithFile<BusinessScope>(Units::saveBusinessScopeDataToLocalPlistPath()))
        businessScopeArray_ = *list;
}

void FollowUpViewController::viewWillAppear(bool animated)
{
    ProspectFormViewController::viewWillAppear(animated);
    // The flag skips exactly one reload, so a page returning from its own picker keeps the unsaved
    // edits; it is cleared at once so the next appearance reloads.
    if (!isNeedModifyProperty_)
        getMyBusinessDetailWithCompletionBlock([] {});
    isNeedModifyProperty_ = false;
}

// --- loading ---

void FollowUpViewController::getMyBusinessDetailWithCompletionBlock(std::function<void()> completion)
{
    // A reload is dropped, not queued, while another request runs.
    if (runningRequest_.isRunning())
        return;
    LMRequest::Ptr request = LatentMerchantRequests::detail(businessId_);
    // A null request ends the reload here without calling completion.
    if (!request)
        return;
    runningRequest_.startWithReplyBlock(request, [this, completion = std::move(completion)](const QJsonObject &reply,
                                                                                            const kit::Error &error) {
        // On a rejected reply the page keeps its old values and completion is not called.
        if (!replyRoad(this, reply, error))
            return;
        // The prospect is read from the reply's "result" object.
        showProspect(LatentMerchant::fromJson(dictionaryValueForKey(reply, "result"_L1)));
        if (completion)
            completion();
        // A status chosen while the prospect loaded is still to be sent: the reply did not know it.
        if (isNeedUpdateFollowStatus_ && !modalPopView_->superview())
            sendFollowStatus();
    });
}

void FollowUpViewController::showProspect(const LatentMerchant &prospect)
{
    // The remarks are replaced as a whole; showRemarks at the end resizes and reloads the table.
    remarkArray_ = prospect.remarks;
    // MerchantBusinessId_ is the id that the status, save, remark-add and remark-delete requests
    // use, taken from the loaded prospect rather than from businessId_.
    MerchantBusinessId_ = prospect.id;
    merchantsNameTextField()->setText(prospect.mchName);
    merchantsMobileTextField()->setText(formatMobileNumberWithSpaces(prospect.phone));
    merchantsShopNameTextField()->setText(prospect.shopName);

    // The tip text and the viewer button both follow whether the prospect has a photo path.
    if (!prospect.shopPIC.isEmpty()) {
        pictureTipLabel_->setText(QStringLiteral("已上传图片"));
        callBackImagePath_ = prospect.shopPIC;
        checkPictureButton_->setEnabled(true);
    } else {
        pictureTipLabel_->setText(QStringLiteral("未上传图片"));
        checkPictureButton_->setEnabled(false);
    }

    businessScopeCodeStr_ = prospect.serviceType;
    QString scopeName;
    // A code that is not a number reads as 0. With duplicate ids, the last match wins.
    const int scopeId = prospect.serviceType.toInt();
    for (const BusinessScope::Ptr &scope : std::as_const(businessScopeArray_))
        if (scope && scope->scopeId() == scopeId)
            scopeName = scope->name();
    // An empty code would read as 0 and could match a scope whose id is 0, so its name is cleared
    // here.
    if (prospect.serviceType.isEmpty())
        scopeName.clear();
    showScope(scopeName, false);

    // An empty address leaves the region and street as they were.
    if (!prospect.merchantAddr.isEmpty()) {
        const LatentMerchantAddress::Parts parts = LatentMerchantAddress::read(prospect.merchantAddr);
        showRegion(parts.region, false);
        merchantsShopAddressTextField_->setText(parts.street);
    }

    // The server's value, kept so that a failed status change can restore the label.
    confirmedStatusString_ = QString::number(prospect.status);
    // A choice not sent yet stays on the label; it goes to the server next.
    if (!isNeedUpdateFollowStatus_)
        showStatus(confirmedStatusString_);
    showRemarks();
}

void FollowUpViewController::showStatus(const QString &status)
{
    // followUpStatusString_ is also what completeAddMerchants sends as entry.status, so this sets
    // the status a save would send.
    followUpStatusString_ = status;
    bool known = false;
    // For example, "2" gives the name of status 2, while "" or "x" fails toInt and clears the
    // label.
    const int value = status.toInt(&known);
    const QString text = known ? LatentMerchantStatusText::followUpName(value) : QString();
    // A value outside 0 to 3 has no name: the label says nothing rather than something stale.
    followUpStatusLabel_->setText(text);
}

void FollowUpViewController::showRemarks()
{
    // With no remarks, the heights are left as they are and only the reload runs.
    if (!remarkArray_.isEmpty()) {
        const qreal extra = getALlRemarkCellHeightWithArray(remarkArray_);
        // Example: two remarks 60 and 80 high give a content height of 504 + 140 = 644 and a table
        // 78 + 140 = 218 high, so the page scrolls, not the table.
        setFormContentHeight(ContentHeight + extra);
        QRectF frame = remarkTabelView_->frame();
        frame.setHeight(RemarkTableLayoutHeight + extra);
        remarkTabelView_->setFrame(frame);
    }
    remarkTabelView_->reloadData();
}

qreal FollowUpViewController::getALlRemarkCellHeightWithArray(const QList<LatentMerchantRemark> &remarks) const
{
    qreal sum = 0;
    // Uses the same rowHeight as heightForRowAtIndexPath, so the grown frame matches the rows
    // drawn.
    for (const LatentMerchantRemark &remark : remarks)
        sum += RemarkTableViewCell::rowHeight(remark.remark);
    return sum;
}

// --- text and call ---

void FollowUpViewController::openLink(const char *scheme)
{
    const QString mobile = normalizedMobileNumber(merchantsMobileTextField()->text());
    if (mobile.isEmpty())
        return;
    const QUrl url(QStringLiteral("%1://%2").arg(QLatin1String(scheme), mobile));
    openAddressOrShowIt(url, mobile);
}

void FollowUpViewController::takeMessageAction() { openLink("sms"); }
void FollowUpViewController::callMerchantAction() { openLink("tel"); }

// --- status ---

QString FollowUpViewController::GetCurrentSelectedStatusString(const QString &text)
{
    // Turns a row text of statusArray_ into the value kept in followUpStatusString_ and sent by
    // sendFollowStatus.
    return LatentMerchantStatusText::valueOfPickerText(text);
}

void FollowUpViewController::changefollowStatusAction()
{
    // The overlay is added again and resized to the current bounds each time, and its table
    // reloads from statusArray_.
    view()->addSubview(modalPopView_);
    modalPopView_->setFrame(view()->bounds());
    statusTabelview_->reloadData();
}

void FollowUpViewController::removeModalPopView()
{
    // The check lets this run both after a tap on the dimmed area and after a row choice, whether
    // or not the overlay is on screen.
    if (modalPopView_->superview())
        modalPopView_->removeFromSuperview();
    if (!isNeedUpdateFollowStatus_ || runningRequest_.isRunning())
        return;   // a choice made while a request runs is sent the next time the overlay closes
    sendFollowStatus();
}

void FollowUpViewController::sendFollowStatus()
{
    // A null request returns before the flag is cleared, so the choice stays pending and is tried
    // again the next time the overlay closes.
    LMRequest::Ptr request = LatentMerchantRequests::updateStatus(MerchantBusinessId_, followUpStatusString_);
    if (!request)
        return;
    // Cleared before sending, so a new choice made while this request runs sets the flag again and
    // is not lost.
    isNeedUpdateFollowStatus_ = false;
    // The sent value is captured so the reply can tell, by comparing it with the current status,
    // whether a newer choice replaced it.
    const QString sent = followUpStatusString_;
    runningRequest_.startWithReplyBlock(request, [this, sent](const QJsonObject &reply, const kit::Error &error) {
        if (!replyRoad(this, reply, error)) {
            // The server did not take it: the label goes back to what the server holds, and so
            // does the status that a save would send.
            if (followUpStatusString_ == sent && !isNeedUpdateFollowStatus_)
                showStatus(confirmedStatusString_);
            return;
        }
        // On success the sent value becomes the baseline that later failures restore.
        confirmedStatusString_ = sent;
    });
}

// --- edit mode ---

void FollowUpViewController::modifyBusinessAction()
{
    // The same bar button reads "修改" first and then "完成"; a tap in edit mode saves.
    if (isModifyBusinessInfoStatus_) {
        completeAddMerchants();
        return;
    }
    isModifyBusinessInfoStatus_ = true;
    navigationBarView_->rightButton()->setTitle(QStringLiteral("完成"));
    for (kit::TextField *field : {merchantsNameTextField(), merchantsMobileTextField(), merchantsShopNameTextField(),
                                  static_cast<kit::TextField *>(merchantsShopAddressTextField_.data())})
        field->setEnabled(true);
    checkPictureButton_->setHidden(true);
    takePictureButton_->setHidden(false);
    // Puts the remark table into editing, with the row controls that canEditRowAtIndexPath allows
    // only for this table.
    remarkTabelView_->setEditing(true, true);
}

void FollowUpViewController::updateNextButtonStatus()
{
    // Example: a name with an empty or invalid mobile leaves validMobile() null and disables the
    // button.
    navigationBarView_->rightButton()->setEnabled(!merchantsNameTextField()->text().isEmpty() && !validMobile().isNull());
}

kit::TextField *FollowUpViewController::nextFieldAfter(kit::TextField *field) const
{
    // Return on the shop name field ends the field chain here instead of moving on.
    if (field == merchantsShopNameTextField())
        return nullptr;
    return ProspectFormViewController::nextFieldAfter(field);
}

bool FollowUpViewController::mayTakePicture()
{
    // Outside edit mode the camera is refused without a message; in edit mode, an empty name or
    // mobile shows an alert instead.
    if (!isModifyBusinessInfoStatus_)
        return false;
    if (merchantsNameTextField()->text().isEmpty() || merchantsMobileTextField()->text().isEmpty()) {
        showAlert(QStringLiteral("温馨提示"), QStringLiteral("您好，请确保你的姓名和手机号不为空，再继续！"));
        return false;
    }
    return true;
}

void FollowUpViewController::checkPictureAction()
{
    hideKeyboard();
    // The viewer is deleted when there is no navigation controller, since nothing else would own
    // it.
    auto *viewer = new MyBusinessCheckImageViewController;
    viewer->setPictureUrl(callBackImagePath_);
    if (kit::NavigationController *nav = navigationController())
        nav->pushViewController(viewer, true);
    else
        delete viewer;
}

void FollowUpViewController::completeAddMerchants()
{
    hideKeyboard();
    if (runningRequest_.isRunning())
        return;
    // Checked again here because the button stays enabled after "修改" until a field begins editing
    // and updateNextButtonStatus runs.
    if (merchantsNameTextField()->text().isEmpty() || validMobile().isNull())
        return;
    LatentMerchantRequests::Entry entry = entryFromFields();
    // Carries followUpStatusString_, so a chosen status that has not been sent yet goes with the
    // save.
    entry.status = followUpStatusString_;
    // An expired login reads like any other failure here: the page keeps its values.
    startSave(LatentMerchantRequests::update(MerchantBusinessId_, entry));
}

// --- remarks ---

void FollowUpViewController::addRemarkAction()
{
    auto *form = new AddRemarkViewController;
    // The form gets MerchantBusinessId_, the loaded id, which is still 0 before the first load
    // succeeds.
    form->setLatentMerchantID(MerchantBusinessId_);
    if (kit::NavigationController *nav = navigationController())
        nav->pushViewController(form, true);
    else
        delete form;
}

void FollowUpViewController::deleteRemarkTabelViewData(int row)
{
    // Rows outside the list, for example after it shrank, are ignored.
    if (row < 0 || row >= remarkArray_.size())
        return;
    if (runningRequest_.isRunning()) {
        // Nothing is sent: say so, and the remark stays in the list.
        Tips::showTipWithImage(QImage(), QStringLiteral("请稍候，正在处理上一个请求"), 1.5);
        remarkTabelView_->reloadData();
        return;
    }
    const QString remarkId = remarkArray_.at(row).id;
    LMRequest::Ptr request = LatentMerchantRequests::deleteRemark(remarkId);
    if (!request)
        return;
    runningRequest_.startWithReplyBlock(request, [this, remarkId](const QJsonObject &reply, const kit::Error &error) {
        if (!replyRoad(this, reply, error))
            return;
        // The list may have been reloaded meanwhile: the remark is found again by its id.
        for (int i = 0; i < remarkArray_.size(); ++i) {
            if (remarkArray_.at(i).id == remarkId) {
                remarkArray_.removeAt(i);
                // The array entry and the table row are removed together, so numberOfRowsInSection
                // agrees with what the table shows.
                remarkTabelView_->deleteRowsAtIndexPaths({kit::IndexPath(0, i)}, kit::TableViewRowAnimation::Fade);
                break;
            }
        }
    });
}

int FollowUpViewController::numberOfRowsInSection(kit::TableView *table, int)
{
    // Any table other than the status table gets the remark count.
    if (table == statusTabelview_)
        return int(statusArray_.size());
    return int(remarkArray_.size());
}

kit::TableViewCell *FollowUpViewController::cellForRowAtIndexPath(kit::TableView *table, const kit::IndexPath &path)
{
    if (table == statusTabelview_) {
        // The cast relies on the factory registered for this identifier in viewDidLoad.
        auto *cell = static_cast<StatusFollowTableViewCell *>(table->dequeueReusableCell(StatusCellIdentifier));
        cell->contentLabel()->setText(statusArray_.value(path.row));
        return cell;
    }
    auto *cell = static_cast<RemarkTableViewCell *>(table->dequeueReusableCell(RemarkCellIdentifier));
    // value() gives a default remark for a row out of range, where at() would assert.
    const LatentMerchantRemark remark = remarkArray_.value(path.row);
    cell->contentLabel()->setText(remark.remark);
    cell->timeLabel()->setText(remark.shownTime());
    cell->setSelectionStyle(kit::TableViewCellSelectionStyle::None);
    // Example: with 3 remarks only row 2 is marked as the last row.
    cell->setIsLastRow(path.row == remarkArray_.size() - 1);
    cell->cellConfigHeightWithDictionary(remark);
    return cell;
}

bool FollowUpViewController::canEditRowAtIndexPath(kit::TableView *table, const kit::IndexPath &)
{
    // Only remark rows are editable; status rows are not.
    return table == remarkTabelView_;
}

void FollowUpViewController::commitEditingStyle(kit::TableView *table, kit::TableViewCellEditingStyle style,
                                                const kit::IndexPath &path)
{
    // Only a delete on the remark table starts a request; deleteRemarkTabelViewData checks the row
    // range and any running request.
    if (table == remarkTabelView_ && style == kit::TableViewCellEditingStyle::Delete)
        deleteRemarkTabelViewData(path.row);
}

qreal FollowUpViewController::heightForRowAtIndexPath(kit::TableView *table, const kit::IndexPath &path)
{
    // Matches the status table's setRowHeight(60) from viewDidLoad.
    if (table == statusTabelview_)
        return 60;
    return RemarkTableViewCell::rowHeight(remarkArray_.value(path.row).remark);
}

void FollowUpViewController::didSelectRowAtIndexPath(kit::TableView *table, const kit::IndexPath &path)
{
    // Deselects at once in both tables, so no row stays highlighted.
    table->deselectRowAtIndexPath(path, false);
    if (table != statusTabelview_)
        return;
    const QString text = statusArray_.value(path.row);
    // The flag is set before the overlay closes, so removeModalPopView sends the choice, or leaves
    // it pending while a request runs.
    isNeedUpdateFollowStatus_ = true;
    followUpStatusString_ = GetCurrentSelectedStatusString(text);
    // The label shows the picker text directly; showStatus is not used here, and
    // confirmedStatusString_ keeps the server's value until the send succeeds.
    followUpStatusLabel_->setText(text);
    removeModalPopView();
}
