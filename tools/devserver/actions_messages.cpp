// The message centre and the company bulletins: message_list with enough messages to page through
// (5,000 by default, --set message_count=N), the news service under /xiaobao/news/ with pictures,
// and the HTTPS listener the news service is reached on. That listener's certificate is issued at
// start by a CA made for this run; the CA certificate is written to --set tls_ca=PATH (default: a
// file beside the upload folder, removed when the server stops) so that the app can trust it
// (setting network/caBundle). The HTTPS port is --tls-port N (or --set tls_port=N; default 8810, a
// port of its own; 0 takes any free port). Besides the 36 demo bulletins of the past days, three
// are published 1 s, 1 min and 5 min after the first login of the run, so that they arrive unread.
#include "DevServer.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSaveFile>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>
#include <thread>

using namespace dev;

namespace {

// --- messages ---

int messageCount()
{
    // A message_count that is not a number, or is negative, falls back to 5000; 0 is accepted and
    // gives an empty list.
    bool ok = false;
    const int n = State::instance().text(QStringLiteral("message_count"), QStringLiteral("5000")).toInt(&ok);
    return ok && n >= 0 ? n : 5000;
}

// The demo messages, newest first: one every 37 minutes back from a fixed hour of today, every
// third one a web page.
QJsonObject demoMessage(int index, const QString &origin)
{
    static const QStringList titles = {
        QStringLiteral("商户审核通过"), QStringLiteral("系统维护通知"), QStringLiteral("本月业绩已更新"),
        QStringLiteral("新功能上线"), QStringLiteral("资料补充提醒"), QStringLiteral("培训课程安排"),
    };
    static const QStringList texts = {
        QStringLiteral("您提交的商户资料已审核通过，终端将于三个工作日内寄出，请留意。"),
        QStringLiteral("本周六凌晨 00:00 至 04:00 系统维护，期间暂停进件，请提前安排。"),
        QStringLiteral("您本月新增商户与交易额已更新，可在排行榜中查看您的名次。"),
        QStringLiteral("签到地图支持查看当天轨迹，欢迎体验并提出宝贵意见。"),
        QStringLiteral("有一位商户的营业执照照片不清晰，请尽快联系商户重新拍摄并补充。"),
        QStringLiteral("下周三下午两点在分公司会议室进行新产品培训，请准时参加。"),
    };
    // Ids fall as messages get older: index 0 is 100000, index 4999 is 99001 less than that,
    // 95001.
    const int id = 100000 - index;
    // Every time is counted back from what lastPassed gives for 18:00, so index 2 lies 74 minutes
    // before it.
    const QDateTime base = lastPassed(QTime(18, 0));
    const QDateTime time = base.addSecs(-qint64(index) * 37 * 60);
    // Indexes 2, 5, 8 and so on are web pages (msgType 2) whose content is a link under
    // /Miravo/message/ on the caller's origin; the rest are texts (msgType 1), cycling through the
    // six.
    const bool page = index % 3 == 2;
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("msgType"), page ? 2 : 1},
        {QStringLiteral("title"), QStringLiteral("%1 #%2").arg(titles.at(index % titles.size())).arg(id)},
        {QStringLiteral("content"), page ? QStringLiteral("%1/Miravo/message/%2.html").arg(origin).arg(id)
                                         : texts.at(index % texts.size())},
        {QStringLiteral("addtime"), time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
    };
}

QString origin(const httplib::Request &req)
{
    const QString host = QString::fromStdString(req.get_header_value("Host"));
    return QStringLiteral("%1://%2").arg(req.ssl ? QStringLiteral("https") : QStringLiteral("http"),
                                         host.isEmpty() ? QStringLiteral("127.0.0.1") : host);
}

DEV_ACTION("message_list", true)
{
    // A missing or non-number page.pn reads as 0 and is raised to 1; a missing or non-positive
    // page.size becomes 10.
    const int pageNumber = std::max(1, call.param(QStringLiteral("page.pn")).toInt());
    int size = call.param(QStringLiteral("page.size")).toInt();
    if (size <= 0)
        size = 10;
    const int total = messageCount();
    // For example, 5000 messages at size 10 make 500 pages; a total of 0 makes 0 pages.
    const int totalPages = int(std::ceil(double(total) / size));
    QJsonArray content;
    const QString from = origin(call.raw);
    // Page 3 of size 10 covers indexes 20 to 29; a page past the last leaves content empty while
    // the totals are still reported.
    for (int i = (pageNumber - 1) * size; i < std::min(total, pageNumber * size); ++i)
        content.append(demoMessage(i, from));
    return ok(QJsonObject{{QStringLiteral("content"), content},
                          {QStringLiteral("totalPages"), totalPages},
                          {QStringLiteral("totalElements"), total}});
}

