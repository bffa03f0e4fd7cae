#pragma once
// "添加备注": one new remark of a prospect. "完成" is enabled for a text of two characters or more
// and sends it as typed; the form closes once the server took it.
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "ui/ImitateNavigationBarView.h"
#include "ui/ScreenRequest.h"

#include <QPointer>
#include <QTimer>

class AddRemarkViewController : public kit::ViewController, public kit::TextViewDelegate {
    Q_OBJECT
public:
    explicit AddRemarkViewController(QObject *parent = nullptr);

    int latentMerchantID() const { return latentMerchantID_; }
    void setLatentMerchantID(int id) { latentMerchantID_ = id; }
    ImitateNavigationBarView *navigationBarView() const { return navigationBarView_; }
    kit::TextView *remarkTextView() const { return remarkTextView_; }
    const ScreenRequest &runningRequest() const { return runningRequest_; }

    void addRemarkCompleteAction();
    void updateNextButtonStatus();
    void backButtonClicked();

    void textViewDidChange(kit::TextView *) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    int latentMerchantID_ = 0;
    QPointer<ImitateNavigationBarView> navigationBarView_;
    QPointer<kit::View> wrapContentView_;
    QPointer<kit::TextView> remarkTextView_;
    QPointer<QTimer> changeTimer_;
    ScreenRequest runningRequest_{this};
};
