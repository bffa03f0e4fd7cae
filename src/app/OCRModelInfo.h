#pragma once
// OCRModelInfo: the fields of the last identity-card recognition result, one shared instance.
#include <QJsonObject>
#include <QString>

class OCRModelInfo {
public:
    // The shared instance, made on first use; a new sandbox starts with an empty one.
    static OCRModelInfo &sharedOCRDataInfo();

    // Fills the six fields from a recognition result (name, sex, nation, birthday, address, cardId).
    // Does nothing for a missing result.
    void parseInfoWithInfoDictionary(const QJsonObject *info);
    void parseInfoWithInfoDictionary(const QJsonObject &info) { parseInfoWithInfoDictionary(&info); }
    // Sets all six fields to the empty string.
    void setClearData();

    QString userNameStr() const { return userNameStr_; }
    void setUserNameStr(const QString &v) { userNameStr_ = v; }
    QString userSexStr() const { return userSexStr_; }
    void setUserSexStr(const QString &v) { userSexStr_ = v; }
    QString userNationStr() const { return userNationStr_; }
    void setUserNationStr(const QString &v) { userNationStr_ = v; }
    QString userBirthDayStr() const { return userBirthDayStr_; }
    void setUserBirthDayStr(const QString &v) { userBirthDayStr_ = v; }
    QString userAddressStr() const { return userAddressStr_; }
    void setUserAddressStr(const QString &v) { userAddressStr_ = v; }
    QString userIdCardNumberStr() const { return userIdCardNumberStr_; }
    void setUserIdCardNumberStr(const QString &v) { userIdCardNumberStr_ = v; }

private:
    QString userNameStr_;
    QString userSexStr_;
    QString userNationStr_;
    QString userBirthDayStr_;
    QString userAddressStr_;
    QString userIdCardNumberStr_;
};
