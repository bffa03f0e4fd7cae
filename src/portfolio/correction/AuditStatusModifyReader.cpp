// The card reader row of the correction form: the serial number is checked with the server and
// then bound to the merchant, or the merchant's reader is unbound.
#include "portfolio/correction/AuditStatusModifyViewController.h"

#include "core/AccountInfo.h"
#include "core/DictionaryAdditions.h"
#include "core/ServerAddress.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ProgressHUD.h"
#include "ui/Alerts.h"
#include "ui/ReplyRoad.h"
#include "ui/Shell.h"
#include "ui/Tips.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

constexpr int SerialLength = 12;

QString accessToken() { return AccountInfo::sharedAccountInfo()->accessToken(); }

void bottomToast(const QString &text) { kit::Toast::show(text, 3.0, kit::Toast::Position::Bottom); }

// A failure that is no answer of the server: transport, time-out, a short, non-JSON or malformed
// reply, or one without an integer code.
bool failedWithoutAnswer(const QJsonObject &reply, const kit::Error &error)
{
    return !readServerReply(reply, error).answered();
}

// A form post of a reader action with the session's token.
LMRequest::Ptr readerRequest(const QString &action, QVariantMap params, const QString &pageName)
{
    params.insert(u"access_token"_s, accessToken());
    LMRequest::Ptr request = LMRequest::requestWithURL(ServerAddress::action(action), params, u"POST"_s);
    if (request)
        request->setRequestPageName(pageName);
    return request;
}

// True when the server answered; otherwise the login comes over the form for an expired session,
// and anything else is told by `otherFailure`.
bool answered(kit::ViewController *form, const QJsonObject &reply, const kit::Error &error,
              const std::function<void()> &otherFailure)
{
    Tips::hideShowingTip();
    if (!failedWithoutAnswer(reply, error))
        return true;
    if (isSessionExpired(error))
        Shell::current().presentLogin(form);
    else
        otherFailure();
    return false;
}

QString replyText(const QJsonObject &reply)
{
    return QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Compact));
}

} // namespace

// The form no longer stands for the shared record (it has left, or the record was replaced): a
// late outcome of the reader must not be written anywhere.
bool AuditStatusModifyViewController::ownsSharedRecord() const
{
    return hasRecord_ && !left_ && MerchantsInfo::sharedMerchantsInfo() == record_;
}

void AuditStatusModifyViewController::dropReaderRequests()
{
    if (runningRequest_.isRunning())
        Tips::hideShowingTip();
    runningRequest_.cancel();
}

void AuditStatusModifyViewController::markSerialFailed()
{
    snNumberTextField_->setTextColor(Palette::errorRed());
}

void AuditStatusModifyViewController::updateNextStepButtonState()
{
    if (snNumberTextField_->text().size() == SerialLength) {
        hideKeyboard();
        addOrModifyBankNumberButton_->setEnabled(true);
    } else {
        addOrModifyBankNumberButton_->setEnabled(false);
    }
}

void AuditStatusModifyViewController::ModifySNNumberAction()
{
    if (addOrModifyBankNumberButton_->titleForState(kit::ControlState::Normal) == u"解绑"_s) {
        unbindSerialNumber();
        return;
    }
    const QString serial = snNumberTextField_->text();
    if (serial.size() != SerialLength) {
        bottomToast(u"请输入有效的Lumio号"_s);
        return;
    }
    hideKeyboard();
    if (runningRequest_.isRunning())
        return;
    checkSerialNumber(serial);
}

void AuditStatusModifyViewController::checkSerialNumber(const QString &serial)
{
    // The serial is one segment of the path: it cannot add segments or a query.
    LMRequest::Ptr request = readerRequest(u"sn_status/"_s + QString::fromLatin1(QUrl::toPercentEncoding(serial)), {},
                                           u"用户注册--验证SN号是否可用"_s);
    if (!request)
        return;
    runningRequest_.startWithReplyBlock(request, [this, serial](const QJsonObject &reply, const kit::Error &error) {
        if (!answered(this, reply, error, [] { showAlert(u"验证SN号出错"_s, u"连接失败,请检查你的网络设置"_s); })) {
            markSerialFailed();
            return;
        }
        if (readServerReply(reply).refused()) {
            showRefusalAlert(reply);
            markSerialFailed();
            return;
        }
        // The serial bound is the one just checked, whatever the field holds by now.
        BindSNLumioRequset(serial);
    });
}

