// kelvane-gen: deterministic test data (marketplace reports, QQ lists, ready databases) for
// benchmarks and manual trials.
#include "DatabaseBuilder.h"
#include "OutputCheck.h"
#include "ReportFiles.h"

#include "store/disk/FileIo.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace kelvane;
using namespace kelvane::gen;

namespace {

// Turns a command line into one run of a generator or a checker and reports the outcome as an exit
// code. The first word picks the command. Generator commands have their remaining words split into
// options and plain words, which are checked against what that command accepts and copied into its
// options struct before any output is written. The check command takes its words by position
// instead. Failures come back as text, empty for success, and a usage error travels up as a return
// code, so the help is printed in one place.
const char *const kUsage = "用法：\n"
                           "  kelvane-gen orders --rows N [--buyers B] [--seed S] OUT.csv\n"
                           "  kelvane-gen items --rows N [--orders-from REPORT.csv | --seed S] OUT.csv\n"
                           "  kelvane-gen qq --lines N [--from-db DB | --buyers B] [--seed S] OUT.txt\n"
                           "  kelvane-gen db --customers N --orders M [--seed S] OUT.vorn\n"
                           "  kelvane-gen check orders FILE ROWS | items FILE ROWS [ORDERS.csv] | qq FILE LINES [DB] |"
                           " db FILE CUSTOMERS ORDERS\n";

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
// Doubles as a signal inside the program: main prints the usage text whenever a command returns
// it, so the commands return it without printing anything.
constexpr int kExitUsage = 2;

// Options of the form --name VALUE, and the remaining words in order.
struct Arguments {
    // Keys keep their leading dashes, so lookups use "--rows", not "rows".
    std::map<std::string, std::string> options;
    std::vector<std::string> words;
    bool valid = true;
};

// Each option takes the next word as its value, whatever it looks like: "--rows 100 --seed 7
// out.csv" gives two options and the single word "out.csv".
Arguments parseArguments(const std::vector<std::string> &args)
{
    Arguments parsed;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i].starts_with("--")) {
            // An option with no word after it, or one given twice, marks the whole result invalid;
            // onlyOptions later turns that into a usage error.
            if (i + 1 >= args.size() || parsed.options.count(args[i])) {
                parsed.valid = false;
                break;
            }
            parsed.options[args[i]] = args[i + 1];
            ++i;
        } else {
            parsed.words.push_back(args[i]);
        }
    }
    return parsed;
}

