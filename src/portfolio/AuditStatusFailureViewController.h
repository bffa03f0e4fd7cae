#pragma once
// The rejected-application page "商户详情": the summary of an application the audit sent back, with
// the audit's remark. Each load sets the shared application record up for the merchant from the
// reply (correction mode, audit marks), so that the "修改" button can open the correction form
// when the account states in the reply allow it. It loads each time it is about to appear, so a
// return from the correction form shows the server's current state, and it shows the serial
// number the correction form bound or unbound ("ModifySNNumber").
#include "portfolio/AuditStatusDetailViewController.h"

class AuditStatusFailureViewController : public AuditStatusDetailViewController {
    Q_OBJECT
public:
    explicit AuditStatusFailureViewController(QObject *parent = nullptr);

    kit::Label *auditRemarkLabel() const { return auditRemarkLabel_; }
    kit::Button *modifyButton() const;
    int authStatus() const { return authStatus_; }
    int userStatus() const { return userStatus_; }
    // Whether the last reply set the shared record up for this merchant.
    bool hasLoadedRecord() const { return recordLoaded_; }

    // The "修改" button: the account gate, then the correction form.
    void modifyMerchantsInfo();
    // Shows the shared record's serial number.
    void updateSNNumber();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    bool checkStatus(const QJsonObject &result) override;
    void didFillSummary(const QJsonObject &result) override;
    void closeServiceRowGap() override;
    void showRefusal(const QJsonObject &reply) override;

private:
    // Opens the correction form of the shared record.
    void openCorrectionForm();

    QPointer<kit::Label> auditRemarkLabel_;
    int authStatus_ = 0;
    int userStatus_ = 0;
    bool recordLoaded_ = false;
    QString recordKey_;
};
