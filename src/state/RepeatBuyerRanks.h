// The repeat buyers' places in the customer list, kept between fills while the data stays the same.
#pragma once

#include "state/DeduplicationMark.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace kelvane {

// Each repeat buyer's place in the list by spend (0 for the biggest spender), counted from the data
// as `mark` saw it before anything was read. Held by id, highest first as the list reads them.
struct RepeatBuyerRanks {
    DeduplicationMark mark;
    std::vector<std::pair<std::int64_t, std::uint32_t>> byId;
};

} // namespace kelvane
