// Every figure of a large shop's register against its reference, side by side in one run, on two generated
// databases: 200,000 customers with 1,000,000 orders and 2,000,000 customers with 10,000,000 orders.
//
//   QT_QPA_PLATFORM=offscreen BigShopBench [--sizes mid,big] [--sections open,search,stats,cli,window,bulk,import]
//                                          [--shots DIR] [--work DIR] [--prepared-mid DB] [--prepared-big DB]
//                                          [--before EARLIER/BigShopBench]
//
// The databases and the order report are made once with kelvane-gen (beside this program) and kept in
// $KELVANE_BENCH_CACHE (~/.cache/kelvane-bench when unset); every measurement works on copies in the work
// folder (the cache's "work" unless told), which is removed at the end. Needs the sqlite3 shell.
//
// For each size:
// - first open of the database as generated (no lookup indexes, no customers' totals): the window's longest
//   pause while the indexes are built and the totals counted (goal: under 100 ms), the share-done texts, the
//   time of the indexes against the shell building the same indexes, and of the totals against the shell's
//   INSERT ... SELECT ww, count(*), sum(qqqq), min(addtime), max(addtime) FROM vexa_com GROUP BY ww on a copy
//   with the same indexes (goal: at most 1.5x);
// - start of the window: first rows and count after the window is shown, the longest pause, the memory of
//   the program (goal: first rows within 100 ms, under 300 MB at 2,000,000 customers); then each view, the
//   sorts by QQ号, 备注 and the three totals, and each RFM segment as 客户分析 lists it: first rows (views of
//   the customers' flags: 100 ms; 回头客, 沉睡客户, 新客户 and the segments: 200 ms; 无订单客户 and sorts:
//   within 2x the shell running the list's statement with LIMIT 100), and select all with the blacklist
//   toggle over every customer (longest pause);
// - every field search and the trade-time search: the whole result against the shell running the same
//   statement (goal: within 2x), the first rows against the shell's LIMIT 100;
// - the order analysis of the 34 provinces, orders and customers, against the shell's one scan with LIKE
//   (goal: at most 0.5x);
// - kelvane-cli list, export, stats, list --with-totals, the views and segments, segments (goal: 1 s) and
//   export-phones: time and peak memory (goal: under 300 MB), measured by GNU time;
// - a 100,000-row order report into a copy of the filled database against the shell adding the same new
//   customers and orders with INSERT ... SELECT ... WHERE NOT EXISTS from a staged copy of the report, on a
//   copy with the same indexes and the same triggers of the totals (goal: at most 1.0x); with --before, also
//   against the import of an earlier build on the same register without the totals (goal: at most 1.3x).
// With --shots, the main window 100 ms after it is shown and the first-open progress are saved as PNGs.
// The section "bulk" is the window's start and the blacklist toggle over every customer alone, without the views
// and sorts between. --prepared-mid or --prepared-big names a database the program has opened before (its
// lookup indexes built): the first opening of that size is then left out and every part works on copies of it.
#include "../DiskCopy.h"
#include "../QuietHost.h"
#include "../ReportCsv.h"
#include "WindowProbe.h"
#include "app/AppStartup.h"
#include "app/Commands.h"
#include "app/QtHost.h"
#include "import/OrderReportImport.h"
#include "list/CustomerSegments.h"
#include "list/ListFill.h"
#include "list/ListQuery.h"
#include "list/ListSearch.h"
#include "state/AppState.h"
#include "state/ValueDays.h"
#include "stats/KeywordFiles.h"
#include "stats/OrderAnalysis.h"
#include "store/Statement.h"
#include "store/disk/FileIo.h"
#include "text/CalendarDay.h"

#include <QAction>
#include <QHeaderView>
#include <QProgressBar>
#include <QTableView>
#include <QToolButton>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

using namespace kelvane;
using namespace kelvane::bench;
namespace fs = std::filesystem;

