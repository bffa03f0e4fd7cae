#pragma once
// The approved-application page "商户详情": the summary of an application that was submitted and
// its audit state: waiting or re-audit (a tip slides down under the bar for 5 s), passed or
// abnormal (a stamp). It loads once; its content never changes afterwards.
#include "portfolio/AuditStatusDetailViewController.h"

class AuditStatusSuccessViewController : public AuditStatusDetailViewController {
    Q_OBJECT
public:
    explicit AuditStatusSuccessViewController(QObject *parent = nullptr);

    kit::ImageView *auditStatusSuccsessImgVIew() const { return auditStatusSuccsessImgVIew_; }
    kit::View *showTipsView() const { return showTipsView_; }

    void moveDownShowTipsViewAnimation();
    void moveUpShowTipsViewAnimation();

protected:
    void viewDidLoad() override;
    bool checkStatus(const QJsonObject &result) override;
    void closeServiceRowGap() override;

private:
    QPointer<kit::ImageView> auditStatusSuccsessImgVIew_;
    QPointer<kit::View> showTipsView_;
    bool gapClosed_ = false;
};
