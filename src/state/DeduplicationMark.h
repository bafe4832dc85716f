// What the connection looked like right after the list's last de-duplication.
#pragma once

#include <cstdint>

namespace kelvane {

// While the connection looks the same (no row changed through it, no other program committed, same
// connection), there is nothing new to de-duplicate.
struct DeduplicationMark {
    bool valid = false;
    std::uint64_t connection = 0; // CustomerDatabase::connectionNumber()
    std::int64_t totalChanges = 0;
    std::int64_t dataVersion = 0;
};

} // namespace kelvane
