#include "platform/KeyedArchive.h"
#include "platform/Paths.h"
#include "support/Harness.h"
#include "QtPrinters.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <gtest/gtest.h>

#include <limits>

using namespace kit;

namespace {

class Address : public ModelOf<Address> {
    Q_GADGET
    Q_PROPERTY(QString street READ street WRITE setStreet)
    Q_PROPERTY(int zip READ zip WRITE setZip)
public:
    QString street() const { return street_; }
    void setStreet(const QString &s) { street_ = s; }
    int zip() const { return zip_; }
    void setZip(int z) { zip_ = z; }

private:
    QString street_;
    int zip_ = 0;
};

class Record : public ModelOf<Record> {
    Q_GADGET
    Q_PROPERTY(QString name READ name WRITE setName)
    Q_PROPERTY(int status READ status WRITE setStatus)
    Q_PROPERTY(bool hasBeenRead READ hasBeenRead WRITE setHasBeenRead)
    Q_PROPERTY(QDateTime createTime READ createTime WRITE setCreateTime)
    Q_PROPERTY(QByteArray blob READ blob WRITE setBlob)
    Q_PROPERTY(QVariantList uploadStates READ uploadStates WRITE setUploadStates)
    Q_PROPERTY(kit::ModelPtr address READ address WRITE setAddress)
    Q_PROPERTY(kit::ModelList history READ history WRITE setHistory)
public:
    QString name() const { return name_; }
    void setName(const QString &v) { name_ = v; }
    int status() const { return status_; }
    void setStatus(int v) { status_ = v; }
    bool hasBeenRead() const { return read_; }
    void setHasBeenRead(bool v) { read_ = v; }
    QDateTime createTime() const { return time_; }
    void setCreateTime(const QDateTime &v) { time_ = v; }
    QByteArray blob() const { return blob_; }
    void setBlob(const QByteArray &v) { blob_ = v; }
    QVariantList uploadStates() const { return states_; }
    void setUploadStates(const QVariantList &v) { states_ = v; }
    ModelPtr address() const { return address_; }
    void setAddress(const ModelPtr &v) { address_ = v; }
    ModelList history() const { return history_; }
    void setHistory(const ModelList &v) { history_ = v; }

private:
    QString name_;
    int status_ = 0;
    bool read_ = false;
    QDateTime time_;
    QByteArray blob_;
    QVariantList states_;
    ModelPtr address_;
    ModelList history_;
};

std::shared_ptr<Address> address(const QString &street, int zip)
{
    auto a = Address::create();
    a->setStreet(street);
    a->setZip(zip);
    return a;
}

std::shared_ptr<Record> sampleRecord()
{
    auto r = Record::create();
    r->setName(QStringLiteral("张三 bankAccout"));
    r->setStatus(2);
    r->setHasBeenRead(true);
    r->setCreateTime(QDateTime(QDate(2014, 5, 6), QTime(7, 8, 9, 10), Qt::UTC));
    r->setBlob(QByteArray("\x00\x01\xff", 3));
    r->setUploadStates({1, 3, 4, QStringLiteral("x")});
    r->setAddress(address(QStringLiteral("人民路 1 号"), 200000));
    r->setHistory({address(QStringLiteral("a"), 1), nullptr, address(QStringLiteral("b"), 2)});
    return r;
}

// A value with no archive form.
struct Opaque {
    int handle;
};

QString path(const QString &name) { return QDir(Paths::documents()).filePath(name); }

QByteArray readAll(const QString &p)
{
    QFile f(p);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

TEST(KeyedArchive, ModelRoundTripKeepsEveryPropertyAndNestedModels)
{
    const auto original = sampleRecord();
    Error error;
    ASSERT_TRUE(KeyedArchiver::archiveRootObject(ModelPtr(original), path(QStringLiteral("r.plist")), &error))
        << error.description().toStdString();

    const auto back = KeyedArchiver::unarchiveModelWithFile<Record>(path(QStringLiteral("r.plist")), &error);
    ASSERT_TRUE(back) << error.description().toStdString();
    EXPECT_TRUE(back->isEqual(*original));
    EXPECT_EQ(back->name(), original->name());
    EXPECT_EQ(back->createTime(), original->createTime());
    EXPECT_EQ(back->blob(), original->blob());
    auto addr = std::dynamic_pointer_cast<Address>(back->address());
    ASSERT_TRUE(addr);
    EXPECT_EQ(addr->street(), QStringLiteral("人民路 1 号"));
    ASSERT_EQ(back->history().size(), 3);
    EXPECT_EQ(back->history()[1], nullptr);
    EXPECT_EQ(std::dynamic_pointer_cast<Address>(back->history()[2])->zip(), 2);
}

TEST(KeyedArchive, ListOfModelsRoundTripsInOrder)
{
    QList<std::shared_ptr<Address>> list;
    for (int i = 0; i < 50; ++i)
        list.append(address(QStringLiteral("street %1").arg(i), i));
    ASSERT_TRUE(KeyedArchiver::archiveRootObject(KeyedArchiver::toModelList(list), path(QStringLiteral("l.plist"))));

    const auto back = KeyedArchiver::unarchiveListWithFile<Address>(path(QStringLiteral("l.plist")));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), 50);
    for (int i = 0; i < 50; ++i)
        EXPECT_TRUE((*back)[i]->isEqual(*list[i])) << i;

