// Times an order report imported into a filled database with its undo record, without it, and by an
// earlier build, side by side in one run, and measures the record against the rows it describes. Needs
// kelvane-cli beside the bench folder and an earlier build's kelvane-cli.
//
//   UndoBench DB.vorn ORDERS.csv WORKDIR --before-cli PATH [--rounds N] [--no-bulk]
//   UndoBench DB.vorn WORKDIR --bulk-only
//
// DB.vorn is a generated database (kelvane-gen db --customers 200000 --orders 1000000) and ORDERS.csv a
// report of new orders (kelvane-gen orders --rows 100000 --seed 7). Each round copies DB.vorn into three
// fresh data folders under WORKDIR (not timed; each copy on the disk before its run) and times `kelvane-cli
// import-orders ORDERS.csv` in each:
// - "record": this build as a seller runs it, the undo record written with every batch;
// - "no record": this build with its undo records marked as a newer version's, told to go on without them;
// - "earlier build": the build given, e.g. one that copies the whole database before the import, or one
//   whose record of the import is a changeset.
// Then `undo-import` in the "record" folder, checked to bring back the database's counts. Prints the best
// wall times of the rounds, their ratios and the median of the rounds' own ratios, and the record's bytes
// against the bytes of the rows the import stored.
// Then, in this process (unless --no-bulk; --bulk-only runs them alone), the bulk commands on a copy with and
// without the record: "删除客户" of the first fifth of the customers and "黑白名单" of all of them, each with
// its undo and redo, with the peak memory of each, and beside them the sqlite3 shell changing the
// same rows, each command in one transaction, the counts each side leaves printed to compare.
#include "DiskCopy.h"
#include "QuietHost.h"
#include "WithoutUndoRecord.h"
#include "customers/BulkCommands.h"
#include "customers/UndoHistory.h"
#include "state/AppState.h"
#include "store/CustomerDatabase.h"
#include "store/Statement.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

using namespace kelvane;

