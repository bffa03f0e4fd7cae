// Prospects of the demo staff member: the list, one prospect with its remarks, adding and changing
// one, its follow-up status, adding and deleting remarks. Shop photos are served by the company's
// web site under /img/, which this server answers on a port of its own (--set img_port=N, 8809 by
// default, 0 for none), started with the first prospect call: the demo prospects' photos under
// /img/prospects/, and every photo uploaded with upload_file under /img/upload/<name>.
#include "DevServer.h"
#include "KeptState.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <memory>
#include <thread>

namespace {

QString now()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QJsonObject remark(int id, const QString &text, const QString &time)
{
    return {{QStringLiteral("id"), id}, {QStringLiteral("remark"), text}, {QStringLiteral("createTime"), time}};
}

// The demo prospects, one or more in each status, some with remarks and shop photos.
struct Store {
    QJsonArray prospects;
    // One past the highest demo prospect id (1005); enter_latent_merchant takes it for each new
    // prospect and then increments it, so new prospects get 1006, 1007 and so on.
    int nextProspectId = 1006;
    // Starts above every demo remark id (5001-5004); each new remark takes this value and
    // increments it, so remark ids stay unique across all prospects.
    int nextRemarkId = 5010;
};

// The lambda stores a serviceType of 0 as an empty string rather than the number, the same form
// enter_latent_merchant stores when no serviceType is sent; createTime and updateTime both start
// at the given time.
Store makeStore()
{
    auto prospect = [](int id, const char *name, const char *phone, const char *shop, const char *pic, int serviceType,
                       const char *addr, int status, const char *time, const QJsonArray &remarks) {
        return QJsonObject{{QStringLiteral("id"), id},
                           {QStringLiteral("mchName"), QString::fromUtf8(name)},
                           {QStringLiteral("phone"), QString::fromUtf8(phone)},
                           {QStringLiteral("shopName"), QString::fromUtf8(shop)},
                           {QStringLiteral("shopPIC"), QString::fromUtf8(pic)},
                           {QStringLiteral("serviceType"), serviceType ? QJsonValue(serviceType) : QJsonValue(QString())},
                           {QStringLiteral("merchantAddr"), QString::fromUtf8(addr)},
                           {QStringLiteral("status"), status},
                           {QStringLiteral("updateTime"), QString::fromUtf8(time)},
                           {QStringLiteral("createTime"), QString::fromUtf8(time)},
                           {QStringLiteral("remarks"), remarks}};
    };
    Store store;
    store.prospects = QJsonArray{
        prospect(1001, "王小明", "13800138001", "小明便利店", "/prospects/shop-1001.jpg", 2,
                 "北京市北京市东城区\t东直门南大街 12 号", 3, "2026-12-10 09:30:15",
                 QJsonArray{remark(5001, QStringLiteral("老板对扫码收款感兴趣，周五再来。"), QStringLiteral("2026-12-08 10:02:11")),
                            remark(5002, QStringLiteral("已演示刷卡流程。\n需要带宣传单页。"), QStringLiteral("2026-12-10 09:30:15"))}),
        prospect(1002, "李芳", "13900139002", "芳芳水果店", "", 0, "无\t朝阳路 88 号", 2, "2026-12-09 16:45:00",
                 QJsonArray{remark(5003, QStringLiteral("电话未接通，明天上午再联系。"), QStringLiteral("2026-12-09 16:45:00"))}),
        prospect(1003, "张伟", "13700137003", "张记面馆", "/prospects/shop-1003.jpg", 1, "天津市天津市和平区\t无", 1,
                 "2026-12-05 11:20:40", QJsonArray{remark(5004, QStringLiteral("已开通，终端已安装。"), QStringLiteral("2026-12-05 11:20:40"))}),
        prospect(1004, "赵敏", "13600136004", "", "", 0, "", 0, "2026-11-28 14:05:59", QJsonArray{}),
        prospect(1005, "陈静", "15800158005", "静心花店", "", 14, "", 3, "2026-12-11 08:15:00", QJsonArray{}),
    };
    return store;
}

Store &store()
{
    // Built from the demo data on the first call; the actions read and change it only while
    // holding the state mutex.
    static Store s = makeStore();
    return s;
}

// Kept with the server's state (--state): the prospects as they are now, with the next ids.
const bool kept = [] {
    // The first function gives the state to save; the second restores it, returning false without
    // touching the store when "list" is not an array.
    dev::registerKept(QStringLiteral("prospects"),
                      [] {
                          return QJsonObject{{QStringLiteral("list"), store().prospects},
                                             {QStringLiteral("nextProspectId"), store().nextProspectId},
                                             {QStringLiteral("nextRemarkId"), store().nextRemarkId}};
                      },
                      [](const QJsonValue &value, QStringList &dropped) {
                          if (!value[QLatin1String("list")].isArray())
                              return false;
                          // The prospects that are objects with their id and remarks; each other
                          // entry is dropped and named.
                          const QJsonArray list = value[QLatin1String("list")].toArray();
                          QJsonArray taken;
                          for (qsizetype i = 0; i < list.size(); ++i) {
                              const QJsonValue p = list.at(i);
                              QString why;
                              if (!p.isObject())
                                  why = QStringLiteral("not an object");
                              else if (p[QLatin1String("id")].toInt() <= 0)
                                  why = QStringLiteral("its id is not a number above 0");
                              else if (!p[QLatin1String("remarks")].isArray())
                                  why = QStringLiteral("its remarks are not a list");
                              if (why.isEmpty())
                                  taken.append(p);
                              else
                                  dropped << QStringLiteral("list[%1] (%2)").arg(i).arg(why);
                          }
                          Store &s = store();
                          // The restored list replaces the whole store, demo prospects included.
                          s.prospects = taken;
                          // Ids never go back, whatever the file says.
                          for (const QJsonValue &p : std::as_const(s.prospects)) {
                              // Each counter ends above every id in the restored list, e.g. a
                              // prospect 1010 in the file moves nextProspectId from 1006 to 1011.
                              s.nextProspectId = std::max(s.nextProspectId, p[QLatin1String("id")].toInt() + 1);
                              for (const QJsonValue &r : p[QLatin1String("remarks")].toArray())
                                  s.nextRemarkId = std::max(s.nextRemarkId, r[QLatin1String("id")].toInt() + 1);
                          }
                          // A larger saved counter also wins, so remark ids freed by
                          // del_latent_mch_remark are not handed out again: remarks up to 5009
                          // kept and a saved counter of 5013 give 5013.
                          s.nextProspectId = std::max(s.nextProspectId, value[QLatin1String("nextProspectId")].toInt());
                          s.nextRemarkId = std::max(s.nextRemarkId, value[QLatin1String("nextRemarkId")].toInt());
                          return true;
                      });
    return true;
}();

// Linear search by id; returns -1 when no prospect has it. An id parameter that is absent or not a
// number reads as 0, which no prospect from the demo data, the restore or enter_latent_merchant
// can have.
int indexOfProspect(const QJsonArray &list, int id)
{
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list.at(i).toObject().value(QStringLiteral("id")).toInt() == id)
            return int(i);
    return -1;
}

