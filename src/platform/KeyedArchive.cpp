#include "platform/KeyedArchive.h"
#include "platform/AtomicFile.h"
#include "platform/FileHeader.h"
#include "platform/StoredVariant.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMetaProperty>
#include <QMutex>
#include <QSaveFile>
#include <QVarLengthArray>
#include <QtEndian>
#include <cstring>
#include <limits>
#include <map>

namespace kit {
namespace {

// Node tags of the archive format (version 1). Never renumber: files on devices use them.
enum Tag : quint8 {
    TagInvalid = 0,
    TagModel = 1,
    TagModelList = 2,
    TagPlain = 3,       // any other QVariant, streamed by Qt
    TagNullModel = 4,
    TagList = 5,        // QVariantList (may hold models)
    TagMap = 6,         // QVariantMap (may hold models)
};

constexpr int MaxDepth = 64;
constexpr QDataStream::Version StreamVersion = fileheader::StreamVersion;

QMutex registryMutex;
QHash<QString, Model::Factory> &registry()
{
    static QHash<QString, Model::Factory> r;
    return r;
}

bool isModel(const QVariant &v) { return v.metaType() == QMetaType::fromType<ModelPtr>(); }
bool isModelList(const QVariant &v) { return v.metaType() == QMetaType::fromType<ModelList>(); }

void setError(Error *error, int code, const QString &text)
{
    if (error)
        *error = Error(ArchiveErrorDomain, code, text);
}

struct Writer {
    QDataStream &out;
    Error *error;
    bool ok = true;

    void fail(const QString &text)
    {
        if (ok)
            setError(error, ArchiveUnsupportedValue, text);
        ok = false;
    }

    void model(const ModelPtr &m, int depth)
    {
        if (!m) {
            out << quint8(TagNullModel);
            return;
        }
        const QStringList names = m->propertyNames();
        out << quint8(TagModel) << m->className() << qint32(Model::ModelVersion) << quint32(names.size());
        for (const QString &name : names) {
            out << name;
            node(m->value(name), depth + 1);
        }
    }

    void node(const QVariant &v, int depth)
    {
        if (!ok)
            return;
        if (depth > MaxDepth)
            return fail(QStringLiteral("values nested too deeply"));
        if (!v.isValid()) {
            out << quint8(TagInvalid);
        } else if (isModel(v)) {
            model(v.value<ModelPtr>(), depth);
        } else if (isModelList(v)) {
            const ModelList list = v.value<ModelList>();
            out << quint8(TagModelList) << quint32(list.size());
            for (const ModelPtr &m : list)
                model(m, depth + 1);
        } else if (v.metaType() == QMetaType::fromType<QVariantList>()) {
            const QVariantList list = v.toList();
            out << quint8(TagList) << quint32(list.size());
            for (const QVariant &e : list)
                node(e, depth + 1);
        } else if (v.metaType() == QMetaType::fromType<QVariantMap>()) {
            const QVariantMap map = v.toMap();
            out << quint8(TagMap) << quint32(map.size());
            for (auto it = map.cbegin(); it != map.cend(); ++it) {
                out << it.key();
                node(it.value(), depth + 1);
            }
        } else if (isStoredVariantKind(v)) {
            out << quint8(TagPlain) << v;
        } else {
            fail(QStringLiteral("a value of type %1 cannot be archived").arg(QString::fromLatin1(v.typeName())));
        }
    }
};

// The stream form of a text (its byte length, then UTF-16, as QDataStream writes it), to compare
// with what an archive holds without decoding it.
QByteArray streamForm(const QString &text)
{
    QByteArray form;
    QDataStream out(&form, QIODevice::WriteOnly);
    out.setVersion(StreamVersion);
    out << text;
    return form;
}

// A model class as one archive uses it. A list holds many objects of few classes, each written
// with its properties in the same order: the class's factory is looked up once, and names that
// come in that order are recognised by their bytes instead of being decoded.
struct ArchivedClass {
    Model::Factory factory;
    QByteArray nameForm;          // the class name as stored
    bool described = false;       // the fields below are filled from the first object
    QStringList names;            // the class's properties in declaration order
    QList<QByteArray> nameForms;  // the same as stored
    QList<int> slotAt;            // names[i] -> its slot (the first of equal names)
    QHash<QString, int> slotOf;   // name -> slot
};

// A property value read for a model, set once the whole model is read.
struct ReadValue {
    bool present = false;
    bool deferred = false;   // a local date-time in `date`, not yet resolved
    QVariant value;
    DeferredDateTime date;
};

// Reads an archive in place. The structure (tags, counts, class and property names) and the
// common plain values (numbers, flags, texts) are read straight from the bytes; every other plain
// value goes through Qt's readers (see StoredVariant.h) from the same position.
struct Reader {
    QDataStream &in;           // over `bytes`, for the plain values Qt reads
    const QByteArray &bytes;
    qint64 pos;                // the next byte to read
    Error *error;
    bool ok = true;
    const KeyedArchiver::ModelListProgress *progress = nullptr;   // told of the root list's models
    std::map<QString, ArchivedClass> classes = {};
    ArchivedClass *lastClass = nullptr;