    // An empty list is a list, not a failure (a draft index with every draft removed).
    ASSERT_TRUE(KeyedArchiver::archiveRootObject(ModelList{}, path(QStringLiteral("empty.plist"))));
    const auto empty = KeyedArchiver::unarchiveListWithFile<Address>(path(QStringLiteral("empty.plist")));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->isEmpty());

    // Asking for the wrong kind of root is an error, not a crash or an empty result.
    Error error;
    EXPECT_FALSE(KeyedArchiver::unarchiveListWithFile<Record>(path(QStringLiteral("l.plist")), &error));
    EXPECT_TRUE(error.is(ArchiveErrorDomain, ArchiveWrongType));
    EXPECT_FALSE(KeyedArchiver::unarchiveModelWithFile<Address>(path(QStringLiteral("l.plist")), &error));
}

// The same archive in format 1, as older versions wrote it: without the trailing digest.
QByteArray asFormat1(const QByteArray &archive)
{
    QByteArray v1 = archive.left(archive.size() - 16);
    v1[4] = 0;
    v1[5] = 1;
    return v1;
}

TEST(KeyedArchive, ARootListTellsItsCountAndEachModelAsItIsRead)
{
    struct Told {
        QList<qsizetype> counts;
        ModelList models;
    };
    const auto readWithProgress = [](const QByteArray &data, Told &told, Error *error = nullptr) {
        KeyedArchiver::ModelListProgress progress;
        progress.counted = [&told](qsizetype n) { told.counts << n; };
        progress.read = [&told](const ModelPtr &m) { told.models << m; };
        return KeyedArchiver::unarchiveData(data, error, &progress);
    };

    // The root list: its count first, then its models in order, the very objects of the result
    // (null elements included); the lists inside its models are not told.
    const ModelList list{sampleRecord(), nullptr, address(QStringLiteral("c"), 3)};
    const QByteArray data = *KeyedArchiver::archivedData(list);
    Told told;
    const auto root = readWithProgress(data, told);
    ASSERT_TRUE(root);
    const ModelList back = root->value<ModelList>();
    EXPECT_EQ(told.counts, QList<qsizetype>{3});
    ASSERT_EQ(told.models.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(told.models[i], back[i]) << i;

    // A list cut short: the models before the cut are told, the read still fails.
    Told cut;
    const QByteArray undigested = asFormat1(data);
    EXPECT_FALSE(readWithProgress(undigested.left(undigested.size() - 10), cut));
    EXPECT_EQ(cut.counts, QList<qsizetype>{3});
    EXPECT_EQ(cut.models.size(), 2);

    // Damage only the digest finds, the models being told before the whole archive is digested:
    // the last byte before the digest (the last model's number) changed in place still decodes,
    // yet the read fails; so does an archive whose digest is cut short.
    QByteArray changed = data;
    changed[changed.size() - 17] = char(changed.at(changed.size() - 17) ^ 0x01);
    ASSERT_TRUE(KeyedArchiver::unarchiveData(asFormat1(changed))) << "the change is one the decoder cannot see";
    for (const QByteArray &damaged : {changed, data.left(data.size() - 10)}) {
        Told told;
        Error error;
        EXPECT_FALSE(readWithProgress(damaged, told, &error)) << damaged.size();
        EXPECT_TRUE(error.is(ArchiveErrorDomain, ArchiveCorrupt)) << damaged.size() << ": " << error.code;
    }

    // A root that is no list of models tells nothing.
    Told single;
    ASSERT_TRUE(readWithProgress(*KeyedArchiver::archivedData(ModelPtr(sampleRecord())), single));
    EXPECT_TRUE(single.counts.isEmpty());
    EXPECT_TRUE(single.models.isEmpty());
}

TEST(KeyedArchive, CopyIsDeepAndEqualityComparesValues)
{
    const auto original = sampleRecord();
    const auto copy = std::dynamic_pointer_cast<Record>(original->copy());
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->isEqual(*original));

    // Changing a model held by the copy must not change the original.
    std::dynamic_pointer_cast<Address>(copy->address())->setZip(1);
    std::dynamic_pointer_cast<Address>(copy->history()[0])->setStreet(QStringLiteral("changed"));
    EXPECT_EQ(std::dynamic_pointer_cast<Address>(original->address())->zip(), 200000);
    EXPECT_EQ(std::dynamic_pointer_cast<Address>(original->history()[0])->street(), QStringLiteral("a"));
    EXPECT_FALSE(copy->isEqual(*original));

    // Different classes with the same values are not equal.
    EXPECT_FALSE(address(QString(), 0)->isEqual(*Record::create()));
}

