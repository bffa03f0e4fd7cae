#pragma once
// DraftModel: one entry of the draft index, the list of merchant applications not yet submitted.
// A draft is an application record cached under its record key (MerchantsInfo) plus one entry
// here. The index is Documents/draft.plist (Units::saveDraftDataToLocalPlistPath), a keyed
// archive whose root is the list of entries in insertion order; a missing file is an empty index.
// Keys are unique: every writer looks an entry up by account before it adds one.
//
//     auto index = DraftModel::loadDraftIndex();          // nullopt: the file cannot be read
//     if (index && !Units::searchMerchants(*index, key)) {
//         index->prepend(DraftModel::entry(DraftModel::WaitingToBeModified, staffAccount, key));
//         DraftModel::saveDraftIndex(*index);
//     }
#include "platform/Error.h"
#include "platform/KeyedArchive.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>

class DraftModel : public kit::ModelOf<DraftModel> {
    Q_GADGET
    Q_PROPERTY(uint status READ status WRITE setStatus)
    Q_PROPERTY(QString operator READ operatorAccount WRITE setOperatorAccount)
    Q_PROPERTY(QString account READ account WRITE setAccount)
public:
    using Ptr = std::shared_ptr<DraftModel>;

    enum Status : uint {
        WaitingToBeModified = 1,    // "等待修改"
        WaitingToBeSubmitted = 2,   // "等待提交"
    };

    static Ptr entry(uint status, const QString &operatorAccount, const QString &account);

    uint status() const { return status_; }
    void setStatus(uint v) { status_ = v; }
    // The staff member who wrote the entry, as the session names them (AccountInfo::account);
    // archived under the name "operator".
    QString operatorAccount() const { return operator_; }
    void setOperatorAccount(const QString &v) { operator_ = v; }
    // The record key "<staff member id>_<merchant mobile>".
    QString account() const { return account_; }
    void setAccount(const QString &v) { account_ = v; }

    // The index as stored: an empty list when there is no file; nullopt (and the error) when the
    // file exists but cannot be read as a list of entries, so that a writer does not replace
    // entries it could not see.
    static std::optional<QList<Ptr>> loadDraftIndex(kit::Error *error = nullptr);
    // Writes the whole index, atomically: a failure leaves the previous file as it was.
    static bool saveDraftIndex(const QList<Ptr> &index, kit::Error *error = nullptr);

private:
    uint status_ = 0;
    QString operator_;
    QString account_;
};