    void fail(int code, const QString &text)
    {
        if (ok)
            setError(error, code, text);
        ok = false;
    }

    void corrupt() { fail(ArchiveCorrupt, QStringLiteral("the archive is truncated or malformed")); }

    qint64 left() const { return bytes.size() - pos; }
    const char *here() const { return bytes.constData() + pos; }

    // Whether n more bytes are there to read; the archive is corrupt when they are not.
    bool have(qint64 n)
    {
        if (ok && left() < n)
            corrupt();
        return ok;
    }

    quint8 byte()
    {
        if (!have(1))
            return 0;
        return quint8(bytes.at(pos++));
    }

    quint32 word()
    {
        if (!have(4))
            return 0;
        const quint32 v = qFromBigEndian<quint32>(here());
        pos += 4;
        return v;
    }

    // A text as QDataStream reads it: a null text, an empty one, or UTF-16 big-endian.
    QString text()
    {
        const quint32 size = word();
        if (!ok || size == 0xFFFFFFFFu)
            return {};
        if (size == 0)
            return QString(QLatin1String(""));
        if ((size & 1) != 0) {
            corrupt();
            return {};
        }
        if (!have(size))
            return {};
        QString s(qsizetype(size / 2), Qt::Uninitialized);
        qFromBigEndian<char16_t>(here(), qsizetype(size / 2), s.data());
        pos += size;
        return s;
    }

    // Skips the next bytes when they are exactly `form`.
    bool skipIfNext(const QByteArray &form)
    {
        if (!ok || left() < form.size() || std::memcmp(here(), form.constData(), size_t(form.size())) != 0)
            return false;
        pos += form.size();
        return true;
    }

    // Every element takes at least one byte, so a count beyond the bytes left is corrupt.
    bool plausibleCount(quint32 n)
    {
        if (ok && qint64(n) > left())
            corrupt();
        return ok;
    }

    // Runs one of Qt's readers at the current position.
    template <class Read>
    void viaStream(Read read)
    {
        if (!ok)
            return;
        QIODevice *device = in.device();
        if (!device->seek(pos)) {
            corrupt();
            return;
        }
        read();
        if (in.status() != QDataStream::Ok) {
            corrupt();
            return;
        }
        pos = device->pos();
    }

    ArchivedClass &archivedClass(const QString &name)
    {
        auto it = classes.find(name);
        if (it == classes.end()) {
            it = classes.emplace(name, ArchivedClass()).first;
            it->second.factory = Model::factory(name);
            it->second.nameForm = streamForm(name);
        }
        return it->second;
    }

