// Times the three report imports against the sqlite3 shell's .import of the same rows, and the peak
// memory of the order import. Needs the sqlite3 shell on the PATH.
//
//   ImportBench ORDERS.csv ITEMS.csv QQ.txt [WORKDIR] [--rounds N]
//
// First the three imports once, untimed, for their final texts and the order import's peak memory. Then
// each round (3 unless told): order import into an empty database and the shell's .import of the same
// rows (converted to UTF-8 CSV), the same report again (everything skipped), item report and its .import,
// QQ list and its .import; after the order import also the shell's set-based insert of the same customers
// and orders (shellBulkOrders), and after the item and QQ imports the shell's set-based updates doing the
// same on a copy of the database as each import found it (shellSetBased); then the order import of the
// first rows with and without the lookup indexes. The best time of each is kept. Without the indexes every
// look-up reads a whole table, so that comparison uses the first 10,000 rows of the order report (its lines
// are taken as rows: the generated reports hold no line break inside a cell).
#include "QuietHost.h"
#include "ReportCsv.h"
#include "import/ImportFile.h"
#include "import/ItemReportImport.h"
#include "import/OrderReportImport.h"
#include "import/QqList.h"
#include "import/QqListImport.h"
#include "import/ReportTable.h"
#include "state/AppState.h"
#include "state/Host.h"
#include "store/TemplateDatabase.h"
#include "store/disk/FileIo.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

using namespace kelvane;
using namespace kelvane::bench;

