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
};

// Runs one fill. Fills asked for from several threads never interleave: one waits for the other.
ListFillResult ListFill(AppState& state, Host& host);

} // namespace kelvane
