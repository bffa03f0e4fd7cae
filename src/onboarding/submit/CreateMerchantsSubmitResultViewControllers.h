#pragma once
// The two pages a submission ends on.
//
// CreateMerchantsSubmitSuccessViewController: the merchant's service is open; it says how the
// merchant logs in and where to get the merchant app, and leads back to the home dashboard
// (asking the merchant list to fetch its first page afresh).
//
// CreateMerchantsSubmitFailureViewController: shown when the submission page comes back into
// view with items of the application not on the server. It goes back to the submission page, or
// keeps the application in the draft box. What "keeping" means depends on the record: a new
// application has an entry of its own in the draft index ("<staff id>_<mobile>"), while a
// correction of a rejected application is keyed by the mobile alone and can never be listed by
// the draft box, so the page never tells the user it was put there (keepDraftPlan).
#include "core/merchants/MerchantsInfo.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "ui/ImitateNavigationBarView.h"

#include <QPointer>

class CreateMerchantsSubmitSuccessViewController : public kit::ViewController {
    Q_OBJECT
public:
    explicit CreateMerchantsSubmitSuccessViewController(QObject *parent = nullptr);

    static QString tipsText();
    static QString tipsHighlight();      // drawn in RGB 189/144/7 inside the tips
    static QString explanationText();

    kit::View *wrapContentView() const { return wrapContentView_; }
    ImitateNavigationBarView *navigationBarView() const { return navigationBarView_; }
    kit::ImageView *codeImageView() const { return codeImageView_; }
    kit::Label *tipsLabel() const { return tipsLabel_; }
    kit::Button *explainButton() const { return explainButton_; }

    void navigationBack();
    void explainBtnAct(kit::Button *sender = nullptr);
    // Asks the merchant list for a fresh first page and returns the stack to its root.
    void popMainVC(bool animated = true);

protected:
    void viewDidLoad() override;

private:
    void updateUI();

    QPointer<kit::View> wrapContentView_;
    QPointer<ImitateNavigationBarView> navigationBarView_;
    QPointer<kit::ImageView> codeImageView_;
    QPointer<kit::Label> tipsLabel_;
    QPointer<kit::Button> explainButton_;
};

// What keeping the draft does for a record: whether a draft-index entry is written, under which
// key, and what the confirmation says.
struct KeepDraftPlan {
    bool writesEntry = false;       // a new application: the entry the draft box lists
    QString key;                    // "<staff id>_<mobile>"; empty for a correction
    QString title;
    QString message;
    bool opensDraftBox = false;     // the confirmation's button opens the draft box
};

enum FailurePageAlertTag {
    FailurePageAlertDraftSaved = 1,
    FailurePageAlertCorrectionNotKept = 2,
};

class CreateMerchantsSubmitFailureViewController : public kit::ViewController, public kit::AlertViewDelegate {
    Q_OBJECT
public:
    explicit CreateMerchantsSubmitFailureViewController(QObject *parent = nullptr);

    // The plan for the record under the staff member's id. A new application (auditStatus YES):
    // its entry with status 2, and "资料已经保存到资料柜，请进入资料柜". A correction: no entry,
    // since the draft box lists only new applications' entries, and a message that sends the
    // user back to submit again.
    static KeepDraftPlan keepDraftPlan(const MerchantsInfo &record, int staffMemberId);

    kit::View *wrapContentView() const { return wrapContentView_; }
    ImitateNavigationBarView *navigationBarView() const { return navigationBarView_; }
    kit::Button *submitButton() const { return submitButton_; }
    kit::Button *saveDraftButton() const { return saveDraftButton_; }

    void navigationBack();
    void submitMaterial(kit::Button *sender = nullptr);
    void saveDraftToLocal(kit::Button *sender = nullptr);
    void pushDraftBoxVC();
    void clickedButtonAtIndex(kit::AlertView *alertView, int buttonIndex) override;

protected:
    void viewDidLoad() override;

private:
    void updateUI();
    // Writes the draft-index entry (status 2, operator the session's account) for the key,
    // replacing one of the same key in place. False (logged) when the index was not written.
    bool writeDraftIndexEntry(const QString &key);

    QPointer<kit::View> wrapContentView_;
    QPointer<ImitateNavigationBarView> navigationBarView_;
    QPointer<kit::Label> messageLabel_;
    QPointer<kit::Button> submitButton_;
    QPointer<kit::Button> saveDraftButton_;
};
