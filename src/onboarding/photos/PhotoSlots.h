#pragma once
// The photo slots of a merchant application: which photo of the record each slot holds, its audit
// key, whether it is required, and the texts and images the photo screens show for it.
//
// A slot is numbered from 1 within the merchant type: a merchant (type 2) has 15, an individual
// business (any other type) 6 - the four personal photos, then the partners and supplementary
// photos (photo indexes 13 and 14).
#include <QString>
#include <QStringList>

class MerchantsInfo;

namespace PhotoSlots {

inline constexpr int MerchantType = 2;

bool isMerchant(int merchantType);
// 15 for a merchant, 6 for an individual business.
int slotCount(int merchantType);
// The record's photo index of a slot (1-based), or -1 outside 1 .. slotCount.
int photoIndex(int merchantType, int slot);
// The slot of a photo index, or 0 when the type has no slot for it.
int slotOfPhotoIndex(int merchantType, int photoIndex);
// The audit key of a photo index (0 to 14), or 0.
int auditKey(int photoIndex);

// Overview slot view texts and images, by photo index; the licence and lease labels follow
// hasBusinessLicense.
QString overviewLabel(int photoIndex, bool hasBusinessLicense);
QString overviewPlaceholder(int photoIndex);

// The photo step's titles, tips and strip images, one per slot.
QStringList stepTitles(int merchantType);
QStringList stepTips(int merchantType);
QStringList stripImages(int merchantType);
// The sample pager's page titles, images and subtitles, one per slot.
QStringList pagerTitles(int merchantType);
QStringList pagerImages(int merchantType);
QStringList pagerSubtitles(int merchantType);

// The upload form part name of a photo index that is uploaded on its own, else empty.
QString uploadImageName(int photoIndex);

// Whether a slot's photo must stand: slots 1 to 4 for both types and 10 to 13 of a merchant;
// of a merchant's licence (5) and lease (9) at least one.
bool isRequired(int merchantType, int slot);
// Complete when no required slot is missing and not both the licence and the lease are missing.
// missing(slot) tells whether a slot lacks its photo.
template <class Missing>
bool isComplete(int merchantType, Missing missing)
{
    const int count = slotCount(merchantType);
    for (int slot = 1; slot <= count; ++slot) {
        if (isRequired(merchantType, slot) && missing(slot))
            return false;
    }
    return !(isMerchant(merchantType) && missing(5) && missing(9));
}

// The slot's file in the record's photo folder (empty outside 1 .. 15 or without a folder).
QString slotFilePath(const MerchantsInfo &record, int slot);
// The slot's PNG twin: the path with its last three characters replaced by "png".
QString pngTwinPath(const QString &jpegPath);

} // namespace PhotoSlots
