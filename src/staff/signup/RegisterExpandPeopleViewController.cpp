/*
 * Defines the constructors of both step-1 verification pages. It also gives the certification page
 * its disappear behaviour: the running request and the countdown stop, which the sign-up page does
 * not do.
 */
#include "staff/signup/RegisterExpandPeopleViewController.h"
#include "staff/signup/CertifyValidationMSGViewController.h"

RegisterExpandPeopleViewController::RegisterExpandPeopleViewController(QObject *parent)
    : StaffVerifyCodePage(parent)
{
}

CertifyValidationMSGViewController::CertifyValidationMSGViewController(QObject *parent)
    : StaffVerifyCodePage(parent)
{
}

void CertifyValidationMSGViewController::viewWillDisappear(bool animated)
{
    // The base class handles the disappear first; only then are this page's request and countdown
    // stopped.
    StaffVerifyCodePage::viewWillDisappear(animated);
    cancelRunningRequest();
    stopCountdown();
}
