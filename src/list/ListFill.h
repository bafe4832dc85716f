// Rebuilds the customer list from ListQueryState: the rows, the column titles and the status texts.
#pragma once

#include "list/CustomerRow.h"
#include "state/ListQueryState.h"

#include <array>
#include <string>
#include <vector>

namespace kelvane {

struct AppState;
class Host;

struct ListFillResult {
    bool ok = false; // false when the query failed; the list is then left empty
    std::vector<CustomerRow> rows;
    std::array<std::string, kCustomerListColumnCount> titles; // the sorted column carries its arrow
    // The fill ran another query than the fill before it (a search, a sort, a view): the list starts at
    // its top. Otherwise it refilled the same query after a change of the data and keeps its place.
    bool newQuery = true;
    // After an advanced search: its lines that found no customer (also kept in the shared state).
    std::vector<std::string> unmatched;
};

// Texts of part 1 of the status bar while a new query runs, until its count is known.
inline constexpr const char *kSearchingText = "正在搜索，请稍候……";
inline constexpr const char *kReadingListText = "正在读取客户，请稍候……";

// Part 1 once a fill has ended: "当前共有：N 个客户".
std::string listCountText(std::size_t customers);

// Runs one fill on the calling thread: removes duplicate customers and orders, reads the
// customers that ListQueryState selects in its order, and shows what the list holds in the
// status bar ("记录集没打开！" when the query fails). Fills asked for from several threads never
// interleave: one waits for the other.
ListFillResult ListFill(AppState &state, Host &host);

// Asks for a refill after work that has just shown its own result text: the refill keeps the status bar
// as it is (a new query asked for meanwhile still shows its own texts).
void requestRefillKeepingStatus(AppState &state, Host &host);

// True when the two states select the same customers in the same order.
bool sameListQuery(const ListQueryState &a, const ListQueryState &b);

} // namespace kelvane
