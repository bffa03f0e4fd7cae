#pragma once
// One settlement rate with its cycle, from the rate_and_settle_list reply.
#include "platform/KeyedArchive.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <memory>

class SettlementCycleRate : public kit::ModelOf<SettlementCycleRate> {
    Q_GADGET
    Q_PROPERTY(int cyclesID READ cyclesID WRITE setCyclesID)
    Q_PROPERTY(QString cyclesName READ cyclesName WRITE setCyclesName)
    Q_PROPERTY(int rateId READ rateId WRITE setRateId)
    Q_PROPERTY(QString name READ name WRITE setName)
public:
    using Ptr = std::shared_ptr<SettlementCycleRate>;
    using List = QList<Ptr>;

    int cyclesID() const { return cyclesID_; }
    void setCyclesID(int v) { cyclesID_ = v; }
    // A number of working days, shown through cycleText.
    QString cyclesName() const { return cyclesName_; }
    void setCyclesName(const QString &v) { cyclesName_ = v; }
    int rateId() const { return rateId_; }
    void setRateId(int v) { rateId_ = v; }
    // The rate name (rateName in the reply).
    QString name() const { return name_; }
    void setName(const QString &v) { name_ = v; }

    // How a cycle's name reads on screen: "%1个工作日".
    static QString cycleText(const QString &cyclesName) { return QStringLiteral("%1个工作日").arg(cyclesName); }

    // One reply element: cyclesID and rateId are the decimal readings of their texts (numbers are
    // taken as they are), cyclesName from cyclesName, name from rateName.
    static Ptr fromReplyItem(const QJsonObject &item);
    // The elements of a reply list in order; elements that are not objects are skipped.
    static List parseSettlementCycleRates(const QJsonArray &items);

private:
    int cyclesID_ = 0;
    QString cyclesName_;
    int rateId_ = 0;
    QString name_;
};
