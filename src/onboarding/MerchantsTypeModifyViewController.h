#pragma once
// MerchantsTypeModifyViewController ("修改类型"): changes the merchant type of the application in
// progress between individual business and merchant, on the same two tiles with the server's
// limits as the wizard start. A tap saves the shared record at once. From the data-entry hub it
// then returns to the hub; in the correction of a rejected application (isModifyMerChants) it
// goes on to a fresh correction form, which the form that opened this page supplies.
#include "onboarding/MerchantsTypeTilesView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"
#include "ui/ImitateNavigationBarView.h"
#include "ui/ScreenRequest.h"

#include <QPointer>
#include <QString>
#include <functional>


class MerchantsTypeModifyViewController : public kit::ViewController {
    Q_OBJECT
public:
    // Makes the screen a tap continues to in a correction (the correction form, reloading the record).
    using NextScreenFactory = std::function<kit::ViewController *()>;

    explicit MerchantsTypeModifyViewController(QObject *parent = nullptr);
    ~MerchantsTypeModifyViewController() override;

    // YES in the correction of a rejected application; set before the push.
    bool isModifyMerChants() const { return isModifyMerChants_; }
    void setIsModifyMerChants(bool on) { isModifyMerChants_ = on; }
    // The correction form's factory, given with isModifyMerChants by the form that opens this page.
    void setNextScreenFactory(NextScreenFactory factory) { nextScreenFactory_ = std::move(factory); }

    // --- views ---
    ImitateNavigationBarView *navigationBarView() const { return navigationBarView_; }
    kit::View *wrapContentView() const { return wrapContentView_; }
    kit::ScrollView *wrapContentScrollView() const { return wrapContentScrollView_; }
    MerchantsTypeTilesView *tilesView() const { return tiles_; }

    // --- state ---
    QString merchantsType() const { return merchantsType_; }
    QString payDayLimited() const { return payDayLimited_; }
    bool isPersonalSelected() const { return isPersonalSelected_; }
    // The limits request in flight, or null.
    LMRequest::Ptr runningRequest() const;

    // --- actions ---
    void personalSelectedAction(kit::Button *sender = nullptr);
    void mercahntsSelectedAction(kit::Button *sender = nullptr);
    void backButtonClicked();

    // --- operations ---
    void setupPerDayLimitedDataWithCompletionBlock(std::function<void()> completion);
    void updateSelectedUIWithPersonal(bool personal);
    void updateNextStepButtonState();
    // Writes the chosen type, its daily limit and whether merchant photos must be added, and saves.
    void savePageData();
    // In a correction: saves once more and opens a fresh correction form.
    void nextAct();

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    void tileTapped(bool personal);
    // The correction form is a screen of the merchant portfolio; it comes from the factory.
    void openCorrectionForm();

    bool isModifyMerChants_ = false;
    NextScreenFactory nextScreenFactory_;
    QString merchantsType_;
    QString payDayLimited_;
    bool isPersonalSelected_ = false;
    // The screen below this page when it first appeared: where its back button returns to.
    QPointer<kit::ViewController> opener_;

    QPointer<ImitateNavigationBarView> navigationBarView_;
    QPointer<kit::View> wrapContentView_;
    QPointer<kit::ScrollView> wrapContentScrollView_;
    QPointer<MerchantsTypeTilesView> tiles_;
    ScreenRequest runningRequest_{this};
};
