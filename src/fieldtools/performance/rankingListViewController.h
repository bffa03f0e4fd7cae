#pragma once
// One month's ranking of field staff: by transaction total ("交易总额排行榜", trade_total_rank)
// or by entries (any other title, performance_rank). Arrows step through the months from June
// 2014 to the current month; the staff member's own row reads "我" in the accent colour; a row's
// province comes from the area list of the app package.
#include "fieldtools/performance/RankingReplies.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "ui/ImitateNavigationBarView.h"
#include "ui/ScreenRequest.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <memory>

class rankingLiatCell : public kit::TableViewCell {
    Q_OBJECT
public:
    static const QString Identifier;
    rankingLiatCell();
    kit::Label *NOLabel() const { return NOLabel_; }
    kit::ImageView *NOImgView() const { return NOImgView_; }
    kit::Label *nameLabel() const { return nameLabel_; }
    kit::Label *proviceLab() const { return proviceLab_; }
    kit::Label *numberLabel() const { return numberLabel_; }
    kit::Label *unitLabel() const { return unitLabel_; }
    kit::ImageView *bottomLineView() const { return bottomLineView_; }
    // The cell's own colours (an ordinary row).
    void resetColours();

private:
    kit::Label *NOLabel_;
    kit::ImageView *NOImgView_;
    kit::Label *nameLabel_;
    kit::Label *proviceLab_;
    kit::Label *numberLabel_;
    kit::Label *unitLabel_;
    kit::ImageView *bottomLineView_;
};

class rankingListViewController : public kit::ViewController,
                                  public kit::TableViewDataSource,
                                  public kit::TableViewDelegate {
    Q_OBJECT
public:
    static const QString TotalAmountTitle;   // "交易总额排行榜"
    static const QString FirstMonth;         // "201406"
    static const QColor OwnRowColour;

    explicit rankingListViewController(QObject *parent = nullptr);

    QString titleStr() const { return titleStr_; }
    void setTitleStr(const QString &title) { titleStr_ = title; }
    QString dateStr() const { return dateStr_; }
    // The month shown, "yyyyMM".
    QString shownMonth() const { return shownMonth_; }
    int monthOffset() const { return monthOffset_; }
    const QList<rankingObj::Ptr> &rankingMutArr() const { return rankingMutArr_; }
    QString contentStr() const { return contentStr_; }
    const QJsonArray &AdataArr() const { return AdataArr_; }

    ImitateNavigationBarView *navigationBar() const { return navigationBar_; }
    kit::TableView *tableView() const { return tableView_; }
    kit::View *containerView() const { return containerView_; }
    kit::Label *dateLab() const { return dateLab_; }
    kit::Button *upBtn() const { return upBtn_; }
    kit::Button *nextBtn() const { return nextBtn_; }
    const ScreenRequest &runningRequest() const { return runningRequest_; }

    void upBtnAct(kit::Button *sender = nullptr);
    void nextBtnAct(kit::Button *sender = nullptr);
    void navigationBackAct();

    // "%d%d", or "%d0%d" for a one-digit month (June 2014 is 201406).
    static QString monthText(int year, int month);
    // 201406 -> "2014年06月".
    static QString monthLabelText(const QString &month);
    // "(广东省)" for an area id starting with the code 44; empty without a match.
    QString provinceText(const QString &proxyAreaId) const;

    // TableViewDataSource / TableViewDelegate
    int numberOfSectionsInTableView(kit::TableView *) override { return 2; }
    int numberOfRowsInSection(kit::TableView *, int section) override;
    kit::TableViewCell *cellForRowAtIndexPath(kit::TableView *table, const kit::IndexPath &path) override;
    qreal heightForRowAtIndexPath(kit::TableView *, const kit::IndexPath &) override { return 44; }
    qreal heightForHeaderInSection(kit::TableView *, int section) override;
    kit::View *viewForHeaderInSection(kit::TableView *, int section) override;

protected:
    void viewDidLoad() override;
    virtual QDate currentDate() const { return QDate::currentDate(); }

private:
    void buildLayout();
    void changeMonth(int delta);
    void updateArrows();
    void loadMonth();
    void readAreaList();
    bool isTotalAmountList() const { return titleStr_ == TotalAmountTitle; }
    // The explanation's header: 40 points, taller when the text needs more lines than fit there.
    qreal contentHeaderHeight() const;

    QString titleStr_;
    QString dateStr_;
    QString shownMonth_;
    int monthOffset_ = 0;
    QList<rankingObj::Ptr> rankingMutArr_;
    QString contentStr_;
    QJsonArray AdataArr_;
    QPointer<ImitateNavigationBarView> navigationBar_;
    QPointer<kit::TableView> tableView_;
    QPointer<kit::View> containerView_;
    QPointer<kit::Label> dateLab_;
    QPointer<kit::Button> upBtn_, nextBtn_;
    ScreenRequest runningRequest_{this};
};
