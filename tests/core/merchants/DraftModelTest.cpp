// The draft index: entries archived under their names, a missing file as an empty index, and an
// unreadable file that a writer must not replace.
#include "core/Units.h"
#include "core/merchants/DraftModel.h"
#include "support/Harness.h"

#include <QFile>
#include <gtest/gtest.h>

// loadDraftIndex returns a result that tests false on failure and fills the optional error; when
// no file exists yet it returns an empty index. saveDraftIndex writes the list that the next load
// must give back entry by entry.
TEST(DraftIndex, RoundTripAndMissingFile)
{
    kit::Error error;
    const auto empty = DraftModel::loadDraftIndex(&error);
    ASSERT_TRUE(empty) << "no file is an empty index";
    EXPECT_TRUE(empty->isEmpty());

    // Each entry holds a state, an operator name and a key text, and the second key is the one
    // looked up at the end.
    const QList<DraftModel::Ptr> index{DraftModel::entry(DraftModel::WaitingToBeModified, QStringLiteral("张三"),
                                                         QStringLiteral("1001_13800138000")),
                                       DraftModel::entry(DraftModel::WaitingToBeSubmitted, QStringLiteral("李四"),
                                                         QStringLiteral("1002_13900139000"))};
    ASSERT_TRUE(DraftModel::saveDraftIndex(index));
    // The operator name is stored under the "operator" key of the encoded form.
    EXPECT_EQ(index[0]->encode().value(QStringLiteral("operator")).toString(), QStringLiteral("张三"));

    const auto read = DraftModel::loadDraftIndex();
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(read->at(i)->isEqual(*index[i])) << i;
    // After the save, Units finds the second entry's key in the stored drafts.
    EXPECT_TRUE(Units::isExistDraftDataWithMerchantsAccount(QStringLiteral("1002_13900139000")));
}

TEST(DraftIndex, AnUnreadableFileIsNotAnEmptyIndex)
{
    // Writes bytes that are not an archive straight to the index path; the load must fail with an
    // ArchiveErrorDomain error rather than read as empty.
    QFile file(Units::saveDraftDataToLocalPlistPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("KARK but not really");
    file.close();
    kit::Error error;
    EXPECT_FALSE(DraftModel::loadDraftIndex(&error));
    EXPECT_EQ(error.domain, kit::ArchiveErrorDomain);

    // A list of something else is no index either.
    ASSERT_TRUE(kit::KeyedArchiver::archiveRootObject(QVariant(QStringList{QStringLiteral("x")}),
                                                      Units::saveDraftDataToLocalPlistPath()));
    // A valid archive whose root is a list of strings is refused as well, because its elements are
    // not draft entries.
    EXPECT_FALSE(DraftModel::loadDraftIndex());
}
