/*
 * Keychain's three calls first reject empty arguments and a missing application or session bus,
 * then build one QtKeychain job each and hand it to run(). run() waits in a local event loop until
 * either the job's finished signal or a single-shot timer quits it. The job's handler copies its
 * result into a shared Outcome, so an Outcome still marked unfinished means the timer won and
 * becomes KeychainTimedOut. Any other QtKeychain error is mapped onto this domain's codes by
 * toError.
 */
#include "platform/Keychain.h"
#include "platform/Config.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <atomic>
#include <memory>
#include <qt6keychain/keychain.h>

namespace kit {
namespace {
// A value at or below zero means no time-out was set, so timeout() falls back to the setting or
// the default.
std::atomic<double> timeoutSeconds{-1.0};

struct Outcome {
    // Stays false when the timer quit the loop before the job answered.
    bool finished = false;
    QKeychain::Error code = QKeychain::NoError;
    QString message;
    QString text;
};

// Only the not-found message names `what` (the account); the others pass on QtKeychain's own error
// text.
Error toError(const Outcome &o, const QString &what)
{
    switch (o.code) {
    case QKeychain::EntryNotFound:
        return Error(KeychainErrorDomain, KeychainItemNotFound, QStringLiteral("no keychain item for %1").arg(what));
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
        return Error(KeychainErrorDomain, KeychainUnavailable,
                     QStringLiteral("the keychain is not available: %1").arg(o.message));
    default:
        return Error(KeychainErrorDomain, KeychainFailure, QStringLiteral("keychain failure: %1").arg(o.message));
    }
}

// Runs the job to its end or to the time-out. The job deletes itself once it finishes, even
// after a time-out, so a late answer from the keychain never reaches freed memory.
Outcome run(QKeychain::Job *job, bool readText)
{
    // Shared so the handler, which may run after a time-out once run() has returned, still writes
    // into live memory.
    auto outcome = std::make_shared<Outcome>();
    QEventLoop loop;
    // Becomes null when the loop is destroyed at the end of run(), so a late answer does not quit
    // a freed loop.
    QPointer<QEventLoop> guard(&loop);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);   // never fall back to a password file in clear
    // With the job as context object, the connection goes away when the job deletes itself. The
    // cast is only valid because readText is true only for a ReadPasswordJob.
    QObject::connect(job, &QKeychain::Job::finished, job, [outcome, guard, readText](QKeychain::Job *j) {
        outcome->finished = true;
        outcome->code = j->error();
        outcome->message = j->errorString();
        if (readText && j->error() == QKeychain::NoError)
            outcome->text = static_cast<QKeychain::ReadPasswordJob *>(j)->textData();
        if (guard)
            guard->quit();
    });
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    // Seconds to milliseconds, e.g. 5.0 gives 5000 and 0.5 gives 500.
    timer.start(int(Keychain::timeout() * 1000));
    job->start();
    // A job that finished inside start() has already set `finished`; entering the loop then would
    // wait for the full time-out.
    if (!outcome->finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return *outcome;
}

bool checkArguments(const QString &service, const QString &account, Error *error)
{
    if (!service.isEmpty() && !account.isEmpty())
        return true;
    if (error)
        *error = Error(KeychainErrorDomain, KeychainBadArguments, QStringLiteral("service and account are required"));
    return false;
}

// The keychain lives behind the session bus: without one there is nothing to ask.
bool checkAvailable(Error *error)
{
    QString why;
    // Jobs need a running application to deliver their signals.
    if (!QCoreApplication::instance())
        why = QStringLiteral("the keychain needs a running application");
    else if (!QDBusConnection::sessionBus().isConnected())
        why = QStringLiteral("no D-Bus session: %1").arg(QDBusConnection::sessionBus().lastError().message());
    if (why.isEmpty())
        return true;
    if (error)
        *error = Error(KeychainErrorDomain, KeychainUnavailable, QStringLiteral("the keychain is not available: ") + why);
    return false;
}

Error timedOut()
{
    return Error(KeychainErrorDomain, KeychainTimedOut, QStringLiteral("the keychain did not answer in time"));
}
} // namespace

std::optional<QString> Keychain::passwordForService(const QString &service, const QString &account, Error *error)
{
    if (!checkArguments(service, account, error) || !checkAvailable(error))
        return std::nullopt;
    auto *job = new QKeychain::ReadPasswordJob(service);
    job->setKey(account);
    const Outcome o = run(job, true);
    if (!o.finished) {
        if (error)
            *error = timedOut();
        return std::nullopt;
    }
    if (o.code != QKeychain::NoError) {
        if (error)
            *error = toError(o, account);
        return std::nullopt;
    }
    return o.text;
}

bool Keychain::setPassword(const QString &password, const QString &service, const QString &account, Error *error)
{
    if (!checkArguments(service, account, error) || !checkAvailable(error))
        return false;
    auto *job = new QKeychain::WritePasswordJob(service);
    job->setKey(account);
    job->setTextData(password);
    const Outcome o = run(job, false);
    if (!o.finished) {
        if (error)
            *error = timedOut();
        return false;
    }
    if (o.code != QKeychain::NoError) {
        if (error)
            *error = toError(o, account);
        return false;
    }
    return true;
}

bool Keychain::deletePassword(const QString &service, const QString &account, Error *error)
{
    if (!checkArguments(service, account, error) || !checkAvailable(error))
        return false;
    auto *job = new QKeychain::DeletePasswordJob(service);
    job->setKey(account);
    const Outcome o = run(job, false);
    if (!o.finished) {
        if (error)
            *error = timedOut();
        return false;
    }
    // A missing item counts as success, so deleting twice succeeds both times.
    if (o.code == QKeychain::NoError || o.code == QKeychain::EntryNotFound)
        return true;
    if (error)
        *error = toError(o, account);
    return false;
}

void Keychain::setTimeout(double seconds) { timeoutSeconds.store(seconds); }

double Keychain::timeout()
{
    const double set = timeoutSeconds.load();
    // setTimeout(0) or a negative value therefore restores the setting or the default.
    if (set > 0)
        return set;
    bool ok = false;
    const double configured = Config::value(QStringLiteral("keychain/timeout")).toDouble(&ok);
    // A setting that is missing, not a number, or not positive gives the 5-second default.
    return ok && configured > 0 ? configured : 5.0;
}

} // namespace kit
