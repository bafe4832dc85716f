// What the customer list's fill keeps for the whole program: fills run one at a time, and the
// de-duplication runs again only when the data may have changed.
#pragma once

#include "list/Deduplication.h"

#include <mutex>
#include <string>
#include <vector>

namespace kelvane {

struct ListFillState {
    // Held by a fill from its first statement to its last row, so two fills never interleave.
    std::mutex running;
    // Guarded by `running`.
    DeduplicationMark deduplication;
    // The lines of the last advanced search that found no customer. Guarded by AppState::sharedMutex.
    std::vector<std::string> unmatchedValues;
};

} // namespace kelvane