TEST(KeyedArchive, FailedWriteLeavesThePreviousFileIntact)
{
    const QString file = path(QStringLiteral("draft.plist"));
    ASSERT_TRUE(KeyedArchiver::archiveRootObject(ModelList{address(QStringLiteral("old"), 1)}, file));
    const QByteArray before = readAll(file);

    // A write that fails partway through the list: the third value cannot be archived.
    QVariantList bad{QVariant::fromValue(ModelPtr(address(QStringLiteral("new"), 2))), 3,
                     QVariant::fromValue(Opaque{7})};
    Error error;
    EXPECT_FALSE(KeyedArchiver::archiveRootObject(QVariant(bad), file, &error));
    EXPECT_TRUE(error.is(ArchiveErrorDomain, ArchiveUnsupportedValue)) << error.description().toStdString();
    EXPECT_EQ(readAll(file), before);

    // A crash mid-write: the new content went to the side file, which was never committed.
    {
        QSaveFile pending(file);
        ASSERT_TRUE(pending.open(QIODevice::WriteOnly));
        const auto data = KeyedArchiver::archivedData(ModelList{address(QStringLiteral("new"), 2)});
        ASSERT_TRUE(data);
        pending.write(data->left(data->size() / 2));
    }   // destroyed without commit
    const auto back = KeyedArchiver::unarchiveListWithFile<Address>(file);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), 1);
    EXPECT_EQ((*back)[0]->street(), QStringLiteral("old"));

    // A path whose folder cannot be made (a file is in its way) fails and says so.
    EXPECT_FALSE(KeyedArchiver::archiveRootObject(ModelList{}, file + QStringLiteral("/inside.plist"), &error));
    EXPECT_TRUE(error.is(ArchiveErrorDomain, ArchiveWriteFailure));
}

