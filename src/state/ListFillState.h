// What the customer list's fill keeps for the whole program: fills run one at a time, and the
// de-duplication runs again only when the data may have changed.
#pragma once

#include "state/DeduplicationMark.h"
#include "state/ListQueryState.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kelvane {

struct ListFillState {
    // Held by a fill from its first statement to its last row, so two fills never interleave.
    std::mutex running;
    // Fills waiting for `running`: a fill's check of the whole tables for duplicates gives way to them.
    std::atomic<int> waiting{0};
    // Guarded by `running`.
    DeduplicationMark deduplication;
    // The query of the last fill, to tell a new query from a refill of the same one. Guarded by `running`.
    std::optional<ListQueryState> lastQuery;
    // Set by work that ends with a result text of its own (an import, a bulk remark): the refill that
    // follows leaves the status bar to that text instead of writing its count over it.
    std::atomic<bool> keepStatusOnNextRefill{false};
    // Set by what the seller would look for at the top of the list (an import's new customers, a view chosen
    // again): the next fill shows the top with nothing selected, even when it runs the same query.
    std::atomic<bool> fromTopOnNextFill{false};
    // The lines of the last advanced search that found no customer. Guarded by AppState::sharedMutex.
    std::vector<std::string> unmatchedValues;
};

} // namespace kelvane
