#pragma once
// What the two merchant detail pages "商户详情" share: the summary of one application as the
// business server holds it (fetched with mch_material), its layout, the text and call buttons, and
// the handling of the reply. The approved page and the rejected page differ in the check of the
// reply's status and in what they do after it.
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"
#include "ui/ImitateNavigationBarView.h"
#include "ui/ScreenRequest.h"

#include <QJsonObject>
#include <QPointer>
#include <functional>

class AuditStatusDetailViewController : public kit::ViewController {
    Q_OBJECT
public:
    QString merchantsID() const { return merchantsID_; }
    void setMerchantsID(const QString &id) { merchantsID_ = id; }
    // The last successful reply's `result`.
    QJsonObject resultDic() const { return resultDic_; }

    // Fetches the application (busy tip); `completion` runs after the reply has been shown.
    void getMerchantsAuditInfoWithCompletionBlock(std::function<void()> completion);
    bool isLoading() const { return runningRequest_.isRunning(); }

    void takeMessageAction();
    void callMerchantAction();

    ImitateNavigationBarView *navigationBarView() const { return navigationBarView_; }
    kit::View *wrapContentView() const { return wrapContentView_; }
    kit::ScrollView *wrapScrollView() const { return wrapScrollView_; }
    kit::Label *merchantsMobileLabel() const { return merchantsMobileLabel_; }
    kit::Label *merchantsNameLabel() const { return merchantsNameLabel_; }
    kit::Label *submitTimeLabel() const { return submitTimeLabel_; }
    kit::Label *merchantsShopNameLabel() const { return merchantsShopNameLabel_; }
    kit::Label *merchantsBusinessinfoAddressLabel() const { return merchantsBusinessinfoAddressLabel_; }
    kit::Label *merchantsServiceNameLabel() const { return merchantsServiceNameLabel_; }
    kit::Label *merchantsServiceNameTitleLabel() const { return merchantsServiceNameTitleLabel_; }
    kit::Label *settlementCycleLabel() const { return settlementCycleLabel_; }
    kit::Label *settlementCycleTitleLabel() const { return settlementCycleTitleLabel_; }
    kit::Label *snNumberLabel() const { return snNumberLabel_; }
    kit::View *businessInfoView() const { return businessInfoView_; }
    kit::ImageView *businessInfoBgImgView() const { return businessInfoBgImgView_; }
    kit::View *merchantsTypeView() const { return merchantsTypeView_; }
    kit::Button *messageButton() const { return messageButton_; }
    kit::Button *callButton() const { return callButton_; }

protected:
    // The summary starts `summaryTop` points down the scroll view, whose content is `contentHeight` high.
    AuditStatusDetailViewController(qreal contentHeight, qreal summaryTop, QObject *parent = nullptr);
    ~AuditStatusDetailViewController() override;

    void viewDidLoad() override;

    // The page's own step after the common part: false ends the handling of the reply.
    virtual bool checkStatus(const QJsonObject &result) = 0;
    // After the summary is filled.
    virtual void didFillSummary(const QJsonObject &) {}
    // Closes the gap of the hidden service row of an individual merchant (level 7).
    virtual void closeServiceRowGap() = 0;
    // A refusal of the server.
    virtual void showRefusal(const QJsonObject &reply);

    qreal merchantsTypeViewTop() const { return merchantsTypeViewTop_; }
    void fillSummary(const QJsonObject &result);

    QPointer<kit::View> wrapContentView_;

private:
    void buildSummary();
    kit::Label *addRow(kit::View *parent, qreal y, const QString &title, kit::Label **titleLabel = nullptr);
    void openMerchantAddress(const QString &format, const QString &event);

    qreal contentHeight_;
    qreal summaryTop_;
    qreal merchantsTypeViewTop_ = 0;
    QString merchantsID_;
    QJsonObject resultDic_;
    ScreenRequest runningRequest_{this};

    QPointer<ImitateNavigationBarView> navigationBarView_;
    QPointer<kit::ScrollView> wrapScrollView_;
    QPointer<kit::Label> merchantsMobileLabel_;
    QPointer<kit::Label> merchantsNameLabel_;
    QPointer<kit::Label> submitTimeLabel_;
    QPointer<kit::Label> merchantsShopNameLabel_;
    QPointer<kit::Label> merchantsBusinessinfoAddressLabel_;
    QPointer<kit::Label> merchantsServiceNameLabel_;
    QPointer<kit::Label> merchantsServiceNameTitleLabel_;
    QPointer<kit::Label> settlementCycleLabel_;
    QPointer<kit::Label> settlementCycleTitleLabel_;
    QPointer<kit::Label> snNumberLabel_;
    QPointer<kit::View> businessInfoView_;
    QPointer<kit::ImageView> businessInfoBgImgView_;
    QPointer<kit::View> merchantsTypeView_;
    QPointer<kit::Button> messageButton_;
    QPointer<kit::Button> callButton_;
};
