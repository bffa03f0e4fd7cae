/*
 * Uploads each photo of the shared record on its own and carries the server's reply into that
 * photo's upload state. upload() checks that the photo takes a standalone upload and that its
 * local file exists. It then marks the photo sending, keeps the request in requests_ and starts
 * it. The reply removes the request and sets the photo failed or sent, storing the server path and
 * saving the record on success. done_ hears every answered or failed outcome, and cancelAll(),
 * also run by the destructor, drops every request and turns still-sending photos failed.
 */
#include "onboarding/photos/MerchantPhotoUpload.h"

#include "core/PhotoUploadReply.h"
#include "core/ServerAddress.h"
#include "core/merchants/MerchantsInfo.h"
#include "onboarding/photos/PhotoSlots.h"
#include "ui/ReplyRoad.h"
#include "ui/Shell.h"

#include <QFile>
#include <QJsonValue>
#include <QPointer>

// Uses the range of the latest cancelAll() call, 14 unless changed, so the destructor marks the
// same indexes failed as the last explicit cancel.
MerchantPhotoUpload::~MerchantPhotoUpload() { cancelAll(lastIndex_); }

// Only rows of the slot table with a form part name qualify: index 0 gives "legalIdPositive" and
// true, index 5 gives an empty name and false.
bool MerchantPhotoUpload::isUploadable(int photoIndex) { return !PhotoSlots::uploadImageName(photoIndex).isEmpty(); }

bool MerchantPhotoUpload::upload(int photoIndex)
{
    auto record = MerchantsInfo::sharedMerchantsInfo();
    if (!record || !isUploadable(photoIndex))
        return false;
    const QString path = record->localImagePath(photoIndex);
    if (path.isEmpty() || !QFile::exists(path))
        return false;
    auto request = LMRequest::requestWithURL(ServerAddress::action(QStringLiteral("upload_merchant_file")),
                                             QVariantMap{{QStringLiteral("imageName"), PhotoSlots::uploadImageName(photoIndex)},
                                                         {QStringLiteral("mobile"), record->account()}},
                                             QStringLiteral("POST"));
    if (!request)
        return false;
    request->setUploadFile(path);
    // Set before the request starts, so a cancelAll() that runs while it is in flight finds the
    // photo sending and turns it failed.
    record->setImageUploadStatus(MerchantsUploadSending, photoIndex);
    requests_.append(request);
    // The reply block holds only a weak reference to its own request; lock() still finds it to
    // take out of requests_, unless cancelAll() already cleared the list.
    std::weak_ptr<LMRequest> weak = request;
    request->startWithReplyBlock([this, weak, photoIndex, record](const QJsonObject &reply, const kit::Error &error) {
        if (auto done = weak.lock())
            requests_.removeAll(done);
        // Only the branch that stores a server path sets this, so done_ reports false for all
        // three failure branches.
        bool sent = false;
        const PhotoUploadReply upload = readPhotoUploadReply(reply, error);
        if (!upload.read.answered()) {
            // Transport failures, time-outs and replies that are no envelope: the slot offers a retry.
            record->setImageUploadStatus(MerchantsUploadFailed, photoIndex);
            if (upload.read.expired())
                Shell::current().presentLogin(screen_);
        } else if (upload.read.refused()) {
            record->setImageUploadStatus(MerchantsUploadFailed, photoIndex);
            showRefusalAlert(upload.read);
        } else if (!upload.stored()) {
            // A success that names no stored photo has stored nothing the submission could send
            // (and would leave an earlier server path standing for the new photo): retry it.
            record->setImageUploadStatus(MerchantsUploadFailed, photoIndex);
        } else {
            record->setBackImagePath(photoIndex, upload.imagePath);
            record->setImageUploadStatus(MerchantsUploadSent, photoIndex);
            // The server path is what the submission sends for this photo: keep it with the record.
            record->saveToCache();
            sent = true;
        }
        if (done_)
            done_(photoIndex, sent);
    });
    return true;
}

void MerchantPhotoUpload::cancelAll(int lastIndex)
{
    lastIndex_ = lastIndex;
    // The loop walks a copy and requests_ is emptied first, so nothing done while cancelling can
    // change the list being walked.
    const auto running = requests_;
    requests_.clear();
    for (const auto &r : running)
        r->clearDelegatesAndCancel();
    if (auto record = MerchantsInfo::sharedMerchantsInfo()) {
        // Inclusive bound: lastIndex 14 checks indexes 0 through 14.
        for (int i = 0; i <= lastIndex; ++i) {
            if (record->imageUploadStatusForImage(i) == MerchantsUploadSending)
                record->setImageUploadStatus(MerchantsUploadFailed, i);
        }
    }
}