TEST(KeyedArchive, DamageInsideAValueIsFoundAndFormat1FilesStillRead)
{
    const auto data = KeyedArchiver::archivedData(ModelPtr(sampleRecord()));
    ASSERT_TRUE(data);
    // One character of the name overwritten: the bytes still decode, to another name.
    QByteArray be;
    for (QChar c : sampleRecord()->name())
        be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xff));
    const qsizetype at = data->indexOf(be);
    ASSERT_GE(at, 0);
    QByteArray damaged = *data;
    damaged[at + 1] = char(damaged[at + 1] ^ 0x01);
    Error error;
    EXPECT_FALSE(KeyedArchiver::unarchiveData(damaged, &error));
    EXPECT_TRUE(error.is(ArchiveErrorDomain, ArchiveCorrupt)) << error.code;

    const auto old = KeyedArchiver::unarchiveData(asFormat1(*data));
    ASSERT_TRUE(old);
    const auto record = modelCast<Record>(*old);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->name(), sampleRecord()->name());
}

TEST(KeyedArchive, DamagedOrForeignFilesGiveErrorsNotCrashes)
{
    const auto data = KeyedArchiver::archivedData(ModelPtr(sampleRecord()));
    ASSERT_TRUE(data);
    // The crafted cases below reach the decoder, so they are written without a digest.
    const QByteArray undigested = asFormat1(*data);

    // Every truncation of a valid archive is reported as an error.
    for (qsizetype n = 0; n < data->size(); ++n) {
        Error error;
        EXPECT_FALSE(KeyedArchiver::unarchiveData(data->left(n), &error)) << "prefix " << n;
        EXPECT_EQ(error.domain, ArchiveErrorDomain) << "prefix " << n;
    }

    QByteArray newer = *data;
    newer[5] = char(99);   // format version 99
    QByteArray renamed = undigested;
    {
        // The class name is stored big-endian UTF-16; replace it by an unregistered name.
        QByteArray be;
        for (QChar c : QStringLiteral("Record"))
            be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xff));
        QByteArray be2;
        for (QChar c : QStringLiteral("Rekord"))
            be2.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xff));
        ASSERT_TRUE(renamed.contains(be));
        renamed.replace(be, be2);
    }
    QByteArray hugeCount = asFormat1(KeyedArchiver::archivedData(ModelList{}).value());
    hugeCount.replace(hugeCount.size() - 4, 4, QByteArray("\xff\xff\xff\xff", 4));   // 4 billion elements
    // A plain string list whose count (after the magic, the version, the tag and the value's kind
    // and null flag) claims 4 billion strings; the same for a list of values; a kind never stored.
    QByteArray hugeStrings = asFormat1(KeyedArchiver::archivedData(QVariant(QStringList{QStringLiteral("a")})).value());
    hugeStrings.replace(12, 4, QByteArray("\xff\xff\xff\xff", 4));
    const QByteArray hugeValues = hugeStrings.left(7) + QByteArray("\x00\x00\x00\x09\x00\xff\xff\xff\xff", 9);
    const QByteArray foreignKind = hugeStrings.left(7) + QByteArray("\x00\x00\x00\x1c\x00\x00\x00\x00\x01", 9);

    const struct {
        const char *what;
        QByteArray bytes;
        int code;
    } cases[] = {
        {"empty file", QByteArray(), ArchiveNotAnArchive},
        {"foreign file", QByteArray("<?xml version=\"1.0\"?><plist/>"), ArchiveNotAnArchive},
        {"newer format", newer, ArchiveVersionTooNew},
        {"unknown class", renamed, ArchiveUnknownClass},
        {"implausible count", hugeCount, ArchiveCorrupt},
        {"implausible string list", hugeStrings, ArchiveCorrupt},
        {"implausible plain list", hugeValues, ArchiveCorrupt},
        {"kind never stored", foreignKind, ArchiveCorrupt},
        {"trailing bytes", *data + "x", ArchiveCorrupt},
        {"trailing bytes without a digest", undigested + "x", ArchiveCorrupt},
    };
    for (const auto &c : cases) {
        const QString file = path(QStringLiteral("case.plist"));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        Error error;
        EXPECT_FALSE(KeyedArchiver::unarchiveObjectWithFile(file, &error)) << c.what;
        EXPECT_TRUE(error.is(ArchiveErrorDomain, c.code)) << c.what << ": " << error.code;
    }

    Error error;
    EXPECT_FALSE(KeyedArchiver::unarchiveObjectWithFile(path(QStringLiteral("missing.plist")), &error));
    EXPECT_TRUE(error.is(ArchiveErrorDomain, ArchiveFileNotFound));
}

