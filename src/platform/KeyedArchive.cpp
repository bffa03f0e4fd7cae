#include "platform/KeyedArchive.h"
#include "platform/StoredVariant.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMetaProperty>
#include <QMutex>
#include <QSaveFile>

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
constexpr QDataStream::Version StreamVersion = QDataStream::Qt_6_4;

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

struct Reader {
    QDataStream &in;
    Error *error;
    bool ok = true;

    void fail(int code, const QString &text)
    {
        if (ok)
            setError(error, code, text);
        ok = false;
    }

    bool streamOk()
    {
        if (in.status() != QDataStream::Ok)
            fail(ArchiveCorrupt, QStringLiteral("the archive is truncated or malformed"));
        return ok;
    }

    // Every element takes at least one byte, so a count beyond the bytes left is corrupt.
    bool plausibleCount(quint32 n)
    {
        if (!streamOk())
            return false;
        if (qint64(n) > in.device()->bytesAvailable())
            fail(ArchiveCorrupt, QStringLiteral("the archive is truncated or malformed"));
        return ok;
    }

    ModelPtr modelBody(int depth)
    {
        QString cls;
        qint32 version = 0;
        quint32 count = 0;
        in >> cls >> version >> count;
        if (!plausibleCount(count))
            return nullptr;
        ModelPtr m = Model::create(cls);
        if (!m) {
            fail(ArchiveUnknownClass, QStringLiteral("unknown model class %1").arg(cls));
            return nullptr;
        }
        QVariantMap values;
        for (quint32 i = 0; i < count && ok; ++i) {
            QString name;
            in >> name;
            if (!streamOk())
                return nullptr;
            QVariant v = node(depth + 1);
            values.insert(name, v);
        }
        if (!ok)
            return nullptr;
        m->decode(values);
        return m;
    }

    ModelPtr modelNode(int depth)
    {
        quint8 tag = 0;
        in >> tag;
        if (!streamOk())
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
        quint8 tag = 0;
        in >> tag;
        if (!streamOk())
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
            quint32 n = 0;
            in >> n;
            if (!plausibleCount(n))
                return {};
            ModelList list;
            for (quint32 i = 0; i < n && ok; ++i)
                list.append(modelNode(depth + 1));
            return ok ? QVariant::fromValue(list) : QVariant();
        }
        case TagList: {
            quint32 n = 0;
            in >> n;
            if (!plausibleCount(n))
                return {};
            QVariantList list;
            for (quint32 i = 0; i < n && ok; ++i)
                list.append(node(depth + 1));
            return ok ? QVariant(list) : QVariant();
        }
        case TagMap: {
            quint32 n = 0;
            in >> n;
            if (!plausibleCount(n))
                return {};
            QVariantMap map;
            for (quint32 i = 0; i < n && ok; ++i) {
                QString key;
                in >> key;
                if (!streamOk())
                    return {};
                map.insert(key, node(depth + 1));
            }
            return ok ? QVariant(map) : QVariant();
        }
        case TagPlain: {
            QVariant v;
            readStoredVariant(in, v);
            streamOk();
            return ok ? v : QVariant();
        }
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
    const QFileInfo info(path);
    QDir().mkpath(info.absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        setError(error, ArchiveWriteFailure, file.errorString());
        return false;
    }
    if (file.write(data) != data.size()) {
        const QString why = file.errorString();
        file.cancelWriting();
        setError(error, ArchiveWriteFailure, why);
        return false;
    }
    if (!file.commit()) {
        setError(error, ArchiveWriteFailure, file.errorString());
        return false;
    }
    return true;
}

} // namespace

// ---- Model ----

QStringList Model::propertyNames() const
{
    QStringList names;
    const QMetaObject *mo = gadgetMetaObject();
    if (!mo)
        return names;
    for (int i = 0; i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        if (p.isReadable() && p.isStored())
            names.append(QString::fromLatin1(p.name()));
    }
    return names;
}

QVariant Model::value(const QString &name) const
{
    const QMetaObject *mo = gadgetMetaObject();
    if (!mo)
        return {};
    const int i = mo->indexOfProperty(name.toLatin1().constData());
    if (i < 0)
        return {};
    return mo->property(i).readOnGadget(gadgetAddress());
}

bool Model::setValue(const QString &name, const QVariant &value)
{
    const QMetaObject *mo = gadgetMetaObject();
    if (!mo)
        return false;
    const int i = mo->indexOfProperty(name.toLatin1().constData());
    if (i < 0)
        return false;
    const QMetaProperty p = mo->property(i);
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

ModelPtr Model::create(const QString &className)
{
    Factory f;
    {
        QMutexLocker lock(&registryMutex);
        f = registry().value(className);
    }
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

std::optional<QByteArray> KeyedArchiver::archivedData(const QVariant &root, Error *error)
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out.setVersion(StreamVersion);
    out << Magic << FormatVersion;
    Writer w{out, error};
    w.node(root, 0);
    if (!w.ok)
        return std::nullopt;
    if (out.status() != QDataStream::Ok) {
        setError(error, ArchiveUnsupportedValue, QStringLiteral("a value could not be archived"));
        return std::nullopt;
    }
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

std::optional<QVariant> KeyedArchiver::unarchiveData(const QByteArray &data, Error *error)
{
    QDataStream in(data);
    in.setVersion(StreamVersion);
    quint32 magic = 0;
    quint16 version = 0;
    in >> magic;
    if (in.status() != QDataStream::Ok || magic != Magic) {
        setError(error, ArchiveNotAnArchive, QStringLiteral("not an archive"));
        return std::nullopt;
    }
    in >> version;
    if (in.status() != QDataStream::Ok) {
        setError(error, ArchiveCorrupt, QStringLiteral("the archive is truncated"));
        return std::nullopt;
    }
    if (version > FormatVersion || version == 0) {
        setError(error, ArchiveVersionTooNew,
                 QStringLiteral("archive format %1 is not supported").arg(version));
        return std::nullopt;
    }
    Reader r{in, error};
    QVariant root = r.node(0);
    if (!r.ok)
        return std::nullopt;
    if (!in.atEnd()) {
        setError(error, ArchiveCorrupt, QStringLiteral("unexpected data after the archive"));
        return std::nullopt;
    }
    return root;
}

std::optional<QVariant> KeyedArchiver::unarchiveObjectWithFile(const QString &path, Error *error)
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
    return unarchiveData(file.readAll(), error);
}

void KeyedArchiver::setWrongType(Error *error)
{
    setError(error, ArchiveWrongType, QStringLiteral("the archive holds another kind of object"));
}

} // namespace kit
