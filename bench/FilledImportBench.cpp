// Times the order report import into a database that already holds years of orders, the case a seller
// meets every month, against the sqlite3 shell adding the same new customers and orders in bulk. Needs the
// sqlite3 shell on the PATH.
//
//   FilledImportBench DB.vorn ORDERS.csv [WORKDIR] [--rounds N]
//
// DB.vorn is a generated database (kelvane-gen db --customers 200000 --orders 1000000), ORDERS.csv a report
// of other buyers and orders (kelvane-gen orders --rows 100000 --seed 2). The database is opened once as
// the program opens it at start, which adds the lookup indexes; every run then starts from a copy of that
// file, written to the disk before the clock starts; each of our imports runs in a process of its own and
// times the import alone. Each round (3 unless told):
// - our import as the seller waits for it in the window, its undo record included: the list is filled
//   first, as at the window's start, so the connection notes the keys it writes (see list/Deduplication);
// - the same from kelvane-cli, which fills no list;
// - our import without the undo record (a folder stands where the undo log belongs; the question whether to
//   go on is answered yes), which is the work the shell does;
// - the shell on another copy: the report (as UTF-8) staged with `.import` into a temporary table, then in
//   one transaction one INSERT ... SELECT ... WHERE NOT EXISTS for the customers and one for the orders, with
//   the shell's default settings; once in the order of the report, which stores the same rows under the same
//   ids as our import (kShellBulkInsertInFileOrder), and once in key order (GROUP BY, kShellBulkInsert),
//   which stores them under other ids.
// Best wall and CPU times, their ratios and the median of the rounds' own wall ratios; then the customers
// and orders each side ended with, which must agree, and whether the new rows' ids and keys agree.
#include "BenchCompare.h"
#include "DiskCopy.h"
#include "QuietHost.h"
#include "ReportCsv.h"
#include "WithoutUndoRecord.h"
#include "import/OrderReportImport.h"
#include "list/ListFill.h"
#include "state/AppState.h"
#include "store/Statement.h"
#include "store/disk/FileIo.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

using namespace kelvane;
using namespace kelvane::bench;

namespace {

std::string countsOf(CustomerDatabase &db)
{
    Statement count(db, "SELECT (SELECT count(*) FROM main_vexa), (SELECT count(*) FROM vexa_com)");
    if (count.step() != Statement::Step::Row)
        return "(unreadable)";
    return std::to_string(count.integer(0)) + " customers, " + std::to_string(count.integer(1)) + " orders";
}

// A data folder holding a copy of the filled database; without the undo log, its records marked as a newer
// version's.
bool copyInto(const std::filesystem::path &folder, const std::filesystem::path &filled, bool undoLog = true)
{
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "data");
    if (!copyToDisk(filled, folder / "data" / "data.vorn"))
        return false;
    return undoLog || withoutUndoRecord(folder / "data" / "data.vorn");
}

bool openAtStart(AppState &state, Host &host, const std::filesystem::path &folder)
{
    state.paths = AppPaths{folder};
    return openDatabaseAtStart(state, host);
}

// The new customers' ids and accounts and the new orders' ids, order numbers and accounts, in id order.
std::size_t newRowsDigest(CustomerDatabase &db, std::int64_t lastCustomer, std::int64_t lastOrder)
{
    std::string rows;
    Statement customers(db, "SELECT id, ww FROM main_vexa WHERE id > ? ORDER BY id");
    customers.bind({lastCustomer});
    while (customers.step() == Statement::Step::Row)
        rows += std::to_string(customers.integer(0)) + ' ' + customers.text(1) + '\n';
    Statement orders(db, "SELECT id, ddh, ww FROM vexa_com WHERE id > ? ORDER BY id");
    orders.bind({lastOrder});
    while (orders.step() == Statement::Step::Row)
        rows += std::to_string(orders.integer(0)) + ' ' + orders.text(1) + ' ' + orders.text(2) + '\n';
    return std::hash<std::string>{}(rows);
}

std::size_t newRowsDigestOf(const std::filesystem::path &file, std::int64_t lastCustomer, std::int64_t lastOrder)
{
    CustomerDatabase db;
    return db.open(file) ? newRowsDigest(db, lastCustomer, lastOrder) : 0;
}

std::int64_t largestId(CustomerDatabase &db, const char *table)
{
    Statement largest(db, std::string("SELECT max(id) FROM ") + table);
    return largest.step() == Statement::Step::Row ? largest.integer(0) : 0;
}

struct Ours {
    Cost cost;
    std::string counts;
};

// In a process of its own (see importIntoCopy): opens the data folder as at start, fills the list first as the
// window does when `window`, and imports the report; prints the import's wall and CPU seconds and the counts.
int childImport(const std::filesystem::path &folder, const std::filesystem::path &report, bool window)
{
    GoOnHost host;
    AppState state;
    if (!openAtStart(state, host, folder))
        return 1;
    if (window)
        ListFill(state, host);
    const Cost cost = measure([&] { importOrderReport(state, host, report); }, false);
    std::printf("%.6f %.6f %s\n", cost.wall, cost.cpu, countsOf(state.database).c_str());
    releaseAppState(state);
    return 0;
}

