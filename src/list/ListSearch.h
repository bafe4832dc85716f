// The main window's commands on the customer list: the views, the searches and the sort.
// Each sets ListQueryState and asks the host for a fill; the fill shows the result.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvane {

struct AppState;
class Host;

enum class ListView { All, Blacklist, Whitelist, RepeatBuyers, Dormant, NewCustomers, NoOrders, Linked };

// The items of the menu "查看状态", in the order of ListView.
inline constexpr std::array<const char *, 8> kListViewItems = {"所有客户", "所有黑名单", "所有白名单", "回头客",
                                                               "沉睡客户", "新客户",     "无订单客户", "疑似同一人"};

// The day the views of who bought lately count back from, and how many days: today and the days of the
// settings (ValueDays) unless given.
struct RecentDays {
    std::string asOf{};        // "YYYY-MM-DD"; empty for today
    std::optional<int> days{}; // 1 to kMaxValueDays
};

// The first day that counts as recent: `days` (or `settingsDays`) before the as-of day (or today). Nothing
// when the day or the number is not one.
std::optional<std::string> recentSince(const RecentDays &recent, int settingsDays);

// A view item chosen: shows all, blacklisted or other customers, or a view of the customers' totals, and says
// so in part 0 of the status bar. The keyword and the sort stay as they are, whatever the view: a list sorted
// by a column stays sorted by it in every view (the views of the totals come in their own order, the biggest
// spenders first, and the customers without orders newest first, only while no column sorts the list).
// 沉睡客户 and 新客户 count the days of `recent` (else the settings') back from its day (else today); false,
// changing nothing, when those make no day.
bool chooseListView(AppState &state, Host &host, ListView view, const RecentDays &recent = {});

// Lists the customers of a segment (see CustomerSegments) as of `recent`'s day, its R days those of
// `recent` or the settings'; the biggest spenders first unless a column sorts the list. With `averageSpend`
// (the average 客户分析 counted) its valuable customers are those spending at least that much, and every
// later fill of the list keeps it; without, each fill counts the average of the moment. False, changing
// nothing, when the name is no segment's or the days make no day.
bool chooseSegment(AppState &state, Host &host, std::string_view name, const RecentDays &recent = {},
                   std::optional<double> averageSpend = {});

// What part 0 of the status bar says for a view ("所有的客户", ...), nothing for a search mode.
std::optional<std::string> viewStatusText(std::string_view searchMode);

// The view item that carries the check mark: the view in force, none while a search replaces it.
std::optional<ListView> checkedListView(const AppState &state);

// Searches `field` (a text of the field selector) for the keyword without its surrounding blanks.
// Does nothing and gives false when the field or the keyword is empty.
bool startKeywordSearch(AppState &state, Host &host, std::string_view field, std::string_view keyword);

// "搜索" of the search bar: the keyword search, or with an empty keyword the end of the search: the list
// shows every customer, as "所有客户" does, instead of the old result staying without a word.
void searchFromSearchBar(AppState &state, Host &host, std::string_view field, std::string_view keyword);

// Customers with an order traded on a day from `firstDay` to `lastDay` ("YYYY-MM-DD"), both included.
// Gives false and does nothing when a day is not a real day in that form.
bool startTradeTimeSearch(AppState &state, Host &host, std::string_view firstDay, std::string_view lastDay);

// The column "编号": a click on its title puts the list back in its own order.
inline constexpr int kListOrderColumn = 1;

// A click on a column title. A click on a sort column (2 to 9) sorts ascending by it; a further
// click on the same column turns the direction round. A click on "编号" ends the sort: the list shows its
// own order again (newest first, the repeat buyers biggest spenders first). Other clicks do nothing (false).
bool sortByColumn(AppState &state, Host &host, int column);

// "立即搜索": searches the pasted lines without the text's surrounding blanks; refuses an empty
// text with "请输入要搜索的关键词！" and gives false.
bool startAdvancedSearch(AppState &state, Host &host, std::string_view text);

// "查看同一人的账号": the customer whose account is `account` and those that share its phone or Alipay
// account. Does nothing and gives false for an empty account.
bool startLinkedToSearch(AppState &state, Host &host, std::string_view account);

// The blacklisted customers with an order whose id is `firstOrderId` or higher: after an import, exactly
// the blacklisted buyers of its new orders.
void startNewBlacklistOrdersSearch(AppState &state, Host &host, std::int64_t firstOrderId);

// The lines of the last advanced search that found no customer (empty after any other fill).
std::vector<std::string> lastUnmatchedValues(const AppState &state);

// Puts those lines on the clipboard, one per line, and says how many; false when there are none.
bool copyUnmatchedValues(const AppState &state, Host &host);

// What the advanced search box starts with: the advanced search in force, or nothing.
std::string advancedSearchStartText(const AppState &state);

} // namespace kelvane