    static void describe(ArchivedClass &c, const Model &m)
    {
        c.names = m.propertyNames();
        for (const QString &name : std::as_const(c.names)) {
            c.nameForms.append(streamForm(name));
            c.slotOf.insert(name, int(c.slotOf.size()));
            c.slotAt.append(c.slotOf.value(name));
        }
        c.described = true;
    }

    ModelPtr modelBody(int depth)
    {
        ArchivedClass *c = nullptr;
        QString cls;
        if (lastClass && skipIfNext(lastClass->nameForm))
            c = lastClass;
        else
            cls = text();
        word();   // the model version
        const quint32 count = word();
        if (!plausibleCount(count))
            return nullptr;
        if (!c)
            c = &archivedClass(cls);
        ModelPtr m = c->factory ? c->factory() : nullptr;
        if (!m) {
            fail(ArchiveUnknownClass, QStringLiteral("unknown model class %1").arg(cls));
            return nullptr;
        }
        if (!c->described)
            describe(*c, *m);
        lastClass = c;

        // Values by slot: a name stored twice keeps its last value, as when read into a map.
        QVarLengthArray<ReadValue, 16> values(c->slotOf.size());
        for (quint32 i = 0; i < count && ok; ++i) {
            int slot = -1;
            if (i < quint32(c->nameForms.size()) && skipIfNext(c->nameForms.at(i))) {
                slot = c->slotAt.at(i);
            } else {
                const QString name = text();
                if (!ok)
                    return nullptr;
                slot = c->slotOf.value(name, -1);
            }
            if (slot < 0) {
                node(depth + 1);   // a property the class no longer has: read past it
                continue;
            }
            ReadValue &v = values[slot];
            v.present = true;
            v.deferred = localDateTime(depth + 1, v.date);
            v.value = v.deferred ? QVariant() : node(depth + 1);
        }
        if (!ok)
            return nullptr;
        // Set in declaration order, like Model::decode.
        for (qsizetype i = 0; i < c->names.size(); ++i) {
            const ReadValue &v = values.at(c->slotAt.at(i));
            if (!v.present)
                continue;
            const QString &name = c->names.at(i);
            if (!v.deferred)
                m->setValue(name, v.value);
            else if (!m->setDeferredDateTime(name, v.date))
                m->setValue(name, v.date.value());
        }
        return m;
    }

    // Reads a plain local date-time value, unresolved, into `out`. False (nothing read) for any
    // other value, which node() then reads.
    bool localDateTime(int depth, DeferredDateTime &out)
    {
        // The tag, the kind, the null flag, the day, the time of day, the kind of time (local).
        constexpr qint64 Size = 1 + 4 + 1 + 8 + 4 + 1;
        if (depth > MaxDepth || !ok || left() < Size)
            return false;
        const char *p = here();
        if (quint8(p[0]) != TagPlain || qFromBigEndian<quint32>(p + 1) != quint32(QMetaType::QDateTime) || p[5] != 0
            || quint8(p[Size - 1]) != quint8(Qt::LocalTime))
            return false;
        pos += 6;
        QDate date;
        QTime time;
        viaStream([&] { in >> date >> time; });
        pos += 1;   // the kind of time, checked above
        out = DeferredDateTime::localTime(date, time);
        return ok;
    }

    // A plain value: numbers, flags and texts read here, other kinds by Qt's readers.
    QVariant plain()
    {
        // The kind, then a null flag: a value with the flag set goes through Qt's reader, which
        // keeps the flag.
        if (left() >= 5 && here()[4] == 0) {
            const quint32 kind = qFromBigEndian<quint32>(here());
            if (kind == QMetaType::Int && left() >= 9) {
                const qint32 v = qFromBigEndian<qint32>(here() + 5);
                pos += 9;
                return v;
            }
            if (kind == QMetaType::Bool && left() >= 6) {
                const bool v = here()[5] != 0;
                pos += 6;
                return v;
            }
            if (kind == QMetaType::QString) {
                pos += 5;
                QString v = text();
                return ok ? QVariant(std::move(v)) : QVariant();
            }
        }
        QVariant v;
        viaStream([&] { readStoredVariant(in, v); });
        return ok ? v : QVariant();
    }

