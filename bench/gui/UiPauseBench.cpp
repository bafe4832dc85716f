// Measures the longest time the main window's UI thread goes without handling its events while a seller's
// long commands run: an order report imported into a filled database, and "黑白名单" over every customer of
// the list (Ctrl+A, then the button, answering 是). A timer on the UI thread beats every 5 ms; the longest gap
// between two beats is the longest pause a click or a key would have waited. On a busy machine a gap also
// holds the time the thread waited for a processor, so the longest time the UI thread itself worked between
// two beats (its own CPU time) is printed beside it.
//
//   QT_QPA_PLATFORM=offscreen UiPauseBench DB.vorn ORDERS.csv [--work DIR] [--rounds N]
//
// DB.vorn is copied into DIR/data/data.vorn (default /tmp/kelvane-ui-pause) before each run, so the source
// stays as it is; ORDERS.csv is the report the import reads (kelvane-gen orders --rows 100000). Each command
// runs N times (3 unless given); a busy machine lengthens single pauses, so the lowest and the middle of the
// rounds' longest pauses are printed.
#include "app/Commands.h"
#include "app/MainWindow.h"
#include "app/QtHost.h"
#include "state/AppState.h"
#include "state/Host.h"
#include "store/Statement.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

using namespace kelvane;

namespace {

// The window's own status bar, progress and fills, with the dialogs and questions answered at once: the
// report for the file dialog, `yes` for every yes/no question.
class ProbeHost : public Host {
public:
    ProbeHost(std::filesystem::path report, bool yes) : report_(std::move(report)), yes_(yes) {}
    void attach(MainWindow &window) { window_ = &window; }

    MessageResult message(const std::string &text, int style, const std::string &) override
    {
        std::cerr << "  message: " << text.substr(0, 120) << '\n';
        if ((style & MessageStyle::ButtonMask) == MessageStyle::YesNo)
            return yes_ ? MessageResult::Yes : MessageResult::No;
        return MessageResult::Ok;
    }
    std::optional<std::filesystem::path> openFileDialog(const FileDialogRequest &) override { return report_; }
    std::optional<std::filesystem::path> saveFileDialog(const FileDialogRequest &) override { return {}; }
    void setClipboardText(const std::string &) override {}
    bool openWithShell(const std::string &) override { return false; }
    void setStatusText(int part, const std::string &text) override
    {
        if (text.find("导入完成") != std::string::npos)
            importDone_ = true;
        window_->qtHost().setStatusText(part, text);
    }
    void setProgress(std::int64_t done, std::int64_t total) override { window_->qtHost().setProgress(done, total); }
    void requestListFill() override { window_->qtHost().requestListFill(); }

    bool importDone() const { return importDone_; }

private:
    std::filesystem::path report_;
    bool yes_;
    MainWindow *window_ = nullptr;
    std::atomic<bool> importDone_{false};
};

struct Pauses {
    double seconds = 0;
    qint64 longestMs = 0;
    qint64 longestBusyMs = 0;
    int over100Ms = 0;
};

// The CPU time the calling thread has used.
qint64 threadCpuMs()
{
    timespec used{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
    return static_cast<qint64>(used.tv_sec) * 1000 + used.tv_nsec / 1'000'000;
}

// Runs the event loop from `start` until `done` has held for a moment, with the heartbeat going.
Pauses measure(const std::function<void()> &start, const std::function<bool()> &done)
{
    Pauses pauses;
    QElapsedTimer sinceBeat;
    qint64 cpuAtBeat = 0;
    QTimer heart;
    QObject::connect(&heart, &QTimer::timeout, [&] {
        const qint64 gap = sinceBeat.restart();
        const qint64 cpu = threadCpuMs();
        pauses.longestMs = std::max(pauses.longestMs, gap);
        pauses.longestBusyMs = std::max(pauses.longestBusyMs, cpu - cpuAtBeat);
        pauses.over100Ms += gap > 100 ? 1 : 0;
        cpuAtBeat = cpu;
    });
    QEventLoop loop;
    QElapsedTimer clock;
    QElapsedTimer held;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (!done()) {
            held.invalidate();
            return;
        }
        if (!held.isValid())
            held.start();
        if (held.elapsed() >= 300)
            loop.quit();
    });
    heart.start(5);
    check.start(20);
    sinceBeat.start();
    cpuAtBeat = threadCpuMs();
    clock.start();
    QTimer::singleShot(0, start);
    loop.exec();
    pauses.seconds = static_cast<double>(clock.nsecsElapsed() - 300'000'000) / 1e9;
    return pauses;
}

