// Times the three report imports against the sqlite3 shell's .import of the same rows, and the peak
// memory of the order import. Needs the sqlite3 shell on the PATH.
//
//   ImportBench ORDERS.csv ITEMS.csv QQ.txt [WORKDIR]
//
// Order of work: order import into an empty database (peak memory read right after it), the same report
// again (everything skipped), item report, QQ list; then the order import once more into a database without
// the lookup indexes; then the shell's .import of each file converted to UTF-8 CSV. Without the indexes
// every look-up reads a whole table, so that comparison uses the first 10,000 rows of the order report
// (its lines are taken as rows: the generated reports hold no line break inside a cell).
#include "QuietHost.h"
#include "import/ImportFile.h"
#include "import/ItemReportImport.h"
#include "import/OrderReportImport.h"
#include "import/QqList.h"
#include "import/QqListImport.h"
#include "import/ReportTable.h"
#include "store/AppState.h"
#include "store/FileIo.h"
#include "store/Host.h"
#include "store/TemplateDatabase.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>

using namespace kelvane;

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

std::string csvCell(const std::string &cell)
{
    std::string quoted = "\"";
    for (char c : cell) {
        quoted += c;
        if (c == '"')
            quoted += '"';
    }
    return quoted + "\"";
}

std::string csvLine(const std::vector<std::string> &cells, std::size_t columns)
{
    std::string line;
    for (std::size_t i = 0; i < columns; ++i) {
        if (i > 0)
            line += ',';
        line += csvCell(i < cells.size() ? cells[i] : std::string());
    }
    line += '\n';
    return line;
}

// The report as a plain UTF-8 CSV: same columns and rows, without the "=" prefixes.
bool writeReportCsv(const std::filesystem::path &report, const std::filesystem::path &out)
{
    const auto gbk = FileIo::readAll(report);
    if (!gbk)
        return false;
    const ReportTable table(decodeImportText(*gbk));
    const std::size_t columns = table.columnNames().size();
    std::string csv = csvLine(table.columnNames(), columns);
    std::vector<std::string> cells;
    for (std::size_t row = 0; row < table.rowCount(); ++row) {
        table.readRow(row, cells);
        csv += csvLine(cells, columns);
    }
    return FileIo::writeAll(out, csv);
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

void printRatio(const char *what, double ours, double reference, const char *against)
{
    std::printf("%-34s %8.3f s  %-24s %8.3f s  ratio %.2f\n", what, ours, against, reference, ours / reference);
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

double timedOrderImport(const std::filesystem::path &folder, const std::filesystem::path &report, bool withIndexes,
                        Host &host)
{
    AppState state;
    if (!openFresh(state, host, folder, withIndexes))
        return -1;
    return seconds([&] { importOrderReport(state, host, report); });
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::cerr << "usage: ImportBench ORDERS.csv ITEMS.csv QQ.txt [WORKDIR]\n";
        return 2;
    }
    const std::filesystem::path orders = std::filesystem::absolute(argv[1]);
    const std::filesystem::path items = std::filesystem::absolute(argv[2]);
    const std::filesystem::path qq = std::filesystem::absolute(argv[3]);
    const std::filesystem::path work =
        std::filesystem::absolute(argc > 4 ? argv[4] : std::filesystem::temp_directory_path() / "kelvane-import-bench");
    std::filesystem::create_directories(work);
    QuietHost host;

    const double baseline = peakMegabytes();
    AppState state;
    if (!openFresh(state, host, work / "indexed", true))
        return 1;
    ImportOutcome outcome;
    const double firstImport = seconds([&] { outcome = importOrderReport(state, host, orders); });
    const double peak = peakMegabytes();
    for (const auto &text : outcome.finalTexts)
        std::cout << text << '\n';
    const double secondImport = seconds([&] { outcome = importOrderReport(state, host, orders); });
    const double itemImport = seconds([&] { outcome = importItemReport(state, host, items); });
    std::cout << outcome.finalTexts.at(0) << '\n';
    const double qqImport = seconds([&] { outcome = importQqList(state, host, qq); });
    std::cout << outcome.finalTexts.at(0) << '\n';
    state.database.close();

    const auto firstRows = work / "orders-first-rows.csv";
    if (!writeFirstRows(orders, firstRows, kUnindexedRows))
        return 1;
    const double smallIndexed = timedOrderImport(work / "small-indexed", firstRows, true, host);
    const double smallPlain = timedOrderImport(work / "small-plain", firstRows, false, host);

    const auto ordersCsv = work / "orders-utf8.csv";
    const auto itemsCsv = work / "items-utf8.csv";
    const auto qqCsv = work / "qq-utf8.csv";
    if (!writeReportCsv(orders, ordersCsv) || !writeReportCsv(items, itemsCsv) || !writeQqCsv(qq, qqCsv))
        return 1;
    const double shellOrders = shellImport(work, ordersCsv, "orders");
    const double shellItems = shellImport(work, itemsCsv, "items");
    const double shellQq = shellImport(work, qqCsv, "qq");

    std::error_code error;
    const double reportMegabytes = static_cast<double>(std::filesystem::file_size(orders, error)) / (1024.0 * 1024.0);
    printRatio("order report, empty database", firstImport, shellOrders, "sqlite3 .import");
    printRatio("order report again (all skipped)", secondImport, firstImport, "first import");
    printRatio("item report", itemImport, shellItems, "sqlite3 .import");
    printRatio("QQ list", qqImport, shellQq, "sqlite3 .import");
    printRatio("first 10,000 rows, no indexes", smallPlain, smallIndexed, "same rows, indexes");
    std::printf("peak memory of the order import: %.1f MB (before it: %.1f MB); report %.1f MB; "
                "bound 4 x report + 60 MB = %.1f MB\n",
                peak, baseline, reportMegabytes, 4 * reportMegabytes + 60);
    return 0;
}