    ModelPtr modelNode(int depth)
    {
        const quint8 tag = byte();
        if (!ok)
            return nullptr;
        if (tag == TagNullModel)
            return nullptr;
        if (tag != TagModel) {
            fail(ArchiveCorrupt, QStringLiteral("a model was expected in the archive"));
            return nullptr;
        }
        return modelBody(depth);
    }

    QVariant node(int depth)
    {
        if (depth > MaxDepth) {
            fail(ArchiveCorrupt, QStringLiteral("values nested too deeply"));
            return {};
        }
        const quint8 tag = byte();
        if (!ok)
            return {};
        switch (tag) {
        case TagInvalid:
            return {};
        case TagNullModel:
            return QVariant::fromValue(ModelPtr());
        case TagModel: {
            ModelPtr m = modelBody(depth);
            return ok ? QVariant::fromValue(m) : QVariant();
        }
        case TagModelList: {
            const quint32 n = word();
            if (!plausibleCount(n))
                return {};
            ModelList list;
            list.reserve(n);   // bounded by the bytes left (plausibleCount)
            const KeyedArchiver::ModelListProgress *told = depth == 0 ? progress : nullptr;
            if (told && told->counted)
                told->counted(qsizetype(n));
            for (quint32 i = 0; i < n && ok; ++i) {
                list.append(modelNode(depth + 1));
                if (told && told->read && ok)
                    told->read(list.constLast());
            }
            return ok ? QVariant::fromValue(list) : QVariant();
        }
        case TagList: {
            const quint32 n = word();
            if (!plausibleCount(n))
                return {};
            QVariantList list;
            for (quint32 i = 0; i < n && ok; ++i)
                list.append(node(depth + 1));
            return ok ? QVariant(list) : QVariant();
        }
        case TagMap: {
            const quint32 n = word();
            if (!plausibleCount(n))
                return {};
            QVariantMap map;
            for (quint32 i = 0; i < n && ok; ++i) {
                const QString key = text();
                if (!ok)
                    return {};
                map.insert(key, node(depth + 1));
            }
            return ok ? QVariant(map) : QVariant();
        }
        case TagPlain:
            return plain();
        default:
            fail(ArchiveCorrupt, QStringLiteral("unknown value tag %1 in the archive").arg(tag));
            return {};
        }
    }
};

bool variantsEqual(const QVariant &a, const QVariant &b);

bool modelsEqual(const ModelPtr &a, const ModelPtr &b)
{
    if (!a || !b)
        return !a && !b;
    return a->isEqual(*b);
}

bool variantsEqual(const QVariant &a, const QVariant &b)
{
    if (isModel(a) || isModel(b))
        return isModel(a) && isModel(b) && modelsEqual(a.value<ModelPtr>(), b.value<ModelPtr>());
    if (isModelList(a) || isModelList(b)) {
        if (!isModelList(a) || !isModelList(b))
            return false;
        const ModelList la = a.value<ModelList>(), lb = b.value<ModelList>();
        if (la.size() != lb.size())
            return false;
        for (qsizetype i = 0; i < la.size(); ++i)
            if (!modelsEqual(la[i], lb[i]))
                return false;
        return true;
    }
    if (a.metaType() == QMetaType::fromType<QVariantList>() && b.metaType() == a.metaType()) {
        const QVariantList la = a.toList(), lb = b.toList();
        if (la.size() != lb.size())
            return false;
        for (qsizetype i = 0; i < la.size(); ++i)
            if (!variantsEqual(la[i], lb[i]))
                return false;
        return true;
    }
    if (a.metaType() == QMetaType::fromType<QVariantMap>() && b.metaType() == a.metaType()) {
        const QVariantMap ma = a.toMap(), mb = b.toMap();
        if (ma.keys() != mb.keys())
            return false;
        for (auto it = ma.cbegin(); it != ma.cend(); ++it)
            if (!variantsEqual(it.value(), mb.value(it.key())))
                return false;
        return true;
    }
    return a == b;
}

QVariant deepCopy(const QVariant &v)
{
    if (isModel(v)) {
        const ModelPtr m = v.value<ModelPtr>();
        return QVariant::fromValue(m ? m->copy() : ModelPtr());
    }
    if (isModelList(v)) {
        ModelList out;
        for (const ModelPtr &m : v.value<ModelList>())
            out.append(m ? m->copy() : ModelPtr());
        return QVariant::fromValue(out);
    }
    if (v.metaType() == QMetaType::fromType<QVariantList>()) {
        QVariantList out;
        for (const QVariant &e : v.toList())
            out.append(deepCopy(e));
        return out;
    }
    if (v.metaType() == QMetaType::fromType<QVariantMap>()) {
        QVariantMap out;
        const QVariantMap in = v.toMap();
        for (auto it = in.cbegin(); it != in.cend(); ++it)
            out.insert(it.key(), deepCopy(it.value()));
        return out;
    }
    return v;
}

bool holdsModels(const QVariant &v)
{
    if (isModel(v) || isModelList(v))
        return true;
    if (v.metaType() == QMetaType::fromType<QVariantList>()) {
        for (const QVariant &e : v.toList())
            if (holdsModels(e))
                return true;
    } else if (v.metaType() == QMetaType::fromType<QVariantMap>()) {
        const QVariantMap m = v.toMap();
        for (auto it = m.cbegin(); it != m.cend(); ++it)
            if (holdsModels(it.value()))
                return true;
    }
    return false;
}

bool writeFile(const QByteArray &data, const QString &path, Error *error)
{
    QString why;
    if (writeFileAtomically(path, data, &why))
        return true;
    setError(error, ArchiveWriteFailure, why);
    return false;
}

} // namespace

// ---- Model ----

namespace detail {

PropertyTable PropertyTable::of(const QMetaObject *mo)
{
    PropertyTable t;
    t.metaObject = mo;
    for (int i = 0; i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        const QString name = QString::fromLatin1(p.name());
        t.index.insert(name, i);
        if (p.isReadable() && p.isStored())
            t.names.append(name);
    }
    return t;
}

} // namespace detail

DeferredDateTime DeferredDateTime::localTime(QDate date, QTime time)
{
    DeferredDateTime d;
    d.date_ = date;
    d.time_ = time;
    d.pending_ = true;
    return d;
}

void DeferredDateTime::resolve() const
{
    // As QDataStream reads a local time.
    value_ = QDateTime(date_, time_, Qt::LocalTime);
    pending_ = false;
}

namespace {

// The table of a gadget model: its own, or one made for this call.
const detail::PropertyTable *tableOf(const detail::PropertyTable *kept, const QMetaObject *mo,
                                     std::optional<detail::PropertyTable> &made)
{
    if (kept)
        return kept;
    if (!mo)
        return nullptr;
    made = detail::PropertyTable::of(mo);
    return &*made;
}

} // namespace

QStringList Model::propertyNames() const
{
    std::optional<detail::PropertyTable> made;
    const detail::PropertyTable *t = tableOf(propertyTable(), gadgetMetaObject(), made);
    return t ? t->names : QStringList();
}

QVariant Model::value(const QString &name) const
{
    std::optional<detail::PropertyTable> made;
    const detail::PropertyTable *t = tableOf(propertyTable(), gadgetMetaObject(), made);
    const int i = t ? t->index.value(name, -1) : -1;
    if (i < 0)
        return {};
    return t->metaObject->property(i).readOnGadget(gadgetAddress());
}

bool Model::setValue(const QString &name, const QVariant &value)
{
    std::optional<detail::PropertyTable> made;
    const detail::PropertyTable *t = tableOf(propertyTable(), gadgetMetaObject(), made);
    const int i = t ? t->index.value(name, -1) : -1;
    if (i < 0)
        return false;
    const QMetaProperty p = t->metaObject->property(i);
    if (!p.isWritable())
        return false;
    QVariant v = value;
    if (!v.isValid())
        v = QVariant(p.metaType());   // a missing value resets the property to its zero value
    else if (v.metaType() != p.metaType() && p.metaType() != QMetaType::fromType<QVariant>()
             && !v.convert(p.metaType()))
        return false;
    return p.writeOnGadget(mutableGadgetAddress(), v);
}

bool Model::setDeferredDateTime(const QString &, const DeferredDateTime &)
{
    return false;
}

QVariantMap Model::encode() const
{
    QVariantMap map;
    for (const QString &name : propertyNames())
        map.insert(name, value(name));
    return map;
}

void Model::decode(const QVariantMap &map)
{
    for (const QString &name : propertyNames()) {
        auto it = map.constFind(name);
        if (it != map.constEnd())
            setValue(name, *it);
    }
}

bool Model::isEqual(const Model &other) const
{
    if (this == &other)
        return true;
    if (className() != other.className())
        return false;
    const QStringList names = propertyNames();
    if (names != other.propertyNames())
        return false;
    for (const QString &name : names)
        if (!variantsEqual(value(name), other.value(name)))
            return false;
    return true;
}

bool Model::registerClass(const QString &className, Factory factory)
{
    QMutexLocker lock(&registryMutex);
    if (!registry().contains(className))
        registry().insert(className, std::move(factory));
    return true;
}

Model::Factory Model::factory(const QString &className)
{
    QMutexLocker lock(&registryMutex);
    return registry().value(className);
}

ModelPtr Model::create(const QString &className)
{
    const Factory f = factory(className);
    return f ? f() : nullptr;
}

void deepenModelCopy(Model &m)
{
    for (const QString &name : m.propertyNames()) {
        const QVariant v = m.value(name);
        if (holdsModels(v))
            m.setValue(name, deepCopy(v));
    }
}

// ---- KeyedArchiver ----

namespace {

// Decodes the bytes of an archive whose digest, if it has one, is not part of them.
std::optional<QVariant> decodeArchive(const QByteArray &data, Error *error, const KeyedArchiver::ModelListProgress *progress)
{
    // Read in place: the bytes are all in memory, a read buffer would only copy them again.
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    QDataStream in(&buffer);
    in.setVersion(StreamVersion);
    quint32 magic = 0;
    quint16 version = 0;
    in >> magic;
    if (in.status() != QDataStream::Ok || magic != KeyedArchiver::Magic) {
        setError(error, ArchiveNotAnArchive, QStringLiteral("not an archive"));
        return std::nullopt;
    }
    in >> version;
    if (in.status() != QDataStream::Ok) {
        setError(error, ArchiveCorrupt, QStringLiteral("the archive is truncated"));
        return std::nullopt;
    }
    if (version > KeyedArchiver::FormatVersion || version == 0) {
        setError(error, ArchiveVersionTooNew,
                 QStringLiteral("archive format %1 is not supported").arg(version));
        return std::nullopt;
    }
    Reader r{in, data, buffer.pos(), error};
    r.progress = progress;
    QVariant root = r.node(0);
    if (!r.ok)
        return std::nullopt;
    if (r.pos != data.size()) {
        setError(error, ArchiveCorrupt, QStringLiteral("unexpected data after the archive"));
        return std::nullopt;
    }
    return root;
}

} // namespace

std::optional<QByteArray> KeyedArchiver::archivedData(const QVariant &root, Error *error)
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out.setVersion(StreamVersion);
    fileheader::write(out, Magic, FormatVersion);
    Writer w{out, error};
    w.node(root, 0);
    if (!w.ok)
        return std::nullopt;
    if (out.status() != QDataStream::Ok) {
        setError(error, ArchiveUnsupportedValue, QStringLiteral("a value could not be archived"));
        return std::nullopt;
    }
    fileheader::appendDigest(data);
    return data;
}

