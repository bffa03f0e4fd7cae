#pragma once
// ReportNotAdaptMobileViewController: the form that reports a phone the card reader does not work
// with: brand, model and system version, sent to modMch/uploadFile.htm. "确定" is enabled while
// all three fields hold text; each tap sends one report. Leaving the page cancels its reports.
#include "core/LMRequest.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

#include <QList>
#include <QPointer>
#include "ui/ImitateNavigationBarView.h"
#include "ui/RegisterFormRow.h"
#include "platform/ui/Button.h"


class ReportNotAdaptMobileViewController : public kit::ViewController,
                                           public kit::TextFieldDelegate,
                                           public kit::AlertViewDelegate {
    Q_OBJECT
public:
    // Delay before the confirm button follows a change of the fields, in seconds.
    static constexpr double ButtonUpdateDelay = 0.1;

    explicit ReportNotAdaptMobileViewController(QObject *parent = nullptr);
    ~ReportNotAdaptMobileViewController() override;

    ImitateNavigationBarView *navigationBarView() const { return navigationBarView_; }
    kit::View *wrapContentView() const { return wrapContentView_; }
    RegisterFormRow *mobileBrandRowView() const { return mobileBrandRowView_; }
    RegisterFormRow *mobileTypeRowView() const { return mobileTypeRowView_; }
    RegisterFormRow *mobileSystemRowView() const { return mobileSystemRowView_; }
    RegisterFormTextField *mobileBrandTextField() const { return mobileBrandTextField_; }
    RegisterFormTextField *mobileTypeTextField() const { return mobileTypeTextField_; }
    RegisterFormTextField *mobileSystemTextField() const { return mobileSystemTextField_; }
    // The confirm button ("确定", the bar's right button).
    kit::Button *confirmButton() const;
    // Every report this page started.
    const QList<LMRequest::Ptr> &requests() const { return requests_; }

    void updateUI();
    void hideKeyboard();
    void confirmAction();
    void sendReportData();
    void sumbitPhoneInfoComplete();
    void updateNextButtonStatus();
    void popMainVc();
    void backButtonClicked();

    // AlertViewDelegate
    void clickedButtonAtIndex(kit::AlertView *alertView, int buttonIndex) override;
    // TextFieldDelegate
    bool textFieldShouldBeginEditing(kit::TextField *textField) override;
    void textFieldDidEndEditing(kit::TextField *textField) override;
    bool shouldChangeCharactersInRange(kit::TextField *textField, kit::Range range, const QString &replacement) override;
    bool textFieldShouldReturn(kit::TextField *textField) override;

protected:
    void viewDidLoad() override;

private:
    RegisterFormRow *rowOf(kit::TextField *textField) const;
    void showFailureTip();

    QPointer<ImitateNavigationBarView> navigationBarView_;
    QPointer<kit::View> wrapContentView_;
    QPointer<RegisterFormRow> mobileBrandRowView_;
    QPointer<RegisterFormRow> mobileTypeRowView_;
    QPointer<RegisterFormRow> mobileSystemRowView_;
    QPointer<RegisterFormTextField> mobileBrandTextField_;
    QPointer<RegisterFormTextField> mobileTypeTextField_;
    QPointer<RegisterFormTextField> mobileSystemTextField_;
    QList<LMRequest::Ptr> requests_;
};
