// Times the shared register on a PostgreSQL server against psql, side by side in one run. Needs psql on the
// PATH (or --psql PATH) and a server the user may create databases on.
//
//   ServerBench SERVER BASE ORDERS.csv [--psql PATH] [--rounds N]
//
// SERVER is a libpq connection string without a database name (e.g. "host=/run/pg user=postgres"), BASE a
// database on it holding a filled register (kelvane-cli copy-to-server of a `kelvane-gen db --customers
// 200000 --orders 1000000` file), ORDERS.csv a report of other buyers and orders (kelvane-gen orders --rows
// 100000 --seed 2). Each round (3 unless told):
// - the order report import: our import as the seller waits for it, its undo record included, into a
//   fresh copy of BASE (CREATE DATABASE ... TEMPLATE), against psql on another copy: the report (as UTF-8)
//   staged with \copy into a temporary table, then in one transaction one INSERT ... SELECT ... WHERE NOT
//   EXISTS for the customers and one for the orders;
// - the list's first rows on BASE: the fill of all customers, newest first, and the first page read;
// - the order analysis of the 34 provinces on BASE, orders and customers, against psql running one scan
//   with one sum((dz LIKE ...)::int) (or count(DISTINCT ...)) per province.
// Best wall times, their ratios, and the counts each side ended with, which must agree.
#include "BenchCompare.h"
#include "QuietHost.h"
#include "ReportCsv.h"
#include "import/ImportFile.h"
#include "import/OrderReportImport.h"
#include "import/ReportTable.h"
#include "list/CustomerRow.h"
#include "list/ListFill.h"
#include "state/AppState.h"
#include "stats/KeywordFiles.h"
#include "stats/OrderAnalysis.h"
#include "store/Statement.h"
#include "store/disk/FileIo.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

using namespace kelvane;
using namespace kelvane::bench;

