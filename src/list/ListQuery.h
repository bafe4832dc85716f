// Turns ListQueryState into the customer list's SQL query, its bound values and the texts shown with it.
#pragma once

#include "list/CustomerRow.h"
#include "list/CustomerSegments.h"
#include "state/ListQueryState.h"
#include "store/backend/SqlValue.h"
#include "text/CalendarDay.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvane {

inline constexpr const char *kSearchModeBlacklist = "黑名单";
inline constexpr const char *kSearchModeWhitelist = "白名单";
inline constexpr const char *kSearchModeTradeTime = "交易时间";
inline constexpr const char *kSearchModeAdvanced = "高级搜索";
// The views of the customers' totals (see CustomerTotals), the biggest spenders first unless sorted:
// customers with two or more orders;
inline constexpr const char *kSearchModeRepeatBuyers = "回头客";
// with an order, but none traded on or after ListQueryState::sinceDay;
inline constexpr const char *kSearchModeDormant = "沉睡客户";
// whose first trade falls on or after ListQueryState::sinceDay.
inline constexpr const char *kSearchModeNewCustomers = "新客户";
// The customers without any order, newest first unless sorted.
inline constexpr const char *kSearchModeNoOrders = kNoOrdersGroup;
// A segment of CustomerSegments is a search mode of its own name, as of ListQueryState::sinceDay.
// Every group of two or more customers that share a phone or an Alipay account (see LinkedAccounts), group
// by group unless a column sorts them.
inline constexpr const char *kSearchModeLinked = "疑似同一人";
// The customer whose account is the keyword and those that share its phone or Alipay account.
inline constexpr const char *kSearchModeLinkedTo = "同一人的账号";
// Blacklisted customers with an order from the id in the keyword on: those an import just brought orders of.
inline constexpr const char *kSearchModeNewBlacklistOrders = "新订单的黑名单客户";

// The texts of the search field selector, in the order it lists them.
inline constexpr std::array<const char *, 12> kSearchFields = {"QQ号",     "淘宝账号", "支付宝",     "手机",
                                                               "姓名",     "微信",     "购买的店铺", "订单编号",
                                                               "收货地址", "默认物流", "快递单号",   "备注"};

inline constexpr int kFirstSortColumn = 2;
inline constexpr int kLastSortColumn = kLastTradeColumn;

bool isSearchField(std::string_view name);
bool isSortColumn(int column);

// Sets the sort column and its direction.
void setSort(ListQueryState &query, int column, bool ascending);

// " order by <column> asc|desc,id desc" for a sort column, " order by id desc" otherwise.
std::string orderByClause(const ListQueryState &query);

// True for the views of the customers' totals (回头客, 沉睡客户, 新客户, 无订单客户) and the segments.
bool isValueList(std::string_view searchMode);

// True for those of them that list the biggest spenders first, while no column sorts them.
bool listsBySpend(const ListQueryState &query);

// The ten column titles; only the sorted column carries its arrow.
std::array<std::string, kCustomerListColumnCount> columnTitles(const ListQueryState &query);

// The values of an advanced search: one per line, blank lines left out, each line exactly as typed.
std::vector<std::string> advancedSearchValues(std::string_view text);

// "2024-03-05" -> "2024年3月5日".
std::string dayCaption(std::string_view day);

// What part 0 of the status bar shows for a search; nothing for the views, which set it themselves.
std::optional<std::string> searchStatusText(const ListQueryState &query);

// Texts of part 1 of the status bar while a new query runs, until its count is known.
inline constexpr const char *kSearchingText = "正在搜索，请稍候……";
inline constexpr const char *kReadingListText = "正在读取客户，请稍候……";

// Part 1 of the status bar while a new query runs, until its count is known. A search that has to read
// every customer or every order (a field that contains the keyword, a trade time) says so.
std::string runningQueryText(const ListQueryState &query);

// Part 0 of the status bar after the linked customers were listed: "疑似同一人（同一手机号或支付宝）：共 12 个账号".
std::string linkedStatusText(std::size_t linked);

// Part 0 of the status bar after the repeat buyers were listed, e.g.
// "所有回头客：共 120 个，占全部客户的 12.0%".
std::string repeatBuyersStatusText(std::size_t repeatBuyers, std::int64_t allCustomers);

// Part 0 after a view of the totals or a segment was listed, e.g. "沉睡客户（2026-07-07 以来没有交易）：共 80 个，
// 占全部客户的 8.0%"; nothing for any other list.
std::optional<std::string> valueListStatusText(const ListQueryState &query, std::size_t listed,
                                               std::int64_t allCustomers);

struct ListQuery {
    std::string sql;
    SqlParams params;
    // When an advanced search has more values than a statement can bind, they go into a
    // temporary table (kSearchValuesTable) and the query reads them from there instead.
    std::vector<std::string> tableValues;
    bool usesValueTable = false;
    // The linked customers: the fill reads their groups (readLinkedCustomers) and, under a sort, puts them
    // in its order.
    bool linkedAccounts = false;
};

inline constexpr const char *kSearchValuesTable = "list_search_values";

// The query for the ids of the customers the list shows, in list order. `maxParameters` is the connection's
// limit on bound values; `averageSpend` is the buyers' average a segment compares with.
ListQuery buildListQuery(const ListQueryState &query, int maxParameters, double averageSpend = 0);

} // namespace kelvane
