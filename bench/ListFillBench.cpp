// Times the customer list's fills on a large database against the sqlite3 shell running the
// de-duplication statements and the same query on a copy of the same file.
//
//   ListFillBench DB.vorn [--shell PATH] [--runs N] [--shell-runs N]   (N runs per fill, at least 2)
//
// DB.vorn is a customer database, e.g. from `kelvane-gen db --customers 200000 --orders 1000000`.
// The program opens its copy as it does at start (which adds its lookup indexes); the shell runs
// once on a copy of that opened file and once on a copy of the file as given, without them.
#include "QuietHost.h"
#include "list/ListFill.h"
#include "list/ListQuery.h"
#include "state/AppState.h"
#include "state/Host.h"
#include "store/Statement.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

using namespace kelvane;

namespace {

struct FillCase {
    std::string name;
    ListQueryState query;
    std::string shellWhere; // the same selection with its values written into the SQL text
};

std::string sqlText(const std::string &value)
{
    std::string quoted = "'";
    for (const char c : value)
        quoted += c == '\'' ? std::string("''") : std::string(1, c);
    return quoted + "'";
}

ListQueryState searchState(const std::string &mode, const std::string &keyword)
{
    ListQueryState query;
    query.searchMode = mode;
    query.searchKeyword = keyword;
    return query;
}

// 1,000 pasted lines: phones, accounts and order numbers taken from the file.
std::vector<std::string> pastedLines(CustomerDatabase &db)
{
    std::vector<std::string> lines;
    Statement customers(db, "SELECT tel, ww FROM main_vexa WHERE id % 300 = 7 ORDER BY id LIMIT 667");
    for (bool phone = true; customers.step() == Statement::Step::Row; phone = !phone)
        lines.push_back(customers.text(phone ? 0 : 1));
    Statement orders(db, "SELECT ddh FROM vexa_com WHERE id % 2900 = 11 ORDER BY id LIMIT 333");
    while (orders.step() == Statement::Step::Row)
        lines.push_back(orders.text(0));
    return lines;
}

std::vector<FillCase> fillCases(CustomerDatabase &db)
{
    std::vector<FillCase> cases;
    cases.push_back({"all customers, newest first", {}, ""});

    // The repeat buyers go by their spend; the shell selects the same customers in its own order.
    cases.push_back({"repeat buyers (回头客)", searchState("回头客", ""),
                     " where ww in (select ww from vexa_com group by ww having count(*) >= 2)"});

    ListQueryState repeatByRemark = searchState("回头客", "");
    setSort(repeatByRemark, 9, true);
    cases.push_back({"repeat buyers sorted by 备注", repeatByRemark,
                     " where ww in (select ww from vexa_com group by ww having count(*) >= 2)"});

    ListQueryState byRemark;
    setSort(byRemark, 9, true);
    cases.push_back({"all customers sorted by 备注", byRemark, ""});

    cases.push_back({"收货地址 contains 浙江省", searchState("收货地址", "浙江省"),
                     " where ww in (select ww from vexa_com where dz like '%浙江省%')"});

    ListQueryState month = searchState("交易时间", "");
    month.tradeFirstDay = "2025-06-01";
    month.tradeLastDay = "2025-06-30";
    cases.push_back({"one-month trade time", month,
                     " where ww in (select ww from vexa_com where addtime between '2025-06-01' and "
                     "'2025-06-30 23:59:59')"});

    const auto lines = pastedLines(db);
    std::string text, list;
    for (const auto &line : lines) {
        text += line + "\r\n";
        list += list.empty() ? "(" : ",";
        list += sqlText(line);
    }
    list += ")";
    cases.push_back({"advanced search, " + std::to_string(lines.size()) + " lines", searchState("高级搜索", text),
                     " where qq in " + list + " or ww in " + list + " or wx in " + list + " or zfb in " + list +
                         " or tel in " + list + " or xm in " + list +
                         " or ww in (select ww from vexa_com where dm in " + list + " or ddh in " + list +
                         " or kddh in " + list + ")"});
    return cases;
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool writeText(const std::filesystem::path &file, const std::string &text)
{
    std::ofstream out(file, std::ios::binary);
    out << text;
    return out.good();
}

// The shell's run of one fill: both de-duplication statements, then the query, rows to nowhere.
double shellSeconds(const std::string &shell, const std::filesystem::path &file, const std::filesystem::path &script)
{
    const std::string command = shell + " '" + file.string() + "' < '" + script.string() + "' > /dev/null";
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0)
        std::cerr << "shell failed: " << command << '\n';
    return secondsSince(start);
}

std::string shellScript(const FillCase &fill)
{
    return "DELETE FROM main_vexa WHERE rowid NOT IN(SELECT MAX(rowid) rowid FROM main_vexa GROUP BY ww);\n"
           "DELETE FROM vexa_com WHERE rowid NOT IN(SELECT MAX(rowid) rowid FROM vexa_com GROUP BY ddh);\n"
           "select * from main_vexa" +
           fill.shellWhere + orderByClause(fill.query) + ";\n";
}

long shellCount(const std::string &shell, const std::filesystem::path &file, const std::filesystem::path &script,
                const FillCase &fill)
{
    writeText(script, "select count(*) from main_vexa" + fill.shellWhere + ";\n");
    const std::string command = shell + " '" + file.string() + "' < '" + script.string() + "'";
    std::FILE *pipe = popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    long count = -1;
    if (std::fscanf(pipe, "%ld", &count) != 1)
        count = -1;
    pclose(pipe);
    return count;
}

double best(const std::vector<double> &times)
{
    return *std::min_element(times.begin(), times.end());
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::cerr << "usage: ListFillBench DB.vorn [--shell PATH] [--runs N]\n";
        return 2;
    }
    const std::filesystem::path source = argv[1];
    std::string shell = "sqlite3";
    int runs = 4;
    int shellRuns = 3;
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--shell")
            shell = argv[i + 1];
        else if (option == "--runs")
            runs = std::max(2, std::atoi(argv[i + 1]));
        else if (option == "--shell-runs")
            shellRuns = std::max(0, std::atoi(argv[i + 1]));
    }

    const auto work = std::filesystem::temp_directory_path() / "kelvane-listfill-bench";
    std::filesystem::remove_all(work);
    std::filesystem::create_directories(work / "data");
    std::filesystem::copy_file(source, work / "data" / "data.vorn");
    const auto shellPlain = work / "shell-plain.vorn";
    const auto shellIndexed = work / "shell-indexed.vorn";
    const auto script = work / "fill.sql";
    std::filesystem::copy_file(source, shellPlain);

    AppState state;
    state.paths = AppPaths{work};
    QuietHost host;
    auto start = std::chrono::steady_clock::now();
    if (!openDatabaseAtStart(state, host))
        return 1;
    std::cout << "open (adds missing indexes): " << secondsSince(start) << " s\n";
    {
        auto guard = state.database.lock();
        std::filesystem::copy_file(work / "data" / "data.vorn", shellIndexed);
    }

    const auto cases = fillCases(state.database);
    std::printf("%-34s %9s %9s %9s %6s %6s %9s %6s %6s %8s\n", "fill", "checked", "repeat", "shell", "ratio", "ratio",
                "plain", "ratio", "ratio", "rows");
    std::printf("(ms, best of the runs. checked: our fill after a change of the data, with its duplicate check;\n"
                " repeat: our fill while nothing changed. shell: sqlite3 on a copy with the program's indexes; plain: "
                "on the file as given)\n");
    struct Times {
        std::string name;
        double checked, repeat;
    };
    std::vector<Times> times;
    for (const auto &fill : cases) {
        std::vector<double> ours, oursChecked, shellIdx, shellNoIdx;
        std::size_t rows = 0;
        for (int run = 0; run < runs; ++run) {
            {
                std::lock_guard guard(state.sharedMutex);
                state.listQuery = fill.query;
            }
            // Every second run follows a change of the data (one stored text written again): the fill
            // then checks both tables for duplicates and counts the repeat buyers' orders afresh.
            const bool check = run % 2 == 0;
            if (check)
                state.database.execute("UPDATE main_vexa SET bs=bs WHERE id=(SELECT max(id) FROM main_vexa)");
            start = std::chrono::steady_clock::now();
            const ListFillResult result = ListFill(state, host);
            // The list's model takes the ids over as they are and reads the rows it shows by page.
            (check ? oursChecked : ours).push_back(secondsSince(start));
            rows = result.size();

            if (run >= shellRuns)
                continue;
            writeText(script, shellScript(fill));
            shellIdx.push_back(shellSeconds(shell, shellIndexed, script));
            shellNoIdx.push_back(shellSeconds(shell, shellPlain, script));
        }
        const double c = best(oursChecked) * 1000, o = ours.empty() ? c : best(ours) * 1000;
        times.push_back({fill.name, c, o});
        if (shellIdx.empty()) {
            std::printf("%-34s %9.1f %9.1f %8zu\n", fill.name.c_str(), c, o, rows);
            continue;
        }
        const long shellRows = shellCount(shell, shellIndexed, script, fill);
        const double s = best(shellIdx) * 1000, p = best(shellNoIdx) * 1000;
        std::printf("%-34s %9.1f %9.1f %9.1f %6.2f %6.2f %9.1f %6.2f %6.2f %8zu%s\n", fill.name.c_str(), c, o, s, c / s,
                    o / s, p, c / p, o / p, rows,
                    shellRows == static_cast<long>(rows) ? "" : "  (shell counts differently!)");
    }
    // The first case, all customers newest first, is what the other fills are held against.
    std::printf("\n%-34s %9s %9s\n", "against all customers", "checked", "repeat");
    for (const Times &t : times)
        std::printf("%-34s %9.2f %9.2f\n", t.name.c_str(), t.checked / times[0].checked, t.repeat / times[0].repeat);
    releaseAppState(state);
    std::filesystem::remove_all(work);
    return 0;
}
