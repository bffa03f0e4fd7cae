/*
 * Builds the remark form in code and runs it. loadView lays out a 320-wide root with a 44-high bar
 * above a content view that holds the text view. viewDidLoad wires the bar's back and "完成" actions
 * and starts with "完成" disabled. After each edit, the length is checked again after a short
 * debounce. "完成" sends the text through runningRequest_, and a successful reply pops the form the
 * same way the back button does.
 */
#include "portfolio/prospects/AddRemarkViewController.h"

#include "platform/RunLoop.h"
#include "portfolio/prospects/LatentMerchant.h"
#include "ui/ReplyRoad.h"
#include "ui/WidgetLoading.h"

AddRemarkViewController::AddRemarkViewController(QObject *parent) : kit::ViewController(parent)
{
    setObjectName(QStringLiteral("AddRemarkViewController"));
}

void AddRemarkViewController::loadView()
{
    const QRectF screen = kit::Window::screenBounds();
    auto *root = new kit::View(QRectF(0, 0, 320, screen.height()));
    setView(root);
    // The content starts under the 44-high bar and fills the rest of the screen height.
    wrapContentView_ = new kit::View(QRectF(0, 44, 320, screen.height() - 44), root);
    wrapContentView_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
    remarkTextView_ = new kit::TextView(QRectF(10, 15, 300, 150), wrapContentView_);
    remarkTextView_->setFont(kit::systemFont(16));
    remarkTextView_->setBackgroundColor(Qt::white);
    remarkTextView_->setCornerRadius(4);
    navigationBarView_ = new ImitateNavigationBarView(QRectF(0, 0, 320, 44), root);
}

void AddRemarkViewController::viewDidLoad()
{
    ScreenNavigationBar look;
    look.title = QStringLiteral("添加备注");
    look.leftAction = [this] { backButtonClicked(); };
    look.rightTitle = QStringLiteral("完成");
    look.rightAction = [this] { addRemarkCompleteAction(); };
    setupScreenNavigationBar(navigationBarView_, view(), wrapContentView_, look, this);
    // Starts disabled because an empty text is below the two-character minimum checked in
    // updateNextButtonStatus.
    navigationBarView_->rightButton()->setEnabled(false);
    remarkTextView_->setDelegate(this);
}

void AddRemarkViewController::viewWillAppear(bool animated)
{
    kit::ViewController::viewWillAppear(animated);
    // The keyboard opens each time the form appears, not only the first time.
    remarkTextView_->becomeFirstResponder();
}

void AddRemarkViewController::backButtonClicked()
{
    if (kit::NavigationController *nav = navigationController())
        nav->popViewController(true);
}

void AddRemarkViewController::textViewDidChange(kit::TextView *)
{
    // Each change cancels the pending check and schedules a new one 0.1 s later, so a burst of
    // keystrokes leads to one update.
    kit::cancelAfter(changeTimer_);
    changeTimer_ = kit::after(0.1, [this] { updateNextButtonStatus(); }, this);
}

void AddRemarkViewController::updateNextButtonStatus()
{
    // size() counts UTF-16 code units, so two Chinese characters give 2 and enable the button.
    navigationBarView_->rightButton()->setEnabled(remarkTextView_->text().size() >= 2);
}

void AddRemarkViewController::addRemarkCompleteAction()
{
    // A second tap while the send runs is ignored, so the remark is not added twice.
    if (runningRequest_.isRunning())
        return;
    runningRequest_.start(LatentMerchantRequests::addRemark(latentMerchantID_, remarkTextView_->text()),
                          [this](const QJsonObject &) { backButtonClicked(); });
}
