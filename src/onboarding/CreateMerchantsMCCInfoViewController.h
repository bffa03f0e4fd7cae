#pragma once
// The merchant category codes (MCC) of the MCC group chosen in the shared record, one to pick,
// with a search of the group by text. A pick writes the MCC into the record and returns to the
// screen that started the choice: the form that pushed this list (isBusinseeInfoPush YES), or the
// form under the MCC group list (NO), skipping the group list.
//
// MCC codes are kept as the text the server gives ("0742" stays "0742").
#include "onboarding/ScopeListViewController.h"
#include "platform/ui/TextField.h"

class CreateMerchantsMCCInfoViewController : public ScopeListViewController, public kit::SearchBarDelegate {
    Q_OBJECT
public:
    explicit CreateMerchantsMCCInfoViewController(QObject *parent = nullptr);

    bool isBusinseeInfoPush() const { return isBusinseeInfoPush_; }
    void setIsBusinseeInfoPush(bool on) { isBusinseeInfoPush_ = on; }
    kit::SearchBar *searchBar() const { return searchBar_; }
    // The code text of the MCC picked on this screen.
    QString currentSelectMCCCode() const { return currentSelectMCCCode_; }

    // Loads the group's MCCs unless they are loaded, then runs completion.
    void setupBusinessScopeWithCompletionBlock(std::function<void()> completion);
    // The MCCs of a good reply: the list in `result` (code and descr).
    static BusinessScope::List parseBusinessScope(const QJsonObject &reply);
    // Writes the current MCC into the shared record and saves it.
    void savePageData();
    // Back to the screen that started the choice, animated.
    void selectBack();

    // SearchBarDelegate: the keyboard's search key searches the group for the text.
    void searchBarSearchButtonClicked(kit::SearchBar *searchBar) override;

protected:
    void viewDidLoad() override;

    QString screenTitle() const override { return QStringLiteral("选择商户MCC"); }
    kit::View *makeTableHeader() override;
    QString entryText(const BusinessScope &entry) const override;
    bool isCurrentEntry(const BusinessScope &entry) const override;
    void entrySelected(const BusinessScope::Ptr &entry) override;

private:
    LMRequest::Ptr mccRequest(const QString &action, const QString &pageName, const QString &descr = QString()) const;

    bool isBusinseeInfoPush_ = false;
    QPointer<kit::SearchBar> searchBar_;
    QString currentSelectMCCCode_;
};
