/*
 * Turns the options of `list` into the program's list state, fills the list from it and prints the
 * rows as tab-separated lines. parseOptions checks the whole command line first, so a usage error
 * leaves the state as it was. applyOptions then sets the view or segment, the sort and at most one
 * search, in that order; ListFill gathers the ids, and printRows reads the rows behind them page
 * by page. The export commands share the first two steps through applyListArguments. Rows go to
 * standard output, status texts and messages to standard error.
 */
#include "cli/CliCommand.h"
#include "cli/TerminalText.h"

#include "list/CustomerSegments.h"
#include "list/ListFill.h"
#include "list/ListQuery.h"
#include "list/ListSearch.h"
#include "list/UnmatchedValues.h"
#include "state/ValueDays.h"
#include "store/disk/FileIo.h"
#include "text/TextTrim.h"

#include <algorithm>
#include <iostream>
#include <optional>
#include <span>

namespace kelvane {

namespace {

// The options after parsing. An empty optional means that the option was not given; of
// fieldSearch, tradeDays, advancedFile and linkedTo, parseOptions lets one at most be set.
struct ListOptions {
    ListView view = ListView::All;
    std::optional<std::string> segment;
    RecentDays recent;
    bool withTotals = false;                                        // the four totals after the list's columns
    std::optional<std::pair<std::string, std::string>> fieldSearch; // field, keyword
    std::optional<std::pair<std::string, std::string>> tradeDays;   // first, last
    std::optional<std::string> advancedFile;
    std::optional<std::string> linkedTo; // an account
    std::optional<int> sortColumn;
    // Has an effect only together with sortColumn.
    bool sortAscending = true;
    bool unmatchedOnly = false; // print the advanced search's lines that found nobody instead of the rows
};

std::optional<ListView> viewNamed(const std::string &name)
{
    if (name == "all")
        return ListView::All;
    if (name == "black")
        return ListView::Blacklist;
    if (name == "white")
        return ListView::Whitelist;
    if (name == "repeat")
        return ListView::RepeatBuyers;
    if (name == "dormant")
        return ListView::Dormant;
    if (name == "new")
        return ListView::NewCustomers;
    if (name == "no-orders")
        return ListView::NoOrders;
    if (name == "linked")
        return ListView::Linked;
    return std::nullopt;
}

// Takes plain decimal numbers from 0 to 99999: "30" gives 30, while "030", "+30" and "100000" give
// nothing.
std::optional<int> numberNamed(const std::string &text)
{
    const bool digits = std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    // The limit of five digits keeps std::stoi from overflowing and throwing. The test for an
    // empty text is needed because all_of is true for one.
    if (text.empty() || text.size() > 5 || !digits || (text.size() > 1 && text[0] == '0'))
        return std::nullopt;
    return std::stoi(text);
}

std::optional<int> sortColumnNamed(const std::string &text)
{
    const auto column = numberNamed(text);
    return column && isSortColumn(*column) ? column : std::nullopt;
}

// Reads `--as-of DAY` and `--days N` at args[i]; false when the value is not one.
bool readRecentOption(const std::vector<std::string> &args, std::size_t &i, RecentDays &recent)
{
    const std::string &option = args[i];
    // Moves `i` onto the value, so that the caller's loop goes on behind it. The caller has to
    // make sure that a value follows.
    const std::string &value = args[++i];
    if (option == "--as-of") {
        recent.asOf = value;
        return isDayText(value);
    }
    recent.days = numberNamed(value);
    // Both tests are needed: a text that is no number leaves `days` empty, and a number may still
    // be outside the range allowed.
    return recent.days && validValueDays(*recent.days);
}

// Reads the list options; nothing on a usage error.
std::optional<ListOptions> parseOptions(const std::vector<std::string> &args)
{
    ListOptions options;
    std::optional<std::string> field, keyword;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &option = args[i];
        // How many arguments follow this option. An option whose value is missing fails its own
        // branch's test and ends in the last else: a lone `--view` has 0 left and is a usage error
        // like an unknown option.
        const std::size_t left = args.size() - i - 1;
        if (option == "--view" && left >= 1) {
            const auto view = viewNamed(args[++i]);
            if (!view)
                return std::nullopt;
            options.view = *view;
        } else if (option == "--segment" && left >= 1) {
            options.segment = args[++i];
            if (!findSegment(*options.segment))
                return std::nullopt;
        } else if ((option == "--as-of" || option == "--days") && left >= 1) {
            if (!readRecentOption(args, i, options.recent))
                return std::nullopt;
        } else if (option == "--with-totals") {
            options.withTotals = true;
        } else if (option == "--field" && left >= 1) {
            field = args[++i];
        } else if (option == "--keyword" && left >= 1) {
            keyword = args[++i];
        } else if (option == "--trade-time" && left >= 2) {
            // Two values are taken here, so `i` moves by two, and the loop's own step then passes
            // the second one.
            options.tradeDays = std::pair(args[i + 1], args[i + 2]);
            i += 2;
        } else if (option == "--linked-to" && left >= 1 && !args[i + 1].empty()) {
            options.linkedTo = args[++i];
        } else if (option == "--advanced" && left >= 1) {
            options.advancedFile = args[++i];
        } else if (option == "--sort" && left >= 1) {
            options.sortColumn = sortColumnNamed(args[++i]);
            if (!options.sortColumn)
                return std::nullopt;
        } else if (option == "--unmatched") {
            options.unmatchedOnly = true;
        } else if (option == "--asc" || option == "--desc") {
            options.sortAscending = option == "--asc";
        } else {
            return std::nullopt;
        }
    }
    // Checked after the loop because the two may come in either order; one without the other is a
    // usage error.
    if (field.has_value() != keyword.has_value())
        return std::nullopt;
    if (field) {
        // White space alone does not count as a keyword, but a keyword that passes is kept as
        // typed, with its spaces.
        if (!isSearchField(*field) || trimView(*keyword, kAsciiWhiteSpace).empty())
            return std::nullopt;
        options.fieldSearch = std::pair(*field, *keyword);
    }
    const int searches = (options.fieldSearch ? 1 : 0) + (options.tradeDays ? 1 : 0) + (options.advancedFile ? 1 : 0) +
                         (options.linkedTo ? 1 : 0);
    // Two searches at once are refused rather than letting one replace the other. The lines that
    // found nobody exist for the advanced search alone, so `--unmatched` needs `--advanced`.
    if (searches > 1 || (options.unmatchedOnly && !options.advancedFile))
        return std::nullopt;
    if (options.tradeDays && (!isDayText(options.tradeDays->first) || !isDayText(options.tradeDays->second)))
        return std::nullopt;
    // A segment is a view of its own; the days count for the views of who bought lately alone.
    if (options.segment && options.view != ListView::All)
        return std::nullopt;
    // Days given for another view are refused instead of being ignored: `--view black --days 30`
    // is a usage error, `--view dormant --days 30` is not.
    const bool countsDays =
        options.segment || options.view == ListView::Dormant || options.view == ListView::NewCustomers;
    if ((options.recent.days || !options.recent.asOf.empty()) && !countsDays)
        return std::nullopt;
    return options;
}

// Reads and prints the rows a page at a time: a list of millions of customers is never held whole.
// False when the database could not be read; `printed` tells how many rows were printed.
bool printRows(CustomerDatabase &db, const CustomerIds &ids, bool withTotals, std::size_t &printed)
{
    constexpr std::size_t kPageRows = 1000;
    std::vector<CustomerRow> page;
    std::string text;
    // Counts the rows over the whole list and not within the page, as a cell may depend on the
    // row's place in the list.
    std::size_t position = 0;
    for (std::size_t first = 0; first < ids.size(); first += kPageRows) {
        // The last page takes what is left: 2500 ids are read as 1000, 1000 and 500.
        const std::size_t count = std::min(kPageRows, ids.size() - first);
        // Nothing of the failing page has been printed yet, so `printed` still tells exactly what
        // the earlier pages gave.
        if (!readCustomersById(db, std::span(ids.data() + first, count), page))
            return false;
        text.clear();
        for (const CustomerRow &row : page) {
            for (int column = 0; column < kCustomerFieldColumnCount; ++column) {
                if (column > 0)
                    text += '\t';
                text += terminalLine(row.cell(column, position));
            }
            if (withTotals) {
                for (const std::string &cell : row.totalsCells())
                    text += '\t' + terminalLine(cell);
            }
            text += '\n';
            ++position;
        }
        std::cout << text;
        printed = position;
    }
    std::cout.flush();
    return true;
}

// The largest advanced search file read: a list of every phone number of two million customers is some 30 MB.
constexpr std::uint64_t kMaxSearchFileBytes = std::uint64_t{256} << 20;

// Runs the searches the options ask for, as the main window's commands do; false when refused.
bool applyOptions(CliContext &context, const ListOptions &options)
{
    AppState &state = context.state;
    // A segment takes the place of the view; parseOptions has made sure that no other view was
    // asked for beside it.
    const bool chosen = options.segment ? chooseSegment(state, context.host, *options.segment, options.recent)
                                        : chooseListView(state, context.host, options.view, options.recent);
    if (!chosen) {
        context.host.message("截至的日期往前数这么多天已不是有效的日期。", MessageStyle::Ok, kNoticeCaption);
        return false;
    }
    if (options.sortColumn) {
        // The list query is shared state, so it is changed under the mutex. The block ends the
        // lock before a search is started.
        std::lock_guard guard(state.sharedMutex);
        setSort(state.listQuery, *options.sortColumn, options.sortAscending);
    }
    if (options.fieldSearch)
        startKeywordSearch(state, context.host, options.fieldSearch->first, options.fieldSearch->second);
    if (options.linkedTo)
        startLinkedToSearch(state, context.host, *options.linkedTo);
    if (options.tradeDays)
        startTradeTimeSearch(state, context.host, options.tradeDays->first, options.tradeDays->second);
    if (options.advancedFile) {
        const FileIo::FileBytes read =
            FileIo::readFile(FileIo::pathFromUtf8(*options.advancedFile), kMaxSearchFileBytes);
        if (read.fault != ReadFault::None) {
            // Just these two faults get their reason in the message; for the others it names the
            // file alone.
            const bool named = read.fault == ReadFault::NotAFile || read.fault == ReadFault::TooLarge;
            context.host.message("无法读取文件：" + *options.advancedFile +
                                     (named ? "：" + FileIo::readFaultText(read.fault, kMaxSearchFileBytes) : ""),
                                 MessageStyle::Ok, kNoticeCaption);
            return false;
        }
        // `text` and `body` are views into `read.bytes`, so `read` has to live until the search
        // has been started.
        const std::string_view text = read.bytes;
        const std::string_view bom = "\xEF\xBB\xBF";
        // A UTF-8 byte order mark, as some editors write it, would otherwise become part of the
        // first line's value and keep it from matching.
        const std::string_view body = text.starts_with(bom) ? text.substr(bom.size()) : text;
        return startAdvancedSearch(state, context.host, body);
    }
    return true;
}

} // namespace

