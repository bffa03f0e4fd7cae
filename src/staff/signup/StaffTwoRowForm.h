#pragma once
// The two-row form of the login name step and of the new password step: a top bar with a
// right button, two labelled rows in a scroll view (the second moves down with the first one's
// error strip), and fields that refuse a typed blank or newline.
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "ui/ImitateNavigationBarView.h"
#include "ui/RegisterFormRow.h"
#include "ui/ScreenRequest.h"

#include <QPointer>

class StaffTwoRowForm : public kit::ViewController, public kit::TextFieldDelegate {
    Q_OBJECT
public:
    ~StaffTwoRowForm() override;

    ImitateNavigationBarView *navigationBarView() const { return navigationBarView_; }
    kit::ScrollView *wrapScrollview() const { return wrapScrollview_; }
    RegisterFormLeftLabelRow *systemRow() const { return systemRow_; }
    RegisterFormLeftLabelRow *passwordRow() const { return passwordRow_; }
    kit::TextField *systemTextField() const { return systemRow_ ? systemRow_->textField() : nullptr; }
    kit::TextField *passwordTextField() const { return passwordRow_ ? passwordRow_->textField() : nullptr; }
    kit::Button *nextStepButton() const { return navigationBarView_ ? navigationBarView_->rightButton() : nullptr; }
    bool isRequestRunning() const { return running_.isRunning(); }
    LMRequest::Ptr runningRequest() const { return running_.request(); }

    virtual void nextStepButtonClicked() = 0;

    // --- text field delegate ---
    bool shouldChangeCharactersInRange(kit::TextField *field, kit::Range range, const QString &replacement) override;
    void textFieldDidBeginEditing(kit::TextField *field) override;
    void textFieldDidEndEditing(kit::TextField *field) override;

protected:
    struct RowLook {
        QString label;
        QString placeholder;
        bool secure = false;
    };
    struct Look {
        QString title;
        QString rightTitle;
        bool wideTitle = false;
        RowLook first;
        RowLook second;
    };
    explicit StaffTwoRowForm(Look look, QObject *parent);
    void viewDidLoad() override;

    // Whether a field's text keeps its rule, and the strip's text when it does not.
    virtual bool isValidText(const kit::TextField *field) const = 0;
    virtual QString errorTextFor(const kit::TextField *field) const = 0;
    // The right button's state after a change.
    virtual void updateNextStepButtonState() = 0;
    // After a field ended editing and was tested (only when it holds text).
    virtual void afterEndEditing() {}
    // Runs at once after a change, before the 0.1 s update.
    virtual void changedNow() {}

    void scrollToTop();
    // Scroll to the top, end editing, the network-error tip.
    void showTransportFailure();

    ScreenRequest running_{this};

private:
    void fieldChanged(kit::TextField *field);

    Look look_;
    QPointer<ImitateNavigationBarView> navigationBarView_;
    QPointer<kit::ScrollView> wrapScrollview_;
    QPointer<RegisterFormLeftLabelRow> systemRow_;
    QPointer<RegisterFormLeftLabelRow> passwordRow_;
};
