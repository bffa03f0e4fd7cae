/*
 * Holds the bank list and the settlement rate list and fills each on demand. serveHeldOrCached
 * answers from the held optional or from the object cache. Otherwise fetch sends an access-token
 * GET and keeps the request in runningRequests_ while a busy tip shows. A reply that gets through
 * replyRoad goes to a handler that stores the list, caches it and then runs the caller's block.
 * The bank list is also archived to file, and the card and code lookups read only the held list;
 * startingSettlementChoice works apart from the holder and picks an initial rate-and-cycle pair.
 */
#include "onboarding/bank/SupportedBankLists.h"

#include "core/AccountInfo.h"
#include "core/DictionaryAdditions.h"
#include "core/LogRedaction.h"
#include "core/ServerAddress.h"
#include "core/merchants/MerchantsInfo.h"
#include "core/Units.h"
#include "core/refdata/CardBin.h"
#include "platform/Log.h"
#include "platform/ObjectCache.h"
#include "ui/ReplyRoad.h"
#include "ui/Tips.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// The result list of a good reply; nullopt when result is missing or not a list.
std::optional<QJsonArray> resultList(const QJsonObject &reply)
{
    // A missing or non-array result becomes nullopt. The bank fetch reads that as no banks, and
    // the rate fetch reads it as a failed fetch.
    const QJsonValue result = reply.value("result"_L1);
    if (!result.isArray())
        return std::nullopt;
    return result.toArray();
}

// Serves the list from the holder or the object cache and runs the block; false when neither has
// it and it must be fetched.
template <class T>
bool serveHeldOrCached(std::optional<QList<std::shared_ptr<T>>> &held, const QString &cacheKey,
                       const std::function<void()> &run)
{
    // The cache is read only while the holder is unset; a held list, even an empty one, is served
    // as it is.
    if (!held) {
        // An entry that cannot be read counts as none.
        (void)T::ensureRegistered();
        const QVariant cached = kit::ObjectCache::sharedCache().objectForKey(cacheKey);
        if (!cached.isValid() || !cached.canConvert<kit::ModelList>())
            return false;
        QList<std::shared_ptr<T>> list;
        // Models that are not of type T are dropped. A cached list holding none of them is
        // therefore held as an empty list, and no fetch follows.
        for (const kit::ModelPtr &model : cached.value<kit::ModelList>())
            if (auto entry = std::dynamic_pointer_cast<T>(model))
                list.append(entry);
        held = list;
    }
    run();
    return true;
}

// An empty std::function becomes a no-op, so the reply handlers can call run unconditionally;
// calling an empty std::function would throw std::bad_function_call.
std::function<void()> orNothing(std::function<void()> block)
{
    return block ? block : [] {};
}

} // namespace

SupportedBankLists::~SupportedBankLists()
{
    // A fetch ends only by its reply, which a cancelled fetch never gets: its tip goes here.
    if (!runningRequests_.requests().isEmpty())
        Tips::hideShowingTip();
}

void SupportedBankLists::fetch(const QString &action, const QString &pageName, ResultBlock onSuccess)
{
    LMRequest::Ptr request = LMRequest::requestWithURL(
        ServerAddress::action(action),
        QVariantMap{{u"access_token"_s, AccountInfo::sharedAccountInfo()->accessToken()}}, u"GET"_s);
    request->setRequestPageName(pageName);
    Tips::showTipWithImage(QImage(), u"数据加载中..."_s, TipIntervalUntilHidden);
    // runningRequests_ holds the shared pointer that keeps the request alive. The callback
    // captures only the raw pointer and uses it to find and remove that entry.
    runningRequests_.requests().append(request);
    LMRequest *raw = request.get();
    request->startWithReplyBlock([this, raw, onSuccess = std::move(onSuccess)](const QJsonObject &reply,
                                                                                const kit::Error &error) {
        runningRequests_.requests().removeIf([raw](const LMRequest::Ptr &r) { return r.get() == raw; });
        if (readServerReply(reply, error).refused())
            KIT_LOG_INFO("%1失败,%2", raw->requestPageName(), redact::json(reply));
        // When replyRoad reports a failure, onSuccess never runs, so the held list stays as it was
        // and the caller's block is dropped.
        if (!replyRoad(screen_, reply, error))
            return;
        onSuccess(reply);
    });
}

void SupportedBankLists::setupBankArrayWithCompletionBlock(std::function<void()> block)
{
    const std::function<void()> run = orNothing(std::move(block));
    if (serveHeldOrCached(supportedBankArray_, CacheKeyBank, run))
        return;
    fetch(u"bank_list"_s, u"请求支持的银行列表"_s, [this, run](const QJsonObject &reply) {
        const std::optional<QJsonArray> items = resultList(reply);
        const Bank::List banks = items ? Bank::parseBanksFromRawArray(*items) : Bank::List();
        // A reply without banks is a fault of the server, not a new list: the archived file and the
        // cached list stay as they are, and the operation waits for a good reply.
        if (banks.isEmpty()) {
            KIT_LOG_WARN("bank_list answered without banks: %1", redact::json(reply));
            Tips::showNetworkErrorTip();
            return;
        }
        // The holder, the archive and the cache are all updated before run, so the block sees the
        // new list. A failed archive write is only logged and does not stop the rest.
        supportedBankArray_ = banks;
        saveBanklistDataToLocalWithArrary(banks);
        kit::ObjectCache::sharedCache().setObject(kit::KeyedArchiver::toModelList(banks), CacheKeyBank,
                                                  CacheLifetimeSeconds);
        run();
    });
}

