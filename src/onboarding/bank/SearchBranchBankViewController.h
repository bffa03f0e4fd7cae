#pragma once
// SearchBranchBankViewController: finds the branch of the settlement account's bank on the
// business server (branch_bank_list) by a keyword of its name, within the bank and the region the
// caller gives. Two modes:
// - ordinary: every change of the keyword searches, and the list always ends with the row
//   "找不到您的开户支行？", which leads to FillBranchBankNameViewController for a name typed by hand;
// - administrator: only the return key searches, there is no typed-by-hand row, and an empty
//   result says that nothing was found.
// Either screen hands back (union number, branch name) through the same callback; a name typed by
// hand comes with a null union number. Any screen may present it, wrapped in a navigation
// controller whose bar is hidden:
//
//     auto *search = new SearchBranchBankViewController;
//     search->setIsAdministrator(false);
//     search->setCurrentSelectedBankCityCode(countyCode);
//     search->setCurrentSelectedBankCode(bankCode);
//     search->setBranchBankDidFinishSearch([this](const QString &unionNo, const QString &name) { ... });
//     auto *nav = new kit::NavigationController(search);
//     nav->setNavigationBarHidden(true);
//     presentViewController(nav, true);
//
// The whole presentation goes after a result is picked or a name is typed, and on "取消" (without
// the callback). Searches overlap: each keyword's request runs to its end, and only the reply of
// the newest keyword is shown, whatever order the replies come in.
#include "core/LMRequest.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "ui/ImitateNavigationBarView.h"

#include <QJsonArray>
#include <QPointer>
#include <functional>

class SearchBranchBankViewController : public kit::ViewController,
                                       public kit::TableViewDataSource,
                                       public kit::TableViewDelegate,
                                       public kit::TextFieldDelegate {
    Q_OBJECT
public:
    // (union number, or null for a name typed by hand; the branch's full name)
    using BranchBankDidFinishSearch = std::function<void(const QString &unionNo, const QString &unionName)>;

    static inline const QString KeywordsTips = QStringLiteral(
        "例如您是在“深圳市高新园北区工商银行支行”开户的话，只需要输入“高新园”这样的关键词即可搜索，无需输入城市或者银行名。");
    static inline const QString NotFoundTips = QStringLiteral(
        "很抱歉，没有找到相关支行，可尝试使用其他关键词搜索。若没有您想要的支行，请更换银行卡。");
    static inline const QString ManualEntryRowText = QStringLiteral("找不到您的开户支行？");

    explicit SearchBranchBankViewController(QObject *parent = nullptr);
    ~SearchBranchBankViewController() override;

    QString currentSelectedBankCityCode() const { return currentSelectedBankCityCode_; }
    void setCurrentSelectedBankCityCode(const QString &code) { currentSelectedBankCityCode_ = code; }
    QString currentSelectedBankCode() const { return currentSelectedBankCode_; }
    void setCurrentSelectedBankCode(const QString &code) { currentSelectedBankCode_ = code; }
    bool isAdministrator() const { return isAdministrator_; }
    void setIsAdministrator(bool on) { isAdministrator_ = on; }
    BranchBankDidFinishSearch branchBankDidFinishSearch() const { return branchBankDidFinishSearch_; }
    void setBranchBankDidFinishSearch(BranchBankDidFinishSearch block) { branchBankDidFinishSearch_ = std::move(block); }

    kit::TextField *searchTextField() const { return searchTextField_; }
    kit::TableView *tableView() const { return tableView_; }
    kit::View *keywordsTipsWrapperView() const { return keywordsTipsWrapperView_; }
    kit::Label *keywordsTipsLabel() const { return keywordsTipsLabel_; }
    kit::View *loadingDataWrapperView() const { return loadingDataWrapperView_; }
    ImitateNavigationBarView *navigationBar() const { return navigationBar_; }
    // The rows found by the newest search (empty: none, or no search yet).
    QJsonArray currentSearchResults() const { return currentSearchResults_; }
    // Searches still running.
    int runningRequestCount() const;

    // Searches for the keyword now in the field; false when nothing was sent (empty keyword).
    bool doSearch();
    void dismiss();

    // Table.
    int numberOfRowsInSection(kit::TableView *, int section) override;
    kit::TableViewCell *cellForRowAtIndexPath(kit::TableView *table, const kit::IndexPath &path) override;
    qreal heightForRowAtIndexPath(kit::TableView *, const kit::IndexPath &) override { return 44; }
    void didSelectRowAtIndexPath(kit::TableView *table, const kit::IndexPath &path) override;
    void scrollViewWillBeginDragging(kit::ScrollView *) override;
    // Keyword field.
    bool textFieldShouldReturn(kit::TextField *field) override;

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    void setupKeywordsTipsView();
    void setupLoadingDataView();
    void fitTipsToTop();
    void showResults(const QJsonArray &results);
    void cancelRequests();

    QString currentSelectedBankCityCode_;
    QString currentSelectedBankCode_;
    bool isAdministrator_ = false;
    BranchBankDidFinishSearch branchBankDidFinishSearch_;
    QJsonArray currentSearchResults_;
    QList<LMRequest::Ptr> requests_;
    // Counts the searches started; a reply of any but the newest is dropped.
    quint64 searchSerial_ = 0;

    QPointer<kit::View> wrapContentView_;
    QPointer<ImitateNavigationBarView> navigationBar_;
    QPointer<kit::TableView> tableView_;
    QPointer<kit::TextField> searchTextField_;
    QPointer<kit::View> keywordsTipsWrapperView_;
    QPointer<kit::Label> keywordsTipsLabel_;
    QPointer<kit::View> loadingDataWrapperView_;
    QPointer<kit::ActivityIndicator> loadingIndicator_;
};