namespace {

std::string quoted(const std::filesystem::path &path)
{
    std::string text = "'";
    text += path.string();
    text += '\'';
    return text;
}

// The cost of one shell command, its output dropped: wall seconds, and the CPU seconds (user and system)
// of the programs it ran, which the other work on a shared machine disturbs less.
struct Cost {
    double wall = 0;
    double cpu = 0;
};

double childrenCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    auto seconds = [](const timeval &t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

Cost timed(const std::string &command)
{
    const double cpuBefore = childrenCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    if (std::system((command + " >/dev/null 2>&1").c_str()) != 0)
        std::cerr << "(exit status not 0) " << command << '\n';
    Cost cost;
    cost.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cost.cpu = childrenCpuSeconds() - cpuBefore;
    return cost;
}

std::int64_t queryNumber(const std::filesystem::path &file, const std::string &sql, const SqlParams &params = {})
{
    CustomerDatabase db;
    if (!db.open(file))
        return -1;
    Statement query(db, sql);
    if (!query.bind(params))
        return -1;
    return query.step() == Statement::Step::Row ? query.integer(0) : -1;
}

// The bytes of data.vorn's pages that hold the undo records (SQLite's dbstat table).
std::int64_t recordPages(const std::filesystem::path &database)
{
    return queryNumber(database, "SELECT sum(pgsize) FROM dbstat WHERE name LIKE 'kelvane_undo%'");
}

// A fresh data folder holding a copy of the database.
std::filesystem::path freshFolder(const std::filesystem::path &work, const std::string &name,
                                  const std::filesystem::path &database)
{
    const auto home = work / name;
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home / "data");
    bench::copyToDisk(database, home / "data" / "data.vorn");
    return home;
}

// The bytes of the values of the rows with ids above those given: 8 for an id or a number, a text's bytes.
std::int64_t rowBytes(const std::filesystem::path &database, std::int64_t customersAbove, std::int64_t ordersAbove)
{
    auto text = [](const char *column) {
        std::string sql = "ifnull(length(CAST(";
        sql += column;
        sql += " AS BLOB)), 0)";
        return sql;
    };
    std::string customers = "SELECT ifnull(sum(8";
    for (const char *column : {"qq", "ww", "zfb", "tel", "xm", "yn", "bs", "wx"})
        customers += " + " + text(column);
    customers += "), 0) FROM main_vexa WHERE id > ?";
    std::string orders = "SELECT ifnull(sum(8 + (qqqq IS NOT NULL) * 8";
    for (const char *column : {"dm", "ddh", "dz", "cz", "addtime", "spsx", "wl", "kddh", "ww"})
        orders += " + " + text(column);
    orders += "), 0) FROM vexa_com WHERE id > ?";
    return queryNumber(database, customers, {customersAbove}) + queryNumber(database, orders, {ordersAbove});
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The costs of one way of importing over the rounds.
struct Runs {
    std::vector<Cost> costs;

    double bestWall() const { return best(&Cost::wall); }
    double bestCpu() const { return best(&Cost::cpu); }
    double best(double Cost::*part) const
    {
        double least = costs.empty() ? 0 : costs.front().*part;
        for (const Cost &cost : costs)
            least = std::min(least, cost.*part);
        return least;
    }
    // The median of the rounds' own ratios against `reference`, run in the same rounds.
    double medianRatio(const Runs &reference, double Cost::*part) const
    {
        std::vector<double> ratios;
        for (std::size_t i = 0; i < costs.size() && i < reference.costs.size(); ++i)
            ratios.push_back(costs[i].*part / reference.costs[i].*part);
        return median(ratios);
    }
};

void printRuns(const char *name, const Runs &runs, const Runs &reference, const char *goal)
{
    std::printf("  %-22s wall %6.2f s %6.3fx (median %6.3fx)   cpu %6.2f s %6.3fx (median %6.3fx)%s\n", name,
                runs.bestWall(), runs.bestWall() / reference.bestWall(), runs.medianRatio(reference, &Cost::wall),
                runs.bestCpu(), runs.bestCpu() / reference.bestCpu(), runs.medianRatio(reference, &Cost::cpu), goal);
}

// A seller who answers 是 to every question.
class YesHost : public QuietHost {
public:
    MessageResult message(const std::string &, int style, const std::string &) override
    {
        return (style & MessageStyle::ButtonMask) == MessageStyle::YesNo ? MessageResult::Yes : MessageResult::Ok;
    }
};

// The process's peak resident memory in MB since the last reset, which this call makes.
double peakMegabytesAndReset()
{
    std::ifstream status("/proc/self/status");
    double kb = 0;
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0)
            kb = std::atof(line.c_str() + 6);
    }
    std::ofstream("/proc/self/clear_refs") << "5";
    return kb / 1024.0;
}

struct Timed {
    double seconds = 0;
    double peakMb = 0;
};

Timed timedHere(const std::function<void()> &work)
{
    peakMegabytesAndReset();
    const auto start = std::chrono::steady_clock::now();
    work();
    Timed timed;
    timed.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    timed.peakMb = peakMegabytesAndReset();
    return timed;
}

std::vector<std::int64_t> customersOf(AppState &state, std::int64_t limit)
{
    std::vector<std::int64_t> ids;
    Statement query(state.database, "SELECT id FROM main_vexa ORDER BY id LIMIT ?");
    query.bind({limit});
    while (query.step() == Statement::Step::Row)
        ids.push_back(query.integer(0));
    return ids;
}

// The sqlite3 shell running `sql` on the database in `home`; false when it failed.
bool shell(const std::filesystem::path &home, const std::string &sql)
{
    const auto script = home / "script.sql";
    std::ofstream(script, std::ios::binary) << sql;
    return std::system(
               ("sqlite3 " + quoted(home / "data" / "data.vorn") + " < " + quoted(script) + " > /dev/null").c_str()) ==
           0;
}

// What a bulk command leaves, to hold our commands and the shell's to the same work.
std::string countsOf(const std::filesystem::path &home)
{
    const auto data = home / "data" / "data.vorn";
    return std::to_string(queryNumber(data, "SELECT count(*) FROM main_vexa")) + " customers (" +
           std::to_string(queryNumber(data, "SELECT count(*) FROM main_vexa WHERE yn='true'")) + " blacklisted), " +
           std::to_string(queryNumber(data, "SELECT count(*) FROM vexa_com")) + " orders";
}

