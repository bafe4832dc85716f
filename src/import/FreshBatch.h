// Filling empty tables fast. A batch that begins on empty tables (the first import into a new data
// folder) drops the lookup indexes and builds them again before its commit: building an index once over
// sorted keys is several times faster than keeping it up to date row by row. Without the indexes a key is
// not looked up in the table but among the keys the batch itself added: the tables hold nothing else,
// since the batch holds the connection and its transaction keeps other programs from committing.
#pragma once

#include "import/BatchLimits.h"
#include "import/RowWriter.h"
#include "store/Statement.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

namespace kelvane {

class CustomerDatabase;

// True when neither table holds a row (false also when that cannot be read).
bool tablesEmpty(CustomerDatabase &db);

// The limits for an import: into empty tables the whole file goes in one batch, so that their indexes
// are built once; until it ends there is nothing stored that other work would wait to read.
BatchLimits batchLimitsFor(CustomerDatabase &db, const BatchLimits &limits);

// The ids of the records of one kind that a fresh batch added, by a hash of their key. Two keys may share
// a hash, so a found id is checked against the stored key before it is used. The ids sit in one flat,
// open-addressed array: a look-up touches one place in memory, and ending a batch frees one block instead
// of a node per key.
class FreshKeys {
public:
    // `hasKeySql` gives a row for an id and a key when that record has that key, e.g.
    // "SELECT 1 FROM main_vexa WHERE id=? AND ww=?".
    FreshKeys(CustomerDatabase &db, std::string_view hasKeySql) : hasKey_(db, hasKeySql) {}

    enum class Seen {
        New,     // the batch added no record with the key; added() or notAdded() must follow
        Added,   // it did: `id` is that record's
        Unknown, // another key has the same hash: the table must be asked
    };
    Seen find(std::string_view key, std::int64_t &id);
    // Starts loading the place of a key that find() will be asked for soon: the places are spread over
    // megabytes, and a look-up would otherwise wait for memory.
    void prefetch(std::string_view key) const;
    // The record of the New key was stored with this id, or could not be stored.
    void added(std::int64_t id);
    void notAdded();
    void clear();
    void reserve(std::size_t keys);

private:
    struct Slot {
        std::uint64_t hash = 0; // 0: the slot is free (a key's hash of 0 is kept as 1)
        std::int64_t id = kNoId;
    };
    // While the key is New, and for a key whose record was not added; SQLite never gives a new row this id.
    static constexpr std::int64_t kNoId = std::numeric_limits<std::int64_t>::min();
    static std::uint64_t hashOf(std::string_view key);
    std::size_t placeOf(std::uint64_t hash) const;
    void grow(std::size_t slots);

    Statement hasKey_;
    std::vector<Slot> slots_; // a power of two in size, at most half full
    std::size_t used_ = 0;
    std::optional<std::size_t> pending_; // the slot of the New key
};

// Whether the current batch began on empty tables, with the customer accounts and order numbers it added.
// A RowStore calls atRow() before every row, finish() from finishBatch() and forget() when a batch starts
// or is rolled back.
class FreshBatch {
public:
    // `cacheKib`, when given, is the page cache of the batch in KiB: enough to hold every page that the
    // batch writes, so that none is written out before the commit nor read back to build the indexes.
    // Only the pages used take memory. An import whose batch could outgrow any such cache leaves it out.
    explicit FreshBatch(CustomerDatabase &db, std::optional<std::int64_t> cacheKib = std::nullopt);

    // At the first row of a batch: drops the indexes when the tables are empty and have them all, gives the
    // page cache its size for the batch and makes room for the keys of the `rowsLeft` rows; DatabaseFailed
    // when the indexes could not be dropped.
    RowWrite atRow(std::size_t rowsLeft);
    bool active() const { return active_; }
    // The accounts of the customers and the numbers of the orders the batch added.
    FreshKeys &customers() { return customers_; }
    FreshKeys &orders() { return orders_; }
    // Builds the dropped indexes again and forgets the batch; DatabaseFailed when that failed (the batch
    // must be rolled back).
    RowWrite finish();
    // Forgets the batch and its keys, gives the page cache its size from before the batch, and lets the
    // next row begin a batch.
    void forget();

private:
    RowWrite begin();

    CustomerDatabase &db_;
    bool batchBegins_ = true;
    bool active_ = false;
    bool indexesDropped_ = false;
    std::optional<std::int64_t> cacheKib_;
    std::optional<std::int64_t> cacheBefore_; // the cache_size to restore
    FreshKeys customers_, orders_;
};

} // namespace kelvane
