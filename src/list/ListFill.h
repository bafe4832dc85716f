// Rebuilds the customer list from ListQueryState: the customers' ids in list order, the column titles and
// the status texts. The rows themselves are read a page at a time by id (readCustomersById), so a list of
// millions of customers holds 8 bytes per customer.
#pragma once

#include "list/CustomerRow.h"
#include "state/ListQueryState.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kelvane {

struct AppState;
class Host;

// The customers of a list in list order.
using CustomerIds = std::vector<std::int64_t>;

// How many rows a fill reads first and hands on before it reads the rest.
inline constexpr std::size_t kFirstRowCount = 100;

struct ListFillResult {
    bool ok = false; // false when the query failed; the list is then left empty
    // The customers the list shows, in list order; never changed once given, so it is shared.
    std::shared_ptr<const CustomerIds> ids = std::make_shared<const CustomerIds>();
    // The rows of the first ids (at most kFirstRowCount): what the list shows before any page is read.
    std::vector<CustomerRow> firstRows;
    std::array<std::string, kCustomerListColumnCount> titles; // the sorted column carries its arrow
    // The fill ran another query than the fill before it (a search, a sort, a view).
    bool newQuery = true;
    // The list starts at its top with nothing selected: after a new query, an import, or a view chosen again.
    // Otherwise (another program's commit, an edit, a bulk command) the refill keeps the current customer,
    // the selection and the place.
    bool fromTop = true;
    // After an advanced search: its lines that found no customer (also kept in the shared state).
    std::vector<std::string> unmatched;

    std::size_t size() const { return ids->size(); }
};

// What a fill hands on before it ends, for a window that shows it at once.
struct ListFillSteps {
    // A new query's first rows, as soon as they are read: `ids` holds just theirs.
    std::function<void(const ListFillResult &)> firstRows;
    // Every customer, when a check of the whole tables for duplicates still follows (the first fill of a
    // connection, or one after another program wrote to the file). The fill's own result comes after the
    // check; it lists the customers again when the check removed any.
    std::function<void(const ListFillResult &)> beforeWholeCheck;
};

// Part 1 once a fill has ended: "当前共有：N 个客户".
std::string listCountText(std::size_t customers);

// Runs one fill on the calling thread: removes duplicate customers and orders, reads the ids of the
// customers that ListQueryState selects in its order, and shows what the list holds in the status bar
// ("记录集没打开！" when the query fails). Fills asked for from several threads never interleave: one
// waits for the other.
ListFillResult ListFill(AppState &state, Host &host, const ListFillSteps &steps = {});

// Where the list stands after a refill of the same query.
enum class RefillPlace {
    Kept, // the current customer, the selection and the place stay
    Top,  // the top of the list, nothing selected: where an import's new customers are
};

// Asks for a refill after work that has just shown its own result text: the refill keeps the status bar
// as it is (a new query asked for meanwhile still shows its own texts).
void requestRefillKeepingStatus(AppState &state, Host &host, RefillPlace place = RefillPlace::Kept);

// Asks for a fill that shows the top of the list, whatever query it runs.
void requestFillFromTop(AppState &state, Host &host);

// True when the two states select the same customers in the same order.
bool sameListQuery(const ListQueryState &a, const ListQueryState &b);

} // namespace kelvane
