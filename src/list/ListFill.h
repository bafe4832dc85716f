// Rebuilds the customer list from ListQueryState: the rows, the column titles and the status texts.
#pragma once

#include "list/CustomerRow.h"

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
    // The export of the current list was asked for when this fill started (the fill took the request
    // over and cleared it); it is written from `rows`.
    bool exportPending = false;
    // After an advanced search: its lines that found no customer (also kept in the shared state).
    std::vector<std::string> unmatched;
};

// Runs one fill on the calling thread: removes duplicate customers and orders, reads the
// customers that ListQueryState selects in its order, and shows what the list holds in the
// status bar ("记录集没打开！" when the query fails). Fills asked for from several threads never
// interleave: one waits for the other.
ListFillResult ListFill(AppState &state, Host &host);

} // namespace kelvane
