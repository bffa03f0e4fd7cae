#pragma once
// Helpers of the merchant record tests: a logged-in staff member, the build's region store, the
// rejected-application fixture and a record with every field set.
#include "core/AccountInfo.h"
#include "core/merchants/MerchantsInfo.h"
#include "core/refdata/RefdataFixture.h"
#include "platform/Paths.h"

#include <QFile>
#include <QJsonDocument>
#include <QMetaProperty>
#include <gtest/gtest.h>

namespace merchantstest {

inline constexpr int kStaffId = 1001;
inline const QString kLogin = QStringLiteral("demo");
inline const QString kMobile = QStringLiteral("13912345678");

inline void logIn(int staffId = kStaffId, const QString &login = kLogin)
{
    const auto session = AccountInfo::sharedAccountInfo();
    session->setMemberId(staffId);
    session->setAccountName(login);
}

// Every test starts logged in, with the build's region store as the app package.
class MerchantsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kit::Paths::setBundle(refdatatest::buildBundle());
        logIn();
    }
};

// The `result` of the rejected-application detail reply beside this file, found from the source
// tree the build names (the compiler cache makes __FILE__ relative, so it would hold only from the
// build's own folder). A file that is missing or does not read fails the test by its path.
inline QJsonObject rejectedDetail()
{
    const QString path = QStringLiteral(MIRAVO_SOURCE_DIR "/tests/core/merchants/mch_material_rejected.json");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read the fixture " << path.toStdString() << ": " << file.errorString().toStdString();
        return {};
    }
    QJsonParseError error;
    const QJsonObject result = QJsonDocument::fromJson(file.readAll(), &error).object().value(QStringLiteral("result")).toObject();
    if (error.error != QJsonParseError::NoError || result.isEmpty())
        ADD_FAILURE() << "the fixture " << path.toStdString() << " holds no reply with a result: " << error.errorString().toStdString();
    return result;
}

// Sets every archived property of the record to a value that differs from a new record's,
// whatever its type; fails the test for a property of a type it does not know.
inline void setEveryField(MerchantsInfo &record)
{
    const QMetaObject &mo = MerchantsInfo::staticMetaObject;
    for (int i = mo.propertyOffset(); i < mo.propertyCount(); ++i) {
        const QMetaProperty p = mo.property(i);
        const QString name = QString::fromLatin1(p.name());
        const QMetaType type = p.metaType();
        QVariant v;
        if (type == QMetaType::fromType<QString>()) {
            v = QStringLiteral("%1 值 %2").arg(name).arg(i);
        } else if (type == QMetaType::fromType<int>()) {
            v = 100 + i;
        } else if (type == QMetaType::fromType<bool>()) {
            v = !record.value(name).toBool();
        } else if (type == QMetaType::fromType<QStringList>()) {
            v = QStringList{QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("3"), QStringLiteral("1")};
        } else if (type == QMetaType::fromType<QVariantList>()) {
            QVariantList states;
            for (int k = 0; k < MerchantsUploadStateCount; ++k)
                states.append(1 + k % 4);
            v = states;
        } else if (type == QMetaType::fromType<QVariant>()) {
            v = QVariantMap{{QStringLiteral("11"), false}, {QStringLiteral("19"), false}, {name, true}};
        } else if (type == QMetaType::fromType<kit::ModelPtr>()) {
            auto address = MerchantsAddress::create();
            address->setCountyCode(QStringLiteral("410105"));
            address->setCountyName(QStringLiteral("河南省郑州市金水区"));
            address->setDetailAddress(QStringLiteral("花园路38号"));
            v = QVariant::fromValue(kit::ModelPtr(address));
        } else {
            ADD_FAILURE() << "no test value for " << name.toStdString() << " of type " << type.name();
            continue;
        }
        EXPECT_TRUE(record.setValue(name, v)) << name.toStdString();
    }
}

// The names of the properties whose values differ between the two records.
inline QStringList differingFields(const MerchantsInfo &a, const MerchantsInfo &b)
{
    QStringList out;
    for (const QString &name : a.propertyNames()) {
        MerchantsInfo one, other;
        one.decode({{name, a.value(name)}});
        other.decode({{name, b.value(name)}});
        if (!one.isEqual(other))
            out.append(name);
    }
    return out;
}

} // namespace merchantstest
