/*
 * Builds the city sections from the chosen province before the shared list setup runs. A tap
 * pushes the county list for that city and hands down the picker's county block unchanged.
 */
#include "onboarding/SelectCityViewController.h"

#include "onboarding/SelectCountyViewController.h"

SelectCityViewController::SelectCityViewController(QObject *parent)
    : RegionListViewController(parent)
{
}

void SelectCityViewController::viewDidLoad()
{
    if (currentSelectedProvince_)
        sectionIndexTitles_ = currentSelectedProvince_->citySectionIndexTitles();
    // The section titles are the index letters, plus the located title in front when a located
    // city was given. The loop then builds one city list per title, so a section number indexes
    // sectionedCities_ directly.
    sectionTitles_ = sectionIndexTitles_;
    if (!locationCity_.isNull())
        sectionTitles_.prepend(LocatedSectionTitle);
    sectionedCities_.clear();
    for (const QString &letter : std::as_const(sectionTitles_))
        sectionedCities_.append(currentSelectedProvince_ ? currentSelectedProvince_->citiesWithFirstLetter(letter) : QList<City>());
    if (!locationCity_.isNull())
        temporaryCity_ = entryNamed(sectionedCities_, locationCity_);

    // The shared setup runs only after the sections it shows are built.
    RegionListViewController::viewDidLoad();
}

QString SelectCityViewController::rowText(const kit::IndexPath &path) const
{
    const City *city = entryAt(sectionedCities_, path);
    return city ? city->name() : QString();
}

void SelectCityViewController::rowSelected(const kit::IndexPath &path)
{
    // The located row is matched by name, not by the entry at its index path.
    const City *city = isLocatedSection(path.section) ? (temporaryCity_ ? &*temporaryCity_ : nullptr)
                                                      : entryAt(sectionedCities_, path);
    if (!city)
        return;   // a located city the store does not know leaves its row inert
    auto *counties = new SelectCountyViewController;
    counties->setCurrentSelectCity(*city);
    counties->setCountySelectedBlock(countySelectedBlock_);
    pushList(counties);
}