void SupportedBankLists::getSettlementRateArrayWithCompletionBlock(std::function<void()> block)
{
    const std::function<void()> run = orNothing(std::move(block));
    if (serveHeldOrCached(cycleRateArray_, CacheKeyCycleRate, run))
        return;
    fetch(u"rate_and_settle_list"_s, u"请求结算费率列表"_s, [this, run](const QJsonObject &reply) {
        KIT_LOG_DEBUG("responseDic %1", redact::json(reply));
        const std::optional<QJsonArray> items = resultList(reply);
        // A result that is not a list tells nothing about the choices: it is a failed fetch.
        if (!items) {
            Tips::showNetworkErrorTip();
            return;
        }
        // Unlike the bank list, an empty rate list is accepted, held and cached.
        const SettlementCycleRate::List rates = parseSettlementRate(*items);
        cycleRateArray_ = rates;
        kit::ObjectCache::sharedCache().setObject(kit::KeyedArchiver::toModelList(rates), CacheKeyCycleRate,
                                                  CacheLifetimeSeconds);
        run();
    });
}

SettlementCycleRate::List SupportedBankLists::parseSettlementRate(const QJsonArray &items)
{
    return SettlementCycleRate::parseSettlementCycleRates(items);
}

bool SupportedBankLists::loadSupportedBanksFromDocuments()
{
    const QString path = Units::savebanklistDataToLocalPlistPath();
    QString error;
    // The packaged list is copied only when no file is at the path. After a failed copy the read
    // below still runs and decides the result.
    switch (Units::copyPackagedFileWhenMissing(u"banklist.plist"_s, path, &error)) {
    case Units::PackageCopy::Copied: KIT_LOG_INFO("拷贝银行列表成功"); break;
    case Units::PackageCopy::Failed: KIT_LOG_ERROR("拷贝银行列表失败,%1", error); break;
    case Units::PackageCopy::AlreadyThere: break;
    }
    const auto banks = kit::KeyedArchiver::unarchiveListWithFile<Bank>(path);
    if (!banks || banks->isEmpty())
        return false;
    supportedBankArray_ = *banks;
    return true;
}

bool SupportedBankLists::saveBanklistDataToLocalWithArrary(const Bank::List &banks)
{
    const QString path = Units::savebanklistDataToLocalPlistPath();
    const bool saved = kit::KeyedArchiver::archiveRootObject(kit::KeyedArchiver::toModelList(banks), path);
    if (saved)
        KIT_LOG_INFO("成功保存文件%1", path);
    else
        KIT_LOG_WARN("保存文件失败%1", path);
    return saved;
}

Bank::Ptr SupportedBankLists::getBankWithInSupportedBanksByCardNumber(const QString &cardNumber) const
{
    // The anchored pattern accepts 1 to 30 ASCII digits only. So 1234 5678 with a space, or an
    // empty string, returns null before the card-BIN table is consulted.
    static const QRegularExpression digits(u"^[0-9]{1,30}$"_s);
    if (cardNumber.isNull() || !digits.match(cardNumber).hasMatch())
        return nullptr;
    const std::shared_ptr<CardBin> entry = CardBin::cardBinFromCardNumber(cardNumber);
    if (!entry)
        return nullptr;
    return bankWithCode(entry->bankCode());
}

Bank::Ptr SupportedBankLists::bankWithCode(const QString &bankCode) const
{
    if (!supportedBankArray_)
        return nullptr;
    // The scan runs from the end, so when two held banks share a code the later one is returned.
    for (auto it = supportedBankArray_->crbegin(); it != supportedBankArray_->crend(); ++it)
        if ((*it)->bankCode() == bankCode)
            return *it;
    return nullptr;
}

SettlementChoice SettlementChoice::fromEntry(const SettlementCycleRate &entry)
{
    return {entry.rateId(), entry.name(), entry.cyclesID(), entry.cyclesName()};
}

std::optional<SettlementChoice> SupportedBankLists::startingSettlementChoice(const SettlementCycleRate::List &rates,
                                                                             const MerchantsInfo *record)
{
    if (rates.isEmpty())
        return std::nullopt;
    // Example: stored rate 3 with cycle 2, against offered pairs (3,1) and (3,5), has no exact
    // match. The second reverse scan then returns (3,5), the last offered pair of that rate.
    if (record) {
        const SettlementChoice stored{record->settlementRate().toInt(), record->settlementRateName(),
                                      record->settlementCycle().toInt(), record->settlementCycleName()};
        // An exact rate-and-cycle match returns the stored choice, names included, rather than the
        // entry's own names.
        for (auto it = rates.crbegin(); it != rates.crend(); ++it)
            if (stored.isEntry(**it))
                return stored;
        // The stored rate is still offered, but not with the stored cycle: take the offered pair,
        // so that what is shown as chosen is what gets saved.
        for (auto it = rates.crbegin(); it != rates.crend(); ++it)
            if ((*it)->rateId() == stored.rateId)
                return SettlementChoice::fromEntry(**it);
    }
    // Reached with no record, or when the stored rate is not offered at all.
    return SettlementChoice::fromEntry(*rates.first());
}