TEST(KeyedArchive, PlainValuesAndMapsHoldingModelsRoundTrip)
{
    QVariantMap root{{QStringLiteral("count"), 3},
                     {QStringLiteral("when"), QDateTime(QDate(2020, 1, 2), QTime(3, 4), Qt::UTC)},
                     {QStringLiteral("names"), QStringList{QStringLiteral("a"), QStringLiteral("b")}},
                     {QStringLiteral("bank"), QVariant::fromValue(ModelPtr(address(QStringLiteral("x"), 9)))}};
    const auto data = KeyedArchiver::archivedData(QVariant(root));
    ASSERT_TRUE(data);
    const auto back = KeyedArchiver::unarchiveData(*data);
    ASSERT_TRUE(back);
    const QVariantMap m = back->toMap();
    EXPECT_EQ(m.value(QStringLiteral("count")).toInt(), 3);
    EXPECT_EQ(m.value(QStringLiteral("when")).toDateTime(), root.value(QStringLiteral("when")).toDateTime());
    EXPECT_EQ(m.value(QStringLiteral("names")).toStringList(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    auto bank = modelCast<Address>(m.value(QStringLiteral("bank")));
    ASSERT_TRUE(bank);
    EXPECT_EQ(bank->zip(), 9);
}

namespace {
// A model that keeps its date unresolved until asked, and carries any plain value.
class Note : public ModelOf<Note> {
    Q_GADGET
    Q_PROPERTY(QDateTime when READ when WRITE setWhen)
    Q_PROPERTY(QVariant payload READ payload WRITE setPayload)
public:
    QDateTime when() const { return when_.value(); }
    void setWhen(const QDateTime &v) { when_ = v; }
    QVariant payload() const { return payload_; }
    void setPayload(const QVariant &v) { payload_ = v; }
    bool setDeferredDateTime(const QString &name, const DeferredDateTime &v) override
    {
        if (name != QLatin1String("when"))
            return false;
        when_ = v;
        return true;
    }

private:
    DeferredDateTime when_;
    QVariant payload_;
};

// What Qt's own stream reader makes of a value written by Qt's stream writer.
QVariant throughQtStream(const QVariant &v)
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_4);
        out << v;
    }
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_4);
    QVariant back;
    in >> back;
    return back;
}

void expectSameValue(const QVariant &got, const QVariant &want, const QString &what)
{
    EXPECT_EQ(got.metaType(), want.metaType()) << what.toStdString();
    EXPECT_EQ(got.isNull(), want.isNull()) << what.toStdString();
    EXPECT_EQ(got, want) << what.toStdString();
    if (want.metaType() == QMetaType::fromType<QString>()) {
        EXPECT_EQ(got.toString().isNull(), want.toString().isNull()) << what.toStdString();
    }
    if (want.metaType() == QMetaType::fromType<QDateTime>()) {
        EXPECT_EQ(got.toDateTime().timeSpec(), want.toDateTime().timeSpec()) << what.toStdString();
    }
}
} // namespace

