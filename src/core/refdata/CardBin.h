#pragma once
// The card-BIN table: banks with the BIN prefixes of their cards, in a fixed order. A card
// number's bank is the first entry, in table order, one of whose BINs begins the number (table
// order wins over prefix length). The table ships in the app package as cardBin.plist, a keyed
// archive of the entry list, and is loaded at the first lookup of the process.
#include "platform/KeyedArchive.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class CardBin : public kit::ModelOf<CardBin> {
    Q_GADGET
    Q_PROPERTY(QString bankName READ bankName WRITE setBankName)
    Q_PROPERTY(QString bankCode READ bankCode WRITE setBankCode)
    Q_PROPERTY(QStringList binNumbers READ binNumbers WRITE setBinNumbers)

public:
    QString bankName() const { return bankName_; }
    void setBankName(const QString &v) { bankName_ = v; }
    QString bankCode() const { return bankCode_; }
    void setBankCode(const QString &v) { bankCode_ = v; }
    // The BIN prefixes of the bank's cards, in table order.
    QStringList binNumbers() const { return binNumbers_; }
    void setBinNumbers(const QStringList &v) { binNumbers_ = v; }

    // The entry of a card number (digits), or null when none matches or no table can be read.
    // A table that cannot be read yet is tried again at the next lookup; once read it is kept.
    static std::shared_ptr<CardBin> cardBinFromCardNumber(const QString &cardNumber);

    // The table read from the package's cardBin.plist; nullopt when it cannot be read.
    static std::optional<QList<std::shared_ptr<CardBin>>> loadCardBin();

    // True when one of the entry's BINs is a prefix of the number.
    bool matchCardNumber(const QString &cardNumber) const;

    // The table builder: reads the package's data/card_bin.json (an array of {bankName, bankCode,
    // binNum}, binNum being BINs separated by ";") and writes cardBin.plist to the documents
    // folder. Only parts longer than two characters are kept as BINs.
    static bool parseFromJson();
    // The same from a given file to a given table file (used to build the package's table).
    static bool parseFromJson(const QString &jsonPath, const QString &tablePath, QString *error = nullptr);

private:
    QString bankName_;
    QString bankCode_;
    QStringList binNumbers_;
};