bool validStatus(const QString &status)
{
    // Exactly one character from 0 to 3, so "03", " 1" and an empty status are all refused.
    return status.size() == 1 && status.at(0) >= QLatin1Char('0') && status.at(0) <= QLatin1Char('3');
}

// --- the company's web site: /img/ on a port of its own ---

QByteArray demoShopPhoto()
{
    QFile file(QStringLiteral(":/devserver/shop_front.jpg"));
    // Returns an empty array if the resource cannot be opened, which the route answers with 404.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The shop-photo listener; server is null whenever the site is not running.
struct ImageSite {
    std::unique_ptr<httplib::Server> server;
    dev::ListenerThread thread;
};

ImageSite &imageSite()
{
    static ImageSite site;
    return site;
}

bool startImageSite(const dev::RequestHandler &, int)
{
    // The port comes from the img_port setting, 8809 when it is unset; a negative answer means no
    // site is started.
    const int wanted = dev::listenerPort(QStringLiteral("img_port"), 8809, "--photo-port");
    if (wanted < 0)
        return false;
    auto &site = imageSite();
    site.server = std::make_unique<httplib::Server>();
    // Everything after /img/ is the path; any path of the form prospects/shop-<digits>.jpg gets
    // the same bundled photo, each other path is looked up with sitePicture.
    site.server->Get(R"(/img/(.*))", [](const httplib::Request &req, httplib::Response &res) {
        const QString path = QString::fromStdString(req.matches[1]);
        static const QRegularExpression demo(QStringLiteral("^prospects/shop-\\d+\\.jpg$"));
        const QByteArray body = demo.match(path).hasMatch() ? demoShopPhoto() : dev::sitePicture(path);
        if (body.isEmpty()) {
            res.status = 404;
            res.set_content("not found", "text/plain");
            return;
        }
        // The content type is worked out from the picture's own bytes.
        res.set_content(body.toStdString(), dev::pictureType(body).toStdString());
    });
    // A port of 0 or below means the bind failed; the server is dropped so stopImageSite finds
    // nothing to stop.
    const int port = dev::bindListener(*site.server, wanted, "shop-photo site", "--photo-port");
    if (port <= 0) {
        site.server.reset();
        return false;
    }
    dev::addStartupNote(QStringLiteral("shop photos on http://127.0.0.1:%1/img/ (the company's site: prospects' photos "
                                       "and uploads; five demo prospects in every follow-up status, with remarks)").arg(port));
    // The thread starts only after a successful bind.
    site.thread.start(site.server.get());
    return true;
}

void stopImageSite()
{
    auto &site = imageSite();
    if (!site.server)
        return;
    // The thread is stopped before the server it runs is destroyed.
    site.thread.stop();
    site.server.reset();
}

const bool listener = [] {
    dev::registerListener(startImageSite, stopImageSite);
    return true;
}();

} // namespace

