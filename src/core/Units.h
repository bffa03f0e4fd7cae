#pragma once
// Units: the helpers the screens share (no state): photos made upright and small before they are
// stored or uploaded, watermarks, the fixed paths of the list files in the documents folder and of
// the folder of prospect and bank-card photos, the draft index look-ups, the reachability probes,
// the login request and the error label of the form rows.
#include "core/LMRequest.h"
#include "platform/Error.h"
#include "platform/Image.h"
#include "platform/KeyedArchive.h"

#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <type_traits>


// The outcome of searchMerchants2: the first entry with the key and its index, when found.
template <class T>
struct DraftSearchResult {
    bool found = false;
    std::shared_ptr<T> entry;
    int index = -1;
};

class Units {
public:
    // --- photos ---
    // The bitmap (W x H as stored) scaled down to fit `size` in its stored orientation, then turned
    // upright as `orientation` says: a sideways photo comes out with width and height exchanged.
    static QImage rotateAndCompressImage(const QImage &image, const QSizeF &size,
                                         kit::ImageOrientation orientation = kit::ImageOrientation::Up);
    // A new image of the photo's size with the overlay drawn stretched over the whole of it.
    static QImage addImageLogo(const QImage &photo, const QImage &overlay);
    // Scaled to fill size, aspect kept, cropped around the centre; null (and a console line
    // "could not scale image") when no image results.
    static QImage imageByScalingAndCropping(const QImage &image, const QSizeF &size);
    // A copy with the text drawn in red Georgia: its left end at half the width minus 5 points per
    // character, its baseline at half the height.
    static QImage addImageLogo(const QImage &image, const QString &text);

    // --- documents paths and folder ---
    static QString saveDraftDataToLocalPlistPath();          // Documents/draft.plist
    static QString savebanklistDataToLocalPlistPath();       // Documents/banklist.plist
    static QString saveBusinessScopeDataToLocalPlistPath();  // Documents/businessScope.plist
    static QString saveMyBusinessImageFolderPath();          // Documents/myBusinessPic
    // Copies the app package's businessScope.plist to the documents folder unless one is there.
    static void copyBusinessScopeDataToDocument();
    // Copies the app package's file of that name to target unless a file is there already. On
    // Failed, *error (when given) says why.
    enum class PackageCopy { AlreadyThere, Copied, Failed };
    static PackageCopy copyPackagedFileWhenMissing(const QString &name, const QString &target,
                                                   QString *error = nullptr);
    static void createMyBusinessImageFolderIfNecessary();
    // Writes the image as PNG to path, atomically. False on failure.
    static bool saveMyBusinessImage(const QImage &image, const QString &path);
    // Documents/myBusinessPic/<file name>, creating the folder first. Only the name's last
    // component is used, so the path never leaves the folder; empty for a name without one.
    static QString saveMyBusinessImageFolderPathWithImageBackString(const QString &fileName);

    // --- draft index (entries with account(): the record key "%d_%@") ---
    // True when draft.plist can be read and one of its entries has that account.
    static bool isExistDraftDataWithMerchantsAccount(const QString &key);
    template <class T>
    static bool searchMerchants(const QList<std::shared_ptr<T>> &entries, const QString &key)
    {
        return searchMerchants2(entries, key).found;
    }
    // The first entry, in list order, whose account equals the key, with its index.
    template <class T>
    static DraftSearchResult<T> searchMerchants2(const QList<std::shared_ptr<T>> &entries, const QString &key)
    {
        for (int i = 0; i < entries.size(); ++i)
            if (entries[i] && accountOf(*entries[i]) == key)
                return {true, entries[i], i};
        return {};
    }

    // --- reachability ---
    static bool IsEnable3G();    // the internet probe reports any connection
    static bool IsEnableWiFi();  // the local Wi-Fi probe reports a connection

    // --- login requests ---
    // (the parsed reply and a null error on completion; an empty object and the error on failure)
    using LoginResultBlock = std::function<void(const QJsonObject &reply, const kit::Error &error)>;
    // POST /Corvella-Miravo/login with params, not started yet.
    static LMRequest::Ptr loginRequestWithParams(const QVariantMap &params);
    // The same, started at once; returns the running request.
    static LMRequest::Ptr loginWithParams(const QVariantMap &params, LoginResultBlock resultBlock);
    // The same with account, password (its md5), clientType "ios" and clientVersion.
    static LMRequest::Ptr loginWithUserName(const QString &name, const QString &password, LoginResultBlock resultBlock);

    // --- text operations ---
    // The character at the 1-based index; the first for 0, the last past the end; null for an
    // empty text or a negative index.
    static QString getNSString(const QString &text, int index);
    static QStringList stringToArray(const QString &text);
    // The 0-based position of the last character equal to the one-character search text; 0 when
    // there is none or either text is empty.
    static int lastIndexofsubStringInString(const QString &text, const QString &searchText);
    // The decimal number of the text multiplied by 100, as exact decimal text ("12.5" -> "1250");
    // empty when the text is not a decimal number.
    static QString decimalNumberFromString(const QString &text);

private:
    template <class T>
    static QString accountOf(const T &entry)
    {
        if constexpr (std::is_base_of_v<kit::Model, T>)
            return entry.value(QStringLiteral("account")).toString();
        else
            return entry.account();
    }
};
