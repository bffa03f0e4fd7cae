#pragma once
// Picks a bank in the supported-bank list presented over the window, tapping its row as a user
// does. False when no list is presented or the list does not offer the bank.
#include "onboarding/bank/SupportedBankListViewController.h"
#include "platform/ui/TestSurface.h"
#include "support/ScreenTest.h"

namespace test {

inline bool pickBank(const QString &code)
{
    auto *picker = qobject_cast<SupportedBankListViewController *>(kit::TestSurface::presentedViewController());
    if (!picker)
        return false;
    const QStringList keys = picker->sectionTitles();
    for (int section = 0; section < keys.size(); ++section) {
        const Bank::List banks = picker->banksOfSection(keys.at(section));
        for (int row = 0; row < banks.size(); ++row) {
            if (banks.at(row)->bankCode() != code)
                continue;
            const bool tapped = static_cast<bool>(kit::TestSurface::selectRow(picker->tableView(), {section, row}));
            ScreenTest::settle();
            return tapped;
        }
    }
    return false;
}

} // namespace test
