#pragma once
// The readers of the performance replies, apart from the screens that show them: a month's
// ranking (trade_total_rank, performance_rank) and the staff member's own figures
// (user_performance). Each takes the reply as the reply road passed it.
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <memory>

// One ranking row, the reply's texts as they are (null members read as unset).
class rankingObj {
public:
    using Ptr = std::shared_ptr<rankingObj>;
    explicit rankingObj(const QJsonObject &dictionary);
    static Ptr objWithDictionary(const QJsonObject &dictionary) { return std::make_shared<rankingObj>(dictionary); }

    // The row's transaction total as the list shows it ("1,234,567"; "0" when not a number).
    QString amountText() const;
    // True when the row's marketStaffId is this member id (read as memberIdOf reads one).
    bool isMember(int memberId) const;

    QString realNameStr;
    QString proxyAreaId;
    QString sumAmount;
    QString marketStaffId;
    QString tranDate;
    QString merchant;
};

// A month's ranking: the note shown above the rows, and the rows in the server's order (entries
// that are not objects are left out).
struct RankingMonth {
    QString content;
    QList<rankingObj::Ptr> rows;
    static RankingMonth fromReply(const QJsonObject &reply);
};

// The staff member's figures as the performance page shows them. The result is a list by
// position: this month's entries, the share of staff surpassed, a date naming the month, the
// merchants in all, the transaction total; entries it leaves out count as null.
struct PerformanceFigures {
    bool hasFigure = false;   // without this month's entries the page shows none of them
    QString figure;           // this month's entries
    QString share;            // "35%"
    QString month;            // "3" for a date such as "2015-03-31"; empty when there is none
    bool dateGiven = false;   // a date came, whether or not it names a month
    QString dateText;         // the date as it came
    QString merchants;        // "1,234" ("0" when not a number)
    QString total;            // "1,234,567.5" ("0" when missing)
    static PerformanceFigures fromResult(const QJsonArray &result);
};