namespace {

double seconds(const std::function<void()> &work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

bool writeQqCsv(const std::filesystem::path &list, const std::filesystem::path &out)
{
    const auto gbk = FileIo::readAll(list);
    if (!gbk)
        return false;
    const QqList pairs(decodeImportText(*gbk));
    std::string csv = "phone,qq\n";
    for (std::size_t i = 0; i < pairs.pairCount(); ++i) {
        const QqPair pair = pairs.pair(i);
        csv += csvLine({pair.phone, pair.qq}, 2);
    }
    return FileIo::writeAll(out, csv);
}

double shellImport(const std::filesystem::path &folder, const std::filesystem::path &csv, const std::string &table)
{
    const auto db = folder / ("shell-" + table + ".db");
    std::filesystem::remove(db);
    const std::string command = "sqlite3 '" + db.string() + "' \".import --csv '" + csv.string() + "' " + table + "\"";
    return seconds([&] {
        if (std::system(command.c_str()) != 0)
            std::cerr << "sqlite3 shell failed: " << command << '\n';
    });
}

// A fresh program folder whose database is opened as at start (with the lookup indexes) or without them.
bool openFresh(AppState &state, Host &host, const std::filesystem::path &folder, bool withIndexes)
{
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    state.paths = AppPaths{folder};
    if (withIndexes)
        return openDatabaseAtStart(state, host);
    return TemplateDatabase::writeIfMissing(state.paths.databaseFile()) &&
           state.database.open(state.paths.databaseFile());
}

// The best times, their ratio, and the median of the rounds' own ratios (each round's two times were taken
// moments apart, so a slow moment of the machine shifts both).
void printRatio(const char *what, double ours, double reference, const char *against, std::vector<double> roundRatios)
{
    std::sort(roundRatios.begin(), roundRatios.end());
    const std::size_t middle = roundRatios.size() / 2;
    const double median =
        roundRatios.size() % 2 ? roundRatios[middle] : (roundRatios[middle - 1] + roundRatios[middle]) / 2;
    std::printf("%-34s %8.3f s  %-24s %8.3f s  ratio %.2f  median of rounds %.2f\n", what, ours, against, reference,
                ours / reference, median);
}

constexpr std::size_t kUnindexedRows = 10'000;

bool writeFirstRows(const std::filesystem::path &report, const std::filesystem::path &out, std::size_t rows)
{
    const auto bytes = FileIo::readAll(report);
    if (!bytes)
        return false;
    std::size_t end = 0;
    for (std::size_t line = 0; line <= rows && end != std::string::npos; ++line) {
        end = bytes->find('\n', end);
        if (end != std::string::npos)
            ++end;
    }
    return FileIo::writeAll(out, std::string_view(*bytes).substr(0, end == std::string::npos ? bytes->size() : end));
}

// The shell storing the same customers and orders set-based: the rows staged with .import in a temporary
// table, then one INSERT ... SELECT ... GROUP BY for the customers and one for the orders, into the template
// with its lookup indexes. Only the shell's run is timed.
double shellBulkOrders(const std::filesystem::path &folder, const std::filesystem::path &csv, Host &host)
{
    {
        AppState state;
        if (!openFresh(state, host, folder, true))
            return -1;
    }
    const auto script = folder / "bulk.sql";
    const std::string sql =
        ".import --csv --schema temp '" + csv.string() +
        "' staged\n"
        "INSERT INTO main_vexa (ww, zfb, tel, xm) SELECT \"买家会员名\", \"买家支付宝账号\", \"联系手机\", "
        "\"收货人姓名\" FROM temp.staged GROUP BY \"买家会员名\";\n"
        "INSERT INTO vexa_com (dm, ddh, dz, cz, qqqq, addtime, wl, kddh, ww) SELECT \"店铺名称\", \"订单编号\", "
        "\"收货地址\", '', CAST(\"总金额\" AS REAL), \"订单付款时间\", \"物流公司\", \"物流单号\", \"买家会员名\" "
        "FROM temp.staged GROUP BY \"订单编号\";\n";
    if (!FileIo::writeAll(script, sql))
        return -1;
    const std::string command =
        "sqlite3 '" + AppPaths{folder}.databaseFile().string() + "' < '" + script.string() + "'";
    return seconds([&] {
        if (std::system(command.c_str()) != 0)
            std::cerr << "sqlite3 shell failed: " << command << '\n';
    });
}

// The shell doing what an import does, set-based, on a copy of the database as the import found it (taken
// before the import ran): the rows staged with .import in a temporary table, then the statements. Only the
// shell's run is timed.
double shellSetBased(const std::filesystem::path &copy, const std::filesystem::path &csv, const std::string &statements)
{
    const auto script = copy.parent_path() / (copy.stem().string() + ".sql");
    if (!FileIo::writeAll(script, ".import --csv --schema temp '" + csv.string() + "' staged\n" + statements))
        return -1;
    const std::string command = "sqlite3 '" + copy.string() + "' < '" + script.string() + "'";
    return seconds([&] {
        if (std::system(command.c_str()) != 0)
            std::cerr << "sqlite3 shell failed: " << command << '\n';
    });
}

// Every order with a number of the report gets the distinct attributes of its rows joined, where that
// differs from what it holds.
constexpr const char *kSetBasedItems =
    "UPDATE vexa_com SET spsx = joined.attributes FROM (SELECT number, group_concat(attributes, ' | ') AS "
    "attributes FROM (SELECT DISTINCT \"订单编号\" AS number, \"商品属性\" AS attributes FROM temp.staged "
    "WHERE \"商品属性\"<>'') GROUP BY number) AS joined WHERE vexa_com.ddh = joined.number AND "
    "vexa_com.spsx IS NOT joined.attributes;\n";

// Every customer with a phone of the list gets the QQ number of the phone's last pair, where it differs.
constexpr const char *kSetBasedQq =
    "UPDATE main_vexa SET qq = last.qq FROM (SELECT phone, qq FROM temp.staged WHERE rowid IN (SELECT max(rowid) "
    "FROM temp.staged WHERE phone<>'' AND qq<>'' GROUP BY phone)) AS last WHERE main_vexa.tel = last.phone AND "
    "main_vexa.qq IS NOT last.qq;\n";

// A copy of the open database between two imports (no transaction is open).
bool copyDatabase(const AppState &state, const std::filesystem::path &copy)
{
    std::error_code error;
    std::filesystem::remove(copy, error);
    return std::filesystem::copy_file(state.paths.databaseFile(), copy, error);
}

double timedOrderImport(const std::filesystem::path &folder, const std::filesystem::path &report, bool withIndexes,
                        Host &host)
{
    AppState state;
    if (!openFresh(state, host, folder, withIndexes))
        return -1;
    return seconds([&] { importOrderReport(state, host, report); });
}

struct Timings {
    double firstImport = 0, secondImport = 0, itemImport = 0, qqImport = 0;
    double smallIndexed = 0, smallPlain = 0;
    double shellOrders = 0, shellItems = 0, shellQq = 0, shellBulk = 0, shellSetItems = 0, shellSetQq = 0;

    // The best of every figure: the machine is shared, and a slow moment should not decide a ratio.
    void keepBest(const Timings &round)
    {
        auto best = [](double &kept, double value) { kept = kept == 0 ? value : std::min(kept, value); };
        best(firstImport, round.firstImport);
        best(secondImport, round.secondImport);
        best(itemImport, round.itemImport);
        best(qqImport, round.qqImport);
        best(smallIndexed, round.smallIndexed);
        best(smallPlain, round.smallPlain);
        best(shellOrders, round.shellOrders);
        best(shellItems, round.shellItems);
        best(shellQq, round.shellQq);
        best(shellBulk, round.shellBulk);
        best(shellSetItems, round.shellSetItems);
        best(shellSetQq, round.shellSetQq);
    }
};

struct Files {
    std::filesystem::path orders, items, qq, work, firstRows, ordersCsv, itemsCsv, qqCsv;
};

// Our three imports into a fresh database, untimed: their final texts, and the order import's peak
// memory before anything else has grown the process.
bool importOnceForMemory(const Files &files, QuietHost &host, double &peak)
{
    AppState state;
    if (!openFresh(state, host, files.work / "indexed", true))
        return false;
    const ImportOutcome orders = importOrderReport(state, host, files.orders);
    peak = peakMegabytes();
    const ImportOutcome items = importItemReport(state, host, files.items);
    const ImportOutcome qq = importQqList(state, host, files.qq);
    for (const ImportOutcome *outcome : {&orders, &items, &qq}) {
        for (const auto &text : outcome->finalTexts)
            std::cout << text << '\n';
    }
    return true;
}

// One timed round. Each import is followed at once by its reference, so that both meet the same moment
// of a shared machine.
bool timedRound(const Files &files, QuietHost &host, Timings &timings)
{
    AppState state;
    if (!openFresh(state, host, files.work / "indexed", true))
        return false;
    timings.firstImport = seconds([&] { importOrderReport(state, host, files.orders); });
    timings.shellOrders = shellImport(files.work, files.ordersCsv, "orders");
    timings.shellBulk = shellBulkOrders(files.work / "bulk", files.ordersCsv, host);
    timings.secondImport = seconds([&] { importOrderReport(state, host, files.orders); });
    const auto itemsCopy = files.work / "set-based-items.db";
    if (!copyDatabase(state, itemsCopy))
        return false;
    timings.itemImport = seconds([&] { importItemReport(state, host, files.items); });
    timings.shellItems = shellImport(files.work, files.itemsCsv, "items");
    timings.shellSetItems = shellSetBased(itemsCopy, files.itemsCsv, kSetBasedItems);
    const auto qqCopy = files.work / "set-based-qq.db";
    if (!copyDatabase(state, qqCopy))
        return false;
    timings.qqImport = seconds([&] { importQqList(state, host, files.qq); });
    timings.shellQq = shellImport(files.work, files.qqCsv, "qq");
    timings.shellSetQq = shellSetBased(qqCopy, files.qqCsv, kSetBasedQq);
    state.database.close();
    timings.smallIndexed = timedOrderImport(files.work / "small-indexed", files.firstRows, true, host);
    timings.smallPlain = timedOrderImport(files.work / "small-plain", files.firstRows, false, host);
    return true;
}

// The files the references read.
bool writeReferenceFiles(const Files &files)
{
    return writeFirstRows(files.orders, files.firstRows, kUnindexedRows) &&
           writeReportCsv(files.orders, files.ordersCsv) && writeReportCsv(files.items, files.itemsCsv) &&
           writeQqCsv(files.qq, files.qqCsv);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::cerr << "usage: ImportBench ORDERS.csv ITEMS.csv QQ.txt [WORKDIR] [--rounds N]\n";
        return 2;
    }
    int rounds = 3;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--rounds" && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else
            positional.push_back(argument);
    }
    Files files;
    files.orders = std::filesystem::absolute(positional.at(0));
    files.items = std::filesystem::absolute(positional.at(1));
    files.qq = std::filesystem::absolute(positional.at(2));
    files.work = std::filesystem::absolute(positional.size() > 3
                                               ? std::filesystem::path(positional[3])
                                               : std::filesystem::temp_directory_path() / "kelvane-import-bench");
    std::filesystem::create_directories(files.work);
    files.firstRows = files.work / "orders-first-rows.csv";
    files.ordersCsv = files.work / "orders-utf8.csv";
    files.itemsCsv = files.work / "items-utf8.csv";
    files.qqCsv = files.work / "qq-utf8.csv";
    QuietHost host;