int applyListArguments(CliContext &context, const std::vector<std::string> &args)
{
    const auto options = parseOptions(args);
    if (!options)
        return kExitUsage;
    // A refused search gives kExitFailed, so that callers can tell it from a mistyped option.
    return applyOptions(context, *options) ? kExitOk : kExitFailed;
}

int runListCommand(CliContext &context)
{
    // Parses and applies by itself instead of calling applyListArguments, because `unmatchedOnly`
    // and `withTotals` are needed again for the printing.
    const auto options = parseOptions(context.args);
    if (!options)
        return kExitUsage;
    if (!applyOptions(context, *options))
        return kExitFailed;
    // Has to come after applyOptions: the fill works from the view, sort and search set there.
    const ListFillResult result = ListFill(context.state, context.host);
    if (!result.ok)
        return kExitFailed;
    if (options->unmatchedOnly) {
        for (const std::string &value : result.unmatched)
            std::cout << terminalLine(value) << '\n';
        // `printed` is declared in the condition so that it is still there for the message in the
        // branch below.
        std::cout.flush();
    } else if (std::size_t printed = 0; !printRows(context.state.database, *result.ids, options->withTotals, printed)) {
        // The rows printed before are as stored; the message says where the list stopped, so that a script's
        // reader does not take them for the whole list.
        std::cout.flush();
        context.host.message(readFailureMessage(context.state.database.fault()) + "\r\n列表没有列完：只列出了 " +
                                 std::to_string(printed) + " 个客户，共 " + std::to_string(result.size()) + " 个。",
                             MessageStyle::Ok, "提示");
        return kExitFailed;
    }
    // Written to standard error, so that redirected output holds nothing but the rows or the
    // unmatched lines.
    std::cerr << terminalLine(context.host.statusText(0)) << '\n' << terminalLine(context.host.statusText(1)) << '\n';
    if (options->unmatchedOnly)
        std::cerr << terminalLine(unmatchedStatusText(result.unmatched.size())) << '\n';
    return kExitOk;
}

} // namespace kelvane
