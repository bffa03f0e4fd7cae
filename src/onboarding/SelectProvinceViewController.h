#pragma once
// The region picker: the province list, first of three lists (provinces, cities, counties) over
// the region store, grouped by the first letter of each name's pinyin. It hands back the county
// the staff member picks and knows nothing of what the caller does with it.
//
//     SelectProvinceViewController::presentOver(this, [this](const County &county) { ... county.code() ... });
//
// A tapped county calls the block once, then the whole picker is dismissed; "取消" on any list
// dismisses it without calling the block.
//
// The list starts with the section "自动定位": one row with the province of the device's position,
// from the shared application record's located names, or else asked of the server
// (translate_lat_lon, which also stores the names in the record). Through it the located province
// and then the located city are one tap each. The request runs while the list is in sight only.
#include "core/merchants/CoordinateToCity.h"
#include "core/refdata/Region.h"
#include "onboarding/RegionListViewController.h"
#include "ui/ScreenRequest.h"

#include <QList>
#include <optional>

class SelectProvinceViewController : public RegionListViewController {
    Q_OBJECT
public:
    explicit SelectProvinceViewController(QObject *parent = nullptr);

    // Presents the picker over screen, modally, as the root of a navigation stack whose bar is
    // hidden; nothing while the screen presents another page. The county picked goes to chosen
    // while the screen is still there.
    static void presentOver(kit::ViewController *screen, CountySelectedBlock chosen);
    // The county's province, city and county names run together ("河南省郑州市金水区").
    static QString fullName(const County &county);

    CountySelectedBlock countySelectedBlock() const { return countySelectedBlock_; }
    void setCountySelectedBlock(CountySelectedBlock block) { countySelectedBlock_ = std::move(block); }

    // "#" followed by the province index letters.
    QStringList sectionTitles() const override { return sectionTitles_; }
    // The letters (A-Z) that have provinces.
    QStringList sectionIndexTitles() const { return sectionIndexTitles_; }
    // One list per entry of sectionTitles (the one of "#" is empty and not shown).
    const QList<QList<Province>> &sectionedProvinceArray() const { return sectionedProvinceArray_; }
    // The located row's text: the province name, empty while unknown, or "定位失败".
    QString selectCityButtonTitle() const { return selectCityButtonTitle_; }
    // The located city's name.
    QString citystr() const { return citystr_; }
    // The province of the list named like the located province, if any.
    const std::optional<Province> &temporaryprovince() const { return temporaryprovince_; }
    const ScreenRequest &runningRequest() const { return runningRequest_; }

    // Asks the server for the region of the device's latest position. On an answer with a region
    // the record's located names are set and the completion runs with it; a refusal or failure
    // shows "定位失败" in the located row. Nothing happens while a request runs.
    using CoordinateToCityBlock = std::function<void(const CoordinateToCity::Ptr &)>;
    void setupBusinessInfoTransformCoordinateToCityCodeWithCompletionBlock(CoordinateToCityBlock completion);

protected:
    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

    QString listTitle() const override { return QStringLiteral("选择省份"); }
    QString cellIdentifier() const override { return QStringLiteral("ProvinceCell"); }
    int rowCount(int section) const override;
    QString rowText(const kit::IndexPath &path) const override;
    QString locatedRowText() const override { return selectCityButtonTitle_; }
    void rowSelected(const kit::IndexPath &path) override;

private:
    void showLocationFailed();

    CountySelectedBlock countySelectedBlock_;
    QStringList sectionTitles_;
    QStringList sectionIndexTitles_;
    QList<QList<Province>> sectionedProvinceArray_;
    QString selectCityButtonTitle_;
    QString citystr_;
    std::optional<Province> temporaryprovince_;
    ScreenRequest runningRequest_{this};
};