void AuditStatusModifyViewController::BindSNLumioRequset(const QString &serial)
{
    LMRequest::Ptr request = readerRequest(u"bind_lumioSN"_s, {{u"lumioSN"_s, serial}, {u"merchantId"_s, record_->merchantId()}},
                                           u"绑定Lumio"_s);
    if (!request)
        return;
    runningRequest_.startWithReplyBlock(request, [this, serial](const QJsonObject &reply, const kit::Error &error) {
        if (!answered(this, reply, error, &Tips::showNetworkErrorTip)) {
            markSerialFailed();
            return;
        }
        if (readServerReply(reply).refused()) {
            markSerialFailed();
            KIT_LOG_WARN("绑定Lumio失败,%1", replyText(reply));
            bottomToast(u"绑定失败"_s);
            showRefusalAlert(reply);
            return;
        }
        if (!ownsSharedRecord())
            return;
        snNumberTextField_->setText(serial);
        snNumberTextField_->setTextColor(Palette::secondaryText());
        snNumberTextField_->setEnabled(false);
        bottomToast(u"绑定成功"_s);
        navigationBarView_->rightButton()->setEnabled(true);
        record_->setSnNumber(serial);
        serverCopy_.boundSerial = serial;
        // Bound on the server already: not a correction that leaving would drop.
        loadedSnapshot_.insert(u"snNumber"_s, serial);
        addOrModifyBankNumberButton_->setTitle(u"解绑"_s);
        addOrModifyBankNumberButton_->setEnabled(true);
        kit::NotificationCenter::defaultCenter().postNotificationName(ModifySNNumberNotification);
    });
}

void AuditStatusModifyViewController::unbindSerialNumber()
{
    QPointer<AuditStatusModifyViewController> self(this);
    QPointer<kit::AlertView> alert = kit::AlertView::show(QString(), u"解绑后，该Lumio可绑定其他商户。"_s, u"取消"_s,
                                                          {u"解绑"_s}, [self](int index) {
                                                              if (self && index == 1)
                                                                  self->unbindConfirmed();
                                                          });
    if (alert)
        alert->setTag(UnbindAlertTag);
}

void AuditStatusModifyViewController::unbindConfirmed()
{
    if (runningRequest_.isRunning() || left_)
        return;
    const QString serial = record_->snNumber();
    LMRequest::Ptr request = readerRequest(u"unbind_lumioSN"_s, {{u"lumioSN"_s, serial}, {u"merchantId"_s, record_->merchantId()}},
                                           u"解绑Lumio"_s);
    if (!request)
        return;
    runningRequest_.startWithReplyBlock(request, [this](const QJsonObject &reply, const kit::Error &error) {
        if (!answered(this, reply, error, &Tips::showNetworkErrorTip))
            return;
        if (readServerReply(reply).refused()) {
            KIT_LOG_WARN("解绑Lumio失败,%1", replyText(reply));
            bottomToast(u"解绑失败"_s);
            showRefusalAlert(reply);
            return;
        }
        if (!ownsSharedRecord())
            return;
        snNumberTextField_->setText(QString());
        snNumberTextField_->setEnabled(true);
        addOrModifyBankNumberButton_->setTitle(u"绑定"_s);
        addOrModifyBankNumberButton_->setEnabled(false);
        record_->setSnNumber(u""_s);
        serverCopy_.boundSerial.clear();
        loadedSnapshot_.insert(u"snNumber"_s, u""_s);
        bottomToast(u"解绑成功"_s);
        navigationBarView_->rightButton()->setEnabled(false);
        kit::NotificationCenter::defaultCenter().postNotificationName(ModifySNNumberNotification);
    });
}
