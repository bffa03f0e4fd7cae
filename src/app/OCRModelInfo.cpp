/*
 * Keeps one shared record of the last identity-card recognition. A mutex guards it, and it is made
 * on the first request. The first creation also registers a sandbox reset hook that drops the
 * record, so the next request builds an empty one. The parse method copies six string keys of a
 * result into the fields.
 */
#include "app/OCRModelInfo.h"
#include "core/DictionaryAdditions.h"
#include "platform/Sandbox.h"

#include <QMutex>
#include <memory>

namespace {
QMutex sharedMutex;
std::unique_ptr<OCRModelInfo> shared;
} // namespace

OCRModelInfo &OCRModelInfo::sharedOCRDataInfo()
{
    QMutexLocker lock(&sharedMutex);
    if (!shared) {
        // The function-local static makes the hook register only once, even when the record is
        // rebuilt after a reset.
        static const bool hooked = [] {
            kit::Sandbox::addResetHook([] {
                // Takes the same mutex as the accessor, so a reset cannot drop the record while it
                // is being created.
                QMutexLocker lock(&sharedMutex);
                shared.reset();
            });
            return true;
        }();
        (void)hooked;
        shared = std::make_unique<OCRModelInfo>();
    }
    return *shared;
}

void OCRModelInfo::parseInfoWithInfoDictionary(const QJsonObject *info)
{
    if (!info)
        return;
    userNameStr_ = stringValueForKey(*info, u"name");
    userSexStr_ = stringValueForKey(*info, u"sex");
    userNationStr_ = stringValueForKey(*info, u"nation");
    userBirthDayStr_ = stringValueForKey(*info, u"birthday");
    userAddressStr_ = stringValueForKey(*info, u"address");
    userIdCardNumberStr_ = stringValueForKey(*info, u"cardId");
}

void OCRModelInfo::setClearData()
{
    userNameStr_ = userSexStr_ = userNationStr_ = userBirthDayStr_ = userAddressStr_ = userIdCardNumberStr_ = QString(QLatin1String(""));
}
