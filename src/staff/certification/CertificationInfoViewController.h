#pragma once
// CertificationInfoViewController: the staff member's full legal name and resident identity
// number. On confirm both go into the flow's record, the server is asked whether the number may be
// used (user_cardId), and the bank-card page follows. Page id 1: certification
// (CertificationPersonInfo, "身份证信息3/4", "提交"); any other: sign-up (Registerinfo,
// "身份证信息3/5", "下一步").
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "ui/ImitateNavigationBarView.h"
#include "ui/RegisterFormRow.h"
#include "ui/ScreenRequest.h"

#include <QPointer>

class CertificationInfoViewController : public kit::ViewController, public kit::TextFieldDelegate {
    Q_OBJECT
public:
    explicit CertificationInfoViewController(int pageID, QObject *parent = nullptr);

    int pageID() const { return pageID_; }
    ImitateNavigationBarView *navigationBarView() const { return navigationBarView_; }
    RegisterFormRow *nameRowView() const { return nameRowView_; }
    RegisterFormRow *idCardRowView() const { return idCardRowView_; }
    kit::TextField *nameTextField() const { return nameTextField_; }
    kit::TextField *idCardTextField() const { return idCardTextField_; }
    bool isChecking() const { return runningRequest_.isRunning(); }

    // The number as the record keeps it: upper case, blanks removed, "*" read as "X".
    static QString normalisedIdNumber(const QString &typed);

    void nextStepAction();
    void backAction();

    bool shouldChangeCharactersInRange(kit::TextField *field, kit::Range range, const QString &replacement) override;
    void textFieldDidBeginEditing(kit::TextField *field) override;
    void textFieldDidEndEditing(kit::TextField *field) override;
    bool textFieldShouldReturn(kit::TextField *field) override;

protected:
    void viewDidLoad() override;

private:
    void updateUI();
    void setInitCertifyData();
    void updateNextButtonStatus();
    void scheduleUpdate();
    void savepageData();
    void showRowError(RegisterFormRow *row, kit::TextField *field, const QString &reason);
    void formatTextField(kit::TextField *field, kit::Range range, const QString &replacement);
    void openBankCardPage();

    int pageID_;
    ScreenRequest runningRequest_{this};
    QPointer<kit::View> wrapContentView_;
    QPointer<ImitateNavigationBarView> navigationBarView_;
    QPointer<kit::ScrollView> scrollView_;
    QPointer<RegisterFormRow> nameRowView_;
    QPointer<RegisterFormRow> idCardRowView_;
    QPointer<kit::TextField> nameTextField_;
    QPointer<kit::TextField> idCardTextField_;
};