const bool messagePages = [] {
    registerPathPrefix(QStringLiteral("/Miravo/message/"), [](const Call &call) {
        // Only the part before the first dot is used, so "99998.html" shows as 99998, and it is
        // HTML-escaped before going into the page.
        const QString id = call.pathValue.section(QLatin1Char('.'), 0, 0).toHtmlEscaped();
        return page(htmlPage(QStringLiteral("消息详情"),
                             QStringLiteral("<p>消息 %1 的详细内容。</p><p>请按页面说明办理。</p>").arg(id)));
    });
    return true;
}();

// --- bulletins ---

constexpr int BulletinCount = 36;
// The HTTP port: a bulletin's page is served over plain HTTP, which the web view reaches without
// the run's CA.
std::atomic<int> httpPortSeen{0};

QJsonObject demoBulletin(int index, const QString &from)
{
    static const QStringList subjects = {
        QStringLiteral("Lumio 新款刷卡器正式发布"), QStringLiteral("十月展业之星名单公布"),
        QStringLiteral("商户回访技巧分享"), QStringLiteral("春节期间结算安排"),
        QStringLiteral("小微商户扶持计划启动"), QStringLiteral("安全用卡知识问答"),
    };
    // Ids run from 5000 for index 0 down to 4965 for index 35, below the fresh bulletins' 5001 to
    // 5003.
    const int id = 5000 - index;
    // Bulletins are two days apart, counted back from what lastPassed gives for 09:30.
    const qint64 secs = lastPassed(QTime(9, 30)).toSecsSinceEpoch() - qint64(index) * 86400 * 2;
    // Half of the items give the time in milliseconds, as the service does for newer ones.
    const QString createTime = index % 2 ? QString::number(secs) : QString::number(secs * 1000 + 250);
    return QJsonObject{
        {QStringLiteral("newID"), id},
        {QStringLiteral("subject"), subjects.at(index % subjects.size())},
        {QStringLiteral("subjectPic"), QStringLiteral("%1/xiaobao/pic/%2.png").arg(from).arg(index % 6)},
        {QStringLiteral("bodyUrl"), QStringLiteral("http://127.0.0.1:%1/xiaobao/news/%2.html").arg(httpPortSeen.load()).arg(id)},
        {QStringLiteral("createTime"), createTime},
    };
}

// The bulletins published since the first login of the run (1 s, 1 min and 5 min after it), newest
// first: a member's bulletin clock starts at that login, so these arrive unread.
QJsonArray freshBulletins(const QString &from)
{
    bool ok = false;
    // Without a numeric first_login_ms there are no fresh bulletins.
    const qint64 firstLogin = State::instance().text(QStringLiteral("first_login_ms"), QString()).toLongLong(&ok);
    QJsonArray out;
    if (!ok)
        return out;
    static const QStringList subjects = {QStringLiteral("本周展业小贴士"), QStringLiteral("新版签到功能上线"),
                                         QStringLiteral("年末冲刺活动开始")};
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Counting i down from 2 puts the newest (5 min, id 5003) first. At 90 s after the first login
    // only the 1 min and 1 s items pass the check, giving ids 5002 then 5001.
    for (int i = 2; i >= 0; --i) {
        const qint64 at = firstLogin + (i == 0 ? 1000 : i == 1 ? 60000 : 300000);
        if (at > now)
            continue;
        // Starts from bulletin 0 for its shape and then replaces every field; createTime is in
        // milliseconds.
        QJsonObject item = demoBulletin(0, from);
        item.insert(QStringLiteral("newID"), 5001 + i);
        item.insert(QStringLiteral("subject"), subjects.at(i));
        item.insert(QStringLiteral("subjectPic"), QStringLiteral("%1/xiaobao/pic/%2.png").arg(from).arg(i));
        item.insert(QStringLiteral("bodyUrl"), QStringLiteral("http://127.0.0.1:%1/xiaobao/news/%2.html").arg(httpPortSeen.load()).arg(5001 + i));
        item.insert(QStringLiteral("createTime"), QString::number(at));
        out.append(item);
    }
    return out;
}