namespace {

constexpr int kReportRows = 100000;
constexpr double kBudgetMs = 100;
// The views and segments of the customers' totals show their first rows within this.
constexpr double kValueBudgetMs = 200;
constexpr double kMemoryBudgetMb = 300;

struct Size {
    std::string name;
    int customers;
    int orders;
};

const Size kSizes[] = {{"mid", 200000, 1000000}, {"big", 2000000, 10000000}};

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string sqlText(const SqlValue &value)
{
    if (const auto *text = std::get_if<std::string>(&value)) {
        std::string quoted = "'";
        for (const char c : *text)
            quoted += c == '\'' ? std::string("''") : std::string(1, c);
        return quoted + "'";
    }
    if (const auto *number = std::get_if<std::int64_t>(&value))
        return std::to_string(*number);
    return "NULL";
}

// The statement with its values written in, for the shell.
std::string withValues(std::string sql, const SqlParams &params)
{
    std::size_t at = 0;
    for (const SqlValue &value : params) {
        at = sql.find('?', at);
        const std::string text = sqlText(value);
        sql.replace(at, 1, text);
        at += text.size();
    }
    return sql;
}

struct ProcessResult {
    double seconds = 0;
    double peakMb = 0;
    int exitCode = -1;
    std::string out;
};

// Runs a program, its standard output to `outFile` (or read back when empty), and measures its peak memory.
ProcessResult runProcess(const std::vector<std::string> &args, const std::string &outFile = {},
                         const std::string &inFile = {})
{
    const fs::path capture =
        outFile.empty() ? fs::temp_directory_path() / ("bigshop-out-" + std::to_string(getpid())) : fs::path(outFile);
    // What this process printed must not be printed again by the child.
    std::fflush(stdout);
    std::fflush(stderr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        if (!inFile.empty() && !std::freopen(inFile.c_str(), "rb", stdin))
            _exit(127);
        if (!std::freopen(capture.c_str(), "wb", stdout) || !std::freopen("/dev/null", "wb", stderr))
            _exit(127);
        std::vector<char *> argv;
        for (const std::string &arg : args)
            argv.push_back(const_cast<char *>(arg.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    ProcessResult result;
    result.seconds = secondsSince(start);
    result.peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (outFile.empty()) {
        result.out = FileIo::readAll(capture).value_or("");
        fs::remove(capture);
    }
    return result;
}

double shellSeconds(const fs::path &db, const std::string &sql)
{
    const fs::path script = fs::temp_directory_path() / ("bigshop-sql-" + std::to_string(getpid()));
    FileIo::writeAll(script, sql + ";\n");
    const ProcessResult run = runProcess({"sqlite3", db.string()}, "/dev/null", script.string());
    fs::remove(script);
    return run.seconds;
}

// ---- the window, in a process of its own as at a real start -------------------------------------------------

double peakMemoryMb()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

void report(const std::string &key, double value)
{
    std::printf("%s %.3f\n", key.c_str(), value);
    std::fflush(stdout);
}

// The end of the list, each view and two sorts, as a seller clicks through them.
void seeViewsAndSorts(MainWindow &window, Heartbeat &heart, QElapsedTimer &clock)
{
    // The end of the list, as a seller dragging the scroll bar down.
    heart.restart();
    clock.restart();
    window.customerList()->scrollToBottom();
    const int last = window.customerListModel()->rowCount() - 1;
    waitFor([&] { return !window.customerListModel()->index(last, 3).data().toString().isEmpty(); }, 600000);
    report("scroll.lastRowMs", static_cast<double>(clock.elapsed()));
    report("scroll.pauseMs", static_cast<double>(heart.longestMs()));
    window.customerList()->scrollToTop();

    int resets = 0;
    QObject counting;
    QObject::connect(window.customerListModel(), &QAbstractItemModel::modelReset, &counting, [&resets] { ++resets; });
    const std::pair<std::string, std::function<void()>> steps[] = {
        {"view.black", [&] { window.menuAction(QString::fromUtf8("所有黑名单"))->trigger(); }},
        {"view.white", [&] { window.menuAction(QString::fromUtf8("所有白名单"))->trigger(); }},
        {"view.repeat", [&] { window.menuAction(QString::fromUtf8("回头客"))->trigger(); }},
        {"view.dormant", [&] { window.menuAction(QString::fromUtf8("沉睡客户"))->trigger(); }},
        {"view.new", [&] { window.menuAction(QString::fromUtf8("新客户"))->trigger(); }},
        {"view.noorders", [&] { window.menuAction(QString::fromUtf8("无订单客户"))->trigger(); }},
        {"view.all", [&] { window.menuAction(QString::fromUtf8("所有客户"))->trigger(); }},
        {"sort.qq", [&] { window.customerList()->horizontalHeader()->sectionClicked(2); }},
        {"sort.bs", [&] { window.customerList()->horizontalHeader()->sectionClicked(9); }},
        {"sort.orders", [&] { window.customerList()->horizontalHeader()->sectionClicked(kOrdersColumn); }},
        {"sort.spend", [&] { window.customerList()->horizontalHeader()->sectionClicked(kSpendColumn); }},
        {"sort.last", [&] { window.customerList()->horizontalHeader()->sectionClicked(kLastTradeColumn); }},
        // 编号: the list's own order again, for the segments that follow.
        {"sort.none", [&] { window.customerList()->horizontalHeader()->sectionClicked(1); }},
    };
    for (const auto &[name, run] : steps) {
        const int before = resets;
        heart.restart();
        clock.restart();
        run();
        waitFor([&] { return resets > before && rowsShown(window); }, 3600000);
        report(name + ".firstRowsMs", static_cast<double>(clock.elapsed()));
        waitFor([&] { return countShown(window) && window.qtHost().isListFillIdle(); }, 3600000);
        report(name + ".countMs", static_cast<double>(clock.elapsed()));
        report(name + ".pauseMs", static_cast<double>(heart.longestMs()));
        report(name + ".peakMb", peakMemoryMb());
    }
    // Each segment as 客户分析's double click lists it: as of today, with the average the window counted (its
    // count, on the window's worker there, is segments.countedMs here).
    const RecentDays counted{localToday(), loadValueDays(window.state().paths).recent};
    clock.restart();
    const auto segments = countSegments(window.state().database, recentSince(counted, *counted.days).value_or(""));
    report("segments.countedMs", static_cast<double>(clock.elapsed()));
    report("segments.average", segments ? segments->averageSpend : 0);
    for (std::size_t i = 0; i < kSegments.size(); ++i) {
        const std::string name = "segment." + std::to_string(i);
        const int before = resets;
        heart.restart();
        clock.restart();
        chooseSegment(window.state(), window.host(), kSegments[i].name, counted,
                      segments ? std::optional(segments->averageSpend) : std::nullopt);
        waitFor([&] { return resets > before && rowsShown(window); }, 3600000);
        report(name + ".firstRowsMs", static_cast<double>(clock.elapsed()));
        waitFor([&] { return countShown(window) && window.qtHost().isListFillIdle(); }, 3600000);
        report(name + ".countMs", static_cast<double>(clock.elapsed()));
        report(name + ".pauseMs", static_cast<double>(heart.longestMs()));
        report(name + ".rows", window.customerListModel()->rowCount());
    }
}

// Shows the window on HOME's database as the program starts, and reports what the seller sees.
int childStart(const fs::path &home, const QString &shot, bool bulkOnly)
{
    AppState state;
    state.paths = AppPaths{home};
    MainWindow window(state);
    connectAllCommands(window);
    Heartbeat heart;
    QElapsedTimer clock;
    window.show();
    clock.start();
    // The window's first paint (fonts, style) is the program's start, before the list's fill.
    QCoreApplication::processEvents();
    report("start.drawnMs", static_cast<double>(clock.elapsed()));
    heart.restart();
    if (!shot.isEmpty())
        QTimer::singleShot(100, &window, [&window, shot] { window.grab().save(shot, "PNG"); });
    waitFor([&] { return firstRowShown(window); }, 3600000);
    report("start.firstRowsMs", static_cast<double>(clock.elapsed()));
    report("start.firstRowsPauseMs", static_cast<double>(heart.longestMs()));
    waitFor([&] { return countShown(window); }, 3600000);
    report("start.countMs", static_cast<double>(clock.elapsed()));
    waitFor([&] { return window.qtHost().isListFillIdle(); }, 3600000);
    report("start.fillEndMs", static_cast<double>(clock.elapsed()));
    report("start.pauseMs", static_cast<double>(heart.longestMs()));
    report("start.pauseEndedMs", static_cast<double>(heart.longestEndedMs()));
    report("start.rows", window.customerListModel()->rowCount());
    report("start.peakMb", peakMemoryMb());
    if (!bulkOnly)
        seeViewsAndSorts(window, heart, clock);

    // Every customer selected and blacklisted at once, then the refill of the whole list.
    int resets = 0;
    QObject::connect(window.customerListModel(), &QAbstractItemModel::modelReset, [&resets] { ++resets; });
    window.menuAction(QString::fromUtf8("所有客户"))->trigger();
    waitFor([&] { return resets > 0 && countShown(window) && window.qtHost().isListFillIdle(); }, 3600000);
    window.customerList()->selectAll();
    AnswerYes yes;
    heart.restart();
    clock.restart();
    // The command ends with a refill of the list, which resets the list's model.
    const int beforeCommand = resets;
    window.toolbarButton(QString::fromUtf8("黑白名单"))->click();
    waitFor([&] { return resets > beforeCommand && countShown(window) && window.qtHost().isListFillIdle(); }, 3600000);
    report("blacklistAll.ms", static_cast<double>(clock.elapsed()));
    report("blacklistAll.pauseMs", static_cast<double>(heart.longestMs()));
    report("memory.peakMb", peakMemoryMb());
    window.close();
    return 0;
}

// Shows the window on a database without its indexes and reports the first opening.
int childOpen(const fs::path &home, const QString &shot)
{
    AppState state;
    state.paths = AppPaths{home};
    MainWindow window(state);
    connectAllCommands(window);
    Heartbeat heart;
    QElapsedTimer clock;
    window.show();
    clock.start();
    QCoreApplication::processEvents();
    report("open.drawnMs", static_cast<double>(clock.elapsed()));
    heart.restart();
    const QString preparing = QString::fromUtf8(kOptimizingDatabaseText);
    const QString counting = QString::fromUtf8(kCountingTotalsText);
    int texts = 0;
    int lastPercent = -1;
    int countingShares = 0;
    int lastCountingPercent = -1;
    qint64 countingSeenMs = -1;
    QString lastText;
    bool shotTaken = shot.isEmpty();
    waitFor(
        [&] {
            // The status bar says what runs, the progress bar the share done.
            const QString text = window.statusText(1);
            const QProgressBar *bar = window.progressBar();
            const int percent = bar->isVisible() && bar->maximum() > 0 ? 100 * bar->value() / bar->maximum() : -1;
            // The indexes are built when the counting of the totals starts; it has ended when the text goes.
            if (text == counting && percent >= 0) {
                if (countingShares == 0)
                    report("open.totalsStartMs", static_cast<double>(clock.elapsed()));
                if (percent != lastCountingPercent)
                    ++countingShares;
                lastCountingPercent = percent;
                countingSeenMs = clock.elapsed();
            }
            if (text == preparing && percent >= 0 && percent != lastPercent) {
                if (texts == 0)
                    report("open.firstProgressMs", static_cast<double>(clock.elapsed()));
                ++texts;
                lastPercent = percent;
                lastText = text + QStringLiteral(" %1%").arg(percent);
                if (!shotTaken && percent >= 30) {
                    window.grab().save(shot, "PNG");
                    shotTaken = true;
                }
            }
            return countShown(window) && window.qtHost().isListFillIdle();
        },
        7200000);
    report("open.readyMs", static_cast<double>(clock.elapsed()));
    report("open.pauseMs", static_cast<double>(heart.longestMs()));
    report("open.pauseEndedMs", static_cast<double>(heart.longestEndedMs()));
    report("open.progressTexts", texts);
    report("open.countingShares", countingShares);
    report("open.totalsDoneMs", static_cast<double>(countingSeenMs));
    std::printf("open.lastText %s\n", lastText.toUtf8().constData());
    window.close();
    return 0;
}

std::map<std::string, double> parseReport(const std::string &text)
{
    std::map<std::string, double> values;
    std::istringstream in(text);
    for (std::string key, value; in >> key && std::getline(in, value);) {
        try {
            values[key] = std::stod(value);
        } catch (...) {
        }
    }
    return values;
}

// ---- the table printed -------------------------------------------------------------------------------------

// The figure's name padded to a column: a Chinese character takes two places on a terminal.
std::string padded(const std::string &text, std::size_t width)
{
    std::size_t places = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte & 0xC0) == 0x80)
            continue;
        places += byte >= 0xE0 ? 2 : 1;
    }
    return text + std::string(places < width ? width - places : 1, ' ');
}

constexpr std::size_t kFigureWidth = 58;

void header(const std::string &title)
{
    std::printf("\n== %s\n%s%12s %14s %8s  %s\n", title.c_str(), padded("figure", kFigureWidth).c_str(), "ours",
                "reference", "ratio", "goal");
}

void row(const std::string &figure, double ours, double reference, const std::string &unit, const std::string &goal,
         bool met)
{
    std::printf("%s%10.1f%-2s %12.1f%-2s %8.2f  %s: %s\n", padded(figure, kFigureWidth).c_str(), ours, unit.c_str(),
                reference, unit.c_str(), reference > 0 ? ours / reference : 0.0, goal.c_str(), met ? "met" : "NOT MET");
    std::fflush(stdout);
}

void line(const std::string &figure, double ours, const std::string &unit, const std::string &note)
{
    std::printf("%s%10.1f%-2s %14s %8s  %s\n", padded(figure, kFigureWidth).c_str(), ours, unit.c_str(), "", "",
                note.c_str());
    std::fflush(stdout);
}

// ---- the parts of a run -------------------------------------------------------------------------------------

struct Paths {
    fs::path pristine; // as generated, without indexes
    fs::path report;   // the order report of kReportRows rows
    fs::path work;
    fs::path home;     // the data folder the program works in
    fs::path prepared; // the database after the program's first opening
    fs::path self, gen, cli;
    fs::path shots;
    fs::path before; // an earlier build's BigShopBench, whose import keeps no totals
};

bool ensureGenerated(const Paths &paths, const Size &size, bool pristineNeeded)
{
    if (pristineNeeded && !fs::exists(paths.pristine)) {
        std::printf("making %s (once) ...\n", paths.pristine.c_str());
        std::fflush(stdout);
        const fs::path partial = paths.pristine.string() + ".partial";
        if (runProcess({paths.gen.string(), "db", "--customers", std::to_string(size.customers), "--orders",
                        std::to_string(size.orders), partial.string()},
                       "/dev/null")
                .exitCode != 0)
            return false;
        fs::rename(partial, paths.pristine);
    }
    if (!fs::exists(paths.report)) {
        const fs::path partial = paths.report.string() + ".partial";
        if (runProcess(
                {paths.gen.string(), "orders", "--rows", std::to_string(kReportRows), "--seed", "7", partial.string()},
                "/dev/null")
                .exitCode != 0)
            return false;
        fs::rename(partial, paths.report);
    }
    return true;
}

void firstOpen(const Paths &paths, const Size &size)
{
    fs::remove_all(paths.home);
    fs::create_directories(paths.home / "data");
    copyToDisk(paths.pristine, paths.home / "data" / "data.vorn");
    const std::string shot =
        paths.shots.empty() ? "" : (paths.shots / ("first-open-progress-" + size.name + ".png")).string();
    const ProcessResult child = runProcess({paths.self.string(), "--child-open", paths.home.string(), shot});
    const auto values = parseReport(child.out);
    fs::copy_file(paths.home / "data" / "data.vorn", paths.prepared, fs::copy_options::overwrite_existing);

    // The shell builds the same indexes on a copy of the file as generated.
    std::string indexes;
    {
        CustomerDatabase db;
        db.open(paths.prepared);
        Statement query(db, "SELECT sql FROM sqlite_master WHERE type='index' AND sql IS NOT NULL");
        while (query.step() == Statement::Step::Row)
            indexes += query.text(0) + ";\n";
    }
    const fs::path shellCopy = paths.work / "shell.vorn";
    copyToDisk(paths.pristine, shellCopy);
    const double shell = shellSeconds(shellCopy, indexes);
    // Then, with the same indexes, the shell's one statement for every account's totals.
    const double shellTotals = shellSeconds(
        shellCopy, "CREATE TABLE totals_reference (ww TEXT PRIMARY KEY, orders INTEGER, spend REAL, first_trade TEXT, "
                   "last_trade TEXT) WITHOUT ROWID;\nINSERT INTO totals_reference SELECT ww, count(*), sum(qqqq), "
                   "min(addtime), max(addtime) FROM vexa_com GROUP BY ww");
    fs::remove(shellCopy);
    auto value = [&values](const std::string &key) { return values.count(key) ? values.at(key) : -1.0; };

    line("first open: window drawn after show", values.count("open.drawnMs") ? values.at("open.drawnMs") : -1, "ms",
         "at once");
    line("first open: first share done shown",
         values.count("open.firstProgressMs") ? values.at("open.firstProgressMs") : -1, "ms",
         std::to_string(static_cast<int>(values.count("open.progressTexts") ? values.at("open.progressTexts") : 0)) +
             " shares done shown");
    row("first open: longest pause of the window", values.count("open.pauseMs") ? values.at("open.pauseMs") : -1,
        kBudgetMs, "ms", "< 100 ms", values.count("open.pauseMs") && values.at("open.pauseMs") < kBudgetMs);
    row("first open: indexes built (s)", value("open.totalsStartMs") / 1000, shell, "s",
        "shell building the same indexes", true);
    const double totals = (value("open.totalsDoneMs") - value("open.totalsStartMs")) / 1000;
    row("first open: every customer's totals counted (s)", totals, shellTotals, "s",
        "<= 1.5x shell INSERT ... GROUP BY ww, " + std::to_string(static_cast<int>(value("open.countingShares"))) +
            " shares done shown",
        totals > 0 && totals <= 1.5 * shellTotals);
    line("first open: list shown", value("open.readyMs") / 1000, "s", "");
}

// The end of the list, the views and the sorts of the window's run `v`.
void viewsAndSorts(const Paths &paths, const std::map<std::string, double> &v)
{
    auto value = [&v](const std::string &key) { return v.count(key) ? v.at(key) : -1.0; };
    line("scroll to the end: last row shown", value("scroll.lastRowMs"), "ms",
         "longest pause " + std::to_string(static_cast<long>(value("scroll.pauseMs"))) + " ms");

    // The views and sorts against the shell running the list's statement for the first rows.
    const fs::path db = paths.prepared;
    enum class Goal { Budget, Value, Shell };
    struct Step {
        const char *key, *name;
        ListQueryState query;
        Goal goal;
    };
    auto state = [](const char *mode, int sort) {
        ListQueryState query;
        query.searchMode = mode;
        if (sort)
            setSort(query, sort, true);
        return query;
    };
    const Step steps[] = {{"view.black", "view 所有黑名单", state("黑名单", 0), Goal::Budget},
                          {"view.white", "view 所有白名单", state("白名单", 0), Goal::Budget},
                          {"view.repeat", "view 回头客", state("回头客", 0), Goal::Value},
                          {"view.dormant", "view 沉睡客户", state("沉睡客户", 0), Goal::Value},
                          {"view.new", "view 新客户", state("新客户", 0), Goal::Value},
                          {"view.noorders", "view 无订单客户", state("无订单客户", 0), Goal::Shell},
                          {"view.all", "view 所有客户", state("", 0), Goal::Budget},
                          {"sort.qq", "sort by QQ号", state("", 2), Goal::Shell},
                          {"sort.bs", "sort by 备注", state("", 9), Goal::Shell},
                          {"sort.orders", "sort by 订单数", state("", kOrdersColumn), Goal::Shell},
                          {"sort.spend", "sort by 消费总额", state("", kSpendColumn), Goal::Shell},
                          {"sort.last", "sort by 最近下单", state("", kLastTradeColumn), Goal::Shell}};
    // The list's statements read only the ids; the shell reads the rows the list shows of them.
    const std::string rows = "select " + customerRowColumnsOf("c", "t") + " from main_vexa c " +
                             totalsOfCustomer("c", "t") + " where c.id in (";
    for (const Step &step : steps) {
        ListQueryState query = step.query;
        query.sinceDay = daysBefore(localToday(), 180).value_or("");
        if (query.searchMode == kSearchModeNewCustomers)
            query.sinceDay = daysBefore(localToday(), 30).value_or("");
        const ListQuery built = buildListQuery(query, 32766);
        const std::string key = step.key;
        const double ours = value(key + ".firstRowsMs");
        if (step.goal == Goal::Budget) {
            row(std::string(step.name) + ": first rows", ours, kBudgetMs, "ms", "< 100 ms", ours < kBudgetMs);
        } else if (step.goal == Goal::Value) {
            row(std::string(step.name) + ": first rows", ours, kValueBudgetMs, "ms", "<= 200 ms",
                ours <= kValueBudgetMs);
            line(std::string(step.name) + ": the shell's LIMIT 100 of the statement",
                 shellSeconds(db, rows + withValues(built.sql, built.params) + " limit 100)") * 1000, "ms",
                 "the database's own part");
        } else {
            const std::string sql = rows + withValues(built.sql, built.params) + " limit 100)";
            const double limited = shellSeconds(db, sql) * 1000;
            row(std::string(step.name) + ": first rows", ours, limited, "ms", "<= 2x shell LIMIT 100",
                ours <= 2 * limited);
        }
        if (key == "view.repeat") {
            // What a seller's shell would run for the repeat buyers without the totals: every order grouped.
            const double grouped =
                shellSeconds(db, "select c.id, c.qq, c.ww, c.zfb, c.tel, c.xm, c.wx, c.yn, c.bs from main_vexa c join "
                                 "(select ww, count(*) n, sum(qqqq) s from vexa_com group by ww having n >= 2) o on "
                                 "o.ww = c.ww order by o.s desc, c.id desc limit 100") *
                1000;
            row("view 回头客: first rows against grouping every order", ours, grouped, "ms", "shell without the totals",
                true);
        }
        line(std::string(step.name) + ": count shown", value(key + ".countMs"), "ms",
             "longest pause " + std::to_string(static_cast<long>(value(key + ".pauseMs"))) + " ms");
        line(std::string(step.name) + ": window's peak memory so far", value(key + ".peakMb"), "MB", "");
    }
    line("segments: 客户分析's count (on its worker)", value("segments.countedMs"), "ms",
         "the average the segments below are listed with");
    for (std::size_t i = 0; i < kSegments.size(); ++i) {
        const std::string key = "segment." + std::to_string(i);
        const std::string name = std::string("segment ") + kSegments[i].name;
        row(name + ": first rows", value(key + ".firstRowsMs"), kValueBudgetMs, "ms",
            "<= 200 ms, " + std::to_string(static_cast<long>(value(key + ".rows"))) + " customers",
            value(key + ".firstRowsMs") <= kValueBudgetMs);
        ListQueryState query;
        query.searchMode = kSegments[i].name;
        query.sinceDay = daysBefore(localToday(), ValueDays{}.recent).value_or("");
        const ListQuery built = buildListQuery(query, 32766, value("segments.average"));
        line(name + ": the shell's LIMIT 100 of the statement",
             shellSeconds(db, rows + withValues(built.sql, built.params) + " limit 100)") * 1000, "ms",
             "the database's own part");
        line(name + ": count shown", value(key + ".countMs"), "ms",
             "longest pause " + std::to_string(static_cast<long>(value(key + ".pauseMs"))) + " ms");
    }
}

void windowStart(const Paths &paths, const Size &size, bool bulkOnly)
{
    // The window works on its own copy: the blacklist toggle at its end changes every customer.
    fs::copy_file(paths.prepared, paths.home / "data" / "data.vorn", fs::copy_options::overwrite_existing);
    const std::string shot =
        paths.shots.empty() ? "" : (paths.shots / ("list-100ms-after-start-" + size.name + ".png")).string();
    const ProcessResult child =
        runProcess({paths.self.string(), "--child-start", paths.home.string(), shot, bulkOnly ? "bulk" : "all"});
    const auto v = parseReport(child.out);
    auto value = [&v](const std::string &key) { return v.count(key) ? v.at(key) : -1.0; };

    line("start: window drawn after show", value("start.drawnMs"), "ms", "its first paint, before the list");
    row("start: first rows after the window is drawn", value("start.firstRowsMs") - value("start.drawnMs"), kBudgetMs,
        "ms", "< 100 ms", value("start.firstRowsMs") - value("start.drawnMs") < kBudgetMs);
    line("start: count shown", value("start.countMs"), "ms",
         std::to_string(static_cast<long>(value("start.rows"))) + " rows");
    row("start: longest pause until the count", value("start.pauseMs"), kBudgetMs, "ms", "< 100 ms",
        value("start.pauseMs") < kBudgetMs);
    line("start: window's peak memory", value("start.peakMb"), "MB", "");
    if (!bulkOnly)
        viewsAndSorts(paths, v);
    row("select all, 黑白名单: longest pause", value("blacklistAll.pauseMs"), kBudgetMs, "ms", "< 100 ms",
        value("blacklistAll.pauseMs") < kBudgetMs);
    line("select all, 黑白名单: list refilled", value("blacklistAll.ms"), "ms", "");
    row("window's peak memory, the bulk command included", value("memory.peakMb"), kMemoryBudgetMb, "MB", "< 300 MB",
        value("memory.peakMb") < kMemoryBudgetMb);
}

void searches(const Paths &paths)
{
    fs::copy_file(paths.prepared, paths.home / "data" / "data.vorn", fs::copy_options::overwrite_existing);
    AppState state;
    state.paths = AppPaths{paths.home};
    QuietHost host;
    openDatabaseAtStart(state, host);
    ListFill(state, host); // the duplicate check of a new connection, as the window's start does it
    const std::pair<const char *, const char *> fields[] = {
        {"QQ号", "5522"},      {"淘宝账号", "天空"},   {"支付宝", "@qq.com"}, {"手机", "1388"},
        {"姓名", "欧阳"},      {"微信", "1555"},       {"备注", "差评"},      {"购买的店铺", "母婴"},
        {"订单编号", "15985"}, {"收货地址", "南山区"}, {"默认物流", "顺丰"},  {"快递单号", "SF8662"},
    };
    std::vector<ListQueryState> queries;
    for (const auto &[field, keyword] : fields) {
        ListQueryState query;
        query.searchMode = field;
        query.searchKeyword = keyword;
        queries.push_back(query);
    }
    ListQueryState trade;
    trade.searchMode = kSearchModeTradeTime;
    trade.tradeFirstDay = "2025-03-01";
    trade.tradeLastDay = "2025-03-31";
    queries.push_back(trade);
    for (const ListQueryState &query : queries) {
        {
            std::lock_guard guard(state.sharedMutex);
            state.listQuery = query;
        }
        double firstRows = -1;
        const auto start = std::chrono::steady_clock::now();
        ListFillSteps steps;
        steps.firstRows = [&](const ListFillResult &) { firstRows = secondsSince(start) * 1000; };
        const ListFillResult result = ListFill(state, host, steps);
        const double ours = secondsSince(start);
        const ListQuery built = buildListQuery(query, 32766);
        const std::string sql = withValues(built.sql, built.params);
        const double shell = shellSeconds(paths.prepared, sql);
        const double limited = shellSeconds(paths.prepared, sql + " limit 100") * 1000;
        const std::string name = query.searchMode == kSearchModeTradeTime
                                     ? "search 交易时间 (a month)"
                                     : "search " + query.searchMode + " \"" + query.searchKeyword + "\"";
        row(name + " (s)", ours, shell, "s", "<= 2x shell, " + std::to_string(result.size()) + " rows",
            ours <= 2 * shell);
        row(name + ": first rows", firstRows, limited, "ms", "<= 2x shell LIMIT 100", firstRows <= 2 * limited);
    }
    releaseAppState(state);
}

// The shell's one scan: one aggregate per keyword, the keyword written into the SQL text.
std::string shellAnalysis(const std::vector<std::string> &keywords, CountMode mode)
{
    std::string sql = "select ";
    for (std::size_t i = 0; i < keywords.size(); ++i) {
        const std::string like = "dz like '%" + keywords[i] + "%'";
        sql += (i > 0 ? ", " : "") +
               (mode == CountMode::Orders ? "sum(" + like + ")" : "count(distinct case when " + like + " then ww end)");
    }
    return sql + " from vexa_com where id>0";
}

void statistics(const Paths &paths)
{
    CustomerDatabase db;
    db.open(paths.prepared);
    AnalysisRequest request;
    request.keywords = kDefaultProvinceList;
    request.field = AnalysisField::Address;
    for (const CountMode mode : {CountMode::Orders, CountMode::Customers}) {
        request.countMode = mode;
        const auto start = std::chrono::steady_clock::now();
        analyseOrders(db, request);
        const double ours = secondsSince(start);
        const double shell = shellSeconds(paths.prepared, shellAnalysis(analysisKeywords(kDefaultProvinceList), mode));
        row(std::string("statistics, 34 provinces, ") + (mode == CountMode::Orders ? "orders" : "customers") + " (s)",
            ours, shell, "s", "<= 0.5x shell LIKE scan", ours <= 0.5 * shell);
    }
}

void commandLine(const Paths &paths)
{
    fs::copy_file(paths.prepared, paths.home / "data" / "data.vorn", fs::copy_options::overwrite_existing);
    const fs::path keywords = paths.work / "provinces.txt";
    FileIo::writeAll(keywords, kDefaultProvinceList);
    const fs::path exported = paths.work / "export.csv";
    const std::vector<std::pair<std::string, std::vector<std::string>>> commands = {
        {"kelvane-cli list", {"list"}},
        {"kelvane-cli list --sort 9 --asc", {"list", "--sort", "9", "--asc"}},
        {"kelvane-cli export", {"export", exported.string()}},
        {"kelvane-cli stats, customers", {"stats", "--field", "dz", "--count", "customers", keywords.string()}},
        {"kelvane-cli list --with-totals", {"list", "--with-totals"}},
        {"kelvane-cli list --view dormant", {"list", "--view", "dormant"}},
        {"kelvane-cli list --segment 一般保持客户", {"list", "--segment", "一般保持客户"}},
        {"kelvane-cli segments", {"segments"}},
        {"kelvane-cli export-phones", {"export-phones", (paths.work / "phones.txt").string()}},
    };
    // GNU time runs the command: a child forked from this process would count this process's memory as its
    // own peak.
    const fs::path peakFile = paths.work / "peak.txt";
    for (const auto &[name, args] : commands) {
        std::vector<std::string> argv = {
            "/usr/bin/time", "-f", "%M", "-o", peakFile.string(), paths.cli.string(), "--home", paths.home.string()};
        argv.insert(argv.end(), args.begin(), args.end());
        const ProcessResult run = runProcess(argv, "/dev/null");
        const double peakMb = std::atof(FileIo::readAll(peakFile).value_or("0").c_str()) / 1024.0;
        row(name + ": peak memory", peakMb, kMemoryBudgetMb, "MB",
            "< 300 MB, " + std::to_string(static_cast<int>(run.seconds * 10) / 10.0).substr(0, 5) + " s",
            run.exitCode == 0 && peakMb > 0 && peakMb < kMemoryBudgetMb);
        if (args[0] == "segments")
            row("kelvane-cli segments (ms)", run.seconds * 1000, 1000, "ms", "<= 1 s", run.seconds <= 1.0);
    }
    fs::remove(exported);
    fs::remove(paths.work / "phones.txt");
    fs::remove(peakFile);
}

// One import of the report into the data folder, as kelvane-cli runs it or as the window does: after the
// list's first fill, which has the connection note the keys it writes for the check for duplicates.
int childImport(const fs::path &home, const fs::path &orders, bool listFilledFirst)
{
    AppState state;
    state.paths = AppPaths{home};
    GoOnHost host;
    openDatabaseAtStart(state, host);
    if (listFilledFirst)
        ListFill(state, host);
    const auto start = std::chrono::steady_clock::now();
    importOrderReport(state, host, orders);
    report("import.seconds", secondsSince(start));
    releaseAppState(state);
    return 0;
}

void import(const Paths &paths)
{
    const fs::path staged = paths.work / "report-utf8.csv";
    writeReportCsv(paths.report, staged);

    // Each import in a process of its own, as a seller's program imports into the register it opened at
    // start: at 10,000,000 orders the second of two imports in one process came out about a second slower,
    // whichever kind it was.
    const auto importOnce = [&paths](const char *kind) {
        copyToDisk(paths.prepared, paths.home / "data" / "data.vorn");
        const ProcessResult child =
            runProcess({paths.self.string(), "--child-import", paths.home.string(), paths.report.string(), kind});
        const auto values = parseReport(child.out);
        return values.count("import.seconds") ? values.at("import.seconds") : -1;
    };
    const double commandLine = importOnce("cli");
    const double window = importOnce("window");
    // The shell storing the same rows under the same ids, and the shell in key order, which stores them under
    // other ids (see kShellBulkInsertInFileOrder).
    const auto shellOnCopy = [&](const char *bulkInsert) {
        const fs::path shellCopy = paths.work / "shell.vorn";
        copyToDisk(paths.prepared, shellCopy);
        const double seconds =
            shellSeconds(shellCopy, ".import --csv --schema temp " + staged.string() + " staged\n" + bulkInsert);
        fs::remove(shellCopy);
        return seconds;
    };
    const double shell = shellOnCopy(kShellBulkInsertInFileOrder);
    const double shellByKey = shellOnCopy(kShellBulkInsert);
    fs::remove(staged);
    // The same import by an earlier build, on the same register without the customers' totals.
    if (!paths.before.empty()) {
        copyToDisk(paths.prepared, paths.home / "data" / "data.vorn");
        fs::remove(paths.home / "data" / "undo.vorn");
        shellSeconds(paths.home / "data" / "data.vorn",
                     "DROP TRIGGER kelvane_totals_order_added;\nDROP TRIGGER kelvane_totals_order_removed;\n"
                     "DROP TRIGGER kelvane_totals_order_changed;\nDROP TRIGGER kelvane_totals_customer_added;\n"
                     "DROP TRIGGER kelvane_totals_customer_removed;\nDROP TRIGGER kelvane_totals_customer_changed;\n"
                     "DROP TABLE kelvane_totals;\nVACUUM");
        const ProcessResult child =
            runProcess({paths.before.string(), "--child-import", paths.home.string(), paths.report.string(), "cli"});
        const auto values = parseReport(child.out);
        const double without = values.count("import.seconds") ? values.at("import.seconds") : -1;
        row("import, as kelvane-cli, against the same without the totals (s)", commandLine, without, "s",
            "<= 1.3x the earlier build's import without them", without > 0 && commandLine <= 1.3 * without);
    }
    row("import of 100,000 report rows, as kelvane-cli (s)", commandLine, shell, "s",
        "<= 1.0x shell bulk insert in file order", commandLine <= shell);
    row("import of 100,000 report rows, in the window (s)", window, shell, "s",
        "<= 1.0x shell bulk insert in file order", window <= shell);
    row("the same, as kelvane-cli (s)", commandLine, shellByKey, "s", "<= 1.0x shell in key order (other ids)",
        commandLine <= shellByKey);
    row("the same, in the window (s)", window, shellByKey, "s", "<= 1.0x shell in key order (other ids)",
        window <= shellByKey);
}

fs::path cacheFolder()
{
    if (const char *cache = std::getenv("KELVANE_BENCH_CACHE"); cache && *cache)
        return cache;
    const char *home = std::getenv("HOME");
    return fs::path(home ? home : "/tmp") / ".cache" / "kelvane-bench";
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    prepareApplication(app);
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() >= 2 && args[0] == "--child-start")
        return childStart(args[1], args.size() > 2 ? QString::fromStdString(args[2]) : QString(),
                          args.size() > 3 && args[3] == "bulk");
    if (args.size() >= 2 && args[0] == "--child-open")
        return childOpen(args[1], args.size() > 2 ? QString::fromStdString(args[2]) : QString());
    if (args.size() >= 4 && args[0] == "--child-import")
        return childImport(args[1], args[2], args[3] == "window");