DEV_ACTION("latent_merchant_list", true)
{
    // Every prospect action holds the state mutex while it reads or changes the store.
    std::lock_guard<std::mutex> lock(dev::State::instance().mutex);
    QJsonArray list;
    for (const QJsonValue &value : std::as_const(store().prospects)) {
        QJsonObject p = value.toObject();
        // The list leaves out each prospect's remarks; latent_merchant returns one prospect with
        // them.
        p.remove(QStringLiteral("remarks"));
        list.append(p);
    }
    return dev::ok(list);
}

DEV_ACTION("latent_merchant", true)
{
    std::lock_guard<std::mutex> lock(dev::State::instance().mutex);
    const int index = indexOfProspect(store().prospects, call.param(QStringLiteral("id")).toInt());
    if (index < 0)
        return dev::refusal(QStringLiteral("商机不存在"), QStringLiteral("3001"));
    return dev::ok(store().prospects.at(index).toObject());
}

DEV_ACTION("enter_latent_merchant", true)
{
    // The name, phone and status are checked before the lock is taken; the first failing check
    // decides the refusal code.
    const QString name = call.param(QStringLiteral("mchName"));
    const QString phone = call.param(QStringLiteral("phone"));
    if (name.trimmed().isEmpty())
        return dev::refusal(QStringLiteral("商户姓名不能为空"), QStringLiteral("3002"));
    // The phone must be 11 digits starting with 1, e.g. 13800138001.
    if (!phone.contains(QRegularExpression(QStringLiteral("^1\\d{10}$"))))
        return dev::refusal(QStringLiteral("手机号码不正确"), QStringLiteral("3003"));
    const QString status = call.param(QStringLiteral("status"));
    if (!validStatus(status))
        return dev::refusal(QStringLiteral("跟进状态不正确"), QStringLiteral("3004"));

    std::lock_guard<std::mutex> lock(dev::State::instance().mutex);
    Store &s = store();
    QJsonObject p;
    int index = -1;
    // With an id the prospect is changed in place, keeping its id, createTime and remarks; without
    // one a new prospect is made, and only then is the remark parameter used, as its first remark
    // when not empty.
    if (call.has(QStringLiteral("id"))) {
        index = indexOfProspect(s.prospects, call.param(QStringLiteral("id")).toInt());
        if (index < 0)
            return dev::refusal(QStringLiteral("商机不存在"), QStringLiteral("3001"));
        p = s.prospects.at(index).toObject();
    } else {
        p.insert(QStringLiteral("id"), s.nextProspectId++);
        p.insert(QStringLiteral("createTime"), now());
        QJsonArray remarks;
        const QString first = call.param(QStringLiteral("remark"));
        if (!first.isEmpty())
            remarks.append(remark(s.nextRemarkId++, first, now()));
        p.insert(QStringLiteral("remarks"), remarks);
    }
    const QString serviceType = call.param(QStringLiteral("serviceType"));
    p.insert(QStringLiteral("mchName"), name);
    p.insert(QStringLiteral("phone"), phone);
    p.insert(QStringLiteral("shopName"), call.param(QStringLiteral("shopName")));
    // An empty serviceType is kept as an empty string, any other as its number; text that is not a
    // number becomes 0.
    p.insert(QStringLiteral("serviceType"), serviceType.isEmpty() ? QJsonValue(QString()) : QJsonValue(serviceType.toInt()));
    p.insert(QStringLiteral("merchantAddr"), call.param(QStringLiteral("merchantAddr")));
    p.insert(QStringLiteral("shopPIC"), call.param(QStringLiteral("shopPIC")));
    p.insert(QStringLiteral("status"), status.toInt());
    p.insert(QStringLiteral("updateTime"), now());
    // A new prospect goes to the end of the list; a changed one keeps its place.
    if (index < 0)
        s.prospects.append(p);
    else
        s.prospects.replace(index, p);
    return dev::ok();
}

