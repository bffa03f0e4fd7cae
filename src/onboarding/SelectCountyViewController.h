/*
 * Lists a city's counties by letter and ends the picker on the first accepted tap. The city is set
 * before the list loads, and viewDidLoad turns it into sections. The county block comes down
 * unchanged from the city list, and chosen_ blocks any later tap once a county was handed on.
 * Unlike the province and city lists, this list has no located section, so its section titles are
 * the index letters alone.
 */
#pragma once
// The region picker's county list: the counties of one city, by letter. A tapped county is handed
// to the caller's block, once, and the whole picker is then dismissed.
#include "core/refdata/Region.h"
#include "onboarding/RegionListViewController.h"

#include <QList>
#include <optional>

class SelectCountyViewController : public RegionListViewController {
    Q_OBJECT
public:
    explicit SelectCountyViewController(QObject *parent = nullptr);

    const std::optional<City> &currentSelectCity() const { return currentSelectCity_; }
    void setCurrentSelectCity(const City &city) { currentSelectCity_ = city; }
    CountySelectedBlock countySelectedBlock() const { return countySelectedBlock_; }
    void setCountySelectedBlock(CountySelectedBlock block) { countySelectedBlock_ = std::move(block); }

    // Same as the index titles: no located section here.
    QStringList sectionTitles() const override { return sectionIndexTitles_; }
    QStringList sectionIndexTitles() const { return sectionIndexTitles_; }
    const QList<QList<County>> &sectionedCounty() const { return sectionedCounty_; }

protected:
    void viewDidLoad() override;

    QString listTitle() const override { return QStringLiteral("选择县区"); }
    QString cellIdentifier() const override { return QStringLiteral("CountyCell"); }
    int rowCount(int section) const override { return entryCount(sectionedCounty_, section); }
    QString rowText(const kit::IndexPath &path) const override;
    void rowSelected(const kit::IndexPath &path) override;

private:
    std::optional<City> currentSelectCity_;
    CountySelectedBlock countySelectedBlock_;
    QStringList sectionIndexTitles_;
    QList<QList<County>> sectionedCounty_;
    // Set by the first accepted tap and never cleared.
    bool chosen_ = false;
};
