#pragma once
// MainHomeViewController: the root of the app's one navigation stack and the staff member's home,
// a page of tiles that open the app's functions. It presents the login screen at start, sends the
// client-version check, shows the account's audit notices after each login, keeps the unread
// badges of the message and bulletin tiles, and applies the account gates before the tiles for
// opening a merchant and for the merchant list. Every tile sends its analytics event first.
#include "core/LMRequest.h"
#include "platform/Error.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ViewController.h"
#include "ui/ScreenRequest.h"

#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>

namespace kit {
class Button;
class Label;
class ScrollView;
class View;
}
class ImitateNavigationBarView;

// Alert tags of the home dashboard.
enum MainHomeAlertTag {
    MainHomeAlertForcedUpgrade = 1001,
    MainHomeAlertOptionalUpgrade = 1002,
    MainHomeAlertAccountDisabled = 1003,
    MainHomeAlertDataNotApproved = 1004,
    MainHomeAlertAuditNotice = 1005,
};

// User-defaults keys of a remembered forced upgrade.
inline const QString UserDefaultsKeyUpgradeStatus = QStringLiteral("kstatus");
inline const QString UserDefaultsKeyUpgradeVersions = QStringLiteral("kversions");
inline const QString UserDefaultsKeyUpgradeContent = QStringLiteral("kcontent");

class MainHomeViewController : public kit::ViewController, public kit::AlertViewDelegate {
    Q_OBJECT
public:
    // A web page a tile opens: its address and title.
    struct WebPage {
        QUrl url;
        QString title;
    };
    using ClientVersionResultBlock = std::function<void(const QJsonObject &reply, const kit::Error &error)>;

    explicit MainHomeViewController(QObject *parent = nullptr);
    ~MainHomeViewController() override;

    // --- views ---
    kit::View *wrapContentView() const { return wrapContentView_; }
    ImitateNavigationBarView *navigationBarView() const { return navigationBarView_; }
    kit::ScrollView *wrapScrollView() const { return wrapScrollView_; }
    kit::View *countView() const { return countView_; }
    kit::View *whiteView() const { return whiteView_; }
    kit::View *showTipsView() const { return showTipsView_; }
    kit::Label *showTipsLable() const { return showTipsLable_; }
    kit::Label *messageCountView() const { return messageCountView_; }
    kit::Label *lumioTabloidCountView() const { return lumioTabloidCountView_; }

    kit::Button *speedOpenButton() const { return speedOpenButton_; }
    kit::Button *myMerchantsButton() const { return myMerchantsButton_; }
    kit::Button *myBusinessOpportunitiesButton() const { return myBusinessOpportunitiesButton_; }
    kit::Button *messageCenterButton() const { return messageCenterButton_; }
    kit::Button *orderLumioBtn() const { return orderLumioBtn_; }
    kit::Button *safetyQualificationButton() const { return safetyQualificationButton_; }
    kit::Button *productShowButton() const { return productShowButton_; }
    kit::Button *adaptMobileButton() const { return adaptMobileButton_; }
    kit::Button *questionButton() const { return questionButton_; }
    kit::Button *aboutButton() const { return aboutButton_; }
    kit::Button *feedbackButton() const { return feedbackButton_; }
    kit::Button *videoButton() const { return videoButton_; }
    kit::Button *attentionButton() const { return attentionButton_; }
    kit::Button *mapsBtn() const { return mapsBtn_; }
    kit::Button *lumioTabloidBtn() const { return lumioTabloidBtn_; }
    kit::Button *rankinglistButton() const { return rankinglistButton_; }
    kit::Button *transactionsSummaryButton() const { return transactionsSummaryButton_; }

    // The version check in flight (or the last one), and the newest version's download address.
    LMRequest::Ptr runningRequest() const { return running_.request(); }
    QString urlString() const { return urlString_; }

    // --- tile actions ---
    void speedOpenButtonAction(kit::Button *sender = nullptr);
    void myMerchantsButtonAction(kit::Button *sender = nullptr);
    void myBusinessOpportunitiesButtonAction(kit::Button *sender = nullptr);
    void messageCenterButtonAction(kit::Button *sender = nullptr);
    void lumioTabloidBtnAction(kit::Button *sender = nullptr);
    void safetyQualificationButtonAction(kit::Button *sender = nullptr);
    void questionButtonAction(kit::Button *sender = nullptr);
    // The tile with tag 6 shows the products, the one with tag 7 the videos.
    void productShowButtonAction(kit::Button *sender);
    void transactionsSummaryButtonAction(kit::Button *sender = nullptr);
    void orderLumioVCBtnAct(kit::Button *sender = nullptr);
    void aboutButtonAction(kit::Button *sender = nullptr);
    void AdaptMobileButtonAction(kit::Button *sender = nullptr);
    void twoWeiBtnAction(kit::Button *sender = nullptr);
    void mapSignINBtnAction(kit::Button *sender = nullptr);
    void rankinglistBtnAction(kit::Button *sender = nullptr);
    void feedbackButtonAction(kit::Button *sender = nullptr);
    void MyHomeAction();

