#pragma once
// The checks of a corrected application before it is sent again, and the photo completeness of a
// correction: pure functions of the record (and of which photos lie on the device).
#include "core/merchants/MerchantsInfo.h"

#include <QStringList>
#include <functional>

struct CorrectionCheck {
    // The first failure's message, shown as a toast; empty when every test passed.
    QString failure;
    // Titles of the rejected optional photos not taken again (they are sent as removed).
    QStringList rejectedPhotoTitles;
};

// Whether the local photo of a photo index (0 to 14) can be loaded.
using PhotoPresent = std::function<bool(int photoIndex)>;

// What the server holds of the application while it is corrected.
struct ServerCopy {
    // The reader bound to the merchant now ("" when none): the only serial a correction may send.
    QString boundSerial;
    // The registration numbers as the server sent them. One left as it came, and not rejected by
    // the audit, goes back unchecked: the server's forms of a number are not all the app's.
    QString businessLicenceCodeNumber;
    QString organizationCodeNumber;
    QString taxRegistrationCertificateNumber;
};

// The tests of "完成" in their fixed order, on the record as the form wrote it:
// - a merchant (type 2): shop name, each registration number that was changed or rejected (when
//   it is there or its photo lies here), the scope, then licence-or-lease; the rejected optional
//   merchant photos are listed;
// - both types: name, identity number, serial number (twelve characters, the one bound), business
//   region and address, settlement rate and cycle, bank region, card number, bank, branch, photos;
// - both types: the rejected photo with the staff member and supplementary photo are listed.
CorrectionCheck checkCorrection(const MerchantsInfo &record, bool isModifyPictureSuccess, const PhotoPresent &present,
                                const ServerCopy &server);

// Whether every photo of the type's set passed the audit (individual: keys 16, 17, 18, 19, 23, 36;
// any other type: also 20, 21, 22, 24, 25, 30, 31, 32, 33).
bool correctionPhotosPassed(const MerchantsInfo &record);
