#pragma once
// The upload of one photo of the shared record as soon as it is taken (upload_merchant_file):
// the photo's upload state goes to 2 (sending), then 3 (sent, with the server path stored and the
// record saved) or 4 (failed). A refusal shows its alert, an expired session the login over the
// screen. The uploads in flight belong to their screen: when it goes they are cancelled and every
// photo still sending is marked failed.
#include "core/LMRequest.h"

#include <QList>
#include <functional>

namespace kit { class ViewController; }

class MerchantPhotoUpload {
public:
    // done(photoIndex, sent): after each outcome that reaches the screen.
    using Done = std::function<void(int photoIndex, bool sent)>;

    MerchantPhotoUpload(kit::ViewController *screen, Done done) : screen_(screen), done_(std::move(done)) {}
    ~MerchantPhotoUpload();
    MerchantPhotoUpload(const MerchantPhotoUpload &) = delete;
    MerchantPhotoUpload &operator=(const MerchantPhotoUpload &) = delete;

    // Whether the photo index is one the server takes on its own.
    static bool isUploadable(int photoIndex);
    // Starts the upload of the record's file of the photo index; false when it cannot start
    // (no record, an index the server does not take, no file).
    bool upload(int photoIndex);
    // Cancels every upload (nothing is called back) and marks each of indexes 0 to lastIndex that
    // is still sending as failed.
    void cancelAll(int lastIndex = 14);

    const QList<LMRequest::Ptr> &requests() const { return requests_; }

private:
    kit::ViewController *screen_;
    Done done_;
    QList<LMRequest::Ptr> requests_;
    int lastIndex_ = 14;
};
