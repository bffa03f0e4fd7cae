#pragma once
// One supported bank of the bank_list reply; stored with the bank list.
#include "platform/KeyedArchive.h"

#include <QJsonArray>
#include <QList>
#include <QString>
#include <memory>

class Bank : public kit::ModelOf<Bank> {
    Q_GADGET
    Q_PROPERTY(QString bankCode READ bankCode WRITE setBankCode)
    Q_PROPERTY(QString name READ name WRITE setName)
    Q_PROPERTY(int sortRank READ sortRank WRITE setSortRank)
public:
    using Ptr = std::shared_ptr<Bank>;
    using List = QList<Ptr>;

    // The bank code, matched against the card-BIN table's bank code.
    QString bankCode() const { return bankCode_; }
    void setBankCode(const QString &v) { bankCode_ = v; }
    QString name() const { return name_; }
    void setName(const QString &v) { name_ = v; }
    // The group rank the bank picker groups by.
    int sortRank() const { return sortRank_; }
    void setSortRank(int v) { sortRank_ = v; }

    // One bank per element of the reply's `result` list, in the reply's order: bankCode from
    // bankCode, name from bankName, sortRank the decimal value of marketActivitySort (text or
    // number; 0 when missing or not a number). Elements that are not objects are skipped: they
    // would only make blank rows in the picker.
    static List parseBanksFromRawArray(const QJsonArray &items);

private:
    QString bankCode_;
    QString name_;
    int sortRank_ = 0;
};
