/*
 * Provides the pieces both staff records share: per-slot titles and server image names, the
 * upload-state list with its property form, and file helpers that build, create, remove and write
 * paths inside the Documents photo folders. SessionTie captures the logged-in account when a
 * record is made, so that stillCurrent() can later tell whether the record still belongs to that
 * session.
 */
#include "staff/records/StaffRecordSupport.h"
#include "core/AccountInfo.h"
#include "platform/Error.h"
#include "platform/Image.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Sandbox.h"

#include <QDir>
#include <QFileInfo>

namespace {

struct SlotText {
    const char *title;
    const char *imageName;
};
// Indexed by slot; the last entry is the text record, which has no image name.
const SlotText kSlots[StaffUploadSlotCount] = {
    {"身份证正面照", "legalIdPositive"},
    {"身份证反面照", "legalIdNegative"},
    {"手持身份证照", "userAndIdentify"},
    {"文本资料", ""},
};

bool validSlot(int slot)
{
    return slot >= 0 && slot < StaffUploadSlotCount;
}

} // namespace

QString staffUploadSlotTitle(int slot)
{
    return validSlot(slot) ? QString::fromUtf8(kSlots[slot].title) : QString();
}

QString staffUploadSlotImageName(int slot)
{
    return validSlot(slot) ? QString::fromUtf8(kSlots[slot].imageName) : QString();
}

StaffUploadStates::StaffUploadStates()
    : states_(StaffUploadSlotCount, StaffUploadNotSent)
{
}

int StaffUploadStates::state(int slot) const
{
    // Out-of-range slots read 0, and writes to them are ignored.
    return validSlot(slot) ? states_.at(slot) : 0;
}

void StaffUploadStates::setState(int state, int slot)
{
    if (validSlot(slot))
        states_[slot] = state;
}

namespace staffrecords {

QVariantList StaffRecordBase::imageUploadStatusList() const
{
    QVariantList out;
    for (int state : states_.states())
        out.append(state);
    return out;
}

void StaffRecordBase::setImageUploadStatusList(const QVariantList &states)
{
    // All or nothing: the states are reset first. A list of the wrong length, or any entry that is
    // not a number between StaffUploadNotSent and StaffUploadFailed, leaves every slot at
    // StaffUploadNotSent.
    states_ = StaffUploadStates();
    if (states.size() != StaffUploadSlotCount)
        return;
    StaffUploadStates read;
    for (int slot = 0; slot < StaffUploadSlotCount; ++slot) {
        bool ok = false;
        const int state = states.at(slot).toInt(&ok);
        if (!ok || state < StaffUploadNotSent || state > StaffUploadFailed)
            return;
        read.setState(state, slot);
    }
    states_ = read;
}

void onSandboxReset(std::function<void()> hook)
{
    kit::Sandbox::addResetHook(std::move(hook));
}

QString folderPath(const QString &name)
{
    return kit::Paths::documents() + QLatin1Char('/') + name;
}

bool createFolder(const QString &folder, const char *createdText, const char *failedText)
{
    // An existing folder counts as success and is not logged; mkpath also makes missing parent
    // folders.
    if (QFileInfo(folder).isDir())
        return true;
    if (!QDir().mkpath(folder)) {
        KIT_LOG_ERROR(failedText, QStringLiteral("cannot create %1").arg(folder));
        return false;
    }
    KIT_LOG_VERBOSE(createdText);
    return true;
}

bool removeFolder(const QString &folder, const char *removedText, const char *failedText)
{
    // A missing folder counts as failure and is logged as an error.
    if (!QFileInfo(folder).isDir()) {
        KIT_LOG_ERROR(failedText, QStringLiteral("%1 does not exist").arg(folder));
        return false;
    }
    if (!QDir(folder).removeRecursively()) {
        KIT_LOG_ERROR(failedText, QStringLiteral("cannot remove %1").arg(folder));
        return false;
    }
    KIT_LOG_VERBOSE(removedText);
    return true;
}

bool savePng(const QImage &image, const QString &path, const QString &folder)
{
    kit::Error error;
    // Refused and logged as a failure: a null image, an empty path (as photoPath gives for a bad
    // name) or a path outside the given folder.
    if (image.isNull() || path.isEmpty() || !kit::Paths::isInside(folder, path)
        || !kit::Image::writePng(image, path, &error)) {
        KIT_LOG_ERROR("保存文件失败%1", path);
        return false;
    }
    KIT_LOG_VERBOSE("成功保存文件%1", path);
    return true;
}

QString photoPath(const QString &folder, const QString &fileName)
{
    // Only a single plain name is accepted: with fileName "a/b" the result is empty rather than a
    // nested path.
    if (fileName.isEmpty() || fileName == QLatin1String(".") || fileName == QLatin1String(".."))
        return {};
    for (const QChar c : fileName)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() == 0)
            return {};
    return folder + QLatin1Char('/') + fileName;
}

SessionTie::SessionTie()
{
    const AccountInfo::Ptr session = AccountInfo::sharedAccountInfo();
    session_ = session;
    memberId_ = session->memberId();
}

bool SessionTie::stillCurrent() const
{
    const AccountInfo::Ptr session = AccountInfo::sharedAccountInfo();
    // False once sharedAccountInfo() returns another object, the captured one has been destroyed
    // (lock gives null), or the member id has changed.
    return session_.lock() == session && session->memberId() == memberId_;
}

} // namespace staffrecords
