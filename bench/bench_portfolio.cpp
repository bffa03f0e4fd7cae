// The merchant list with 2,000 rows against a QListView showing the same texts:
//   - reload: the table reloaded and the window's next frame painted;
//   - scroll: from the top to the bottom one screen at a time, each step painted;
//   - resident memory the list adds to a process (its rows, cells and views), measured in a child
//     process of this program per side so that neither side inherits the other's heap.
// The list gets its rows from a local business server (the first-page reply) in a process of its
// own, as in the app.
// Targets: each ratio at most 1.5.
#include "Process.h"
#include "ServerProcess.h"
#include "SideBySide.h"

#include "core/AccountInfo.h"
#include "core/AppFlags.h"
#include "platform/Config.h"
#include "platform/RunLoop.h"
#include "platform/Sandbox.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/ViewController.h"
#include "portfolio/MyMerchantsViewController.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListView>
#include <QProcess>
#include <QScrollBar>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int Rows = 2000;

QString nameOf(int i) { return QStringLiteral("鑫源便利店%1号店").arg(i); }
QString timeOf(int i) { return QStringLiteral("2026-%1-%2 10:%3:00").arg(1 + i % 12, 2, 10, QLatin1Char('0')).arg(1 + i % 28, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0')); }

QByteArray firstPageReply()
{
    QJsonArray rows;
    for (int i = 0; i < Rows; ++i)
        rows.append(QJsonObject{{QStringLiteral("merchantId"), 6000 + i}, {QStringLiteral("merchantName"), nameOf(i)},
                                {QStringLiteral("modifyTime"), timeOf(i)}, {QStringLiteral("submitTime"), timeOf(i)},
                                {QStringLiteral("status"), 3}});
    const QJsonObject result{{QStringLiteral("auditingAndAuditedList"), QJsonArray()}, {QStringLiteral("auditingAndAuditedTotal"), 0},
                             {QStringLiteral("rejectList"), rows}, {QStringLiteral("rejectTotal"), Rows}};
    return QJsonDocument(QJsonObject{{QStringLiteral("returnCode"), 0}, {QStringLiteral("errorInfo"), QString()},
                                     {QStringLiteral("errorNo"), QString()}, {QStringLiteral("result"), result}})
        .toJson(QJsonDocument::Compact);
}

// The local business server's first page.
void serverRoutes(httplib::Server &server)
{
    const std::string body = firstPageReply().toStdString();
    server.Get("/Corvella-Miravo/first_mch_page2", [body](const httplib::Request &, httplib::Response &res) {
        res.set_content(body, "application/json;charset=UTF-8");
    });
}

// The screen side: the merchant list pushed in a phone-sized window, its first page loaded.
struct ListSide {
    std::unique_ptr<kit::Window> window;
    QPointer<MyMerchantsViewController> list;

    ListSide()
    {
        window = std::make_unique<kit::Window>();
        window->makeKeyAndVisible();
        auto *nav = new kit::NavigationController(new kit::ViewController);
        nav->setNavigationBarHidden(true);
        window->setRootViewController(nav);
        list = new MyMerchantsViewController;
        nav->pushViewController(list, false);
        QElapsedTimer timer;
        timer.start();
        while (list->notPassedAuditDatas().size() < Rows && timer.elapsed() < 30000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        settle();
    }
    void settle() { for (int i = 0; i < 5; ++i) QApplication::processEvents(); }
    kit::TableView *table() const { return list->notPassedTabelView(); }
    // The table's next frame (the rest of the window does not change).
    void paint() { table()->repaint(); }
};

// Rows as high as the list's (44 points).
class RowHeightDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), 44);
    }
};

// The bare side: a QListView as large as the list's table showing "name  time" per row.
struct BareSide {
    RowHeightDelegate delegate;
    std::unique_ptr<QListView> view;
    QStringListModel model;
    QStringList texts;

    BareSide()
    {
        for (int i = 0; i < Rows; ++i)
            texts << nameOf(i) + QStringLiteral("    ") + timeOf(i);
        model.setStringList(texts);
        view = std::make_unique<QListView>();
        view->setUniformItemSizes(true);
        view->setModel(&model);
        view->setItemDelegate(&delegate);
        // Scrolled by the pixel, as the table is, with no frame and no scroll bars: the rows' area
        // is exactly as large as the list's table, so both sides step the same distance through the
        // same rows, and each frame paints rows only (the table draws no scroll indicator when
        // scrolled in code). Scrolled by the item, a step of one screen height would skip hundreds
        // of rows.
        view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        view->setFrameShape(QFrame::NoFrame);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->resize(320, 568 - 90);
        view->show();
        QApplication::processEvents();
    }
    void paint() { view->viewport()->repaint(); }
};

ListSide *listSide = nullptr;
BareSide *bareSide = nullptr;

void BM_ReloadToFirstFrame(benchmark::State &state)
{
    bench::SideBySide sides;
    sides.run(state, bench::SideClock::Real,
              [] { listSide->table()->reloadData(); listSide->table()->layoutSubviews(); listSide->paint(); },
              [] {
                  bareSide->model.setStringList(bareSide->texts);
                  // A reset only schedules the view's item layout; without it the frame below
                  // would paint no rows at all.
                  bareSide->view->doItemsLayout();
                  bareSide->paint();
              });
    std::printf("reload to first painted frame, merchant list / QListView: %.2f (target <= 1.5)\n", sides.ratio());
}

