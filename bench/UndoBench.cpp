// Times an order report imported into a filled database with its undo record, without it, and with the
// earlier version's full-file snapshot, side by side in one run, and measures the record against the rows
// it describes. Needs kelvane-cli beside the bench folder and an earlier build's kelvane-cli.
//
//   UndoBench DB.vorn ORDERS.csv WORKDIR --before-cli PATH [--rounds N]
//
// DB.vorn is a generated database (kelvane-gen db --customers 200000 --orders 1000000) and ORDERS.csv a
// report of new orders (kelvane-gen orders --rows 100000 --seed 7). Each round copies DB.vorn into three
// fresh data folders under WORKDIR (not timed) and times `kelvane-cli import-orders ORDERS.csv` in each:
// - "record": this build as a seller runs it, the undo record written with every batch;
// - "no record": this build with its undo log unusable (a folder in its place), told to go on without it;
// - "snapshot": the earlier build, which copies the whole database before the import.
// Then `undo-import` in the "record" folder, checked to bring back the database's counts. Prints the best
// wall times of the rounds, their ratios and the median of the rounds' own ratios, and the record's bytes
// against the bytes of the rows the import stored.
#include "store/CustomerDatabase.h"
#include "store/Statement.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

// Wall seconds of one shell command; its output is dropped.
double timed(const std::string &command)
{
    const auto start = std::chrono::steady_clock::now();
    if (std::system((command + " >/dev/null 2>&1").c_str()) != 0)
        std::cerr << "(exit status not 0) " << command << '\n';
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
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

// A fresh data folder holding a copy of the database.
std::filesystem::path freshFolder(const std::filesystem::path &work, const std::string &name,
                                  const std::filesystem::path &database)
{
    const auto home = work / name;
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home / "data");
    std::filesystem::copy_file(database, home / "data" / "data.vorn");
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

double best(const std::vector<double> &values)
{
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    int rounds = 3;
    std::string beforeCli;
    for (auto it = args.begin(); it != args.end();) {
        if (*it == "--rounds" && it + 1 != args.end()) {
            rounds = std::max(1, std::atoi((it + 1)->c_str()));
            it = args.erase(it, it + 2);
        } else if (*it == "--before-cli" && it + 1 != args.end()) {
            beforeCli = *(it + 1);
            it = args.erase(it, it + 2);
        } else {
            ++it;
        }
    }
    if (args.size() != 3 || beforeCli.empty()) {
        std::cerr << "usage: UndoBench DB.vorn ORDERS.csv WORKDIR --before-cli PATH [--rounds N]\n";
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

    std::vector<double> record, noRecord, snapshot, undo, recordRatios, snapshotRatios;
    std::int64_t recordBytes = 0, logFileBytes = 0, storedBytes = 0, dataGrowth = 0;
    for (int round = 0; round < rounds; ++round) {
        const auto without = freshFolder(work, "no-record", database);
        std::filesystem::create_directories(without / "data" / "undo.vorn" / "in-the-way");
        noRecord.push_back(timed(cli + " --home " + quoted(without) + " import-orders " + quoted(orders)));

        const auto with = freshFolder(work, "record", database);
        record.push_back(timed(cli + " --home " + quoted(with) + " import-orders " + quoted(orders)));

        const auto old = freshFolder(work, "snapshot", database);
        snapshot.push_back(timed(beforeCli + " --home " + quoted(old) + " import-orders " + quoted(orders)));

        recordRatios.push_back(record.back() / noRecord.back());
        snapshotRatios.push_back(snapshot.back() / noRecord.back());
        const auto data = with / "data" / "data.vorn";
        const auto log = with / "data" / "undo.vorn";
        recordBytes = queryNumber(log, "SELECT sum(length(bytes)) FROM undo_chunk");
        logFileBytes = static_cast<std::int64_t>(std::filesystem::file_size(log));
        storedBytes = rowBytes(data, customersBefore, ordersBefore);
        dataGrowth = static_cast<std::int64_t>(std::filesystem::file_size(data) - std::filesystem::file_size(database));

        undo.push_back(timed(cli + " --home " + quoted(with) + " undo-import"));
        if (queryNumber(data, countSql) != counts)
            std::cerr << "the undo did not bring back the counts of " << database << '\n';
        std::printf("round %d: record %.2f s, no record %.2f s, snapshot %.2f s, undo %.2f s\n", round + 1,
                    record.back(), noRecord.back(), snapshot.back(), undo.back());
    }
    std::filesystem::remove_all(work / "no-record");
    std::filesystem::remove_all(work / "snapshot");

    const double mb = 1024.0 * 1024.0;
    std::printf("\nimport of %s into %s (best of %d rounds, wall):\n", orders.filename().c_str(),
                database.filename().c_str(), rounds);
    std::printf("  without a record      %7.2f s\n", best(noRecord));
    std::printf("  with its undo record  %7.2f s  %.3fx (median of rounds %.3fx)   goal <= 1.1x\n", best(record),
                best(record) / best(noRecord), median(recordRatios));
    std::printf("  earlier snapshot      %7.2f s  %.3fx (median of rounds %.3fx)\n", best(snapshot),
                best(snapshot) / best(noRecord), median(snapshotRatios));
    std::printf("  undo-import           %7.2f s\n", best(undo));
    std::printf("\nrows stored: %.1f MB of values (data.vorn grew %.1f MB)\n", static_cast<double>(storedBytes) / mb,
                static_cast<double>(dataGrowth) / mb);
    std::printf("undo record: %.1f MB of changesets, undo.vorn %.1f MB: %.2fx the rows   goal <= 2x\n",
                static_cast<double>(recordBytes) / mb, static_cast<double>(logFileBytes) / mb,
                static_cast<double>(logFileBytes) / static_cast<double>(std::max<std::int64_t>(storedBytes, 1)));
    return 0;
}