// Each import runs in a process of its own, as a seller's program imports into the register it opened at
// start: at 10,000,000 orders the second of several imports in one process came out about a second slower.
Ours importIntoCopy(const std::filesystem::path &folder, const std::filesystem::path &filled,
                    const std::filesystem::path &report, bool undoRecord, bool window)
{
    if (!copyInto(folder, filled, undoRecord))
        return {};
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    const std::string output = commandOutput(quoted(self) + " --child-import " + quoted(folder) + " " + quoted(report) +
                                             (window ? " window" : " cli"));
    Ours ours;
    char counts[200] = {};
    if (std::sscanf(output.c_str(), "%lf %lf %199[^\n]", &ours.cost.wall, &ours.cost.cpu, counts) != 3)
        std::cerr << "the import in its own process failed\n";
    ours.counts = counts;
    return ours;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 4 && args[0] == "--child-import")
        return childImport(args[1], args[2], args[3] == "window");
    int rounds = 3;
    if (const auto it = std::find(args.begin(), args.end(), "--rounds"); it != args.end() && it + 1 != args.end()) {
        rounds = std::max(1, std::atoi((it + 1)->c_str()));
        args.erase(it, it + 2);
    }
    if (args.size() < 2) {
        std::cerr << "usage: FilledImportBench DB.vorn ORDERS.csv [WORKDIR] [--rounds N]\n";
        return 2;
    }
    const auto source = std::filesystem::absolute(args[0]);
    const auto report = std::filesystem::absolute(args[1]);
    const auto work = std::filesystem::absolute(args.size() > 2 ? std::filesystem::path(args[2])
                                                                : std::filesystem::temp_directory_path() /
                                                                      "kelvane-filled-import-bench");
    std::filesystem::create_directories(work);
    const auto filled = work / "filled.vorn";
    const auto reportCsv = work / "orders-utf8.csv";
    const auto script = work / "bulk.sql";
    const auto fileOrderScript = work / "bulk-in-file-order.sql";
    const auto shellCopy = work / "shell.vorn";
    const auto fileOrderCopy = work / "shell-in-file-order.vorn";
    std::int64_t lastCustomer = 0, lastOrder = 0;
    {
        QuietHost host;
        AppState state;
        if (!copyInto(work / "indexing", source) || !openAtStart(state, host, work / "indexing"))
            return 1;
        lastCustomer = largestId(state.database, "main_vexa");
        lastOrder = largestId(state.database, "vexa_com");
        releaseAppState(state);
        std::filesystem::rename(work / "indexing" / "data" / "data.vorn", filled);
    }
    const std::string staging = ".import --csv --schema temp " + quoted(reportCsv) + " staged\n";
    if (!writeReportCsv(report, reportCsv) || !FileIo::writeAll(script, staging + kShellBulkInsert) ||
        !FileIo::writeAll(fileOrderScript, staging + kShellBulkInsertInFileOrder))
        return 1;

    const char *inFileOrder = "shell, in file order";
    const char *inKeyOrder = "shell, in key order";
    Comparison inWindow{"in the window, recorded", inFileOrder};
    Comparison withRecord{"import with undo record", inFileOrder};
    Comparison withoutRecord{"import without record", inFileOrder};
    Comparison inWindowByKey{"in the window, recorded", inKeyOrder};
    Comparison withRecordByKey{"import with undo record", inKeyOrder};
    Comparison withoutRecordByKey{"import without record", inKeyOrder};
    std::string oursCounts, shellCounts, fileOrderCounts;
    for (int round = 0; round < rounds; ++round) {
        const Ours window = importIntoCopy(work / "ours", filled, report, true, true);
        const Ours recorded = importIntoCopy(work / "ours", filled, report, true, false);
        const Ours plain = importIntoCopy(work / "ours", filled, report, false, false);
        copyToDisk(filled, fileOrderCopy);
        const Cost fileOrder =
            measure([&] { run("sqlite3 " + quoted(fileOrderCopy) + " < " + quoted(fileOrderScript)); }, true);
        copyToDisk(filled, shellCopy);
        const Cost keyOrder = measure([&] { run("sqlite3 " + quoted(shellCopy) + " < " + quoted(script)); }, true);
        inWindow.add(window.cost, fileOrder);
        withRecord.add(recorded.cost, fileOrder);
        withoutRecord.add(plain.cost, fileOrder);
        inWindowByKey.add(window.cost, keyOrder);
        withRecordByKey.add(recorded.cost, keyOrder);
        withoutRecordByKey.add(plain.cost, keyOrder);
        oursCounts = plain.counts;
        if (window.counts != plain.counts || recorded.counts != plain.counts)
            std::printf("round %d: our imports ended with different counts!\n", round + 1);
    }
    for (const auto &[copy, counts] :
         {std::pair{&shellCopy, &shellCounts}, std::pair{&fileOrderCopy, &fileOrderCounts}}) {
        CustomerDatabase db;
        if (db.open(*copy))
            *counts = countsOf(db);
    }
    // The last round's import without the record is still in its folder.
    const std::size_t oursDigest = newRowsDigestOf(work / "ours" / "data" / "data.vorn", lastCustomer, lastOrder);
    const bool sameRows = oursDigest != 0 && oursDigest == newRowsDigestOf(fileOrderCopy, lastCustomer, lastOrder);
    const bool sameRowsByKey = oursDigest == newRowsDigestOf(shellCopy, lastCustomer, lastOrder);
    std::printf("best of %d rounds\n", rounds);
    inWindow.print();
    withRecord.print();
    withoutRecord.print();
    inWindowByKey.print();
    withRecordByKey.print();
    withoutRecordByKey.print();
    std::printf("afterwards: ours %s; shell in file order %s%s; shell in key order %s%s\n", oursCounts.c_str(),
                fileOrderCounts.c_str(), oursCounts == fileOrderCounts ? "" : " (they differ!)", shellCounts.c_str(),
                oursCounts == shellCounts ? "" : " (they differ!)");
    std::printf("new rows' ids and keys: the same as the shell's in file order: %s; in key order: %s\n",
                sameRows ? "yes" : "NO", sameRowsByKey ? "yes" : "no");
    std::filesystem::remove_all(work);
    return 0;
}