bool prepareFolder(const std::filesystem::path &source, const std::filesystem::path &work)
{
    std::error_code error;
    std::filesystem::remove_all(work, error);
    std::filesystem::create_directories(work / "data", error);
    std::filesystem::copy_file(source, work / "data" / "data.vorn", error);
    if (error)
        std::fprintf(stderr, "cannot copy %s: %s\n", source.c_str(), error.message().c_str());
    return !error;
}

// Opens the window on the work folder and waits for its first fill.
void openWindow(MainWindow &window)
{
    connectAllCommands(window);
    bool filled = false;
    const auto connection = QObject::connect(&window, &MainWindow::listFilled, [&filled] { filled = true; });
    window.show();
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (filled && window.qtHost().isListFillIdle())
            loop.quit();
    });
    check.start(20);
    loop.exec();
    QObject::disconnect(connection);
}

std::int64_t blacklisted(CustomerDatabase &db)
{
    Statement count(db, "SELECT count(*) FROM main_vexa WHERE yn='true'");
    return count.step() == Statement::Step::Row ? count.integer(0) : -1;
}

// The rounds of one command: the lowest and the middle of their longest pauses, the middle of their times.
void print(const char *name, std::vector<Pauses> rounds)
{
    auto middle = [&rounds](auto field) {
        std::vector<decltype(field(rounds[0]))> values;
        for (const Pauses &round : rounds)
            values.push_back(field(round));
        std::sort(values.begin(), values.end());
        return std::make_pair(values.front(), values[values.size() / 2]);
    };
    const auto [lowest, longest] = middle([](const Pauses &p) { return p.longestMs; });
    const auto busy = middle([](const Pauses &p) { return p.longestBusyMs; }).second;
    const auto seconds = middle([](const Pauses &p) { return p.seconds; }).second;
    const auto over = middle([](const Pauses &p) { return p.over100Ms; }).second;
    std::printf("%-28s %10.2f %14lld %14lld %14lld %14d\n", name, seconds, static_cast<long long>(lowest),
                static_cast<long long>(longest), static_cast<long long>(busy), over);
    std::fflush(stdout);
}

Pauses importReport(const std::filesystem::path &work, const std::filesystem::path &report)
{
    AppState state;
    state.paths = AppPaths{work};
    ProbeHost host(report, false);
    MainWindow window(state, &host);
    host.attach(window);
    openWindow(window);
    return measure(
        [&window] { window.menuAction(QString::fromUtf8("导入订单报表"))->trigger(); },
        [&] { return host.importDone() && !state.importRunning.isRunning() && window.qtHost().isListFillIdle(); });
}

Pauses blacklistAll(const std::filesystem::path &work)
{
    AppState state;
    state.paths = AppPaths{work};
    ProbeHost host({}, true);
    MainWindow window(state, &host);
    host.attach(window);
    openWindow(window);
    const std::int64_t before = blacklisted(state.database);
    int fills = 0;
    QObject::connect(&window, &MainWindow::listFilled, [&fills] { ++fills; });
    const Pauses pauses = measure(
        [&window] {
            window.customerList()->selectAll();
            window.toolbarAction(QString::fromUtf8("黑白名单"))->trigger();
        },
        [&] { return fills > 0 && window.qtHost().isListFillIdle(); });
    std::fprintf(stderr, "  blacklisted before %lld, after %lld\n", static_cast<long long>(before),
                 static_cast<long long>(blacklisted(state.database)));
    return pauses;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: UiPauseBench DB.vorn ORDERS.csv [--work DIR]\n");
        return 2;
    }
    const std::filesystem::path database = argv[1];
    const std::filesystem::path report = argv[2];
    std::filesystem::path work = "/tmp/kelvane-ui-pause";
    int rounds = 3;
    for (int i = 3; i + 1 < argc; i += 2) {
        if (std::string(argv[i]) == "--work")
            work = argv[i + 1];
        else if (std::string(argv[i]) == "--rounds")
            rounds = std::max(1, std::atoi(argv[i + 1]));
    }

    const std::vector<std::pair<const char *, std::function<Pauses()>>> commands = {
        {"import 100,000-row report", [&] { return importReport(work, report); }},
        {"blacklist every customer", [&] { return blacklistAll(work); }},
    };
    std::printf("%-28s %10s %14s %14s %14s %14s\n", "command", "seconds", "lowest pause", "middle pause",
                "longest work", "pauses >100 ms");
    std::printf("%-28s %10s %14s %14s %14s %14s\n", "", "(middle)", "ms", "ms", "ms (middle)", "(middle)");
    for (const auto &[name, run] : commands) {
        std::vector<Pauses> results;
        for (int round = 0; round < rounds; ++round) {
            if (!prepareFolder(database, work))
                return 1;
            results.push_back(run());
        }
        print(name, results);
    }
    std::error_code error;
    std::filesystem::remove_all(work, error);
    return 0;
}
