/*
 * Fills one county list per index letter of the chosen city. A tap hands a copy of the county to
 * the caller's block, at most once per picker, then dismisses the picker.
 */
#include "onboarding/SelectCountyViewController.h"

SelectCountyViewController::SelectCountyViewController(QObject *parent)
    : RegionListViewController(parent)
{
}

void SelectCountyViewController::viewDidLoad()
{
    // Without a city the index titles stay empty, so no sections are built.
    if (currentSelectCity_)
        sectionIndexTitles_ = currentSelectCity_->countySectionIndexTitles();
    sectionedCounty_.clear();
    for (const QString &letter : std::as_const(sectionIndexTitles_))
        sectionedCounty_.append(currentSelectCity_ ? currentSelectCity_->countiesWithFirstLetter(letter) : QList<County>());

    RegionListViewController::viewDidLoad();
}

QString SelectCountyViewController::rowText(const kit::IndexPath &path) const
{
    const County *county = entryAt(sectionedCounty_, path);
    return county ? county->name() : QString();
}

void SelectCountyViewController::rowSelected(const kit::IndexPath &path)
{
    const County *county = entryAt(sectionedCounty_, path);
    // One choice per picker: a second tap while the picker closes changes nothing.
    if (!county || chosen_)
        return;
    chosen_ = true;
    // Copied before the block runs, so the value handed on does not depend on the list still
    // holding it.
    const County picked = *county;
    if (countySelectedBlock_)
        countySelectedBlock_(picked);
    // Dismisses even when no block was set.
    dismiss();
}
