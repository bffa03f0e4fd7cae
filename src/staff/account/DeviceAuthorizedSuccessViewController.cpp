/*
 * Shows a short read-only information page: three caption/value rows filled from strings set
 * before the view loads, a hotline button below them, and the shared information bar. The row
 * labels, bar and button title come from DeviceAuthorizedViewController's static helpers, so the
 * two pages look alike. The bar's back and logout handlers call back into this page. Logout goes
 * through a confirmation alert whose answer arrives in clickedButtonAtIndex, matched by its tag.
 */
#include "staff/account/DeviceAuthorizedSuccessViewController.h"

#include "core/AppFlags.h"
#include "ui/Alerts.h"
#include "platform/Image.h"
#include "staff/account/DeviceAuthorizedViewController.h"
#include "staff/account/StaffSession.h"
#include "ui/RegisterFormRow.h"
#include "ui/Shell.h"
#include "ui/WidgetLoading.h"

using namespace Qt::StringLiterals;

namespace {
// Rows start 66 points down, below the bar, and stack 44 points apart.
constexpr qreal RowHeight = 44;
constexpr qreal RowsTop = 66;
} // namespace

DeviceAuthorizedSuccessViewController::DeviceAuthorizedSuccessViewController(QObject *parent) : kit::ViewController(parent)
{
    setObjectName(u"DeviceAuthorizedSuccessViewController"_s);
}

void DeviceAuthorizedSuccessViewController::viewDidLoad()
{
    kit::View *root = view();
    const qreal w = root->width();
    const qreal h = root->height();
    auto *wrapContentView = new kit::View(QRectF(0, 0, w, h), root);
    wrapContentView->setBackgroundColor(Palette::pageBackground());
    wrapContentView->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);

    const QStringList captions{u"登录账号："_s, u"身份证号："_s, u"姓       名："_s};
    // The strings are read only here, so setters called after the view has loaded change nothing
    // on screen.
    const QStringList values{accountNumStr_, idcardStr_, userNameStr_};
    for (int i = 0; i < captions.size(); ++i) {
        auto *row = new RegisterFormRow(QRectF(0, RowsTop + i * RowHeight, 320, RowHeight), wrapContentView);
        row->setIsFirstRow(i == 0);
        row->setIsLastRow(i == captions.size() - 1);
        kit::Label *value = DeviceAuthorizedViewController::addInformationRowLabels(row, captions.at(i), 17, 200);
        value->setText(values.at(i));
        valueLabels_.append(value);
    }

    // With three rows the button's top is 66 + 3 × 44 + 30 = 228.
    telePhoneButton_ = new kit::Button(QRectF(10, RowsTop + captions.size() * RowHeight + 30, 300, 46), wrapContentView);
    telePhoneButton_->setBackgroundImage(kit::Image::imageNamed(u"bluebutton_290"_s));
    telePhoneButton_->setBackgroundImage(kit::Image::imageNamed(u"bluebutton_290_hl"_s), kit::ControlState::Highlighted);
    telePhoneButton_->setTitleColor(Qt::white);
    telePhoneButton_->titleLabel()->setFont(kit::systemFont(18));
    telePhoneButton_->setTitle(DeviceAuthorizedViewController::hotlineButtonTitle());
    telePhoneButton_->addTarget(this, &DeviceAuthorizedSuccessViewController::telePhoneAction);

    navigationBarView_ = DeviceAuthorizedViewController::addInformationBar(this, wrapContentView, [this] { backButtonClicked(); },
                                                                           [this] { logoutAction(); });
}

void DeviceAuthorizedSuccessViewController::logoutAction()
{
    auto *alert = new kit::AlertView(u"退出当前账号"_s, QString(), this, u"取消"_s, {u"确定"_s});
    alert->setTag(AlertLogout);
    alert->show();
}

void DeviceAuthorizedSuccessViewController::backButtonClicked()
{
    // The flag is set before mainToRoot, so it is already in place when the root screen is shown
    // again.
    AppFlags::shared().setIsNeedBindDevice(true);
    Shell::current().mainToRoot();
}

void DeviceAuthorizedSuccessViewController::telePhoneAction(kit::Button *)
{
    callServiceHotlineOrShowIt();
}

void DeviceAuthorizedSuccessViewController::clickedButtonAtIndex(kit::AlertView *alertView, int buttonIndex)
{
    // Any button but cancel confirms; an alert with any other tag is ignored.
    if (alertView->tag() == AlertLogout && buttonIndex != alertView->cancelButtonIndex()) {
        StaffSession::logOut();
        // The session is cleared first; then login is presented and the home stack popped.
        Shell::current().presentLoginAndPopMainToRoot(this);
    }
}