Answer news(const Call &call)
{
    // This service answers with its own status and message fields rather than the ok/refusal
    // envelope.
    if (call.param(QStringLiteral("transactionID")).isEmpty())
        return json(QJsonObject{{QStringLiteral("status"), 1}, {QStringLiteral("message"), QStringLiteral("缺少交易号")}});
    const QString from = origin(call.raw);
    QJsonArray all = freshBulletins(from);
    // The fresh bulletins come first, ahead of the 36 demo ones, so they lead the list.
    for (int i = 0; i < BulletinCount; ++i)
        all.append(demoBulletin(i, from));
    const int start = std::max(0, call.param(QStringLiteral("startIndex")).toInt());
    // endIndex is exclusive and clamped to the list size: 0 to 10 gives the first ten. A missing
    // endIndex reads as 0 and gives an empty list.
    const int end = std::min(int(all.size()), call.param(QStringLiteral("endIndex")).toInt());
    QJsonArray list;
    for (int i = start; i < end; ++i)
        list.append(all.at(i));
    return json(QJsonObject{{QStringLiteral("status"), 0}, {QStringLiteral("newsList"), list}});
}

// A bulletin picture: a colour field with a few bands, drawn once per number.
QByteArray picture(int n)
{
    static const QRgb colours[] = {qRgb(30, 185, 243), qRgb(243, 156, 18), qRgb(46, 204, 113),
                                   qRgb(231, 76, 60), qRgb(155, 89, 182), qRgb(52, 73, 94)};
    QImage image(120, 120, QImage::Format_RGB32);
    const QRgb base = colours[n % 6];
    for (int y = 0; y < image.height(); ++y) {
        // Every other band of 20 rows is lightened by 30 per channel, capped at 255.
        const int shade = (y / 20) % 2 ? 30 : 0;
        const QRgb c = qRgb(std::min(255, qRed(base) + shade), std::min(255, qGreen(base) + shade),
                            std::min(255, qBlue(base) + shade));
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, (x - y + 240) % 60 < 6 ? qRgb(255, 255, 255) : c);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

const bool bulletinPaths = [] {
    // The exact path serves the list; the prefix below serves each bulletin's page.
    registerPath(QStringLiteral("/xiaobao/news/"), news);
    registerPathPrefix(QStringLiteral("/xiaobao/pic/"), [](const Call &call) {
        bool ok = false;
        const int n = call.pathValue.section(QLatin1Char('.'), 0, 0).toInt(&ok);
        // Pictures 0 to 5 exist, matching index % 6 of the demo bulletins and 0 to 2 of the fresh
        // ones; any other name gets a 404.
        if (!ok || n < 0 || n > 5)
            return Answer{404, "not found", QStringLiteral("text/plain")};
        return Answer{200, picture(n), QStringLiteral("image/png")};
    });
    registerPathPrefix(QStringLiteral("/xiaobao/news/"), [](const Call &call) {
        const QString id = call.pathValue.section(QLatin1Char('.'), 0, 0).toHtmlEscaped();
        return page(htmlPage(QStringLiteral("Lumio小报"),
                             QStringLiteral("<p>第 %1 期小报正文。</p><p>感谢每一位一线同事的付出。</p>").arg(id)));
    });
    return true;
}();

// --- the HTTPS listener ---

struct KeyFree { void operator()(EVP_PKEY *k) const { EVP_PKEY_free(k); } };
// The deleters free the OpenSSL key and certificate on every return path of startTls.
struct CertFree { void operator()(X509 *c) const { X509_free(c); } };
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

// The context names issuer and subject so that "hash" and "keyid:always" can be computed.
// X509_add_ext stores its own copy, so the built extension is freed here either way. The result is
// false when the extension cannot be built or added.
bool addExtension(X509 *cert, X509 *issuer, int nid, const char *value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION *ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext)
        return false;
    const bool added = X509_add_ext(cert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return added;
}

Cert makeCertificate(EVP_PKEY *key, const char *commonName, X509 *issuer, EVP_PKEY *issuerKey, long serial, bool ca)
{
    Cert cert(X509_new());
    if (!cert)
        return nullptr;
    // Version value 2 is X.509 v3, which the extensions need.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
    // Validity starts an hour back to allow for clock skew, and ends after 30 days.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 60L * 60 * 24 * 30);
    X509_set_pubkey(cert.get(), key);
    X509_NAME *name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("Miravo devserver"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>(commonName), -1, -1, 0);
    // Without an issuer the certificate is self-signed: its issuer name is its own subject, and
    // the caller passes its own key as issuerKey.
    X509 *signer = issuer ? issuer : cert.get();
    X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
    bool good = true;
    // The CA has pathlen 0, so it can sign only end certificates. Its subject key identifier is
    // what the leaf's keyid:always authority key identifier needs.
    if (ca) {
        good = addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE,pathlen:0")
            && addExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign")
            && addExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
    } else {
        good = addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE")
            && addExtension(cert.get(), signer, NID_key_usage, "critical,digitalSignature,keyEncipherment")
            && addExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth")
            && addExtension(cert.get(), signer, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost")
            && addExtension(cert.get(), signer, NID_authority_key_identifier, "keyid:always");
    }
    if (!good || X509_sign(cert.get(), issuerKey, EVP_sha256()) <= 0)
        return nullptr;
    return cert;
}

QByteArray pem(X509 *cert)
{
    // The BIO owns the PEM bytes, so they are copied into the QByteArray before BIO_free.
    BIO *bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, cert);
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    QByteArray out(data, int(size));
    BIO_free(bio);
    return out;
}

struct TlsListener {
    std::unique_ptr<httplib::SSLServer> server;
    ListenerThread thread;
    // Set only when the CA certificate goes to the default path, so stopTls deletes no file a user
    // chose.
    QString ownedCaPath;
};

TlsListener &tls()
{
    static TlsListener t;
    return t;
}

bool startTls(const RequestHandler &handler, int mainPort)
{
    // The HTTP port is recorded first, so bulletin links are right even when the HTTPS listener
    // then fails.
    httpPortSeen = mainPort;
    const int wanted = listenerPort(QStringLiteral("tls_port"), 8810, "--tls-port");
    // A negative port from listenerPort means the port setting was refused, and no listener is
    // started.
    if (wanted < 0)
        return false;
    Key caKey(EVP_EC_gen("P-256"));
    Key leafKey(EVP_EC_gen("P-256"));
    // The CA has serial 1 and the leaf serial 2. A failed key or certificate leaves leaf null, and
    // the code goes no further.
    Cert ca = caKey ? makeCertificate(caKey.get(), "Miravo devserver CA", nullptr, caKey.get(), 1, true) : nullptr;
    Cert leaf = ca && leafKey ? makeCertificate(leafKey.get(), "127.0.0.1", ca.get(), caKey.get(), 2, false) : nullptr;
    if (!leaf) {
        std::fprintf(stderr, "miravo-devserver: could not issue the HTTPS certificate; no HTTPS listener\n");
        return false;
    }
    // Without --set tls_ca the CA goes beside the upload folder and leaves with the server.
    const QString ownPath = State::instance().uploadDir + QStringLiteral("-ca.pem");
    const QString caPath = State::instance().text(QStringLiteral("tls_ca"), ownPath);
    // A tls_ca set equal to the default path is treated as owned too, and is removed at stop.
    if (caPath == ownPath)
        tls().ownedCaPath = ownPath;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves no partial certificate.
    QSaveFile out(caPath);
    const QByteArray caPem = pem(ca.get());
    if (!out.open(QIODevice::WriteOnly) || out.write(caPem) != caPem.size() || !out.commit()) {
        std::fprintf(stderr, "miravo-devserver: cannot write the CA certificate to %s: %s\n", qPrintable(caPath),
                     qPrintable(out.errorString()));
        return false;
    }

    auto &t = tls();
    t.server = std::make_unique<httplib::SSLServer>(leaf.get(), leafKey.get());
    if (!t.server->is_valid()) {
        std::fprintf(stderr, "miravo-devserver: the HTTPS listener could not be set up\n");
        t.server.reset();
        return false;
    }
    // Every GET and POST path goes to the same handler the caller passes in.
    t.server->Get(".*", handler);
    t.server->Post(".*", handler);
    // bindListener gives the bound port, which matters when the wanted port is 0; zero or less is
    // a failure.
    const int port = bindListener(*t.server, wanted, "HTTPS listener of the bulletins", "--tls-port");
    if (port <= 0) {
        t.server.reset();
        return false;
    }
    addStartupNote(QStringLiteral("https on https://127.0.0.1:%1 (bulletins, /xiaobao/news/), CA certificate %2")
                       .arg(port)
                       .arg(caPath));
    // The thread starts only after the startup note, once binding has succeeded.
    t.thread.start(t.server.get());
    return true;
}

void stopTls()
{
    auto &t = tls();
    // The owned CA file is removed even when no server was started, for example after a failed
    // bind.
    if (!t.ownedCaPath.isEmpty())
        QFile::remove(t.ownedCaPath);
    if (!t.server)
        return;
    // The thread is stopped before the server it runs is destroyed.
    t.thread.stop();
    t.server.reset();
}

const bool tlsListener = [] {
    // Registers the start and stop pair during static initialisation.
    registerListener(startTls, stopTls);
    return true;
}();

} // namespace
