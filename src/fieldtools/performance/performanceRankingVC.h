#pragma once
// The staff member's performance page "业绩排行": this month's figures from the business server
// (entries, the share of peers beaten, the month's merchant count and transaction total) and the
// buttons to the rankings, two native lists and four web pages of the business server.
#include "fieldtools/performance/RankingReplies.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"
#include "ui/ImitateNavigationBarView.h"
#include "ui/ScreenRequest.h"

#include <QDateTime>
#include <QJsonArray>
#include <QPointer>
#include <QUrl>

class performanceRankingVC : public kit::ViewController {
    Q_OBJECT
public:
    static const QString Title;   // "业绩排行"
    explicit performanceRankingVC(QObject *parent = nullptr);

    // Outlets.
    kit::Label *monthIntoNumLab() const { return monthIntoNumLab_; }
    kit::Label *proportionLab() const { return proportionLab_; }
    kit::Label *surpassLab() const { return surpassLab_; }
    kit::Label *peerLab() const { return peerLab_; }
    kit::Label *getToWorkLab() const { return getToWorkLab_; }
    kit::Label *monthnumberLab() const { return monthnumberLab_; }
    kit::Label *merchantsNumLab() const { return merchantsNumLab_; }
    kit::Label *monthamountLab() const { return monthamountLab_; }
    kit::Label *totalAmountLab() const { return totalAmountLab_; }
    kit::View *wrapContentView() const { return wrapContentView_; }
    kit::ScrollView *wrapContentScrollView() const { return wrapContentScrollView_; }
    ImitateNavigationBarView *navigationBarView() const { return navigationBarView_; }
    const ScreenRequest &runningRequest() const { return runningRequest_; }
    // The ranking buttons: the transaction-total list, and the others by their tag (0 to 4).
    kit::Button *totalAmountRankingButton() const { return totalAmountRankingButton_; }
    kit::Button *rankingButton(int tag) const;

    void totalAmountRangkingBtnAction(kit::Button *sender = nullptr);
    void merchantsNumRankingBtnAction(kit::Button *sender);
    void navigationBackAct();

    // The address of a ranking page on the business server with the member's query.
    static QUrl rankingPageUrl(const QString &page);
    // The two captions' month: the one the reply's date names, else today's rule.
    QString captionMonth(const PerformanceFigures &figures) const;

protected:
    void viewDidLoad() override;
    // Now, in the device's time zone (a test may move the calendar).
    virtual QDateTime currentDateTime() const { return QDateTime::currentDateTime(); }

private:
    void buildLayout();
    void loadPerformance();
    void showPerformance(const QJsonArray &result);
    void openWebPage(const QString &page, const QString &title);
    void openNativeList(const QString &title);

    QPointer<ImitateNavigationBarView> navigationBarView_;
    QPointer<kit::View> wrapContentView_;
    QPointer<kit::ScrollView> wrapContentScrollView_;
    QPointer<kit::Label> monthIntoCaptionLab_;
    QPointer<kit::Label> monthIntoNumLab_, proportionLab_, surpassLab_, peerLab_, getToWorkLab_;
    QPointer<kit::Label> monthnumberLab_, merchantsNumLab_, monthamountLab_, totalAmountLab_;
    QPointer<kit::Button> totalAmountRankingButton_;
    QList<QPointer<kit::Button>> rankingButtons_;
    ScreenRequest runningRequest_{this};
};