    const double baseline = peakMegabytes();
    double peak = 0;
    if (!importOnceForMemory(files, host, peak) || !writeReferenceFiles(files))
        return 1;
    Timings best;
    std::vector<double> orderRatios, bulkRatios, againRatios, itemRatios, qqRatios, plainRatios, setItemRatios,
        setQqRatios;
    for (int round = 0; round < rounds; ++round) {
        Timings timings;
        if (!timedRound(files, host, timings))
            return 1;
        best.keepBest(timings);
        orderRatios.push_back(timings.firstImport / timings.shellOrders);
        bulkRatios.push_back(timings.firstImport / timings.shellBulk);
        againRatios.push_back(timings.secondImport / timings.firstImport);
        itemRatios.push_back(timings.itemImport / timings.shellItems);
        qqRatios.push_back(timings.qqImport / timings.shellQq);
        setItemRatios.push_back(timings.itemImport / timings.shellSetItems);
        setQqRatios.push_back(timings.qqImport / timings.shellSetQq);
        plainRatios.push_back(timings.smallPlain / timings.smallIndexed);
    }

    std::error_code error;
    const double reportMegabytes =
        static_cast<double>(std::filesystem::file_size(files.orders, error)) / (1024.0 * 1024.0);
    std::printf("best of %d rounds\n", rounds);
    printRatio("order report, empty database", best.firstImport, best.shellOrders, "sqlite3 .import", orderRatios);
    printRatio("order report, empty database", best.firstImport, best.shellBulk, "sqlite3 bulk insert", bulkRatios);
    printRatio("order report again (all skipped)", best.secondImport, best.firstImport, "first import", againRatios);
    printRatio("item report", best.itemImport, best.shellItems, "sqlite3 .import", itemRatios);
    printRatio("item report", best.itemImport, best.shellSetItems, "sqlite3 set-based update", setItemRatios);
    printRatio("QQ list", best.qqImport, best.shellQq, "sqlite3 .import", qqRatios);
    printRatio("QQ list", best.qqImport, best.shellSetQq, "sqlite3 set-based update", setQqRatios);
    printRatio("first 10,000 rows, no indexes", best.smallPlain, best.smallIndexed, "same rows, indexes", plainRatios);
    std::printf("peak memory of the order import: %.1f MB (before it: %.1f MB); report %.1f MB; "
                "bound 4 x report + 60 MB = %.1f MB\n",
                peak, baseline, reportMegabytes, 4 * reportMegabytes + 60);
    return 0;
}
