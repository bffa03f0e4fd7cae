#pragma once
// The region picker's city list: the cities of one province, by letter. Opened from the located
// row of the province list it starts with the section "自动定位", whose row leads to the located
// city's counties. A tapped city opens its county list.
#include "core/refdata/Region.h"
#include "onboarding/RegionListViewController.h"

#include <QList>
#include <optional>

class SelectCityViewController : public RegionListViewController {
    Q_OBJECT
public:
    explicit SelectCityViewController(QObject *parent = nullptr);

    const std::optional<Province> &currentSelectedProvince() const { return currentSelectedProvince_; }
    void setCurrentSelectedProvince(const Province &province) { currentSelectedProvince_ = province; }
    // The located city's name; null when the province was picked from its letter section.
    QString locationCity() const { return locationCity_; }
    void setLocationCity(const QString &name) { locationCity_ = name; }
    CountySelectedBlock countySelectedBlock() const { return countySelectedBlock_; }
    void setCountySelectedBlock(CountySelectedBlock block) { countySelectedBlock_ = std::move(block); }

    // "#" and the letters with a located city, else the letters alone.
    QStringList sectionTitles() const override { return sectionTitles_; }
    QStringList sectionIndexTitles() const { return sectionIndexTitles_; }
    const QList<QList<City>> &sectionedCities() const { return sectionedCities_; }
    // The city of the province named like the located city, if any.
    const std::optional<City> &temporaryCity() const { return temporaryCity_; }

protected:
    void viewDidLoad() override;

    QString listTitle() const override { return QStringLiteral("选择城市"); }
    QString cellIdentifier() const override { return QStringLiteral("CityCell"); }
    int rowCount(int section) const override { return entryCount(sectionedCities_, section); }
    QString rowText(const kit::IndexPath &path) const override;
    QString locatedRowText() const override { return locationCity_; }
    void rowSelected(const kit::IndexPath &path) override;

private:
    std::optional<Province> currentSelectedProvince_;
    QString locationCity_;
    CountySelectedBlock countySelectedBlock_;
    QStringList sectionTitles_;
    QStringList sectionIndexTitles_;
    QList<QList<City>> sectionedCities_;
    std::optional<City> temporaryCity_;
};