// The bulk commands on a copy of the database, with or without the record, and the sqlite3 shell doing the
// same work in one transaction each; one copy on the disk at a time.
void benchBulkCommands(const std::filesystem::path &work, const std::filesystem::path &database)
{
    YesHost host;
    const std::int64_t customers = queryNumber(database, "SELECT count(*) FROM main_vexa");
    std::printf("\nbulk commands on %s (wall, peak memory of this process):\n", database.filename().c_str());
    std::int64_t lastOfFifth = 0;
    for (const bool recorded : {false, true}) {
        const auto home = freshFolder(work, "bulk", database);
        if (!recorded)
            bench::withoutUndoRecord(home / "data" / "data.vorn");
        AppState state;
        state.paths = AppPaths{home};
        if (!openDatabaseAtStart(state, host))
            return;
        const auto fifth = customersOf(state, customers / 5);
        lastOfFifth = fifth.empty() ? 0 : fifth.back();
        const char *name = recorded ? "with record" : "no record  ";
        const Timed deleted = timedHere([&] { deleteCustomers(state, host, fifth); });
        std::printf("  %s  删除客户 of %zu: %6.2f s %5.0f MB\n", name, fifth.size(), deleted.seconds, deleted.peakMb);
        if (recorded) {
            const Timed undone = timedHere([&] { undoLastChange(state, host); });
            const Timed redone = timedHere([&] { redoLastUndo(state, host); });
            std::printf("               undo %6.2f s %5.0f MB, redo %6.2f s %5.0f MB\n", undone.seconds, undone.peakMb,
                        redone.seconds, redone.peakMb);
        }
        const auto all = customersOf(state, customers);
        const Timed toggled = timedHere([&] { invertBlacklist(state, host, all); });
        std::printf("  %s  黑白名单 of %zu: %6.2f s %5.0f MB\n", name, all.size(), toggled.seconds, toggled.peakMb);
        if (recorded) {
            const Timed undone = timedHere([&] { undoLastChange(state, host); });
            const Timed redone = timedHere([&] { redoLastUndo(state, host); });
            std::printf("               undo %6.2f s %5.0f MB, redo %6.2f s %5.0f MB; record %.1f MB\n", undone.seconds,
                        undone.peakMb, redone.seconds, redone.peakMb,
                        static_cast<double>(recordPages(home / "data" / "data.vorn")) / (1024.0 * 1024.0));
        }
        state.database.close();
        std::printf("               left %s\n", countsOf(home).c_str());
        std::filesystem::remove_all(home);
    }
    // The same rows changed by the shell, each command one transaction.
    const auto home = freshFolder(work, "bulk", database);
    const std::string id = std::to_string(lastOfFifth);
    const Timed deleted = timedHere([&] {
        shell(home, "BEGIN;\nDELETE FROM vexa_com WHERE ww IN (SELECT ww FROM main_vexa WHERE id <= " + id +
                        ");\nDELETE FROM main_vexa WHERE id <= " + id + ";\nCOMMIT;\n");
    });
    std::printf("  sqlite3 shell  删除客户 of the same: %6.2f s\n", deleted.seconds);
    const Timed toggled = timedHere([&] {
        shell(home, "BEGIN;\nUPDATE main_vexa SET yn=CASE WHEN yn='true' THEN 'false' ELSE 'true' END;\nCOMMIT;\n");
    });
    std::printf("  sqlite3 shell  黑白名单 of all:     %6.2f s\n               left %s\n", toggled.seconds,
                countsOf(home).c_str());
    std::filesystem::remove_all(home);
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    int rounds = 3;
    bool bulk = true, importToo = true;
    std::string beforeCli;
    for (auto it = args.begin(); it != args.end();) {
        if (*it == "--no-bulk") {
            bulk = false;
            it = args.erase(it);
        } else if (*it == "--bulk-only") {
            importToo = false;
            it = args.erase(it);
        } else if (*it == "--rounds" && it + 1 != args.end()) {
            rounds = std::max(1, std::atoi((it + 1)->c_str()));
            it = args.erase(it, it + 2);
        } else if (*it == "--before-cli" && it + 1 != args.end()) {
            beforeCli = *(it + 1);
            it = args.erase(it, it + 2);
        } else {
            ++it;
        }
    }
    if (!importToo && args.size() == 2) {
        std::filesystem::create_directories(args[1]);
        benchBulkCommands(args[1], args[0]);
        return 0;
    }
    if (args.size() != 3 || beforeCli.empty()) {
        std::cerr << "usage: UndoBench DB.vorn ORDERS.csv WORKDIR --before-cli PATH [--rounds N] [--no-bulk]\n"
                     "       UndoBench DB.vorn WORKDIR --bulk-only\n";
        return 2;
    }
    const std::filesystem::path database = args[0];
    const std::filesystem::path orders = args[1];
    const std::filesystem::path work = args[2];
    const std::string cli =
        (std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "kelvane-cli").string();
    std::filesystem::create_directories(work);
    const std::int64_t customersBefore = queryNumber(database, "SELECT max(id) FROM main_vexa");
    const std::int64_t ordersBefore = queryNumber(database, "SELECT max(id) FROM vexa_com");
    const std::string countSql =
        "SELECT (SELECT count(*) FROM main_vexa) * 100000000 + (SELECT count(*) FROM vexa_com)";
    const std::int64_t counts = queryNumber(database, countSql);

    Runs record, noRecord, snapshot, undo;
    std::int64_t recordBytes = 0, logFileBytes = 0, storedBytes = 0, dataGrowth = 0;
    for (int round = 0; round < rounds; ++round) {
        // Which goes first changes every round: the page cache favours neither.
        const auto runWithout = [&] {
            const auto without = freshFolder(work, "no-record", database);
            bench::withoutUndoRecord(without / "data" / "data.vorn");
            noRecord.costs.push_back(timed(cli + " --home " + quoted(without) + " import-orders " + quoted(orders)));
        };
        const auto runWith = [&] {
            const auto with = freshFolder(work, "record", database);
            record.costs.push_back(timed(cli + " --home " + quoted(with) + " import-orders " + quoted(orders)));
        };
        const auto runSnapshot = [&] {
            const auto old = freshFolder(work, "snapshot", database);
            snapshot.costs.push_back(timed(beforeCli + " --home " + quoted(old) + " import-orders " + quoted(orders)));
        };
        if (round % 2 == 0) {
            runWithout();
            runWith();
            runSnapshot();
        } else {
            runSnapshot();
            runWith();
            runWithout();
        }
        const auto with = work / "record";
        const auto data = with / "data" / "data.vorn";
        recordBytes = queryNumber(data, "SELECT sum(length(bytes)) FROM kelvane_undo_chunk");
        logFileBytes = recordPages(data);
        storedBytes = rowBytes(data, customersBefore, ordersBefore);
        dataGrowth = static_cast<std::int64_t>(std::filesystem::file_size(data) - std::filesystem::file_size(database));

        undo.costs.push_back(timed(cli + " --home " + quoted(with) + " undo-import"));
        if (queryNumber(data, countSql) != counts)
            std::cerr << "the undo did not bring back the counts of " << database << '\n';
        std::printf(
            "round %d (wall/cpu s): record %.2f/%.2f, no record %.2f/%.2f, earlier build %.2f/%.2f, undo %.2f/%.2f\n",
            round + 1, record.costs.back().wall, record.costs.back().cpu, noRecord.costs.back().wall,
            noRecord.costs.back().cpu, snapshot.costs.back().wall, snapshot.costs.back().cpu, undo.costs.back().wall,
            undo.costs.back().cpu);
    }
    std::filesystem::remove_all(work / "no-record");
    std::filesystem::remove_all(work / "snapshot");

    const double mb = 1024.0 * 1024.0;
    std::printf("\nimport of %s into %s (best of %d rounds; ratios to the import without a record):\n",
                orders.filename().c_str(), database.filename().c_str(), rounds);
    printRuns("without a record", noRecord, noRecord, "");
    printRuns("with its undo record", record, noRecord, "   goal <= 1.1x");
    printRuns("earlier build", snapshot, noRecord, "");
    printRuns("undo-import", undo, noRecord, "");
    std::printf("\nrows stored: %.1f MB of values (data.vorn grew %.1f MB)\n", static_cast<double>(storedBytes) / mb,
                static_cast<double>(dataGrowth) / mb);
    std::printf("undo record: %.1f MB of data.vorn's pages, of it %.1f MB of changesets: %.2fx the rows   goal <= 2x\n",
                static_cast<double>(logFileBytes) / mb, static_cast<double>(recordBytes) / mb,
                static_cast<double>(logFileBytes) / static_cast<double>(std::max<std::int64_t>(storedBytes, 1)));
    if (bulk)
        benchBulkCommands(work, database);
    return 0;
}
