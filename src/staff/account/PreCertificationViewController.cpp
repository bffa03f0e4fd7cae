/*
 * Shows the opening page of real-name certification: a title, a text telling the staff member to
 * prepare their ID card and a bank card in their own name and listing the four steps, and a button
 * that starts them. The button pushes the phone verification step onto the navigation stack; the
 * bar's back action pops this page.
 */
#include "staff/account/PreCertificationViewController.h"

#include "platform/Image.h"
#include "platform/Log.h"
#include "platform/ui/Label.h"
#include "staff/signup/CertifyValidationMSGViewController.h"
#include "ui/WidgetLoading.h"

using namespace Qt::StringLiterals;

PreCertificationViewController::PreCertificationViewController(QObject *parent) : kit::ViewController(parent)
{
    setObjectName(u"PreCertificationViewController"_s);
}

void PreCertificationViewController::viewDidLoad()
{
    kit::View *root = view();
    const qreal w = root->width();
    const qreal h = root->height();
    // All content sits in this wrap view, which is also handed to the navigation bar setup.
    auto *wrapContentView = new kit::View(QRectF(0, 0, w, h), root);
    wrapContentView->setBackgroundColor(Palette::pageBackground());

    // Placed at y 64, below the 44-point navigation bar.
    auto *title = new kit::Label(QRectF(15, 64, 290, 30), wrapContentView);
    title->setFont(kit::boldSystemFont(17));
    title->setText(u"实名认证"_s);
    auto *body = new kit::Label(QRectF(15, 100, 290, 150), wrapContentView);
    body->setFont(kit::systemFont(15));
    // Zero lines lets the three-line text wrap freely within the 150-point-high label.
    body->setNumberOfLines(0);
    body->setTextColor(Palette::secondaryText());
    body->setText(u"请准备好您本人的二代身份证和一张本人名下的银行卡。\n"
                  "认证共四步：验证手机号码、拍摄身份证照片、填写身份证信息、填写银行卡信息。\n"
                  "资料提交后将由您所属的代理商审核。"_s);

    certificationButton_ = new kit::Button(QRectF(15, 270, 290, 44), wrapContentView);
    certificationButton_->setBackgroundImage(kit::Image::imageNamed(u"bluebutton_290"_s));
    certificationButton_->setBackgroundImage(kit::Image::imageNamed(u"bluebutton_290_hl"_s), kit::ControlState::Highlighted);
    certificationButton_->setTitle(u"开始认证"_s);
    certificationButton_->setTitleColor(Qt::white);
    certificationButton_->titleLabel()->setFont(kit::systemFont(18));
    certificationButton_->addTarget(this, &PreCertificationViewController::certificationAction);

    // Created after the content and placed over its top 44 points.
    navigationBarView_ = new ImitateNavigationBarView(QRectF(0, 0, w, 44), root);
    ScreenNavigationBar look;
    look.title = u"修改资料"_s;
    // Back pops only when the page is on a navigation stack.
    look.leftAction = [this] {
        if (kit::NavigationController *nav = navigationController())
            nav->popViewController(true);
    };
    setupScreenNavigationBar(navigationBarView_, root, wrapContentView, look, this);
}

void PreCertificationViewController::certificationAction(kit::Button *)
{
    openCertificationCodeStep();
}

void PreCertificationViewController::openCertificationCodeStep()
{
    // Each tap pushes a new verification screen.
    navigationController()->pushViewController(new CertifyValidationMSGViewController, true);
}
