// Turns ListQueryState into the customer list's SQL query, its bound values and the texts shown with it.
#pragma once

#include "list/CustomerRow.h"
#include "state/ListQueryState.h"
#include "store/backend/SqlValue.h"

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
// Customers with two or more orders, the biggest spenders first.
inline constexpr const char *kSearchModeRepeatBuyers = "回头客";
// Blacklisted customers with an order from the id in the keyword on: those an import just brought orders of.
inline constexpr const char *kSearchModeNewBlacklistOrders = "新订单的黑名单客户";

// The texts of the search field selector, in the order it lists them.
inline constexpr std::array<const char *, 12> kSearchFields = {"QQ号",     "淘宝账号", "支付宝",     "手机",
                                                               "姓名",     "微信",     "购买的店铺", "订单编号",
                                                               "收货地址", "默认物流", "快递单号",   "备注"};

inline constexpr int kFirstSortColumn = 2;
inline constexpr int kLastSortColumn = 9;

bool isSearchField(std::string_view name);
bool isSortColumn(int column);

// Sets the sort column and its direction.
void setSort(ListQueryState &query, int column, bool ascending);

// " order by <column> asc|desc,id desc" for a sort column, " order by id desc" otherwise.
std::string orderByClause(const ListQueryState &query);

// The ten column titles; only the sorted column carries its arrow.
std::array<std::string, kCustomerListColumnCount> columnTitles(const ListQueryState &query);

// The values of an advanced search: one per line, blank lines left out, each line exactly as typed.
std::vector<std::string> advancedSearchValues(std::string_view text);

// True for a real calendar day written "YYYY-MM-DD".
bool isDayText(std::string_view day);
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

// Part 0 of the status bar after the repeat buyers were listed, e.g.
// "所有回头客：共 120 个，占全部客户的 12.0%".
std::string repeatBuyersStatusText(std::size_t repeatBuyers, std::int64_t allCustomers);

struct ListQuery {
    std::string sql;
    SqlParams params;
    // When an advanced search has more values than a statement can bind, they go into a
    // temporary table (kSearchValuesTable) and the query reads them from there instead.
    std::vector<std::string> tableValues;
    bool usesValueTable = false;
    // The repeat buyers: the query reads every customer, and the fill keeps those with two orders or more
    // (see readRepeatBuyers).
    bool repeatBuyers = false;
};

inline constexpr const char *kSearchValuesTable = "list_search_values";

// The query for the customers the list shows, in list order, giving `columns` of each. `maxParameters`
// is the connection's limit on bound values.
ListQuery buildListQuery(const ListQueryState &query, int maxParameters,
                         std::string_view columns = kCustomerRowColumns);

} // namespace kelvane
