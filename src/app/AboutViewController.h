#pragma once
// AboutViewController: the "关于软件" page. It shows the installed version and a notice, asks the
// business server on request whether a newer client exists (check_client_version, sent as GET)
// and reports every outcome, and offers to call the service hotline. It remembers nothing: the
// home dashboard's forced-upgrade state is not touched.
#include "core/LMRequest.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ViewController.h"

#include <QJsonObject>
#include <QPointer>
#include <QString>
#include "ui/ImitateNavigationBarView.h"
#include "ui/ScreenRequest.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"


// Alert tags of the about page.
enum AboutAlertTag {
    AboutAlertForcedUpgrade = 1001,
    AboutAlertOptionalUpgrade = 1002,
    AboutAlertHotline = 1003,
};

class AboutViewController : public kit::ViewController, public kit::AlertViewDelegate {
    Q_OBJECT
public:
    // How far the version block moves down on a 568-point screen.
    static constexpr qreal TallScreenOffset = 35;

    explicit AboutViewController(QObject *parent = nullptr);
    ~AboutViewController() override;

    kit::View *wrapContentView() const { return wrapContentView_; }
    ImitateNavigationBarView *navigationBarView() const { return navigationBarView_; }
    kit::View *mainInfoView() const { return mainInfoView_; }
    kit::Label *currentVersionLabel() const { return currentVersionLabel_; }
    kit::Button *upgradeBtn() const { return upgradeBtn_; }
    kit::Button *serviceLineBtn() const { return serviceLineBtn_; }
    kit::Label *copyrightLabel() const { return copyrightLabel_; }
    // The download address of the last version reply.
    QString urlAtAppStore() const { return urlAtAppStore_; }
    // The version check while it runs, else null.
    // The check in flight, or null.
    LMRequest::Ptr runningRequest() const { return running_.isRunning() ? running_.request() : nullptr; }

    void backButtonClicked();
    void softwareUpgradeButtonTapped(kit::Button *sender = nullptr);
    void checkLatestVersion();
    void serviceLineButtonClicked();
    void clickedButtonAtIndex(kit::AlertView *alertView, int buttonIndex) override;

    // The clientOsVersion parameter: "<iPod|iPad|iPhone>-<system version>", the first family word
    // found in the device model; empty when the model has none of them.
    static QString clientOsVersion();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void versionReplyReceived(const QJsonObject &reply);
    void versionRequestFailed(const kit::Error &error);

    QPointer<kit::View> wrapContentView_;
    QPointer<ImitateNavigationBarView> navigationBarView_;
    QPointer<kit::View> mainInfoView_;
    QPointer<kit::Label> currentVersionLabel_;
    QPointer<kit::Button> upgradeBtn_;
    QPointer<kit::Button> serviceLineBtn_;
    QPointer<kit::Label> copyrightLabel_;
    QString urlAtAppStore_;
    ScreenRequest running_{this};
    bool movedForTallScreen_ = false;
};
