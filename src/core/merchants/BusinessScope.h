#pragma once
// One entry of the business-scope list (mch_service_list), of the MCC group list
// (merchant_mcc_group) or of the MCC list (merchant_mcc_info and its search).
#include "platform/KeyedArchive.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <memory>

class BusinessScope : public kit::ModelOf<BusinessScope> {
    Q_GADGET
    Q_PROPERTY(int scopeId READ scopeId WRITE setScopeId)
    Q_PROPERTY(QString codeId READ codeId WRITE setCodeId)
    Q_PROPERTY(QString name READ name WRITE setName)
public:
    using Ptr = std::shared_ptr<BusinessScope>;
    using List = QList<Ptr>;

    // Which list a reply element belongs to, and so which keys fill the entry:
    //   ServiceScope  scopeId = serviceId, name = serviceName (codeId stays empty)
    //   MccGroup      scopeId = id, codeId = code (text), name = type
    //   Mcc           scopeId = code (its integer value), codeId = code as text, name = descr
    enum class Source { ServiceScope, MccGroup, Mcc };

    // The numeric id of the entry (an MCC list entry's code as a number).
    int scopeId() const { return scopeId_; }
    void setScopeId(int v) { scopeId_ = v; }
    // The code text: an MCC group's code, or an MCC entry's code exactly as the server gave it
    // ("0742" keeps its leading zero, which scopeId loses). Empty for business scopes. Screens
    // store this text, never scopeId, as the record's code.
    QString codeId() const { return codeId_; }
    void setCodeId(const QString &v) { codeId_ = v; }
    // The text shown in the list.
    QString name() const { return name_; }
    void setName(const QString &v) { name_ = v; }

    // The entries of a reply's `result` list, in order; elements that are not objects are skipped.
    static List parseBusinessScopes(const QJsonArray &items, Source source);
    static Ptr fromReplyItem(const QJsonObject &item, Source source);

    // The text of an MCC code as the server gave it. A code sent as a JSON number has lost its
    // leading zeros; MCCs are four digits, so a whole number from 0 to 9999 is written with four.
    static QString mccCodeText(const QJsonValue &value);

private:
    int scopeId_ = 0;
    QString codeId_;
    QString name_;
};