    // --- the web pages of the tiles ---
    static WebPage safetyQualificationPage();
    static WebPage questionPage();
    // Tag 6 the products, 7 the videos; any other tag neither address nor title.
    static WebPage productShowPage(int tag);
    static WebPage orderLumioPage();
    static WebPage transactionsSummaryPage();
    // Opens a web page (pushes the in-app web page).
    void openWebPage(const WebPage &page);

    // --- login, notices, badges ---
    void showLoginView();
    void showTipsAction();
    void RefreshunReadMessagesCountFun();
    void RefreshunReadLumioTabliodCountFun();

    // --- client version check ---
    // Starts the check as the home's running request (replacing one in flight) and returns it.
    LMRequest::Ptr checkClientVersionWithResultBlock(ClientVersionResultBlock resultBlock);
    void sendCheckClientVersion();
    void parseReceivedClientVersionInfo(const QJsonObject &reply);
    void saveLocalVersionsInfowithStatus(int status, const QString &versions, const QString &content);
    // Shows the remembered forced-upgrade alert again (on becoming active, and after its button
    // has been tapped); nothing while one is up.
    void forcedToUpgradeVersion();
    // The clientOsVersion field: "<iPod|iPad|iPhone>-<system version>", empty for other models.
    static QString clientOsVersion();

    // Alert answers.
    void clickedButtonAtIndex(kit::AlertView *alertView, int buttonIndex) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    void _initView();
    kit::Button *makeTile(int index, const QString &image, const QString &title);
    void loadTilePictures();
    void push(kit::ViewController *screen);
    void openMerchantList();
    void openInformationPage();
    // Shared start of the two gated tiles: the busy tip and the real-name refresh, then `gate`
    // with the refreshed session.
    void refreshThenGate(std::function<void()> gate);
    void slideTipsDown();
    void slideTipsUp();
    void showUpgradeAlert(int tag, const QString &title, const QString &message);
    // Returns false when the address is shown in an alert instead; whenShownAlertClosed runs
    // once that alert has gone.
    bool openUpgradeAddress(std::function<void()> whenShownAlertClosed);
    static void updateBadge(kit::Label *badge, int count);

    kit::View *wrapContentView_ = nullptr;
    ImitateNavigationBarView *navigationBarView_ = nullptr;
    kit::ScrollView *wrapScrollView_ = nullptr;
    kit::View *countView_ = nullptr;
    kit::View *whiteView_ = nullptr;
    kit::View *showTipsView_ = nullptr;
    kit::Label *showTipsLable_ = nullptr;
    kit::Label *messageCountView_ = nullptr;
    kit::Label *lumioTabloidCountView_ = nullptr;

    kit::Button *speedOpenButton_ = nullptr;
    kit::Button *myMerchantsButton_ = nullptr;
    kit::Button *myBusinessOpportunitiesButton_ = nullptr;
    kit::Button *messageCenterButton_ = nullptr;
    kit::Button *orderLumioBtn_ = nullptr;
    kit::Button *safetyQualificationButton_ = nullptr;
    kit::Button *productShowButton_ = nullptr;
    kit::Button *adaptMobileButton_ = nullptr;
    kit::Button *questionButton_ = nullptr;
    kit::Button *aboutButton_ = nullptr;
    kit::Button *feedbackButton_ = nullptr;
    kit::Button *videoButton_ = nullptr;
    kit::Button *attentionButton_ = nullptr;
    kit::Button *mapsBtn_ = nullptr;
    kit::Button *lumioTabloidBtn_ = nullptr;
    kit::Button *rankinglistButton_ = nullptr;
    kit::Button *transactionsSummaryButton_ = nullptr;

    struct TilePicture {
        QPointer<kit::Button> tile;
        QString image;
    };
    QList<TilePicture> tilePictures_;
    bool tilePicturesLoaded_ = false;

    ScreenRequest running_{this};
    ScreenRequest gateRequest_{this};
    QString urlString_;
    QPointer<QTimer> slideUpTimer_;
};