TEST(KeyedArchive, PlainValuesReadBackAsQtReadsThem)
{
    const QDateTime local(QDate(2026, 3, 29), QTime(2, 30, 15, 250));
    const QVariantList values{
        0, -7, std::numeric_limits<int>::max(), true, false, 2.5, QString(), QString(QLatin1String("")),
        QStringLiteral("张三 bankAccout"), QVariant(QMetaType::fromType<QString>()), QVariant(QMetaType::fromType<int>()),
        QVariant(QMetaType::fromType<bool>()), QByteArray("\x00\x01", 2), local, local.toUTC(),
        QDateTime(QDate(2020, 1, 2), QTime(3, 4), Qt::OffsetFromUTC, 8 * 3600), QDateTime(),
        QDateTime(QDate(2020, 1, 2), QTime()), QVariant(QMetaType::fromType<QDateTime>()), QDate(2014, 5, 6),
        QStringList{QStringLiteral("a"), QString()}, QVariantList{1, QStringLiteral("x")}};

    // As a model's property (read through a deferred date where the model keeps one) and inside
    // a plain list.
    ModelList notes;
    for (const QVariant &v : values) {
        auto note = Note::create();
        note->setPayload(v);
        if (v.metaType() == QMetaType::fromType<QDateTime>())
            note->setWhen(v.toDateTime());
        notes.append(note);
    }
    const auto data = KeyedArchiver::archivedData(QVariantList{QVariant::fromValue(notes), QVariant(values)});
    ASSERT_TRUE(data);
    const auto root = KeyedArchiver::unarchiveData(*data);
    ASSERT_TRUE(root);
    const QVariantList back = root->toList();
    ASSERT_EQ(back.size(), 2);
    const ModelList notesBack = back[0].value<ModelList>();
    const QVariantList plainBack = back[1].toList();
    ASSERT_EQ(notesBack.size(), values.size());
    ASSERT_EQ(plainBack.size(), values.size());
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QString what = QStringLiteral("value %1 (%2)").arg(i).arg(QString::fromLatin1(values[i].typeName()));
        const QVariant want = throughQtStream(values[i]);
        auto note = std::dynamic_pointer_cast<Note>(notesBack[i]);
        ASSERT_TRUE(note) << what.toStdString();
        expectSameValue(note->payload(), want, what);
        expectSameValue(plainBack[i], want, what + QStringLiteral(" in a list"));
        if (values[i].metaType() == QMetaType::fromType<QDateTime>())
            expectSameValue(note->when(), want.toDateTime(), what + QStringLiteral(" kept deferred"));
        EXPECT_TRUE(note->isEqual(*notes[i])) << what.toStdString();
    }

    // Read and written again, the archive is the same to the byte (the dates never resolved
    // are written as they were read).
    EXPECT_EQ(KeyedArchiver::archivedData(*root), *data);
}

namespace {
// An object of class "Address" as another program version wrote it: its properties in another
// order, one of them twice, and one the running version does not have.
class ForeignAddress : public Model {
public:
    QList<std::pair<QString, QVariant>> fields;
    QString className() const override { return QStringLiteral("Address"); }
    ModelPtr copy() const override { return std::make_shared<ForeignAddress>(*this); }
    QStringList propertyNames() const override
    {
        QStringList names;
        for (const auto &f : fields)
            names << f.first;
        return names;
    }
    QVariant value(const QString &name) const override
    {
        // The n-th call for a name gives its n-th value: the writer asks in the order of the names.
        const int n = asked_[name]++;
        int seen = 0;
        for (const auto &f : fields)
            if (f.first == name && seen++ == n)
                return f.second;
        return {};
    }
    bool setValue(const QString &, const QVariant &) override { return false; }

private:
    mutable QHash<QString, int> asked_;
};
} // namespace

