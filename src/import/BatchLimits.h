// When an import commits: a batch of rows is one transaction, and it ends at whichever limit comes first.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace kelvane {

struct BatchLimits {
    // Every commit rewrites the pages the batch touched and syncs the journal, and an import touches pages
    // all over the file: in few, large batches each page is written out fewer times than in many small ones.
    std::size_t rows = 1'000'000;
    // The connection is held for a whole batch; other threads' statements (the list's fill, the orders
    // window) wait at most about this long, plus its commit. A report imported into a large register touches
    // most pages of the lookup indexes in every batch, and every commit writes them all again: with shorter
    // batches such an import spends about as long committing as storing.
    std::chrono::milliseconds time{2000};
    // On the file, while no other thread of the program waits for the connection, a batch goes on past
    // `time` up to this long: nobody is held up, and every commit saved is a write of those index pages
    // saved. On a server, where other agents' programs work meanwhile, `time` holds.
    std::chrono::milliseconds timeUnwaited{30000};
    // The largest file for which the batches work in the import's larger page cache: a report's rows land
    // all over the lookup indexes, about a quarter of the file, and a cache that holds them whole writes each
    // page once. In a larger register they do not fit, the cache overflows all the same, and a large one is
    // then slower to look pages up in than the connection's own.
    std::uintmax_t largerCacheUpTo = std::uintmax_t{512} << 20;
    // When another program holds the database (its import's batch, a bulk command), a batch waits for its
    // turn this long before the user is asked whether to wait on; the command line waits.
    std::chrono::milliseconds busyWaitBeforeAsking{60000};
};

} // namespace kelvane
