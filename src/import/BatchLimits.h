// When an import commits: a batch of rows is one transaction, and it ends at whichever limit comes first.
#pragma once

#include <chrono>
#include <cstddef>

namespace kelvane {

struct BatchLimits {
    // Every commit rewrites the pages the batch touched and syncs the journal, and a QQ list or item
    // report touches pages all over the file: few, large batches are several times faster than many
    // small ones.
    std::size_t rows = 1'000'000;
    // The connection is held for a whole batch; other threads' statements (the list's fill, the orders
    // window) wait at most about this long. Into empty tables an import goes in one batch (FreshBatch).
    std::chrono::milliseconds time{1000};
};

} // namespace kelvane
