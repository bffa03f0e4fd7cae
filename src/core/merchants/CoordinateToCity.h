#pragma once
// The region the server gives for a position: the `result` of the translate_lat_lon reply.
#include "platform/KeyedArchive.h"

#include <QJsonValue>
#include <QString>
#include <memory>

class CoordinateToCity : public kit::ModelOf<CoordinateToCity> {
    Q_GADGET
    Q_PROPERTY(QString provCode READ provCode WRITE setProvCode)
    Q_PROPERTY(QString provName READ provName WRITE setProvName)
    Q_PROPERTY(QString cityCode READ cityCode WRITE setCityCode)
    Q_PROPERTY(QString cityName READ cityName WRITE setCityName)
    Q_PROPERTY(QString districtCode READ districtCode WRITE setDistrictCode)
    Q_PROPERTY(QString districtName READ districtName WRITE setDistrictName)
public:
    using Ptr = std::shared_ptr<CoordinateToCity>;

    QString provCode() const { return provCode_; }
    void setProvCode(const QString &v) { provCode_ = v; }
    QString provName() const { return provName_; }
    void setProvName(const QString &v) { provName_ = v; }
    QString cityCode() const { return cityCode_; }
    void setCityCode(const QString &v) { cityCode_ = v; }
    QString cityName() const { return cityName_; }
    void setCityName(const QString &v) { cityName_ = v; }
    // The county (district) code and name.
    QString districtCode() const { return districtCode_; }
    void setDistrictCode(const QString &v) { districtCode_ = v; }
    QString districtName() const { return districtName_; }
    void setDistrictName(const QString &v) { districtName_ = v; }

    // The region of a reply's `result`: each field from the key of its own name, read with the
    // string getter (a missing or null value gives the empty text). Null when `result` is not an
    // object (null, missing, a list, ...).
    static Ptr fromResult(const QJsonValue &result);

private:
    QString provCode_;
    QString provName_;
    QString cityCode_;
    QString cityName_;
    QString districtCode_;
    QString districtName_;
};