TEST(KeyedArchive, ObjectsReadAsTheirClassDeclaresThem)
{
    // Objects of one class written in different ways, between objects of other classes.
    auto foreign = std::make_shared<ForeignAddress>();
    foreign->fields = {{QStringLiteral("zip"), 1}, {QStringLiteral("legacy"), QStringLiteral("gone")},
                       {QStringLiteral("street"), QStringLiteral("南京路")}, {QStringLiteral("zip"), 2}};
    auto unconvertible = std::make_shared<ForeignAddress>();
    unconvertible->fields = {{QStringLiteral("street"), QStringLiteral("x")}, {QStringLiteral("zip"), 5},
                             {QStringLiteral("zip"), QStringLiteral("not a number")}};
    auto cleared = std::make_shared<ForeignAddress>();
    cleared->fields = {{QStringLiteral("street"), QVariant()}, {QStringLiteral("zip"), 9}};
    const ModelList written{address(QStringLiteral("a"), 1), foreign, ModelPtr(sampleRecord()), unconvertible,
                            address(QStringLiteral("b"), 3), cleared, nullptr, address(QStringLiteral("c"), 4)};
    const auto data = KeyedArchiver::archivedData(written);
    ASSERT_TRUE(data);
    Error error;
    const auto root = KeyedArchiver::unarchiveData(*data, &error);
    ASSERT_TRUE(root) << error.description().toStdString();
    const ModelList list = root->value<ModelList>();
    ASSERT_EQ(list.size(), written.size());

    const auto at = [&](int i) { return std::dynamic_pointer_cast<Address>(list[i]); };
    ASSERT_TRUE(at(0) && at(1) && at(3) && at(4) && at(5) && at(7));
    EXPECT_EQ(at(0)->street(), QStringLiteral("a"));
    EXPECT_EQ(at(1)->street(), QStringLiteral("南京路"));
    EXPECT_EQ(at(1)->zip(), 2) << "a name stored twice keeps its last value";
    EXPECT_TRUE(list[2]->isEqual(*sampleRecord()));
    EXPECT_EQ(at(3)->street(), QStringLiteral("x"));
    EXPECT_EQ(at(3)->zip(), 0) << "the last value of the name is the one set, and it does not convert";
    EXPECT_EQ(at(4)->zip(), 3);
    EXPECT_TRUE(at(5)->street().isEmpty());
    EXPECT_EQ(at(5)->zip(), 9);
    EXPECT_EQ(list[6], nullptr);
    EXPECT_EQ(at(7)->street(), QStringLiteral("c"));
}

namespace {
// A record whose class changes between program versions, written without Q_GADGET: the
// properties of the running version come from `fields`.
class EvolvingRecord : public Model {
public:
    static inline QStringList fields;
    QVariantMap values;

    QString className() const override { return QStringLiteral("EvolvingRecord"); }
    ModelPtr copy() const override { return std::make_shared<EvolvingRecord>(*this); }
    QStringList propertyNames() const override { return fields; }
    QVariant value(const QString &name) const override { return values.value(name); }
    bool setValue(const QString &name, const QVariant &v) override
    {
        if (!fields.contains(name))
            return false;
        values.insert(name, v);
        return true;
    }
};
} // namespace

TEST(KeyedArchive, ArchivesOfOlderAndNewerClassVersionsStillLoad)
{
    Model::registerClass(QStringLiteral("EvolvingRecord"), [] { return std::make_shared<EvolvingRecord>(); });
    const QString file = path(QStringLiteral("evolving.plist"));

    // Written by the old version, read by a newer one that added "signature".
    EvolvingRecord::fields = {QStringLiteral("mobile")};
    auto old = std::make_shared<EvolvingRecord>();
    old->setValue(QStringLiteral("mobile"), QStringLiteral("13800138000"));
    ASSERT_TRUE(KeyedArchiver::archiveRootObject(ModelPtr(old), file));
    EvolvingRecord::fields = {QStringLiteral("mobile"), QStringLiteral("signature")};
    auto upgraded = KeyedArchiver::unarchiveModelWithFile<EvolvingRecord>(file);
    ASSERT_TRUE(upgraded);
    EXPECT_EQ(upgraded->value(QStringLiteral("mobile")).toString(), QStringLiteral("13800138000"));
    EXPECT_FALSE(upgraded->values.contains(QStringLiteral("signature")));

    // Written by the newer version, read by the old one: the unknown property is skipped.
    upgraded->setValue(QStringLiteral("signature"), QByteArray("png"));
    ASSERT_TRUE(KeyedArchiver::archiveRootObject(ModelPtr(upgraded), file));
    EvolvingRecord::fields = {QStringLiteral("mobile")};
    auto downgraded = KeyedArchiver::unarchiveModelWithFile<EvolvingRecord>(file);
    ASSERT_TRUE(downgraded);
    EXPECT_EQ(downgraded->values.keys(), QStringList{QStringLiteral("mobile")});
}

#include "KeyedArchiveTest.moc"
