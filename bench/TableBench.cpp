// Times the customer table export and import against the sqlite3 shell, and measures their peak memory.
// Needs the sqlite3 shell on the PATH, /usr/bin/time and kelvane-cli beside the bench folder (for the
// memory runs).
//
//   TableBench DB.vorn [WORKDIR] [--rounds N]
//
// DB.vorn is a generated database (kelvane-gen db --customers 200000 --orders 1000000). Each round:
// - the export of the current table (all customers, the list's fill included; the de-duplication ran in
//   an earlier fill, as it does at start) and the shell writing the same rows with `.mode csv`, each
//   customer joined to its newest order;
// - the import of that file into an empty data folder, and the shell's `.import` of the same rows (as
//   UTF-8) into one 18-column table of an empty database;
// - the import of the file again into the filled folder (everything updated), against the same `.import`.
// Best wall times and best CPU times (user + system: the machine is shared) are kept, with the median of
// the rounds' own wall ratios. Peak memory is that of kelvane-cli running the export and the import.
#include "BenchCompare.h"
#include "QuietHost.h"
#include "export/CustomerTableExport.h"
#include "import/CustomerTableImport.h"
#include "state/AppState.h"
#include "store/disk/FileIo.h"
#include "text/GbkCodec.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

using namespace kelvane;
using namespace kelvane::bench;

namespace {

constexpr const char *kShellExport =
    "SELECT c.id, c.qq, c.ww, c.zfb, c.tel, c.xm, c.wx, c.yn, c.bs, o.dm, o.ddh, o.dz, o.cz, o.qqqq, o.addtime, "
    "o.spsx, o.wl, o.kddh FROM main_vexa c LEFT JOIN vexa_com o ON o.id = (SELECT id FROM vexa_com WHERE "
    "ww=c.ww ORDER BY addtime DESC, id DESC LIMIT 1) ORDER BY c.id DESC;";

void shellExport(const std::filesystem::path &db, const std::filesystem::path &out)
{
    run("sqlite3 " + quoted(db) + " '.mode csv' '.output " + out.string() + "' \"" + kShellExport + "\"");
}

void shellImport(const std::filesystem::path &folder, const std::filesystem::path &csv)
{
    const auto db = folder / "shell-import.db";
    std::filesystem::remove(db);
    run("sqlite3 " + quoted(db) + " \".import --csv '" + csv.string() + "' t\"");
}

bool openFolder(AppState &state, Host &host, const std::filesystem::path &folder, const std::filesystem::path *copyFrom)
{
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "data");
    if (copyFrom)
        std::filesystem::copy_file(*copyFrom, folder / "data" / "data.vorn");
    state.paths = AppPaths{folder};
    return openDatabaseAtStart(state, host);
}

// Peak resident memory of one kelvane-cli run, in MB. Measured by /usr/bin/time: a child forked from this
// process would start from this process's own peak, which the rounds have grown.
double cliPeakMegabytes(const std::filesystem::path &work, const std::string &arguments)
{
    const auto report = work / "peak.txt";
    run("/usr/bin/time -f %M -o " + quoted(report) + " " + arguments + " >/dev/null 2>&1");
    return std::atof(FileIo::readAll(report).value_or("0").c_str()) / 1024.0;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    int rounds = 3;
    if (const auto it = std::find(args.begin(), args.end(), "--rounds"); it != args.end() && it + 1 != args.end()) {
        rounds = std::max(1, std::atoi((it + 1)->c_str()));
        args.erase(it, it + 2);
    }
    if (args.empty()) {
        std::cerr << "usage: TableBench DB.vorn [WORKDIR] [--rounds N]\n";
        return 2;
    }
    const std::filesystem::path source = args[0];
    const std::filesystem::path work =
        args.size() > 1 ? std::filesystem::path(args[1]) : std::filesystem::temp_directory_path() / "table-bench";
    const auto cli =
        (std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "kelvane-cli").string();
    std::filesystem::create_directories(work);
    const auto table = work / "table.csv";
    const auto tableUtf8 = work / "table-utf8.csv";
    QuietHost host;

    AppState exporting;
    if (!openFolder(exporting, host, work / "export-home", &source))
        return 1;
    ListFill(exporting, host); // the fill at start: removes duplicates once
    if (!exportCurrentTable(exporting, host, table).written)
        return 1;
    const auto gbk = FileIo::readAll(table).value_or("");
    FileIo::writeAll(tableUtf8, gbkToUtf8(gbk));
    const double fileMb = static_cast<double>(gbk.size()) / (1024.0 * 1024.0);

    Comparison exportCost{"export", "shell .mode csv"};
    Comparison firstImport{"import, empty folder", "shell .import"};
    Comparison secondImport{"import again (update)", "shell .import"};
    for (int round = 0; round < rounds; ++round) {
        const Cost ours = measure([&] { exportCurrentTable(exporting, host, table); }, false);
        const Cost shell = measure([&] { shellExport(exporting.paths.databaseFile(), work / "shell.csv"); }, true);
        exportCost.add(ours, shell);

        AppState importing;
        if (!openFolder(importing, host, work / "import-home", nullptr))
            return 1;
        const Cost first = measure([&] { importCustomerTable(importing, host, table); }, false);
        const Cost shellFirst = measure([&] { shellImport(work, tableUtf8); }, true);
        firstImport.add(first, shellFirst);
        const Cost second = measure([&] { importCustomerTable(importing, host, table); }, false);
        const Cost shellSecond = measure([&] { shellImport(work, tableUtf8); }, true);
        secondImport.add(second, shellSecond);
    }
    exportCost.print();
    firstImport.print();
    secondImport.print();

    std::filesystem::remove_all(work / "cli-import");
    const double exportPeak =
        cliPeakMegabytes(work, cli + " --home " + quoted(work / "export-home") + " export " + quoted(work / "cli.csv"));
    const double importPeak =
        cliPeakMegabytes(work, cli + " --home " + quoted(work / "cli-import") + " import-table " + quoted(table));
    const double budget = 4 * fileMb + 60;
    std::printf("file %.1f MB; peak memory: export %.1f MB, import %.1f MB (budget 4 x file + 60 MB = %.1f MB)\n",
                fileMb, exportPeak, importPeak, budget);
    return 0;
}
