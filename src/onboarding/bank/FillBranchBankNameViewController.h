#pragma once
// FillBranchBankNameViewController: the branch name typed by hand, for a branch the search does not
// find. Pushed by the branch search inside its presentation; "确认" (enabled once the name, trimmed
// of blanks and tabs, has more than three characters) hands back (null union number, the trimmed
// name) and ends the whole presentation; "返回" goes back to the search.
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "ui/ImitateNavigationBarView.h"
#include "ui/RegisterFormRow.h"

#include <QPointer>
#include <functional>

class FillBranchBankNameViewController : public kit::ViewController, public kit::TextFieldDelegate {
    Q_OBJECT
public:
    using BranchBankDidFinishSearch = std::function<void(const QString &unionNo, const QString &unionName)>;

    explicit FillBranchBankNameViewController(QObject *parent = nullptr);

    void setBranchBankDidFinishSearch(BranchBankDidFinishSearch block) { branchBankDidFinishSearch_ = std::move(block); }

    RegisterFormRowDefault *branchNameRow() const { return branchNameRow_; }
    kit::TextField *branchNameTextField() const { return branchNameTextField_; }
    kit::ScrollView *contentWrapper() const { return contentWrapper_; }
    ImitateNavigationBarView *navigationBar() const { return navigationBar_; }

    // The typed name without blanks and tabs at either end.
    QString trimmedBranchName() const;
    void updateConfirmButtonState();
    void confirmButtonClicked();
    void navigationBack();
    void hideKeyboard();

    bool textFieldShouldReturn(kit::TextField *field) override;
    void textFieldDidBeginEditing(kit::TextField *field) override;
    void textFieldDidEndEditing(kit::TextField *field) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

private:
    BranchBankDidFinishSearch branchBankDidFinishSearch_;
    QPointer<kit::View> wrapContentView_;
    QPointer<ImitateNavigationBarView> navigationBar_;
    QPointer<kit::ScrollView> contentWrapper_;
    QPointer<RegisterFormRowDefault> branchNameRow_;
    QPointer<kit::TextField> branchNameTextField_;
};
