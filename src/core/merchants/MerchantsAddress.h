#pragma once
// The business address of a merchant application, held by the application record
// (MerchantsInfo::merchantShopAddress) and shared by reference with the screens that edit it.
#include "platform/KeyedArchive.h"

#include <QString>
#include <memory>

class MerchantsAddress : public kit::ModelOf<MerchantsAddress> {
    Q_GADGET
    Q_PROPERTY(QString countyName READ countyName WRITE setCountyName)
    Q_PROPERTY(QString countyCode READ countyCode WRITE setCountyCode)
    Q_PROPERTY(QString detailAddress READ detailAddress WRITE setDetailAddress)
public:
    using Ptr = std::shared_ptr<MerchantsAddress>;

    // The region's full name: province, city and county names run together, as the region store
    // gives it for countyCode (County::getCountyFullNameByCode). Sent as businessRegionName.
    QString countyName() const { return countyName_; }
    void setCountyName(const QString &v) { countyName_ = v; }
    // The county code (businessRegionCode).
    QString countyCode() const { return countyCode_; }
    void setCountyCode(const QString &v) { countyCode_ = v; }
    // The street address (businessAddress).
    QString detailAddress() const { return detailAddress_; }
    void setDetailAddress(const QString &v) { detailAddress_ = v; }

private:
    QString countyName_;
    QString countyCode_;
    QString detailAddress_;
};
