/*
 * Looks up bank branches on the server by a keyword within the caller's bank and region, and hands
 * the picked branch back. viewDidLoad builds a table under a 44-point bar, with the keyword field
 * in the table's 44-point header and two overlays from y 88 down: the keyword tips and a spinner.
 * doSearch numbers each search, sends branch_bank_list and keeps the request in requests_. Its
 * reply first removes that request, then is dropped unless it belongs to the newest search, and
 * otherwise fills currentSearchResults_, which the table shows. Running requests are cancelled
 * when the screen is about to disappear and when it is destroyed.
 */
#include "onboarding/bank/SearchBranchBankViewController.h"

#include "core/AccountInfo.h"
#include "core/DictionaryAdditions.h"
#include "core/LogRedaction.h"
#include "core/ServerAddress.h"
#include "onboarding/bank/FillBranchBankNameViewController.h"
#include "platform/Image.h"
#include "platform/Log.h"
#include "platform/ui/ImageView.h"
#include "ui/CreateMerchantsWidgets.h"
#include "ui/ReplyRoad.h"
#include "ui/Shell.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

// The same identifier registers the cell factory and dequeues cells, so the two must match.
const QString BranchBankCellIdentifier = u"branchBankCellIdentifier"_s;
const QColor TipsHighlight = Palette::rgb(0, 153, 68);

} // namespace

SearchBranchBankViewController::SearchBranchBankViewController(QObject *parent)
    : kit::ViewController(parent)
{
}

// Searches still running die with the screen: no reply reaches it once it is gone.
SearchBranchBankViewController::~SearchBranchBankViewController()
{
    cancelRequests();
}

void SearchBranchBankViewController::viewDidLoad()
{
    kit::View *root = view();
    const qreal w = root->width();
    const qreal h = root->height();

    // The table and both overlays live in this wrapper; the navigation bar sits on the root above
    // it.
    wrapContentView_ = new kit::View(QRectF(0, 0, w, h), root);
    wrapContentView_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);

    tableView_ = new kit::TableView(QRectF(0, 44, w, h - 44), kit::TableViewStyle::Plain, wrapContentView_);
    tableView_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
    tableView_->setBackgroundColor(Palette::pageBackground());

    navigationBar_ = new ImitateNavigationBarView(QRectF(0, 0, w, 44), root);
    ScreenNavigationBar look;
    look.title = u"开户支行"_s;
    look.presented = true;
    look.leftAction = [this] { dismiss(); };
    setupScreenNavigationBar(navigationBar_, root, wrapContentView_, look, this);

    // The keyword field sits in the table's header.
    auto *header = new kit::View(QRectF(0, 0, 320, 44));
    header->setBackgroundColor(Palette::rgb(201, 201, 206));
    auto *fieldBackground = new kit::ImageView(QRectF(8, 8, 304, 28), header);
    fieldBackground->setImage(kit::Image::imageNamed(u"searchTextField_bg"_s));
    auto *logo = new kit::ImageView(QRectF(16, 16, 13, 13), header);
    logo->setImage(kit::Image::imageNamed(u"searchLogo"_s));
    searchTextField_ = new kit::TextField(QRectF(35, 13, 283, 18), header);
    searchTextField_->setBorderStyle(kit::TextBorderStyle::None);
    searchTextField_->setDelegate(this);
    searchTextField_->setReturnKeyType(kit::ReturnKeyType::Search);
    searchTextField_->setAutocapitalizationEnabled(false);
    searchTextField_->setAutocorrectionEnabled(false);
    searchTextField_->setFont(kit::systemFont(14));
    searchTextField_->setPlaceholder(u"搜索"_s);
    // The header is 44 tall, so with the bar the overlays below start at y 88.
    tableView_->setTableHeaderView(header);

    tableView_->setSeparatorStyle(kit::TableViewCellSeparatorStyle::None);
    // cellForRowAtIndexPath casts every dequeued cell to CreateMerchantsTableviewCell, so this
    // factory must build that type.
    tableView_->registerCell(BranchBankCellIdentifier,
                             [] { return CreateMerchantsTableviewCell::loadFromLayout(BranchBankCellIdentifier); });
    tableView_->setDataSource(this);
    tableView_->setDelegate(this);
    requests_.clear();
    tableView_->reloadData();

    // Both overlays cover the table. The tips show until the newest reply comes, and the spinner
    // only after a search started with the return key.
    setupKeywordsTipsView();
    setupLoadingDataView();
    keywordsTipsWrapperView_->setHidden(false);
    loadingDataWrapperView_->setHidden(true);

    // The flag is read here only once, so it must be set before the view loads for the field to
    // search on each change.
    if (!isAdministrator_)
        searchTextField_->addTarget(this, [this] { doSearch(); }, kit::ControlEvent::EditingChanged);
}