void BM_ScrollTopToBottom(benchmark::State &state)
{
    // Frames painted by each side in its last round: a fair comparison paints as many on both.
    static int listFrames = 0, bareFrames = 0;
    bench::SideBySide sides;
    sides.run(state, bench::SideClock::Real,
              [] {
                  kit::TableView *table = listSide->table();
                  const qreal step = table->height();
                  const qreal bottom = table->contentSize().height() - table->height();
                  listFrames = 0;
                  for (qreal y = 0; y <= bottom; y += step) {
                      table->setContentOffset(QPointF(0, y));
                      listSide->paint();
                      ++listFrames;
                  }
                  table->setContentOffset(QPointF(0, 0));
              },
              [] {
                  QScrollBar *bar = bareSide->view->verticalScrollBar();
                  const int step = bareSide->view->viewport()->height();
                  bareFrames = 0;
                  for (int y = 0; y <= bar->maximum(); y += step) {
                      bar->setValue(y);
                      bareSide->paint();
                      ++bareFrames;
                  }
                  bar->setValue(0);
              });
    std::printf("scroll from top to bottom (%d / %d frames), merchant list / QListView: %.2f (target <= 1.5)\n",
                listFrames, bareFrames, sides.ratio());
    if (listFrames != bareFrames)
        state.SkipWithError("the two sides painted different numbers of frames");
}


// Child mode: builds one side, scrolls it once through, and prints the resident memory it added.
int measureSide(const QString &side)
{
    const qint64 before = bench::residentKb();
    qint64 after = 0;
    if (side == QLatin1String("list")) {
        ListSide s;
        for (int i = 0; i < 3; ++i) {
            s.table()->setContentOffset(QPointF(0, s.table()->contentSize().height() * i / 3));
            s.paint();
        }
        after = bench::residentKb();
    } else {
        BareSide s;
        for (int i = 0; i < 3; ++i) {
            s.view->verticalScrollBar()->setValue(s.view->verticalScrollBar()->maximum() * i / 3);
            s.paint();
        }
        after = bench::residentKb();
    }
    std::printf("%lld\n", static_cast<long long>(after - before));
    return 0;
}

qint64 childResident(const QString &program, const QString &side)
{
    QProcess child;
    child.start(program, {QStringLiteral("--side=") + side});
    if (!child.waitForFinished(120000))
        return 0;
    return QString::fromLatin1(child.readAllStandardOutput()).trimmed().split(QLatin1Char('\n')).last().toLongLong();
}

} // namespace

int main(int argc, char **argv)
{
    // Each measuring child has a server of its own (a server is in another process than the app).
    bench::ServerProcess server(serverRoutes);
    if (server.port() <= 0) {
        std::fprintf(stderr, "the loopback server did not start\n");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    kit::useBundledFontConfiguration();
    QApplication::setFont(kit::systemFont(17));
    QTemporaryDir dir;
    kit::Sandbox::reset(dir.filePath(QStringLiteral("home")));
    kit::TimeScale::setFactor(0.0);
    AccountInfo::sharedAccountInfo()->setMemberId(1001);
    AccountInfo::sharedAccountInfo()->setAccessToken(QStringLiteral("bench"));
    AppFlags::shared().setIsLogin(true);
    kit::Config::setOverride(QStringLiteral("server/baseUrl"), QStringLiteral("http://127.0.0.1:%1").arg(server.port()));

    const QStringList args = app.arguments();
    for (const QString &arg : args)
        if (arg.startsWith(QLatin1String("--side=")))
            return measureSide(arg.mid(7));

    ListSide list;
    BareSide bare;
    listSide = &list;
    bareSide = &bare;
    if (list.list->notPassedAuditDatas().size() != Rows) {
        std::fprintf(stderr, "the merchant list did not load its %d rows\n", Rows);
        return 1;
    }
    const QSize tableSize = list.table()->QWidget::size(), rowsArea = bare.view->viewport()->size();
    if (tableSize != rowsArea) {
        std::fprintf(stderr, "the sides show rows in areas of different sizes: %dx%d / %dx%d\n", tableSize.width(),
                     tableSize.height(), rowsArea.width(), rowsArea.height());
        return 1;
    }
    benchmark::RegisterBenchmark("BM_ReloadToFirstFrame", BM_ReloadToFirstFrame)->Iterations(40)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_ScrollTopToBottom", BM_ScrollTopToBottom)->Iterations(10)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const qint64 listKb = childResident(app.applicationFilePath(), QStringLiteral("list"));
    const qint64 bareKb = childResident(app.applicationFilePath(), QStringLiteral("bare"));
    std::printf("resident memory added, merchant list %lld kB / QListView %lld kB: %.2f (target <= 1.5)\n",
                static_cast<long long>(listKb), static_cast<long long>(bareKb), bareKb > 0 ? double(listKb) / double(bareKb) : 0.0);
    return 0;
}