// Accepts plain decimal digits only. Empty text, a sign, a leading space or a value beyond 64 bits
// gives nullopt.
std::optional<std::uint64_t> parseNumber(std::string_view text)
{
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that is no digit and still reports success, so "12x"
    // is caught only by comparing the end position.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Reads the numeric option `name` into `value`; false when present but not a number.
bool numberOption(const Arguments &args, const std::string &name, std::uint64_t &value)
{
    // An absent option counts as success and leaves the default in `value`, so required options
    // need their own presence test in the caller.
    const auto found = args.options.find(name);
    if (found == args.options.end())
        return true;
    const auto number = parseNumber(found->second);
    if (number)
        value = *number;
    return number.has_value();
}

std::optional<std::filesystem::path> pathOption(const Arguments &args, const std::string &name)
{
    const auto found = args.options.find(name);
    if (found == args.options.end())
        return std::nullopt;
    return FileIo::pathFromUtf8(found->second);
}

// Also requires a cleanly parsed line and exactly one plain word, which is what lets the callers
// use words[0] as the output path without a size check.
bool onlyOptions(const Arguments &args, std::initializer_list<const char *> allowed)
{
    for (const auto &[name, value] : args.options) {
        if (std::find_if(allowed.begin(), allowed.end(), [&](const char *a) { return name == a; }) == allowed.end())
            return false;
    }
    return args.valid && args.words.size() == 1;
}

// Maps a writer's error text to an exit code; empty text means success.
int finish(const std::string &error)
{
    if (error.empty())
        return kExitOk;
    std::cerr << error << '\n';
    return kExitFailed;
}

int runOrders(const Arguments &args)
{
    OrderReportOptions options;
    // The condition also fills `options` as it goes, so the struct is complete only once every
    // test has passed.
    if (!onlyOptions(args, {"--rows", "--buyers", "--seed"}) || !args.options.count("--rows") ||
        !numberOption(args, "--rows", options.rows) || !numberOption(args, "--buyers", options.buyers) ||
        !numberOption(args, "--seed", options.seed))
        return kExitUsage;
    return finish(writeOrderReport(options, FileIo::pathFromUtf8(args.words[0])));
}

int runItems(const Arguments &args)
{
    ItemReportOptions options;
    if (!onlyOptions(args, {"--rows", "--orders-from", "--seed"}) || !args.options.count("--rows") ||
        !numberOption(args, "--rows", options.rows) || !numberOption(args, "--seed", options.seed))
        return kExitUsage;
    options.ordersFrom = pathOption(args, "--orders-from");
    return finish(writeItemReport(options, FileIo::pathFromUtf8(args.words[0])));
}

int runQq(const Arguments &args)
{
    QqListOptions options;
    if (!onlyOptions(args, {"--lines", "--from-db", "--buyers", "--seed"}) || !args.options.count("--lines") ||
        !numberOption(args, "--lines", options.lines) || !numberOption(args, "--buyers", options.buyers) ||
        !numberOption(args, "--seed", options.seed))
        return kExitUsage;
    options.fromDatabase = pathOption(args, "--from-db");
    return finish(writeQqList(options, FileIo::pathFromUtf8(args.words[0])));
}

int runDatabase(const Arguments &args)
{
    DatabaseOptions options;
    // Both counts must be given, while a missing --seed keeps the struct's default of 1.
    if (!onlyOptions(args, {"--customers", "--orders", "--seed"}) || !args.options.count("--customers") ||
        !args.options.count("--orders") || !numberOption(args, "--customers", options.customers) ||
        !numberOption(args, "--orders", options.orders) || !numberOption(args, "--seed", options.seed))
        return kExitUsage;
    return finish(buildDatabase(options, FileIo::pathFromUtf8(args.words[0])));
}

// Words are positional: kind, file, first number, then a second number or a reference file
// depending on the kind.
int runCheck(const std::vector<std::string> &words)
{
    if (words.size() < 3)
        return kExitUsage;
    const auto path = [&](std::size_t i) {
        // An optional file that was left out becomes an empty path.
        return i < words.size() ? FileIo::pathFromUtf8(words[i]) : std::filesystem::path();
    };
    // Every word from the third on is tried as a number, so numbers[0] belongs to words[2]. A
    // reference file name in the fourth place usually becomes nullopt, which does no harm because
    // only the db branch reads number(1).
    std::vector<std::optional<std::uint64_t>> numbers;
    for (std::size_t i = 2; i < words.size(); ++i)
        numbers.push_back(parseNumber(words[i]));
    const auto number = [&](std::size_t i) { return i < numbers.size() ? numbers[i] : std::nullopt; };
    std::vector<std::string> problems;
    const std::string &kind = words[0];
    // The word count is tested exactly here, so a surplus argument is a usage error rather than
    // being ignored.
    if (kind == "orders" && words.size() == 3 && number(0))
        problems = checkOrderReport(path(1), *number(0));
    else if (kind == "items" && words.size() <= 4 && number(0))
        problems = checkItemReport(path(1), *number(0), path(3));
    else if (kind == "qq" && words.size() <= 4 && number(0))
        problems = checkQqList(path(1), *number(0), path(3));
    else if (kind == "db" && words.size() == 4 && number(0) && number(1))
        problems = checkDatabase(path(1), *number(0), *number(1));
    else
        return kExitUsage;
    for (const std::string &problem : problems)
        std::cerr << words[1] << ": " << problem << '\n';
    return problems.empty() ? kExitOk : kExitFailed;
}

int runCommand(const std::string &command, const std::vector<std::string> &rest)
{
    if (command == "check")
        return runCheck(rest);
    // Parsed only after check has been handled, since check has no named options.
    const Arguments args = parseArguments(rest);
    if (command == "orders")
        return runOrders(args);
    if (command == "items")
        return runItems(args);
    if (command == "qq")
        return runQq(args);
    if (command == "db")
        return runDatabase(args);
    return kExitUsage;
}

} // namespace

int main(int argc, char **argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        std::cerr << kUsage;
        return kExitUsage;
    }
    const auto started = std::chrono::steady_clock::now();
    // The empty case has returned above, so args[0] exists and begin() + 1 is valid, giving an
    // empty list when the command stands alone.
    const int code = runCommand(args[0], {args.begin() + 1, args.end()});
    if (code == kExitUsage)
        std::cerr << kUsage;
    // The time goes to stderr, and only after a successful generator run.
    if (code == kExitOk && args[0] != "check") {
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
        std::cerr << "完成，用时 " << took.count() << " 秒\n";
    }
    return code;
}