void SearchBranchBankViewController::setupKeywordsTipsView()
{
    const QRectF area(0, 88, 320, view()->height() - 88);
    keywordsTipsWrapperView_ = new kit::View(area, wrapContentView_);
    keywordsTipsWrapperView_->setAutoresizingMask(kit::FlexibleHeight);
    keywordsTipsWrapperView_->setBackgroundColor(Palette::pageBackground());
    keywordsTipsLabel_ = new kit::Label(QRectF(15, 15, 290, 120), keywordsTipsWrapperView_);
    keywordsTipsLabel_->setNumberOfLines(0);
    keywordsTipsLabel_->setFont(kit::systemFont(14));
    keywordsTipsLabel_->setTextColor(Palette::secondaryText());

    const QString example = u"深圳市高新园北区工商银行支行"_s;
    const QString keyword = u"高新园"_s;
    kit::AttributedString text(KeywordsTips);
    // The keyword "高新园" first appears inside the example name and again on its own later.
    // lastIndexOf therefore colours the standalone keyword, and indexOf colours the whole example.
    // A string that is not found adds no colour.
    if (const qsizetype at = KeywordsTips.indexOf(example); at >= 0)
        text.setColor(TipsHighlight, kit::Range{int(at), int(example.size())});
    if (const qsizetype at = KeywordsTips.lastIndexOf(keyword); at >= 0)
        text.setColor(TipsHighlight, kit::Range{int(at), int(keyword.size())});
    keywordsTipsLabel_->setAttributedText(text);
    fitTipsToTop();
}

// The tips read from the top of their area: the label is as tall as its lines.
void SearchBranchBankViewController::fitTipsToTop()
{
    // The height of 9999 works as unbounded; shrinking the label to its lines keeps the text at
    // the top of its area.
    const QSizeF fit = keywordsTipsLabel_->sizeThatFits(QSizeF(keywordsTipsLabel_->width(), 9999));
    keywordsTipsLabel_->setHeight(fit.height());
}

void SearchBranchBankViewController::setupLoadingDataView()
{
    loadingDataWrapperView_ = new kit::View(QRectF(0, 88, 320, view()->height() - 88), wrapContentView_);
    loadingDataWrapperView_->setAutoresizingMask(kit::FlexibleHeight);
    loadingDataWrapperView_->setBackgroundColor(Palette::pageBackground());
    loadingIndicator_ = new kit::ActivityIndicator(kit::ActivityIndicator::Style::Gray, loadingDataWrapperView_);
    // At x 150 the 20-point indicator is centred in 320 points. It spins from the start, and only
    // the wrapper's hidden flag shows or hides it.
    loadingIndicator_->setFrame(QRectF(150, 40, 20, 20));
    loadingIndicator_->startAnimating();
}

void SearchBranchBankViewController::viewDidAppear(bool animated)
{
    kit::ViewController::viewDidAppear(animated);
    if (searchTextField_)
        searchTextField_->becomeFirstResponder();
}

void SearchBranchBankViewController::viewWillDisappear(bool animated)
{
    kit::ViewController::viewWillDisappear(animated);
    cancelRequests();
}

void SearchBranchBankViewController::cancelRequests()
{
    // Taking the list out first leaves requests_ empty, so the loop walks a copy that nothing else
    // changes.
    const QList<LMRequest::Ptr> running = std::exchange(requests_, {});
    for (const LMRequest::Ptr &request : running)
        request->clearDelegatesAndCancel();
}

int SearchBranchBankViewController::runningRequestCount() const
{
    // Only requests neither finished nor cancelled count.
    int n = 0;
    for (const LMRequest::Ptr &request : requests_)
        if (!request->isFinished() && !request->isCancelled())
            ++n;
    return n;
}

void SearchBranchBankViewController::dismiss()
{
    dismissViewController(true);
}

