#pragma once
// The two reference lists of the settlement side of an application, as a screen holds them: the
// banks a merchant may settle to (bank_list) and the settlement choices, a cycle of working days
// with its rate (rate_and_settle_list).
//
// A list is taken from the holder when it is set, else from the object cache (300 s per entry),
// else from the business server. A fetched bank list is also archived to banklist.plist in the
// documents folder, where the screens of other subsystems read it; the holder itself never reads
// that file. Every fetch runs with the busy tip "数据加载中..." and takes the reply road: a refusal
// is shown, an expired session brings the login over the screen, any other failure shows the
// network tip, and the waiting operation does not run.
//
// A screen keeps one holder as a member; the holder's requests die with it, so a late reply never
// reaches a screen that is gone.
#include "core/LMRequest.h"
#include "core/merchants/Bank.h"
#include "core/merchants/SettlementCycleRate.h"

#include <QJsonArray>
#include <functional>
#include <optional>

namespace kit { class ViewController; }

class MerchantsInfo;

// One settlement choice as the screens hold it: a rate and the cycle it goes with.
struct SettlementChoice {
    int rateId = 0;
    QString rateName;
    int cyclesID = 0;
    QString cyclesName;

    static SettlementChoice fromEntry(const SettlementCycleRate &entry);
    // Whether the entry is this choice. Several choices may share a rate (with different cycles),
    // so the cycle is matched too.
    bool isEntry(const SettlementCycleRate &entry) const
    {
        return entry.rateId() == rateId && entry.cyclesID() == cyclesID;
    }
};

class SupportedBankLists {
public:
    // Object cache keys and the lifetime of both entries.
    static inline const QString CacheKeyBank = QStringLiteral("LocalCacheKeyBank");
    static inline const QString CacheKeyCycleRate = QStringLiteral("LocalCacheKeyCycleRate");
    static constexpr double CacheLifetimeSeconds = 300;

    // screen: the screen the tips, alerts and the login are shown for.
    explicit SupportedBankLists(kit::ViewController *screen) : screen_(screen) {}
    SupportedBankLists(const SupportedBankLists &) = delete;
    SupportedBankLists &operator=(const SupportedBankLists &) = delete;
    // Cancels the running fetches with their callbacks cleared.
    // Cancels what is still being fetched, and ends the busy tip that waited for it.
    ~SupportedBankLists();

    // The lists as held now (nullopt while unset; a set list may be empty).
    const std::optional<Bank::List> &supportedBankArray() const { return supportedBankArray_; }
    void setSupportedBankArray(const Bank::List &banks) { supportedBankArray_ = banks; }
    // Sets the list from banklist.plist in the documents folder, after copying the app package's
    // list there when the file is missing (the copy's outcome is logged). False, leaving the list
    // as it was, when no file could be read or it holds no bank.
    bool loadSupportedBanksFromDocuments();
    const std::optional<SettlementCycleRate::List> &cycleRateArray() const { return cycleRateArray_; }
    void setCycleRateArray(const SettlementCycleRate::List &rates) { cycleRateArray_ = rates; }

    // Makes sure the list is set, then runs block (may be empty). The block runs at once when the
    // list is held or cached, after a good reply otherwise, and never when the fetch failed.
    void setupBankArrayWithCompletionBlock(std::function<void()> block);
    void getSettlementRateArrayWithCompletionBlock(std::function<void()> block);

    // The settlement choices of a reply's result list, in order.
    static SettlementCycleRate::List parseSettlementRate(const QJsonArray &items);
    // Archives the banks to banklist.plist in the documents folder, atomically (a failed write
    // keeps the previous file). Logs the outcome.
    static bool saveBanklistDataToLocalWithArrary(const Bank::List &banks);

    // The supported bank of a card number (digits only, 1 to 30 of them): the card-BIN table's
    // bank for the number, matched by bank code against the held list, the last match winning.
    // Null for any other text, a number the table does not know, a bank the list does not offer,
    // or while the list is unset.
    Bank::Ptr getBankWithInSupportedBanksByCardNumber(const QString &cardNumber) const;
    // The last bank of the held list with the code, or null.
    Bank::Ptr bankWithCode(const QString &bankCode) const;

    // The choice a screen starts with: the record's stored settlement when the list offers it
    // (its rate with its cycle), else the offered entry of the stored rate, else the list's first
    // entry; nullopt for an empty list.
    static std::optional<SettlementChoice> startingSettlementChoice(const SettlementCycleRate::List &rates,
                                                                   const MerchantsInfo *record);

    // The fetches running now.
    int runningRequestCount() const { return int(runningRequests_.requests().size()); }

private:
    using ResultBlock = std::function<void(const QJsonObject &reply)>;
    void fetch(const QString &action, const QString &pageName, ResultBlock onSuccess);

    kit::ViewController *screen_;
    std::optional<Bank::List> supportedBankArray_;
    std::optional<SettlementCycleRate::List> cycleRateArray_;
    mutable LMNetworkTask runningRequests_;   // mutable: the group has no const accessor
};
