#include "core/messages/LumioTabloidModel.h"
#include "core/DictionaryAdditions.h"

#include <QJsonObject>
#include <QTimeZone>

using namespace Qt::StringLiterals;

LumioTabloidModel::List LumioTabloidModel::parseMessagesFromRawArray(const QJsonArray &items)
{
    List out;
    out.reserve(items.size());
    for (auto it = items.constBegin(); it != items.constEnd(); ++it) {
        if (it->type() != QJsonValue::Object)
            continue;
        const QJsonObject d = it->toObject();
        auto m = std::make_shared<LumioTabloidModel>();
        m->setMessageId(intValueForKey(d, "newID"_L1));
        m->setTitleImgUrl(stringValueForKey(d, "subjectPic"_L1));
        m->setTitle(stringValueForKey(d, "subject"_L1));
        m->setContent(stringValueForKey(d, "bodyUrl"_L1));
        m->setHasBeenRead(false);
        const QString time = stringValueForKey(d, "createTime"_L1);
        if (time.size() >= 10)
            m->setCreateTime(QDateTime::fromSecsSinceEpoch(dict::leadingInteger(QStringView(time).left(10)), Qt::UTC));
        out.append(std::move(m));
    }
    return out;
}
