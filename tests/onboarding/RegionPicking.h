#pragma once
// Picks a province, a city and a county in the region picker presented over the window, row by
// row as a user taps them. False when the picker, a screen of it or a row is not there.
#include "onboarding/SelectCityViewController.h"
#include "onboarding/SelectCountyViewController.h"
#include "onboarding/SelectProvinceViewController.h"
#include "platform/ui/TestSurface.h"
#include "support/ScreenTest.h"

namespace test {

// The place of the row named `name` in sectioned rows, or an invalid path.
template <class T>
kit::IndexPath pathOfName(const QList<QList<T>> &sections, const QString &name)
{
    for (int section = 0; section < sections.size(); ++section)
        for (int row = 0; row < sections.at(section).size(); ++row)
            if (sections.at(section).at(row).name() == name)
                return {section, row};
    return {};
}

inline bool pickRegion(const QString &province, const QString &city, const QString &county)
{
    using kit::TestSurface;
    auto *picker = qobject_cast<kit::NavigationController *>(TestSurface::presentedViewController());
    if (!picker)
        return false;
    auto *provinces = qobject_cast<SelectProvinceViewController *>(picker->topViewController());
    if (!provinces || !TestSurface::selectRow(provinces->tableView(), pathOfName(provinces->sectionedProvinceArray(), province)))
        return false;
    ScreenTest::settle();
    auto *cities = qobject_cast<SelectCityViewController *>(picker->topViewController());
    if (!cities || !TestSurface::selectRow(cities->tableView(), pathOfName(cities->sectionedCities(), city)))
        return false;
    ScreenTest::settle();
    auto *counties = qobject_cast<SelectCountyViewController *>(picker->topViewController());
    return counties && TestSurface::selectRow(counties->tableView(), pathOfName(counties->sectionedCounty(), county));
}

} // namespace test
