#pragma once
// CreateMerchantsContractSignViewController: the landscape page on which the merchant signs the
// contract with a finger and the staff member then confirms the signature. The window turns to
// landscape while the page is in sight and turns back when it goes.
//
// Two confirmations: the merchant's first, then, no sooner than 3 seconds later, the staff
// member's, which stores the signature as the record's contract signature file and uploads it
// ("signContract", no access token). A signature the server has taken (the record holds its
// server path) is not uploaded again; one whose upload failed is uploaded on the next confirmation.
// After the upload the page goes on to the settlement page, or, correcting a rejected
// application, hands YES to its opener and returns to the correction form.
#include "platform/RunLoop.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "ui/CommonUIButton.h"
#include "ui/ImitateNavigationBarView.h"
#include "ui/ScreenRequest.h"
#include "ui/camera/SignatureView.h"

#include <QPointer>
#include <functional>

class CreateMerchantsContractSignViewController : public kit::ViewController, public SignatureViewDelegate {
    Q_OBJECT
public:
    static constexpr int ConfirmCountdownSeconds = 3;

    explicit CreateMerchantsContractSignViewController(QObject *parent = nullptr);
    ~CreateMerchantsContractSignViewController() override;

    bool ismodifyMerchants() const { return ismodifyMerchants_; }
    void setIsmodifyMerchants(bool on) { ismodifyMerchants_ = on; }
    void setModifySignPictureDidFinished(std::function<void(bool)> block) { modifySignPictureDidFinished_ = std::move(block); }

    ImitateNavigationBarView *navigationBarView() const { return navigationBarView_; }
    kit::View *wrapContentView() const { return wrapContentView_; }
    kit::Label *tipsLabel() const { return tipsLabel_; }
    kit::Label *userFontTipsLabel() const { return userFontTipsLabel_; }
    CommonUIButton *confirmSignatureButton() const { return confirmSignatureButton_; }
    kit::Button *clearButton() const { return clearButton_; }
    kit::View *signatureWrapperView() const { return signatureWrapperView_; }
    SignatureView *signatureView() const { return signatureView_; }
    bool isHasContractSign() const { return isHasContractSign_; }
    bool signatureExpandUserConfirmed() const { return signatureExpandUserConfirmed_; }
    int waitingconfirmSignatureLeftSeconds() const { return waitingconfirmSignatureLeftSeconds_; }
    // The upload, running or finished (null before the first).
    LMRequest::Ptr uploadRequest() const { return upload_.request(); }

    void updateUI();
    void confirmSureAction();
    void confirmSignatureButtonClicked();
    void clearAction();
    void nextStepAction();
    void removeAndThenAddSignatureView();

    // SignatureViewDelegate
    void signatureManager(SignatureView *view, bool touchinStatus) override;
    void validSignature() override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    void layoutForLandscape();
    void timeCountdown();
    void stopCountdown();
    void showTips(bool shown);
    void saveImageUploadSuccessbackImagePath(const QString &path);
    void popAuditStatusModifyVC();
    // The settlement page that follows the signature (pushed).
    void openSettlementPage();
    kit::Window *turningWindow() const;

    QPointer<ImitateNavigationBarView> navigationBarView_;
    QPointer<kit::View> wrapContentView_;
    QPointer<kit::Label> tipsLabel_;
    QPointer<kit::Label> userFontTipsLabel_;
    QPointer<CommonUIButton> confirmSignatureButton_;
    QPointer<kit::Button> clearButton_;
    QPointer<kit::Label> titleLabel_;
    QPointer<kit::View> signatureWrapperView_;
    QPointer<SignatureView> signatureView_;
    QPointer<kit::Timer> confirmSignatureButtonTimer_;
    int waitingconfirmSignatureLeftSeconds_ = 0;
    bool ismodifyMerchants_ = false;
    bool isHasContractSign_ = false;
    bool signatureExpandUserConfirmed_ = false;
    std::function<void(bool)> modifySignPictureDidFinished_;
    ScreenRequest upload_{this};
};
