#pragma once
// Keyed archives: model objects that archive every property under its name, and a versioned
// binary file format for them (a magic, a format version, then the root value).
//
// A model class derives from kit::ModelOf<Self>, is a Q_GADGET and declares its properties with
// Q_PROPERTY; archiving, copying and equality then cover every property without further code:
//
//     class Bank : public kit::ModelOf<Bank> {
//         Q_GADGET
//         Q_PROPERTY(QString bankCode READ bankCode WRITE setBankCode)
//         Q_PROPERTY(int sortRank READ sortRank WRITE setSortRank)
//     public: ...
//     };
//
// A property holding another model is declared with the type kit::ModelPtr (one model) or
// kit::ModelList (a list of models). A class that cannot be a Q_GADGET derives from kit::Model
// directly, implements className(), copy(), propertyNames(), value() and setValue(), and calls
// Model::registerClass once before its archives are read.
//
// Root values of an archive: a model, a list of models, or a QVariant of the stored kinds
// (numbers, texts, dates, data, lists and maps of these, also holding models; see
// platform/StoredVariant.h). Decoding
// creates models by their registered class name; ModelOf registers its class by itself.
// Unreadable, truncated or foreign files give an error, never a crash or a partial object.
#include "platform/Error.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

namespace kit {

class Model;
using ModelPtr = std::shared_ptr<Model>;
using ModelList = QList<ModelPtr>;

// A date-time property whose QDateTime is made when first asked for. Making a local-time
// QDateTime consults the system's zone rules (the C library checks the zone file on every call),
// which adds up when an archive holds thousands of dates of which a screen shows a dozen. A model
// that keeps a property in this form takes the archive's local date and time through
// Model::setDeferredDateTime; value() then gives the QDateTime the archive would have given.
// value() stores its result: an object is read by one thread at a time (copies may go elsewhere).
class DeferredDateTime {
public:
    DeferredDateTime() = default;
    DeferredDateTime(const QDateTime &value) : value_(value) {}   // NOLINT: stands for its value
    // The local time `date` `time`, resolved on first use.
    static DeferredDateTime localTime(QDate date, QTime time);

    const QDateTime &value() const
    {
        if (pending_)
            resolve();
        return value_;
    }

private:
    void resolve() const;

    mutable QDateTime value_;
    QDate date_;
    QTime time_;
    mutable bool pending_ = false;
};

namespace detail {
// The archived properties of a gadget class, looked up once per class.
struct PropertyTable {
    const QMetaObject *metaObject = nullptr;
    QStringList names;           // readable, stored properties in declaration order
    QHash<QString, int> index;   // every property's name -> its index in the meta object
    static PropertyTable of(const QMetaObject *mo);
};
} // namespace detail

// Error domain of archive reads and writes.
inline const QString ArchiveErrorDomain = QStringLiteral("kit.KeyedArchiveErrorDomain");
enum ArchiveErrorCode {
    ArchiveFileNotFound = 1,   // no file at the path
    ArchiveReadFailure = 2,    // the file exists but cannot be read
    ArchiveNotAnArchive = 3,   // wrong magic: not one of our archives
    ArchiveVersionTooNew = 4,  // written by a newer format version
    ArchiveCorrupt = 5,        // truncated or malformed content
    ArchiveUnknownClass = 6,   // a model class that is not registered
    ArchiveWrongType = 7,      // the root is not of the kind the caller asked for
    ArchiveWriteFailure = 8,   // the file could not be written (the old file is kept)
    ArchiveUnsupportedValue = 9,   // a value that cannot be archived
};

class Model {
    Q_GADGET
public:
    // The version stored with each archived model (the model base's version number).
    static constexpr int ModelVersion = 1;

    virtual ~Model() = default;

    // The registered class name, used to recreate the object from an archive.
    virtual QString className() const = 0;
    // A deep copy of the same class (models held in properties are copied too).
    virtual ModelPtr copy() const = 0;

    // The archived properties, in declaration order.
    virtual QStringList propertyNames() const;
    virtual QVariant value(const QString &name) const;
    // Returns false for an unknown name or a value that cannot be converted to the property's type.
    virtual bool setValue(const QString &name, const QVariant &value);
    // Takes a local date-time read from an archive for the property `name` without resolving it
    // (see DeferredDateTime). False, the default, for a property not kept in that form: the
    // reader then sets the QDateTime through setValue.
    virtual bool setDeferredDateTime(const QString &name, const DeferredDateTime &value);

    // Every property under its name.
    QVariantMap encode() const;
    // Sets the properties present in map; properties absent from it keep their values,
    // names the class does not know are ignored (an archive of an older or newer class).
    void decode(const QVariantMap &map);

    // Same class and every property equal (models in properties compared by value).
    bool isEqual(const Model &other) const;
    bool operator==(const Model &other) const { return isEqual(other); }

    // The registry of model classes for decoding.
    using Factory = std::function<ModelPtr()>;
    static bool registerClass(const QString &className, Factory factory);
    static ModelPtr create(const QString &className);   // null when not registered
    static Factory factory(const QString &className);    // empty when not registered

protected:
    Model() = default;
    Model(const Model &) = default;
    Model &operator=(const Model &) = default;

