// What the customer list's fill keeps for the whole program: fills run one at a time.
#pragma once

#include <mutex>

namespace kelvane {

struct ListFillState {
    // Held by a fill from its first statement to its last row, so two fills never interleave.
    std::mutex running;
};

} // namespace kelvane
