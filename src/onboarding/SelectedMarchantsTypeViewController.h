#pragma once
// SelectedMarchantsTypeViewController ("极速开通"): the first page of a new merchant application.
// The staff member types the merchant's mobile and taps a type tile; the tile shows the limits the
// server gives for the type (merchent_config, asked when the page opens). The tap asks the server
// whether the mobile may open an account (acc_status); on a yes the page writes the draft-index
// entry, sets up the shared application record for "<staff id>_<mobile>" and pushes the
// data-entry hub with the type and the daily limit. The answer always belongs to the mobile it
// was asked for: a change of the mobile drops a check still running.
//
// The page also opens the draft box and shows the first-draft guide when the hub posts "firstDraft".
#include "onboarding/MerchantsTypeTilesView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "ui/ImitateNavigationBarView.h"
#include "ui/RegisterFormRow.h"
#include "ui/ScreenRequest.h"

#include <QPointer>
#include <QString>
#include <functional>


class SelectedMarchantsTypeViewController : public kit::ViewController, public kit::TextFieldDelegate {
    Q_OBJECT
public:
    explicit SelectedMarchantsTypeViewController(QObject *parent = nullptr);
    ~SelectedMarchantsTypeViewController() override;

    // --- views ---
    ImitateNavigationBarView *navigationBarView() const { return navigationBarView_; }
    kit::View *wrapContentView() const { return wrapContentView_; }
    kit::ScrollView *wrapContentScrollView() const { return wrapContentScrollView_; }
    RegisterFormRowDefault *mobileRow() const { return mobileRow_; }
    kit::TextField *mobileTextField() const;
    kit::Label *selectedLab() const { return selectedLab_; }
    MerchantsTypeTilesView *tilesView() const { return tiles_; }
    kit::Button *sureButton() const { return sureButton_; }
    kit::Button *explainButton() const { return explainButton_; }
    kit::View *guideView() const { return guideView_; }

    // --- state ---
    // "7" after the individual tile, "6" after the merchant tile, empty before.
    QString merchantsType() const { return merchantsType_; }
    // The chosen tile's daily-limit text at the moment of the tap.
    QString payDayLimited() const { return payDayLimited_; }
    bool isPersonalSelected() const { return isPersonalSelected_; }
    bool isCreateMerchants() const { return isCreateMerchants_; }
    // The account check in flight, or null.
    LMRequest::Ptr runningRequest() const;

    // --- actions ---
    void personalSelectedAction(kit::Button *sender = nullptr);
    void mercahntsSelectedAction(kit::Button *sender = nullptr);
    // Runs the account check with the type last chosen (a merchant when no tile was tapped).
    void sureBtnAction(kit::Button *sender = nullptr);
    void explainBtnAct(kit::Button *sender = nullptr);
    void draftBtnAction();
    void GuideEndButtonClicked();

    // --- operations ---
    // Asks the limits (busy tip until the reply) and runs completion once they are shown.
    void setupPerDayLimitedDataWithCompletionBlock(std::function<void()> completion);
    // acc_status for the mobile in the field now.
    void accountIsAvaliable();
    // The draft-index entry of the mobile's record key, unless the index has one.
    void saveMerchantsInfoToDrafBox(const QString &mobile);
    // Sets up the shared record for the mobile's key with start time, type, limit and mobile, and saves it.
    void savePageData(const QString &mobile);
    // Tiles enabled in their normal look for a valid mobile, grey and disabled otherwise.
    void updateNextStepButtonState();
    void updateSelectedUIWithPersonal(bool personal);
    void addGuideView();
    void removeGuideView();

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // The mobile field: every change is applied here (3-4-4 grouping and the caret rules).
    bool shouldChangeCharactersInRange(kit::TextField *field, kit::Range range, const QString &replacement) override;
    void textFieldDidBeginEditing(kit::TextField *field) override;
    void textFieldDidEndEditing(kit::TextField *field) override;

private:
    void tileTapped(bool personal);
    void accountAccepted(const QString &mobile);
    void showMobileError(const QString &reason);
    // The 11 digits of the field's mobile, or null when it is not a valid mobile.
    QString validMobile() const;
    void backButtonClicked();
    // Drops the update still due from the last edit of the mobile.
    void cancelChangeUpdate();
    // Pushes the draft box.
    void openDraftBox();

    QPointer<ImitateNavigationBarView> navigationBarView_;
    QPointer<kit::View> wrapContentView_;
    QPointer<kit::ScrollView> wrapContentScrollView_;
    QPointer<RegisterFormRowDefault> mobileRow_;
    QPointer<kit::Label> selectedLab_;
    QPointer<MerchantsTypeTilesView> tiles_;
    QPointer<kit::Button> sureButton_;
    QPointer<kit::Button> explainButton_;
    QPointer<kit::View> guideView_;

    QString merchantsType_;
    QString payDayLimited_;
    bool isPersonalSelected_ = false;
    bool isCreateMerchants_ = false;
    // The limits and the account check run apart: a tap never cancels the limits (whose busy tip
    // waits for their reply), and a change of the mobile cancels only the check.
    ScreenRequest limitsRequest_{this};
    ScreenRequest accountRequest_{this};
    QPointer<QTimer> changeTimer_;
};
