// Times the shared register on a PostgreSQL server against psql doing the same work, side by side in one
// run, and counts the statements each command sends. Needs psql on the PATH (or --psql PATH), a server the
// user may create databases on and, for the counts, the server's pg_stat_statements (scripts/bench-server
// starts such a server, on loopback and behind a link with a delay).
//
//   ServerBench SERVER BASE ORDERS.csv [--cli PATH] [--psql PATH] [--rounds N] [--sections LIST]
//
// SERVER is a libpq connection string without a database name (e.g. "host=127.0.0.1"), BASE a database on
// it holding a filled register (kelvane-cli copy-to-server of a `kelvane-gen db` file), ORDERS.csv a report
// of other buyers and orders (kelvane-gen orders --rows 100000 --seed 2). --cli names the kelvane-cli whose
// commands are timed and counted (the one built beside this benchmark unless told; an earlier build gives
// the figures before a change). The sections (all unless --sections names some):
// - counts: the statements the server executes for each command of kelvane-cli (pg_stat_statements of
//   BASE, reset before the command): list, each view, a sort, three searches, export, stats, info, and the
//   order report import and its undo on a fresh copy of BASE (CREATE DATABASE ... TEMPLATE);
// - cli: kelvane-cli list (its first line and its end), two searches and export against psql printing the
//   same rows (the list's ids and the records compared) and writing the same customer table with \copy;
// - window: the window's start (connect, the first fill's first rows and its end) and a copy menu over
//   every customer, in this process;
// - stats: the order analysis of the 34 provinces, orders and customers, against psql running one scan
//   with one sum((dz LIKE ...)::int) (or count(DISTINCT ...)) per province;
// - import: the order report import as the seller waits for it, its undo record included, into a fresh copy
//   of BASE, against psql on another copy: the report (as UTF-8) staged with \copy into a temporary table,
//   then in one transaction one INSERT ... SELECT ... WHERE NOT EXISTS for the customers and one for the
//   orders; the counts both end with must agree.
// Best wall times of the rounds (3 unless told) and their ratios.
#include "BenchCompare.h"
#include "QuietHost.h"
#include "ReportCsv.h"
#include "TimedCommand.h"
#include "customers/BulkCommands.h"
#include "import/ImportFile.h"
#include "import/OrderReportImport.h"
#include "import/ReportTable.h"
#include "list/ListFill.h"
#include "state/AppState.h"
#include "stats/KeywordFiles.h"
#include "stats/OrderAnalysis.h"
#include "store/disk/FileIo.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <set>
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
    std::string cli;
    std::filesystem::path work;
    int rounds = 3;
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

