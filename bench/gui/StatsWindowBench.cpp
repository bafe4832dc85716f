// Times the statistics window from pressing "开始分析" to the chart drawn against the engine's own time on
// the same database, and the longest time the UI thread went without handling its events meanwhile.
//
//   QT_QPA_PLATFORM=offscreen StatsWindowBench DB.vorn [--rounds N]
//
// Runs the 34 provinces and a 10,000-keyword list (the provinces, then streets from the addresses), both
// counting orders in the delivery address.
#include "../LongKeywordList.h"
#include "../QuietHost.h"
#include "app/AnalysisChartView.h"
#include "app/StatisticsWindow.h"
#include "state/AppState.h"
#include "stats/KeywordFiles.h"
#include "stats/OrderAnalysis.h"
#include "store/Statement.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <cstdio>

using namespace kelvane;

namespace {

std::string longKeywordText(CustomerDatabase &db)
{
    std::string text;
    for (const std::string &keyword : longKeywordList(db))
        text += keyword + "\r\n";
    return text;
}

struct GuiRun {
    double seconds;
    qint64 longestStallMs;
};

GuiRun timeWindow(StatisticsWindow &window, const std::string &keywords)
{
    window.keywordBox()->setPlainText(QString::fromStdString(keywords));
    // The event loop waits as the program's own does, without spinning on a core the worker needs.
    QEventLoop loop;
    auto connection = QObject::connect(&window, &StatisticsWindow::analysisShown, &loop, &QEventLoop::quit);
    // A heartbeat on the UI thread: the longest gap between two beats is the longest time it was busy.
    QElapsedTimer sinceBeat;
    qint64 longest = 0;
    QTimer heart;
    QObject::connect(&heart, &QTimer::timeout, [&] { longest = std::max(longest, sinceBeat.restart()); });
    heart.start(5);
    QCoreApplication::processEvents();
    sinceBeat.start();
    QElapsedTimer clock;
    clock.start();
    window.startButton()->click();
    loop.exec();
    window.chart()->viewport()->repaint();
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    longest = std::max(longest, sinceBeat.elapsed());
    heart.stop();
    QObject::disconnect(connection);
    return {seconds, longest};
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: StatsWindowBench DB.vorn [--rounds N]\n");
        return 2;
    }
    int rounds = 3;
    if (argc >= 4 && std::string(argv[2]) == "--rounds")
        rounds = std::max(1, std::atoi(argv[3]));
    AppState state;
    if (!state.database.open(argv[1])) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    QuietHost host;
    QThreadPool workers;
    StatisticsWindow window(state, host, [&workers](std::function<void()> routine) { workers.start(routine); });
    window.show();

    const std::vector<std::pair<const char *, std::string>> lists = {
        {"34 provinces", kDefaultProvinceList}, {"10000 keywords", longKeywordText(state.database)}};
    std::printf("%-16s %10s %10s %8s %16s\n", "list", "engine s", "window s", "ratio", "longest stall ms");
    for (const auto &[name, keywords] : lists) {
        AnalysisRequest request;
        request.keywords = keywords;
        double engine = 1e9, gui = 1e9;
        qint64 stall = 0;
        for (int round = 0; round < rounds; ++round) {
            QElapsedTimer clock;
            clock.start();
            analyseOrders(state.database, request);
            engine = std::min(engine, static_cast<double>(clock.nsecsElapsed()) / 1e9);
            const GuiRun run = timeWindow(window, keywords);
            gui = std::min(gui, run.seconds);
            stall = std::max(stall, run.longestStallMs);
        }
        std::printf("%-16s %10.3f %10.3f %8.3f %16lld\n", name, engine, gui, gui / engine,
                    static_cast<long long>(stall));
    }
    workers.waitForDone();
    return 0;
}