    std::string sizes = "mid,big";
    std::string sections = "open,search,stats,cli,window,import";
    std::map<std::string, fs::path> preparedBySize;
    Paths paths;
    const fs::path cache = cacheFolder();
    paths.work = cache / "work";
    for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == "--sizes")
            sizes = args[i + 1];
        else if (args[i] == "--shots")
            paths.shots = fs::absolute(args[i + 1]);
        else if (args[i] == "--work")
            paths.work = fs::absolute(args[i + 1]);
        else if (args[i] == "--sections")
            sections = args[i + 1];
        else if (args[i] == "--before")
            paths.before = fs::absolute(args[i + 1]);
        else if (args[i].rfind("--prepared-", 0) == 0)
            preparedBySize[args[i].substr(11)] = fs::absolute(args[i + 1]);
    }
    paths.self = fs::canonical("/proc/self/exe");
    const fs::path bin = paths.self.parent_path();
    paths.gen = bin / "kelvane-gen";
    paths.cli = bin.parent_path() / "kelvane-cli";
    if (!fs::exists(paths.gen) || !fs::exists(paths.cli)) {
        std::cerr << "kelvane-gen and kelvane-cli must be built beside this program\n";
        return 1;
    }
    fs::create_directories(cache);
    if (!paths.shots.empty())
        fs::create_directories(paths.shots);
    for (const Size &size : kSizes) {
        if (sizes.find(size.name) == std::string::npos)
            continue;
        paths.pristine = cache / ("db-" + std::to_string(size.customers) + "-" + std::to_string(size.orders) + ".vorn");
        paths.report = cache / ("orders-" + std::to_string(kReportRows) + "-seed7.csv");
        fs::remove_all(paths.work);
        fs::create_directories(paths.work);
        paths.home = paths.work / "home";
        paths.prepared = paths.work / "prepared.vorn";
        if (!ensureGenerated(paths, size, !preparedBySize.count(size.name))) {
            std::cerr << "kelvane-gen failed\n";
            return 1;
        }
        header(std::to_string(size.customers) + " customers, " + std::to_string(size.orders) + " orders");
        const auto wanted = [&sections](const char *name) { return sections.find(name) != std::string::npos; };
        // Every part works on the database as the first opening left it.
        if (preparedBySize.count(size.name)) {
            fs::create_directories(paths.home / "data");
            fs::copy_file(preparedBySize.at(size.name), paths.prepared);
        } else {
            firstOpen(paths, size);
        }
        if (wanted("search"))
            searches(paths);
        if (wanted("stats"))
            statistics(paths);
        if (wanted("cli"))
            commandLine(paths);
        if (wanted("window"))
            windowStart(paths, size, false);
        else if (wanted("bulk"))
            windowStart(paths, size, true);
        if (wanted("import"))
            import(paths);
    }
    fs::remove_all(paths.work);
    return 0;
}