DEV_ACTION("up_latent_mch_status", true)
{
    const QString status = call.param(QStringLiteral("status"));
    if (!validStatus(status))
        return dev::refusal(QStringLiteral("跟进状态不正确"), QStringLiteral("3004"));
    std::lock_guard<std::mutex> lock(dev::State::instance().mutex);
    const int index = indexOfProspect(store().prospects, call.param(QStringLiteral("id")).toInt());
    if (index < 0)
        return dev::refusal(QStringLiteral("商机不存在"), QStringLiteral("3001"));
    QJsonObject p = store().prospects.at(index).toObject();
    p.insert(QStringLiteral("status"), status.toInt());
    p.insert(QStringLiteral("updateTime"), now());
    store().prospects.replace(index, p);
    return dev::ok();
}

DEV_ACTION("add_latent_mch_remark", true)
{
    const QString text = call.param(QStringLiteral("remark"));
    // Size counts UTF-16 units, so a single character is refused and any two are accepted.
    if (text.size() < 2)
        return dev::refusal(QStringLiteral("备注内容太短"), QStringLiteral("3005"));
    std::lock_guard<std::mutex> lock(dev::State::instance().mutex);
    // The prospect is named by latentMerchantID here, not by id as in the other actions.
    const int index = indexOfProspect(store().prospects, call.param(QStringLiteral("latentMerchantID")).toInt());
    if (index < 0)
        return dev::refusal(QStringLiteral("商机不存在"), QStringLiteral("3001"));
    QJsonObject p = store().prospects.at(index).toObject();
    QJsonArray remarks = p.value(QStringLiteral("remarks")).toArray();
    // The new remark goes last, so remarks stay in the order they were added.
    remarks.append(remark(store().nextRemarkId++, text, now()));
    p.insert(QStringLiteral("remarks"), remarks);
    store().prospects.replace(index, p);
    return dev::ok();
}

DEV_ACTION("del_latent_mch_remark", true)
{
    // The id is compared as text with each remark id written as a number, so "5001" matches but
    // "05001" or " 5001" does not.
    const QString id = call.param(QStringLiteral("id"));
    std::lock_guard<std::mutex> lock(dev::State::instance().mutex);
    // Every prospect is searched; remark ids are unique, so the first match is the only one.
    for (qsizetype i = 0; i < store().prospects.size(); ++i) {
        QJsonObject p = store().prospects.at(i).toObject();
        QJsonArray remarks = p.value(QStringLiteral("remarks")).toArray();
        for (qsizetype j = 0; j < remarks.size(); ++j) {
            if (QString::number(remarks.at(j).toObject().value(QStringLiteral("id")).toInt()) == id) {
                remarks.removeAt(j);
                p.insert(QStringLiteral("remarks"), remarks);
                store().prospects.replace(i, p);
                return dev::ok();
            }
        }
    }
    // Also answered when no id is sent, since no remark id written as a number is empty.
    return dev::refusal(QStringLiteral("备注不存在"), QStringLiteral("3006"));
}
