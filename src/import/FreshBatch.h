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
#include <optional>
#include <string_view>
#include <unordered_map>

namespace kelvane {

class CustomerDatabase;

// True when neither table holds a row (false also when that cannot be read).
bool tablesEmpty(CustomerDatabase &db);

// The limits for an import: into empty tables the whole file goes in one batch, so that their indexes
// are built once; until it ends there is nothing stored that other work would wait to read.
BatchLimits batchLimitsFor(CustomerDatabase &db, const BatchLimits &limits);

// Whether the current batch began on empty tables; a RowStore calls begin() at the first row of every
// batch, finish() from finishBatch() and forget() when a batch starts or is rolled back.
class FreshBatch {
public:
    explicit FreshBatch(CustomerDatabase &db) : db_(db) {}

    // Drops the indexes when the tables are empty and have them all; DatabaseFailed when they could not
    // be dropped.
    RowWrite begin();
    bool active() const { return active_; }
    // Builds the dropped indexes again; DatabaseFailed when that failed (the batch must be rolled back).
    RowWrite finish();
    void forget() { active_ = indexesDropped_ = false; }

private:
    CustomerDatabase &db_;
    bool active_ = false;
    bool indexesDropped_ = false;
};

// The ids of the records of one kind that a fresh batch added, by a hash of their key. Two keys may share
// a hash, so a found id is checked against the stored key before it is used.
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
    // The record of the New key was stored with this id, or could not be stored.
    void added(std::int64_t id);
    void notAdded();
    void clear();
    void reserve(std::size_t keys) { ids_.reserve(keys); }

private:
    using Ids = std::unordered_map<std::uint64_t, std::int64_t>;
    Statement hasKey_;
    Ids ids_;
    std::optional<Ids::iterator> pending_; // the place of the New key's id
};

} // namespace kelvane
