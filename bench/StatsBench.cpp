// Times the order analysis on a large database against the sqlite3 shell counting the same keywords with
// LIKE in one scan, and a 10,000-keyword list against the 34 provinces.
//
//   StatsBench DB.vorn [--shell PATH] [--rounds N]
//
// DB.vorn is a customer database, e.g. from `kelvane-gen db --customers 200000 --orders 1000000`. Each round
// runs ours and then the shell's reference; the best time of each is kept, and the counts are compared.
#include "BenchCompare.h"
#include "LongKeywordList.h"
#include "stats/KeywordFiles.h"
#include "stats/OrderAnalysis.h"
#include "store/CustomerDatabase.h"
#include "store/Statement.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

using namespace kelvane;
using kelvane::bench::commandOutput;

namespace {

// The steady clock never steps back, so a change to the system time during a run cannot distort
// the result.
double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The province list is split here for the shell's query only. Counts are later compared by
// position, so the order of these keywords must match the order of the analysis rows.
std::vector<std::string> lines(const std::string &text)
{
    return analysisKeywords(text);
}

// Every keyword, the last included, ends with a line break. An empty list gives an empty text.
std::string joined(const std::vector<std::string> &keywords)
{
    std::string text;
    for (const std::string &keyword : keywords)
        text += keyword + "\r\n";
    return text;
}

// The shell's one scan: one aggregate per keyword, the keyword written into the SQL text.
std::string shellQuery(const std::vector<std::string> &keywords, CountMode mode)
{
    std::string sql = "select ";
    for (std::size_t i = 0; i < keywords.size(); ++i) {
        const std::string like = "dz like '%" + keywords[i] + "%'";
        // LIKE yields 1 or 0, so the sum is the number of matching orders. In the customer form a
        // CASE without ELSE gives NULL for a row that does not match, and count(distinct) skips
        // NULL: a ww with three matching orders counts once.
        sql += (i > 0 ? ", " : "") +
               (mode == CountMode::Orders ? "sum(" + like + ")" : "count(distinct case when " + like + " then ww end)");
    }
    return sql + " from vexa_com where id>0;\n";
}

// The shell's counts and its time.
std::pair<std::vector<std::int64_t>, double> runShell(const std::string &shell, const std::string &db,
                                                      const std::string &sql)
{
    const std::string script = "/tmp/stats-bench-query.sql";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // script before the shell reads it.
    std::ofstream(script, std::ios::binary) << sql;
    // The space separator puts all counts of the single result row in a form that the stream
    // extraction below can read one by one.
    const std::string command = shell + " -separator ' ' '" + db + "' < " + script;
    // The clock starts after the script is written, so the time covers the whole shell run,
    // including its start-up.
    const auto start = std::chrono::steady_clock::now();
    const std::string output = commandOutput(command);
    const double seconds = secondsSince(start);
    std::vector<std::int64_t> counts;
    std::istringstream in(output);
    // Reading stops at the first thing that is not a number. Output without numbers gives an empty
    // list, which differs from any non-empty result.
    for (std::int64_t value; in >> value;)
        counts.push_back(value);
    return {counts, seconds};
}

// Keeps the row order, because the comparison in main checks length and position as well as
// values.
std::vector<std::int64_t> countsOf(const AnalysisResult &result)
{
    std::vector<std::int64_t> counts;
    for (const AnalysisResultRow &row : result.rows)
        counts.push_back(row.count);
    return counts;
}

// The database is already open when the clock starts, so opening it is not part of this time.
std::pair<AnalysisResult, double> runOurs(CustomerDatabase &db, const AnalysisRequest &request)
{
    const auto start = std::chrono::steady_clock::now();
    AnalysisResult result = analyseOrders(db, request);
    return {std::move(result), secondsSince(start)};
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::cerr << "usage: StatsBench DB.vorn [--shell PATH] [--rounds N]\n";
        return 2;
    }
    const std::string file = argv[1];
    std::string shell = "sqlite3";
    int rounds = 3;
    // Options are read in pairs, so a last option without a value is ignored, as is an unknown
    // option with its value. A round count that is not a number becomes 0 and is raised to 1.
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--shell")
            shell = argv[i + 1];
        else if (option == "--rounds")
            rounds = std::max(1, std::atoi(argv[i + 1]));
    }
    CustomerDatabase db;
    if (!db.open(file)) {
        std::cerr << "cannot open " << file << '\n';
        return 1;
    }
    const std::vector<std::string> provinces = lines(kDefaultProvinceList);
    AnalysisRequest request;
    request.keywords = kDefaultProvinceList;
    request.field = AnalysisField::Address;

    std::printf("%-34s %10s %10s %8s %s\n", "case", "ours s", "shell s", "ratio", "counts");
    double provinceSeconds[2] = {0, 0}; // orders, customers
    for (const CountMode mode : {CountMode::Orders, CountMode::Customers}) {
        request.countMode = mode;
        // Far above any real run, so the first round always replaces it; there is at least one
        // round.
        double ours = 1e9, theirs = 1e9;
        bool same = true;
        for (int round = 0; round < rounds; ++round) {
            const auto [result, seconds] = runOurs(db, request);
            ours = std::min(ours, seconds);
            const auto [counts, shellSeconds] = runShell(shell, file, shellQuery(provinces, mode));
            theirs = std::min(theirs, shellSeconds);
            // One failed or differing round marks the whole case, and later rounds cannot clear
            // it.
            same = same && result.ok && counts == countsOf(result);
        }
        // Kept as the base for the long list's ratio below, which divides by the time of the same
        // mode.
        provinceSeconds[mode == CountMode::Orders ? 0 : 1] = ours;
        // A ratio under 1 means ours is faster: 0.5 s against 2 s prints 0.250.
        std::printf("%-34s %10.3f %10.3f %8.3f %s\n",
                    mode == CountMode::Orders ? "34 provinces, orders" : "34 provinces, customers", ours, theirs,
                    ours / theirs, same ? "same" : "DIFFERENT");
    }

    // Built once, before any timing. This part has no shell run, so its column shows a dash.
    const std::vector<std::string> longList = longKeywordList(db);
    request.keywords = joined(longList);
    for (const CountMode mode : {CountMode::Orders, CountMode::Customers}) {
        request.countMode = mode;
        double ours = 1e9;
        std::int64_t total = 0;
        for (int round = 0; round < rounds; ++round) {
            const auto [result, seconds] = runOurs(db, request);
            ours = std::min(ours, seconds);
            total = result.total;
        }
        // The temporary string behind c_str() lives until the whole printf call ends, so the
        // pointer stays valid while it prints.
        std::printf(
            "%-34s %10.3f %10s %8.3f (to the 34 provinces, same mode; total %lld)\n",
            (std::to_string(longList.size()) + " keywords, " + (mode == CountMode::Orders ? "orders" : "customers"))
                .c_str(),
            ours, "-", ours / provinceSeconds[mode == CountMode::Orders ? 0 : 1], static_cast<long long>(total));
    }
    return 0;
}