std::optional<QByteArray> KeyedArchiver::archivedData(const ModelPtr &root, Error *error)
{
    return archivedData(QVariant::fromValue(root), error);
}

std::optional<QByteArray> KeyedArchiver::archivedData(const ModelList &root, Error *error)
{
    return archivedData(QVariant::fromValue(root), error);
}

bool KeyedArchiver::archiveRootObject(const QVariant &root, const QString &path, Error *error)
{
    const auto data = archivedData(root, error);
    return data && writeFile(*data, path, error);
}

bool KeyedArchiver::archiveRootObject(const ModelPtr &root, const QString &path, Error *error)
{
    return archiveRootObject(QVariant::fromValue(root), path, error);
}

bool KeyedArchiver::archiveRootObject(const ModelList &root, const QString &path, Error *error)
{
    return archiveRootObject(QVariant::fromValue(root), path, error);
}

std::optional<QVariant> KeyedArchiver::unarchiveData(const QByteArray &stored, Error *error, const ModelListProgress *progress)
{
    const auto damaged = [error] {
        setError(error, ArchiveCorrupt, QStringLiteral("the archive is damaged"));
        return std::nullopt;
    };
    QByteArray data = stored;
    // A reader told of the models as they are read checks the digest once they are read: its
    // first models come before the whole file has been digested, and a list that then proves
    // damaged is no list, as for damage the decoder finds (see ModelListProgress). Any other
    // reader checks the digest before it decodes anything.
    bool digestAfter = false;
    if (const std::optional<quint16> version = fileheader::versionOf(stored, Magic); version && *version >= 2 && *version <= FormatVersion) {
        if (progress) {
            if (stored.size() < fileheader::HeaderSize + fileheader::DigestSize)
                return damaged();
            data = QByteArray::fromRawData(stored.constData(), stored.size() - fileheader::DigestSize);
            digestAfter = true;
        } else {
            const std::optional<QByteArrayView> body = fileheader::withoutDigest(stored);
            if (!body)
                return damaged();
            data = QByteArray::fromRawData(body->constData(), body->size());
        }
    }
    auto root = decodeArchive(data, error, progress);
    if (digestAfter && !fileheader::withoutDigest(stored))
        return damaged();
    return root;
}

std::optional<QVariant> KeyedArchiver::unarchiveObjectWithFile(const QString &path, Error *error,
                                                               const ModelListProgress *progress)
{
    QFile file(path);
    if (!file.exists()) {
        setError(error, ArchiveFileNotFound, QStringLiteral("no file at %1").arg(path));
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, ArchiveReadFailure, file.errorString());
        return std::nullopt;
    }
    // Read from a mapping of the file rather than a copy of it: every decoded value is a copy of
    // its bytes, and archives are replaced whole, never rewritten in place (see writeFile), so
    // the mapped file stays as it is while it is read.
    if (const qint64 size = file.size(); size > 0 && size <= std::numeric_limits<qsizetype>::max()) {
        if (uchar *mapped = file.map(0, size)) {
            auto root = unarchiveData(QByteArray::fromRawData(reinterpret_cast<const char *>(mapped), qsizetype(size)), error,
                                      progress);
            file.unmap(mapped);
            return root;
        }
    }
    return unarchiveData(file.readAll(), error, progress);
}

void KeyedArchiver::setWrongType(Error *error)
{
    setError(error, ArchiveWrongType, QStringLiteral("the archive holds another kind of object"));
}

} // namespace kit
