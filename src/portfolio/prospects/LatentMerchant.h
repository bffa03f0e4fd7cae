#pragma once
// Prospects: merchants the staff member hopes to sign up later, kept on the business server with a
// follow-up status, an optional shop photo and dated remarks. The screens keep no copy on the
// device; they read the server's JSON objects through the records below and build their calls
// with the functions at the end.
#include "core/LMRequest.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>

// The follow-up status of a prospect: a number in replies, one character in requests.
enum class LatentMerchantStatus { GivenUp = 0, SignedUp = 1, ToContact = 2, FollowingUp = 3 };

namespace LatentMerchantStatusText {
// The name on the follow-up page and in its picker ("放弃跟进", "已开通", "待联系", "跟进中");
// empty for a value outside 0 to 3.
QString followUpName(int status);
// The name in the prospect list ("关闭" for 0); empty outside 0 to 3.
QString listName(int status);
// The picker's texts, in the order 3, 2, 1, 0.
QStringList pickerTexts();
// A picker text to its value as text ("跟进中" -> "3"); null for any other text.
QString valueOfPickerText(const QString &text);
} // namespace LatentMerchantStatusText

// One remark of a prospect.
struct LatentMerchantRemark {
    QString id;           // as the server sent it (number or text), sent back as it came
    QString remark;
    QString createTime;

    static LatentMerchantRemark fromJson(const QJsonObject &object);
    // The first 16 characters of createTime; a shorter time is shown whole.
    QString shownTime() const;
};

// One prospect. Missing keys and nulls read as empty text or 0.
struct LatentMerchant {
    int id = 0;
    QString mchName;
    QString phone;
    QString shopName;
    QString shopPIC;
    QString serviceType;
    QString merchantAddr;
    int status = 0;
    QString updateTime;
    QList<LatentMerchantRemark> remarks;

    static LatentMerchant fromJson(const QJsonObject &object);
    // The objects of a reply's array, in order; other elements are skipped.
    static QList<LatentMerchant> listFromJson(const QJsonValue &value);
    // Characters 6 to 16 of updateTime ("2015-03-09 14:05:59" -> "03-09 14:05"); a time too short
    // to hold them is shown whole.
    QString shownUpdateTime() const;
};

// The text of merchantAddr: the region's full name, a tab, the street address; "无" for a missing
// part, the empty text when both are missing.
namespace LatentMerchantAddress {
inline const QString Missing = QStringLiteral("无");
QString compose(const QString &region, const QString &street);
struct Parts {
    QString region;   // empty when none
    QString street;   // empty when none
};
Parts read(const QString &merchantAddr);
} // namespace LatentMerchantAddress

// The server calls. Each returns a request that is not started (null when it cannot be built).
namespace LatentMerchantRequests {
// GET latent_merchant_list
LMRequest::Ptr list();
// GET latent_merchant with the prospect's id
LMRequest::Ptr detail(int id);
// The fields of enter_latent_merchant.
struct Entry {
    QString mchName, phone, shopName, serviceType, merchantAddr, shopPIC, status, remark;
};
// POST enter_latent_merchant: a new prospect (status "3", with its first remark).
LMRequest::Ptr create(const Entry &entry);
// POST enter_latent_merchant: an existing prospect (no remark field).
LMRequest::Ptr update(int id, const Entry &entry);
// GET up_latent_mch_status
LMRequest::Ptr updateStatus(int id, const QString &status);
// GET add_latent_mch_remark
LMRequest::Ptr addRemark(int latentMerchantID, const QString &remark);
// GET del_latent_mch_remark with the remark's id as it came
LMRequest::Ptr deleteRemark(const QString &remarkId);
// POST upload_file (multipart: imageName "myBusinesspicture", the file as "image"), 60 s.
LMRequest::Ptr uploadShopPhoto(const QString &filePath);
} // namespace LatentMerchantRequests

// Where shop photos are kept and fetched.
namespace LatentMerchantPhotos {
// The settings key of the company's web site whose /img/ folder serves the photos.
inline const QString CompanySiteKey = QStringLiteral("web/companySite");
// The company's web site (the setting, by default the local server's image port).
QString companySite();
// "<site>/img/<server path>", every segment of the path percent-encoded; an empty URL for an
// empty path or one with "." or ".." segments.
QUrl downloadUrl(const QString &serverPath);
// The file in myBusinessPic that keeps the downloaded copy of a server path: the whole path made
// one encoded file name, so it never leaves the folder and two paths never share a file. Empty
// when no such name can be made.
QString localCopyPath(const QString &serverPath);
} // namespace LatentMerchantPhotos