    // The gadget's meta object and the address of the gadget (the most derived object).
    virtual const QMetaObject *gadgetMetaObject() const { return nullptr; }
    // The gadget's property table, kept for the program's life (null: looked up on each call).
    virtual const detail::PropertyTable *propertyTable() const { return nullptr; }
    virtual const void *gadgetAddress() const { return nullptr; }
    void *mutableGadgetAddress() { return const_cast<void *>(gadgetAddress()); }
};

// Base of Q_GADGET model classes: registration, copy and property access through the gadget.
template <class Derived>
class ModelOf : public Model {
public:
    QString className() const override { return QString::fromLatin1(Derived::staticMetaObject.className()); }
    ModelPtr copy() const override
    {
        auto c = std::make_shared<Derived>(static_cast<const Derived &>(*this));
        c->deepenCopy();
        return c;
    }
    static std::shared_ptr<Derived> create() { return std::make_shared<Derived>(); }
    // Registration happens at start-up; readers call this too, so that a class is known even
    // when nothing in the program has created one yet.
    static bool ensureRegistered() { return registered_; }

protected:
    ModelOf()
    {
#ifndef __SANITIZE_ADDRESS__   // gcc's sanitizer build does not fold the address comparison
        static_assert(&Derived::staticMetaObject != &Model::staticMetaObject,
                      "a kit::ModelOf class needs Q_GADGET to archive its properties");
#endif
        (void)registered_;
    }
    ModelOf(const ModelOf &other) : Model(other) { (void)registered_; }
    ModelOf &operator=(const ModelOf &) = default;

    const QMetaObject *gadgetMetaObject() const override { return &Derived::staticMetaObject; }
    const void *gadgetAddress() const override { return static_cast<const Derived *>(this); }
    const detail::PropertyTable *propertyTable() const override
    {
        static const detail::PropertyTable table = detail::PropertyTable::of(&Derived::staticMetaObject);
        return &table;
    }

private:
    void deepenCopy();
    static inline const bool registered_ = Model::registerClass(
        QString::fromLatin1(Derived::staticMetaObject.className()),
        [] { return std::static_pointer_cast<Model>(std::make_shared<Derived>()); });
};

// Replaces models held in properties by copies, so that a copy shares nothing with its original.
void deepenModelCopy(Model &m);
template <class Derived>
void ModelOf<Derived>::deepenCopy() { deepenModelCopy(*this); }

// A model held by a property, cast to its class (null when absent or of another class).
template <class T>
std::shared_ptr<T> modelCast(const QVariant &v)
{
    if (v.canConvert<ModelPtr>())
        return std::dynamic_pointer_cast<T>(v.value<ModelPtr>());
    return nullptr;
}

class KeyedArchiver {
public:
    static constexpr quint32 Magic = 0x4B41524Bu;   // "KARK"
    // Format 2 is format 1 followed by a digest of everything before it, so that damage inside a
    // value (bytes overwritten in place) is found even where the damaged bytes still decode.
    // Format 1 files, which carry no digest, are still read.
    static constexpr quint16 FormatVersion = 2;

    // Encodes a root value (see above) to bytes.
    static std::optional<QByteArray> archivedData(const QVariant &root, Error *error = nullptr);
    static std::optional<QByteArray> archivedData(const ModelPtr &root, Error *error = nullptr);
    static std::optional<QByteArray> archivedData(const ModelList &root, Error *error = nullptr);

    // Writes the archive to path atomically (a failure leaves any previous file unchanged);
    // missing parent folders are created.
    static bool archiveRootObject(const QVariant &root, const QString &path, Error *error = nullptr);
    static bool archiveRootObject(const ModelPtr &root, const QString &path, Error *error = nullptr);
    static bool archiveRootObject(const ModelList &root, const QString &path, Error *error = nullptr);

    // What a reader of a long root list of models is told while the list is read, on the reading
    // thread: the number of models the list holds, then each model as soon as it is read. The
    // outcome is still the returned value: a list that proves damaged further on is no list.
    struct ModelListProgress {
        std::function<void(qsizetype count)> counted;
        std::function<void(const ModelPtr &model)> read;
    };

    // Decodes a root value. A model comes back as a QVariant holding ModelPtr, a list of models
    // as a QVariant holding ModelList.
    static std::optional<QVariant> unarchiveData(const QByteArray &data, Error *error = nullptr,
                                                 const ModelListProgress *progress = nullptr);
    static std::optional<QVariant> unarchiveObjectWithFile(const QString &path, Error *error = nullptr,
                                                           const ModelListProgress *progress = nullptr);

    // Typed readers: the root must be a model of class T (or a list whose every element is one).
    template <class T>
    static std::shared_ptr<T> unarchiveModelWithFile(const QString &path, Error *error = nullptr)
    {
        registerIfModelOf<T>();
        auto root = unarchiveObjectWithFile(path, error);
        if (!root)
            return nullptr;
        auto m = modelCast<T>(*root);
        if (!m)
            setWrongType(error);
        return m;
    }
    template <class T>
    static std::optional<QList<std::shared_ptr<T>>> unarchiveListWithFile(const QString &path,
                                                                         Error *error = nullptr)
    {
        registerIfModelOf<T>();
        auto root = unarchiveObjectWithFile(path, error);
        if (!root)
            return std::nullopt;
        if (!root->canConvert<ModelList>()) {
            setWrongType(error);
            return std::nullopt;
        }
        QList<std::shared_ptr<T>> out;
        for (const ModelPtr &m : root->value<ModelList>()) {
            auto t = std::dynamic_pointer_cast<T>(m);
            if (!t) {
                setWrongType(error);
                return std::nullopt;
            }
            out.append(t);
        }
        return out;
    }

    // Converts a typed list to the list form archiveRootObject takes.
    template <class T>
    static ModelList toModelList(const QList<std::shared_ptr<T>> &list)
    {
        ModelList out;
        out.reserve(list.size());
        for (const auto &m : list)
            out.append(m);
        return out;
    }

private:
    static void setWrongType(Error *error);
    template <class T>
    static void registerIfModelOf()
    {
        if constexpr (requires { T::ensureRegistered(); })
            (void)T::ensureRegistered();
    }
};

} // namespace kit

Q_DECLARE_METATYPE(kit::ModelPtr)
Q_DECLARE_METATYPE(kit::ModelList)
