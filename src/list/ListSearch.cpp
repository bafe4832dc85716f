/*
 * Turns the list commands of the main window into changes of `state.listQuery`. Commands that take
 * input check it first, so a refused one leaves the query as it was. The query is written in a
 * short block under `sharedMutex`, and the host is asked for a fill only after that lock is
 * released. Views and segments also set part 0 of the status bar and request the fill from the
 * top, while searches and sorts request a plain one. The remaining functions read the state back
 * under the same lock.
 */
#include "list/ListSearch.h"

#include "list/CustomerSegments.h"
#include "list/ListFill.h"
#include "list/ListQuery.h"
#include "state/AppState.h"
#include "state/Host.h"
#include "state/ValueDays.h"
#include "text/CalendarDay.h"
#include "text/TextTrim.h"

namespace kelvane {

namespace {

// `chooseListView` indexes the table by the enum's value and `checkedListView` turns a row's
// position back into a `ListView`, so a new view needs its row at the same place as its
// enumerator.
struct ViewRule {
    const char *searchMode;
    const char *status;
};

// In the order of ListView.
constexpr ViewRule kViewRules[] = {
    {"", "所有的客户"},
    {kSearchModeBlacklist, "所有黑名单客户"},
    {kSearchModeWhitelist, "所有白名单客户"},
    {kSearchModeRepeatBuyers, "所有回头客"},
    {kSearchModeDormant, "所有沉睡客户"},
    {kSearchModeNewCustomers, "所有新客户"},
    {kSearchModeNoOrders, "所有无订单客户"},
    {kSearchModeLinked, "疑似同一人"},
};

// Mode and keyword change under one lock, so a reader holding it can't pair the new mode with the
// old keyword. The sort and the stored days stay untouched.
void setSearch(AppState &state, std::string mode, std::string keyword)
{
    std::lock_guard guard(state.sharedMutex);
    state.listQuery.searchMode = std::move(mode);
    state.listQuery.searchKeyword = std::move(keyword);
}

} // namespace

std::optional<std::string> recentSince(const RecentDays &recent, int settingsDays)
{
    // The settings stand in only for a missing number; a given one that is out of range is refused
    // below, not replaced.
    const int days = recent.days.value_or(settingsDays);
    if (!validValueDays(days))
        return std::nullopt;
    // With 30 days and an as-of day of "2024-03-31" the result is "2024-03-01".
    return daysBefore(recent.asOf.empty() ? localToday() : recent.asOf, days);
}

bool chooseListView(AppState &state, Host &host, ListView view, const RecentDays &recent)
{
    const ViewRule &rule = kViewRules[static_cast<int>(view)];
    // Starts as an empty text, not as no value: views that count no days pass through and clear
    // the `sinceDay` an earlier view left.
    std::optional<std::string> since = std::string();
    if (view == ListView::Dormant || view == ListView::NewCustomers) {
        const ValueDays days = loadValueDays(state.paths);
        since = recentSince(recent, view == ListView::Dormant ? days.dormant : days.fresh);
        if (!since)
            return false;
    }
    {
        // A view chooses which customers the list shows, never their order: the seller's sort stays
        // through every view until the seller clicks another column.
        std::lock_guard guard(state.sharedMutex);
        state.listQuery.searchMode = rule.searchMode;
        state.listQuery.sinceDay = *since;
    }
    host.setStatusText(0, rule.status);
    // Chosen again, a view shows its top as when first chosen.
    requestFillFromTop(state, host);
    return true;
}

bool chooseSegment(AppState &state, Host &host, std::string_view name, const RecentDays &recent,
                   std::optional<double> averageSpend)
{
    const Segment *segment = findSegment(name);
    const auto since = recentSince(recent, loadValueDays(state.paths).recent);
    if (!segment || !since)
        return false;
    {
        std::lock_guard guard(state.sharedMutex);
        state.listQuery.searchMode = segment->name;
        state.listQuery.sinceDay = *since;
        // Written even when empty, so an average kept from an earlier segment doesn't carry over
        // to this one.
        state.listQuery.segmentAverage = averageSpend;
    }
    host.setStatusText(0, std::string("客户分析：") + segment->name);
    requestFillFromTop(state, host);
    return true;
}

std::optional<std::string> viewStatusText(std::string_view searchMode)
{
    // The empty mode matches the first row, so a query without any search counts as the view of
    // all customers.
    for (const ViewRule &rule : kViewRules) {
        if (searchMode == rule.searchMode)
            return rule.status;
    }
    return std::nullopt;
}

std::optional<ListView> checkedListView(const AppState &state)
{
    std::lock_guard guard(state.sharedMutex);
    for (int i = 0; i < static_cast<int>(std::size(kViewRules)); ++i) {
        if (state.listQuery.searchMode == kViewRules[i].searchMode)
            return static_cast<ListView>(i);
    }
    return std::nullopt;
}

bool startKeywordSearch(AppState &state, Host &host, std::string_view field, std::string_view keyword)
{
    std::string trimmed(trimView(keyword, kAsciiWhiteSpace));
    if (!isSearchField(field) || trimmed.empty())
        return false;
    setSearch(state, std::string(field), std::move(trimmed));
    host.requestListFill();
    return true;
}

void searchFromSearchBar(AppState &state, Host &host, std::string_view field, std::string_view keyword)
{
    // An unknown field with an empty keyword goes to `startKeywordSearch`, which refuses it, and
    // the list stays as it is.
    if (isSearchField(field) && trimView(keyword, kAsciiWhiteSpace).empty())
        chooseListView(state, host, ListView::All);
    else
        startKeywordSearch(state, host, field, keyword);
}

bool startLinkedToSearch(AppState &state, Host &host, std::string_view account)
{
    if (account.empty())
        return false;
    // The account is stored exactly as given, without the trimming a typed keyword gets.
    setSearch(state, kSearchModeLinkedTo, std::string(account));
    host.requestListFill();
    return true;
}

bool startTradeTimeSearch(AppState &state, Host &host, std::string_view firstDay, std::string_view lastDay)
{
    if (!isDayText(firstDay) || !isDayText(lastDay))
        return false;
    {
        std::lock_guard guard(state.sharedMutex);
        state.listQuery.searchMode = kSearchModeTradeTime;
        state.listQuery.tradeFirstDay = firstDay;
        state.listQuery.tradeLastDay = lastDay;
    }
    host.requestListFill();
    return true;
}

bool sortByColumn(AppState &state, Host &host, int column)
{
    {
        std::lock_guard guard(state.sharedMutex);
        ListQueryState &query = state.listQuery;
        // Column 0 lies outside the sort columns and stands for no sort. A second click on this
        // title therefore finds nothing to end and requests no fill.
        if (column == kListOrderColumn) {
            // The sort stays through every view: this is the way back to the list's own order.
            if (!isSortColumn(query.sortColumn))
                return false;
            setSort(query, 0, false);
        } else if (isSortColumn(column)) {
            // Three clicks on column 3 give ascending, descending, ascending; a click on column 5
            // after that starts ascending again.
            const bool ascending = query.sortColumn == column ? !query.sortAscending : true;
            setSort(query, column, ascending);
        } else {
            return false;
        }
    }
    host.requestListFill();
    return true;
}

bool startAdvancedSearch(AppState &state, Host &host, std::string_view text)
{
    // Only the two ends of the whole text are trimmed; blanks around the line breaks inside it
    // remain.
    std::string trimmed(trimView(text, kAsciiWhiteSpace));
    if (trimmed.empty()) {
        host.notice("请输入要搜索的关键词！");
        return false;
    }
    setSearch(state, kSearchModeAdvanced, std::move(trimmed));
    host.requestListFill();
    return true;
}

void startNewBlacklistOrdersSearch(AppState &state, Host &host, std::int64_t firstOrderId)
{
    // The id travels as decimal text in the keyword, e.g. 1501 as "1501".
    setSearch(state, kSearchModeNewBlacklistOrders, std::to_string(firstOrderId));
    host.requestListFill();
}

std::vector<std::string> lastUnmatchedValues(const AppState &state)
{
    std::lock_guard guard(state.sharedMutex);
    return state.listFill.unmatchedValues;
}

bool copyUnmatchedValues(const AppState &state, Host &host)
{
    // Works on a copy, so the clipboard and the notice are handled without holding the lock.
    const std::vector<std::string> values = lastUnmatchedValues(state);
    if (values.empty())
        return false;
    std::string text;
    // The last line gets its line break too: "a" and "b" become "a\r\nb\r\n", and the notice says
    // 2.
    for (const std::string &value : values)
        text += value + "\r\n";
    host.setClipboardText(text);
    host.notice("已将 " + std::to_string(values.size()) + " 行没有找到客户的内容复制到剪贴板！");
    return true;
}

std::string advancedSearchStartText(const AppState &state)
{
    std::lock_guard guard(state.sharedMutex);
    // Other searches use the same keyword field, so without the check of the mode a phone number
    // searched for would turn up in the advanced search box.
    return state.listQuery.searchMode == kSearchModeAdvanced ? state.listQuery.searchKeyword : std::string();
}

} // namespace kelvane