std::string trimmedLine(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

void freshCopy(const Setup &setup, const std::string &copy)
{
    run(psqlCommand(setup, "postgres") + " -c " + word("SET client_min_messages = warning") + " -c " +
        word("DROP DATABASE IF EXISTS " + copy) + " -c " + word("CREATE DATABASE " + copy + " TEMPLATE " + setup.base));
}

void dropDatabase(const Setup &setup, const std::string &database)
{
    run(psqlCommand(setup, "postgres") + " -c " + word("SET client_min_messages = warning") + " -c " +
        word("DROP DATABASE IF EXISTS " + database));
}

std::string countsOf(const Setup &setup, const std::string &database)
{
    return trimmedLine(
        psqlOutput(setup, database, "SELECT (SELECT count(*) FROM main_vexa), (SELECT count(*) FROM vexa_com);\n"));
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

// The statements the server executed for one database (pg_stat_statements, top-level statements), read
// and reset from the maintenance database so that the counting sends nothing to the one counted.
class StatementCount {
public:
    StatementCount(const Setup &setup, std::string database) : setup_(setup), database_(std::move(database)) {}

    static bool available(const Setup &setup)
    {
        return trimmedLine(psqlOutput(setup, "postgres",
                                      "SELECT count(*) FROM pg_extension WHERE extname = 'pg_stat_statements';\n")) ==
               "1";
    }
    void reset() const
    {
        psqlOutput(setup_, "postgres",
                   "SELECT pg_stat_statements_reset(0, (SELECT oid FROM pg_database WHERE datname = '" + database_ +
                       "'), 0);\n");
    }
    long long read() const
    {
        return std::atoll(trimmedLine(psqlOutput(setup_, "postgres",
                                                 "SELECT coalesce(sum(calls), 0) FROM pg_stat_statements WHERE dbid = "
                                                 "(SELECT oid FROM pg_database WHERE datname = '" +
                                                     database_ + "');\n"))
                              .c_str());
    }

private:
    const Setup &setup_;
    std::string database_;
};

std::vector<std::string> cliArguments(const Setup &setup, const std::string &database,
                                      const std::vector<std::string> &command)
{
    std::vector<std::string> argv = {setup.cli, "--home", (setup.work / "home").string(), "--database",
                                     connection(setup, database)};
    argv.insert(argv.end(), command.begin(), command.end());
    return argv;
}

CommandTiming runCli(const Setup &setup, const std::string &database, const std::vector<std::string> &command)
{
    std::filesystem::create_directories(setup.work / "home");
    const std::string log = (setup.work / "cli-stderr.txt").string();
    CommandTiming timing = timeCommand(cliArguments(setup, database, command), '\n', log);
    if (timing.exitCode != 0) {
        std::cerr << "kelvane-cli";
        for (const std::string &arg : command)
            std::cerr << ' ' << arg;
        std::cerr << " exited " << timing.exitCode << ": " << FileIo::readAll(log).value_or("") << '\n';
    }
    return timing;
}

// psql running one statement, its rows printed with tabs between the fields and a zero byte after each.
CommandTiming runPsqlRows(const Setup &setup, const std::string &database, const std::string &sql)
{
    return timeCommand({setup.psql, "-X", "-q", "-At", "-0", "-F", "\t", connection(setup, database), "-c", sql}, '\0',
                       (setup.work / "psql-stderr.txt").string());
}

CommandTiming runPsqlScript(const Setup &setup, const std::string &database, const std::string &script)
{
    const auto file = setup.work / "script.sql";
    FileIo::writeAll(file, script);
    return timeCommand(
        {setup.psql, "-X", "-q", "-v", "ON_ERROR_STOP=1", connection(setup, database), "-f", file.string()}, '\n',
        (setup.work / "psql-stderr.txt").string());
}

// Records of a CSV file: line ends outside quotes (GBK keeps quotes and line ends out of its second bytes).
std::size_t csvRecords(const std::filesystem::path &file)
{
    const auto bytes = FileIo::readAll(file).value_or("");
    std::size_t records = 0;
    bool quoted = false;
    for (const char c : bytes) {
        if (c == '"')
            quoted = !quoted;
        else if (c == '\n' && !quoted)
            ++records;
    }
    return records;
}

const char *const kListColumns = "id, qq, ww, zfb, tel, xm, wx, yn, bs";

// A search and the statement of psql that selects the same customers in the same order.
struct Search {
    const char *name;
    std::vector<std::string> options;
    std::string psqlCondition;
};

std::vector<Search> searches()
{
    return {
        {"field search 手机 1380", {"--field", "手机", "--keyword", "1380"}, "WHERE tel ILIKE '%1380%' ESCAPE ''"},
        {"field search 收货地址 海淀",
         {"--field", "收货地址", "--keyword", "海淀"},
         "WHERE ww IN (SELECT ww FROM vexa_com WHERE dz ILIKE '%海淀%' ESCAPE '')"},
    };
}

// A file of pasted values for the advanced search: accounts and phones of the register.
std::filesystem::path advancedSearchFile(const Setup &setup)
{
    const auto file = setup.work / "advanced.txt";
    FileIo::writeAll(file, psqlOutput(setup, setup.base,
                                      "SELECT ww FROM main_vexa WHERE id % 400 = 0 UNION ALL SELECT tel FROM "
                                      "main_vexa WHERE id % 400 = 7;\n"));
    return file;
}

std::filesystem::path provinceFile(const Setup &setup)
{
    const auto file = setup.work / "provinces.txt";
    FileIo::writeAll(file, kDefaultProvinceList);
    return file;
}

void printCount(const char *what, long long statements, const char *goal)
{
    std::printf("  %-44s %8lld statements%s%s\n", what, statements, goal[0] ? "  goal " : "", goal);
}

void countRounds(const Setup &setup, const std::filesystem::path &report)
{
    if (!StatementCount::available(setup)) {
        std::printf("statement counts: the server has no pg_stat_statements (scripts/bench-server starts one)\n");
        return;
    }
    const std::string customers = trimmedLine(psqlOutput(setup, setup.base, "SELECT count(*) FROM main_vexa;\n"));
    std::printf("statements the server executes per command of %s (%s customers):\n", setup.cli.c_str(),
                customers.c_str());
    const StatementCount base(setup, setup.base);
    struct Command {
        const char *what;
        std::vector<std::string> args;
        const char *goal;
    };
    const std::string exportFile = (setup.work / "export.csv").string();
    std::vector<Command> commands = {
        {"info", {"info"}, ""},
        {"list", {"list"}, "<= 300"},
        {"list --view black", {"list", "--view", "black"}, ""},
        {"list --view white", {"list", "--view", "white"}, ""},
        {"list --view repeat", {"list", "--view", "repeat"}, ""},
        {"list --sort 3 --asc", {"list", "--sort", "3", "--asc"}, ""},
        {"list --trade-time 2025-01-01 2025-01-31", {"list", "--trade-time", "2025-01-01", "2025-01-31"}, ""},
        {"list --advanced (a line per 200 customers)", {"list", "--advanced", advancedSearchFile(setup).string()}, ""},
        {"export", {"export", exportFile}, "<= 300"},
        {"stats --count orders (34 provinces)",
         {"stats", "--field", "dz", "--count", "orders", provinceFile(setup).string()},
         ""},
        {"stats --count customers (34 provinces)",
         {"stats", "--field", "dz", "--count", "customers", provinceFile(setup).string()},
         ""},
    };
    for (const Search &search : searches()) {
        std::vector<std::string> args = {"list"};
        args.insert(args.end(), search.options.begin(), search.options.end());
        commands.push_back({search.name, args, ""});
    }
    for (const Command &command : commands) {
        base.reset();
        runCli(setup, setup.base, command.args);
        printCount(command.what, base.read(), command.goal);
    }
    const std::string copy = "kelvane_bench_counted";
    freshCopy(setup, copy);
    const StatementCount copied(setup, copy);
    copied.reset();
    runCli(setup, copy, {"import-orders", report.string()});
    printCount("import-orders (the report)", copied.read(), "<= 200");
    copied.reset();
    runCli(setup, copy, {"undo-import"});
    printCount("undo-import of it", copied.read(), "");
    dropDatabase(setup, copy);
}

void cliRounds(const Setup &setup)
{
    std::printf("%s against psql, best of %d rounds:\n", setup.cli.c_str(), setup.rounds);
    {
        double firstBest = 1e30, wholeBest = 1e30, psqlFirstBest = 1e30, psqlWholeBest = 1e30;
        CommandTiming ours, reference;
        const std::string all = std::string("SELECT ") + kListColumns + " FROM main_vexa ORDER BY id DESC";
        for (int round = 0; round < setup.rounds; ++round) {
            ours = runCli(setup, setup.base, {"list"});
            reference = runPsqlRows(setup, setup.base, all);
            const CommandTiming first = runPsqlRows(setup, setup.base, all + " LIMIT 100");
            firstBest = std::min(firstBest, ours.firstRecord);
            wholeBest = std::min(wholeBest, ours.whole);
            psqlFirstBest = std::min(psqlFirstBest, first.whole);
            psqlWholeBest = std::min(psqlWholeBest, reference.whole);
        }
        std::printf("  list: first line %.0f ms (goal 200 ms; psql LIMIT 100: %.0f ms), all %zu rows %.2f s against "
                    "psql %.2f s: ratio %.2f (goal 2); rows %s\n",
                    firstBest * 1000, psqlFirstBest * 1000, ours.records, wholeBest, psqlWholeBest,
                    wholeBest / psqlWholeBest,
                    ours.records == reference.records && ours.digest == reference.digest ? "the same" : "DIFFERENT");
    }
    for (const Search &search : searches()) {
        std::vector<std::string> args = {"list"};
        args.insert(args.end(), search.options.begin(), search.options.end());
        const std::string sql =
            std::string("SELECT ") + kListColumns + " FROM main_vexa " + search.psqlCondition + " ORDER BY id DESC";
        Comparison comparison{search.name, "psql the same SELECT"};
        CommandTiming ours, reference;
        for (int round = 0; round < setup.rounds; ++round) {
            ours = runCli(setup, setup.base, args);
            reference = runPsqlRows(setup, setup.base, sql);
            comparison.add({ours.whole, ours.cpu}, {reference.whole, reference.cpu});
        }
        std::printf("  ");
        comparison.print();
        std::printf("    %zu rows, %s\n", ours.records,
                    ours.records == reference.records && ours.digest == reference.digest ? "the same" : "DIFFERENT");
    }
    {
        const auto ourFile = setup.work / "export-ours.csv", psqlFile = setup.work / "export-psql.csv";
        const std::string copy =
            "\\copy (SELECT c.qq, c.ww, c.zfb, c.tel, c.xm, c.wx, c.yn, c.bs, o.dm, o.ddh, o.dz, o.cz, o.qqqq, "
            "o.addtime, o.spsx, o.wl, o.kddh FROM main_vexa c LEFT JOIN LATERAL (SELECT * FROM vexa_com v WHERE v.ww "
            "= c.ww ORDER BY v.addtime DESC NULLS LAST, v.id DESC LIMIT 1) o ON true ORDER BY c.id DESC) TO " +
            quoted(psqlFile) + " WITH (FORMAT csv, HEADER true)\n";
        Comparison comparison{"export", "psql \\copy of the same"};
        for (int round = 0; round < setup.rounds; ++round) {
            const CommandTiming ours = runCli(setup, setup.base, {"export", ourFile.string()});
            const CommandTiming reference = runPsqlScript(setup, setup.base, copy);
            comparison.add({ours.whole, ours.cpu}, {reference.whole, reference.cpu});
        }
        std::printf("  ");
        comparison.print();
        std::printf("    records with the header: ours %zu, psql %zu\n", csvRecords(ourFile), csvRecords(psqlFile));
    }
}

void windowRounds(const Setup &setup)
{
    const StatementCount counted(setup, setup.base);
    const bool counting = StatementCount::available(setup);
    double startBest = 1e30, firstBest = 1e30, copyBest = 1e30;
    std::size_t customers = 0;
    long long startStatements = 0, copyStatements = 0;
    for (int round = 0; round < setup.rounds; ++round) {
        if (counting)
            counted.reset();
        QuietHost host;
        AppState state;
        const auto start = std::chrono::steady_clock::now();
        if (!openOnServer(state, host, setup.work / "window", connection(setup, setup.base)))
            return;
        double first = 0;
        ListFillSteps steps;
        steps.firstRows = [&](const ListFillResult &) { first = secondsSince(start); };
        const ListFillResult result = ListFill(state, host, steps);
        const double whole = secondsSince(start);
        if (counting)
            startStatements = counted.read();
        startBest = std::min(startBest, whole);
        firstBest = std::min(firstBest, first > 0 ? first : whole);
        customers = result.size();

        if (counting)
            counted.reset();
        const auto copyStart = std::chrono::steady_clock::now();
        copyField(state, host, *result.ids, kCopyFieldItems[0]);
        copyBest = std::min(copyBest, secondsSince(copyStart));
        if (counting)
            copyStatements = counted.read();
        releaseAppState(state);
    }
    std::printf("window, best of %d rounds: start (connect, first fill) first rows after %.0f ms (goal 200 ms), "
                "count of %zu after %.2f s (goal 1 s), %lld statements\n",
                setup.rounds, firstBest * 1000, customers, startBest, startStatements);
    std::printf("  copy menu 批量复制手机号 over all %zu customers: %.2f s, %lld statements\n", customers, copyBest,
                copyStatements);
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

void statsRounds(const Setup &setup)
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
        for (int round = 0; round < setup.rounds; ++round) {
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

void importRounds(const Setup &setup, const std::filesystem::path &report)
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
    for (int round = 0; round < setup.rounds; ++round) {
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
    dropDatabase(setup, "kelvane_bench_ours");
    dropDatabase(setup, "kelvane_bench_psql");
    comparison.print();
    std::printf("afterwards (customers orders): ours %s; psql %s%s\n", oursCounts.c_str(), psqlCounts.c_str(),
                oursCounts == psqlCounts ? "" : "  (they differ!)");
}

std::set<std::string> sectionList(const std::string &text)
{
    std::set<std::string> sections;
    std::istringstream in(text);
    for (std::string section; std::getline(in, section, ',');)
        sections.insert(section);
    return sections;
}

std::filesystem::path besideThisProgram(const char *argv0, const char *name)
{
    std::error_code error;
    const auto exe = std::filesystem::canonical("/proc/self/exe", error);
    return (error ? std::filesystem::absolute(argv0).parent_path() : exe.parent_path()).parent_path() / name;
}

} // namespace

int main(int argc, char **argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each figure as soon as it is known
    std::vector<std::string> args(argv + 1, argv + argc);
    Setup setup;
    setup.cli = besideThisProgram(argv[0], "kelvane-cli").string();
    std::set<std::string> sections = {"counts", "cli", "window", "stats", "import"};
    for (auto it = args.begin(); it != args.end();) {
        const bool valued = it + 1 != args.end();
        if (valued && *it == "--rounds")
            setup.rounds = std::max(1, std::atoi((it + 1)->c_str()));
        else if (valued && *it == "--psql")
            setup.psql = *(it + 1);
        else if (valued && *it == "--cli")
            setup.cli = std::filesystem::absolute(*(it + 1)).string();
        else if (valued && *it == "--sections")
            sections = sectionList(*(it + 1));
        else {
            ++it;
            continue;
        }
        it = args.erase(it, it + 2);
    }
    if (args.size() < 3) {
        std::cerr << "usage: ServerBench SERVER BASE ORDERS.csv [--cli PATH] [--psql PATH] [--rounds N] "
                     "[--sections counts,cli,window,stats,import]\n";
        return 2;
    }
    setup.server = args[0];
    setup.base = args[1];
    const auto report = std::filesystem::absolute(args[2]);
    setup.work = std::filesystem::temp_directory_path() / ("kelvane-server-bench-" + std::to_string(getpid()));
    std::filesystem::remove_all(setup.work);
    std::filesystem::create_directories(setup.work);
    if (sections.count("counts"))
        countRounds(setup, report);
    if (sections.count("cli"))
        cliRounds(setup);
    if (sections.count("window"))
        windowRounds(setup);
    if (sections.count("stats"))
        statsRounds(setup);
    if (sections.count("import"))
        importRounds(setup, report);
    std::filesystem::remove_all(setup.work);
    return 0;
}