bool SearchBranchBankViewController::doSearch()
{
    // Any reply still on its way belongs to an older keyword from here on.
    const quint64 serial = ++searchSerial_;
    // An empty keyword clears the list and sends nothing. The serial was still raised, so any
    // reply still on its way is dropped.
    const QString keyword = searchTextField_ ? searchTextField_->text() : QString();
    if (keyword.isEmpty()) {
        loadingDataWrapperView_->setHidden(true);
        showResults({});
        return false;
    }
    if (currentSelectedBankCode_.isEmpty())
        currentSelectedBankCode_ = u""_s;
    if (currentSelectedBankCityCode_.isEmpty())
        currentSelectedBankCityCode_ = u""_s;

    // Each parameter is a one-key map, sent in this order; the bank code goes under both netPayNo
    // and bankCode.
    QVariantList params{
        QVariantMap{{u"unionName"_s, keyword}},
        QVariantMap{{u"netPayNo"_s, currentSelectedBankCode_}},
        QVariantMap{{u"regionCode"_s, currentSelectedBankCityCode_}},
        QVariantMap{{u"bankCode"_s, currentSelectedBankCode_}},
    };
    const QString token = AccountInfo::sharedAccountInfo()->accessToken();
    // The access token is added only when there is one.
    if (!token.isEmpty())
        params.append(QVariantMap{{u"access_token"_s, token}});
    // The pairs are flattened into one JSON object so the log line can be redacted before it is
    // written.
    QJsonObject logged;
    for (const QVariant &pair : params)
        logged.insert(pair.toMap().firstKey(), pair.toMap().first().toString());
    KIT_LOG_INFO("branch_bank_list params %1", redact::json(logged));

    LMRequest::Ptr request = LMRequest::requestWithURL(ServerAddress::action(u"branch_bank_list"_s), params, u"POST"_s);
    // Kept so cancelRequests can reach it. The reply finds its own entry by the raw address.
    requests_.append(request);
    LMRequest *raw = request.get();
    request->startWithReplyBlock([this, raw, serial](const QJsonObject &reply, const kit::Error &error) {
        // Removed whatever the outcome, so runningRequestCount drops as soon as a reply arrives.
        requests_.removeIf([raw](const LMRequest::Ptr &r) { return r.get() == raw; });
        // Typing "高" and then "高新" starts serials 1 and 2, so the reply for "高" is dropped, even
        // when it comes after the one for "高新".
        if (serial != searchSerial_)
            return;
        loadingDataWrapperView_->setHidden(true);
        keywordsTipsWrapperView_->setHidden(true);
        const ServerReply read = readServerReply(reply, error);
        if (!read.answered()) {   // a failure, a reply without a readable code included
            // An expired session opens the login and leaves the list as it was.
            if (read.expired()) {
                Shell::current().presentLogin(this);
                return;
            }
            showResults({});
            return;
        }
        // A failed reply above empties the list even off screen; a received one goes no further
        // then.
        if (!isViewInWindow())
            return;
        if (read.refused()) {
            showResults({});
            KIT_LOG_INFO("branch_bank_list refused: %1", redact::json(reply));
            showRefusalAlert(read);
            return;
        }
        const QJsonArray results = arrayValueForKey(reply, u"result");
        showResults(results);
        // Only administrator mode says that nothing was found; ordinary mode offers the
        // typed-by-hand row instead.
        if (results.isEmpty() && isAdministrator_) {
            keywordsTipsLabel_->setText(NotFoundTips);
            fitTipsToTop();
            keywordsTipsWrapperView_->setHidden(false);
        }
    });
    return true;
}

void SearchBranchBankViewController::showResults(const QJsonArray &results)
{
    // The row count and cells are read from this array, so it is set before the reload.
    currentSearchResults_ = results;
    tableView_->reloadData();
}

bool SearchBranchBankViewController::textFieldShouldReturn(kit::TextField *field)
{
    // The spinner shows only for searches started by the return key, and not when doSearch sent
    // nothing.
    if (doSearch())
        loadingDataWrapperView_->setHidden(false);
    field->resignFirstResponder();
    return true;
}

void SearchBranchBankViewController::scrollViewWillBeginDragging(kit::ScrollView *)
{
    if (searchTextField_)
        searchTextField_->resignFirstResponder();
}

int SearchBranchBankViewController::numberOfRowsInSection(kit::TableView *, int)
{
    // With three results in ordinary mode there are four rows, and the last is the typed-by-hand
    // row.
    return int(currentSearchResults_.size()) + (isAdministrator_ ? 0 : 1);
}

kit::TableViewCell *SearchBranchBankViewController::cellForRowAtIndexPath(kit::TableView *table,
                                                                          const kit::IndexPath &path)
{
    auto *cell = static_cast<CreateMerchantsTableviewCell *>(table->dequeueReusableCell(BranchBankCellIdentifier));
    kit::Label *label = cell->customLabel();
    // Any row past the results is the typed-by-hand row.
    if (path.row < currentSearchResults_.size()) {
        label->setText(stringValueForKey(currentSearchResults_.at(path.row).toObject(), u"unionName"));
        label->setTextColor(Qt::black);
        label->setFont(kit::systemFont(13));
    } else {
        label->setText(ManualEntryRowText);
        label->setTextColor(Palette::accentBlue());
        label->setFont(kit::systemFont(17));
    }
    return cell;
}

void SearchBranchBankViewController::didSelectRowAtIndexPath(kit::TableView *table, const kit::IndexPath &path)
{
    table->deselectRowAtIndexPath(path, true);
    if (path.row >= currentSearchResults_.size()) {
        // Administrator mode has no such row, and a tap there does nothing.
        if (isAdministrator_)
            return;
        auto *manual = new FillBranchBankNameViewController;
        // The manual page gets the same callback, so a typed name arrives the same way. Without a
        // navigation controller the page is deleted unshown.
        manual->setBranchBankDidFinishSearch(branchBankDidFinishSearch_);
        if (kit::NavigationController *nav = navigationController())
            nav->pushViewController(manual, true);
        else
            manual->deleteLater();
        return;
    }
    const QJsonObject row = currentSearchResults_.at(path.row).toObject();
    if (branchBankDidFinishSearch_)
        branchBankDidFinishSearch_(stringValueForKey(row, u"unionNo"), stringValueForKey(row, u"unionName"));
    // The callback runs before the presentation ends.
    dismiss();
}