namespace {

struct Setup {
    std::string server;
    std::string base;
    std::string psql = "psql";
    std::filesystem::path work;
};

// A word for the shell: the text in single quotes (the texts here hold none).
std::string word(const std::string &text)
{
    return "'" + text + "'";
}

std::string connection(const Setup &setup, const std::string &database)
{
    return setup.server + " dbname=" + database;
}

std::string psqlCommand(const Setup &setup, const std::string &database)
{
    return setup.psql + " -X -q -v ON_ERROR_STOP=1 " + word(connection(setup, database));
}

// psql's output of a script, one value a line.
std::string psqlOutput(const Setup &setup, const std::string &database, const std::string &sql)
{
    const auto script = setup.work / "query.sql";
    FileIo::writeAll(script, sql);
    const std::string command = psqlCommand(setup, database) + " -At -F ' ' -f " + quoted(script);
    return commandOutput(command);
}

void freshCopy(const Setup &setup, const std::string &copy)
{
    run(psqlCommand(setup, "postgres") + " -c " + word("DROP DATABASE IF EXISTS " + copy) + " -c " +
        word("CREATE DATABASE " + copy + " TEMPLATE " + setup.base));
}

std::string countsOf(const Setup &setup, const std::string &database)
{
    std::string counts =
        psqlOutput(setup, database, "SELECT (SELECT count(*) FROM main_vexa), (SELECT count(*) FROM vexa_com);\n");
    while (!counts.empty() && counts.back() == '\n')
        counts.pop_back();
    return counts;
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A data folder of its own for a register on the server.
bool openOnServer(AppState &state, Host &host, const std::filesystem::path &folder, const std::string &conninfo)
{
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    state.paths = AppPaths{folder};
    state.databaseServer = conninfo;
    return openDatabaseAtStart(state, host);
}

// The psql script that stages the report and adds its new customers and orders in bulk.
std::string psqlBulkScript(const std::filesystem::path &reportCsv, const std::vector<std::string> &columns)
{
    std::string staged = "CREATE TEMPORARY TABLE staged (";
    for (std::size_t i = 0; i < columns.size(); ++i)
        staged += (i > 0 ? ", \"" : "\"") + columns[i] + "\" text";
    staged += ");\n";
    return staged + "\\copy staged FROM " + quoted(reportCsv) +
           " WITH (FORMAT csv, HEADER true)\n"
           "BEGIN;\n"
           "INSERT INTO main_vexa (ww, zfb, tel, xm) SELECT DISTINCT ON (\"买家会员名\") \"买家会员名\", "
           "\"买家支付宝账号\", \"联系手机\", \"收货人姓名\" FROM staged AS s WHERE NOT EXISTS (SELECT 1 FROM "
           "main_vexa AS m WHERE m.ww = s.\"买家会员名\");\n"
           "INSERT INTO vexa_com (dm, ddh, dz, cz, qqqq, addtime, wl, kddh, ww) SELECT DISTINCT ON (\"订单编号\") "
           "\"店铺名称\", \"订单编号\", \"收货地址\", '', CAST(NULLIF(\"总金额\", '') AS double precision), "
           "\"订单付款时间\", \"物流公司\", \"物流单号\", \"买家会员名\" FROM staged AS s WHERE NOT EXISTS (SELECT 1 "
           "FROM vexa_com AS o WHERE o.ddh = s.\"订单编号\");\n"
           "COMMIT;\n";
}

void importRounds(const Setup &setup, const std::filesystem::path &report, int rounds)
{
    const auto reportCsv = setup.work / "orders-utf8.csv";
    const auto gbk = FileIo::readAll(report);
    if (!gbk || !writeReportCsv(report, reportCsv)) {
        std::cerr << "cannot read " << report << '\n';
        return;
    }
    const ReportTable table(decodeImportText(*gbk));
    const auto script = setup.work / "bulk.sql";
    FileIo::writeAll(script, psqlBulkScript(reportCsv, table.columnNames()));

    Comparison comparison{"import with undo record", "psql bulk insert"};
    std::string oursCounts, psqlCounts;
    for (int round = 0; round < rounds; ++round) {
        freshCopy(setup, "kelvane_bench_ours");
        QuietHost host;
        AppState state;
        if (!openOnServer(state, host, setup.work / "ours", connection(setup, "kelvane_bench_ours")))
            return;
        const Cost ours = measure([&] { importOrderReport(state, host, report); }, false);
        releaseAppState(state);
        oursCounts = countsOf(setup, "kelvane_bench_ours");

        freshCopy(setup, "kelvane_bench_psql");
        const Cost reference =
            measure([&] { run(psqlCommand(setup, "kelvane_bench_psql") + " -f " + quoted(script)); }, true);
        psqlCounts = countsOf(setup, "kelvane_bench_psql");
        comparison.add(ours, reference);
    }
    run(psqlCommand(setup, "postgres") +
        " -c 'DROP DATABASE kelvane_bench_ours' -c 'DROP DATABASE kelvane_bench_psql'");
    comparison.print();
    std::printf("afterwards (customers orders): ours %s; psql %s%s\n", oursCounts.c_str(), psqlCounts.c_str(),
                oursCounts == psqlCounts ? "" : "  (they differ!)");
}

void listRounds(const Setup &setup, int rounds)
{
    QuietHost host;
    AppState state;
    if (!openOnServer(state, host, setup.work / "list", connection(setup, setup.base)))
        return;
    double firstBest = 1e30, wholeBest = 1e30;
    std::size_t customers = 0, shown = 0;
    for (int round = 0; round < rounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        double first = 0;
        ListFillSteps steps;
        steps.firstRows = [&](const ListFillResult &firstPart) {
            first = secondsSince(start);
            shown = firstPart.firstRows.size();
        };
        const ListFillResult result = ListFill(state, host, steps);
        wholeBest = std::min(wholeBest, secondsSince(start));
        firstBest = std::min(firstBest, first > 0 ? first : secondsSince(start));
        customers = result.size();
        if (shown == 0)
            shown = result.firstRows.size();
    }
    releaseAppState(state);
    std::printf("list, all customers newest first: first %zu rows after %.0f ms (goal 200 ms); all %zu ids after "
                "%.0f ms\n",
                shown, firstBest * 1000, customers, wholeBest * 1000);
}

std::string psqlStatsQuery(const std::vector<std::string> &keywords, CountMode mode)
{
    std::string sql = "SELECT ";
    for (std::size_t i = 0; i < keywords.size(); ++i) {
        const std::string like = "dz LIKE '%" + keywords[i] + "%'";
        sql += (i > 0 ? ", " : "") + (mode == CountMode::Orders ? "sum((" + like + ")::int)"
                                                                : "count(DISTINCT CASE WHEN " + like + " THEN ww END)");
    }
    return sql + " FROM vexa_com;\n";
}

std::vector<std::int64_t> numbers(const std::string &text)
{
    std::vector<std::int64_t> values;
    std::istringstream in(text);
    for (std::int64_t value; in >> value;)
        values.push_back(value);
    return values;
}

void statsRounds(const Setup &setup, int rounds)
{
    CustomerDatabase db;
    if (!db.openServer(connection(setup, setup.base))) {
        std::cerr << "cannot connect: " << db.connectError() << '\n';
        return;
    }
    const std::vector<std::string> provinces = analysisKeywords(kDefaultProvinceList);
    AnalysisRequest request;
    request.keywords = kDefaultProvinceList;
    request.field = AnalysisField::Address;
    for (const CountMode mode : {CountMode::Orders, CountMode::Customers}) {
        request.countMode = mode;
        Comparison comparison{mode == CountMode::Orders ? "34 provinces, orders" : "34 provinces, customers",
                              "psql one scan"};
        bool same = true;
        for (int round = 0; round < rounds; ++round) {
            AnalysisResult result;
            const Cost ours = measure([&] { result = analyseOrders(db, request); }, false);
            std::string output;
            const Cost reference =
                measure([&] { output = psqlOutput(setup, setup.base, psqlStatsQuery(provinces, mode)); }, true);
            std::vector<std::int64_t> counts;
            for (const AnalysisResultRow &row : result.rows)
                counts.push_back(row.count);
            same = same && result.ok && counts == numbers(output);
            comparison.add(ours, reference);
        }
        comparison.print();
        std::printf("counts: %s\n", same ? "the same" : "DIFFERENT");
    }
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    Setup setup;
    int rounds = 3;
    for (auto it = args.begin(); it != args.end();) {
        if ((*it == "--rounds" || *it == "--psql") && it + 1 != args.end()) {
            if (*it == "--rounds")
                rounds = std::max(1, std::atoi((it + 1)->c_str()));
            else
                setup.psql = *(it + 1);
            it = args.erase(it, it + 2);
        } else {
            ++it;
        }
    }
    if (args.size() < 3) {
        std::cerr << "usage: ServerBench SERVER BASE ORDERS.csv [--psql PATH] [--rounds N]\n";
        return 2;
    }
    setup.server = args[0];
    setup.base = args[1];
    setup.work = std::filesystem::temp_directory_path() / "kelvane-server-bench";
    std::filesystem::remove_all(setup.work);
    std::filesystem::create_directories(setup.work);
    std::printf("best of %d rounds\n", rounds);
    listRounds(setup, rounds);
    statsRounds(setup, rounds);
    importRounds(setup, std::filesystem::absolute(args[2]), rounds);
    std::filesystem::remove_all(setup.work);
    return 0;
}
