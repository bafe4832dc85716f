/*
 * Lets a batch that begins on empty tables run without indexes. At its first row atRow() calls
 * begin(), which drops them and sets the cache, and then makes room in both key sets. For each
 * record find() answers from the keys seen so far, and added() stores the id of a New one.
 * finish() builds the indexes again; it ends in forget(), which readies the object for the next
 * batch.
 */
#include "import/FreshBatch.h"

#include "store/CustomerDatabase.h"
#include "store/Indexes.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <string>
#include <utility>

namespace kelvane {

bool tablesEmpty(CustomerDatabase &db)
{
    Statement query(db, "SELECT NOT EXISTS (SELECT 1 FROM main_vexa) AND NOT EXISTS (SELECT 1 FROM vexa_com)");
    return query.step() == Statement::Step::Row && query.integer(0) != 0;
}

BatchLimits batchLimitsFor(CustomerDatabase &db, const BatchLimits &limits)
{
    return tablesEmpty(db) ? BatchLimits{limits.rows, std::chrono::hours(24)} : limits;
}

namespace {

std::optional<std::int64_t> cacheSize(CustomerDatabase &db)
{
    Statement query(db, "PRAGMA cache_size");
    if (query.step() != Statement::Step::Row)
        return std::nullopt;
    return query.integer(0);
}

void setCacheSize(CustomerDatabase &db, std::int64_t size)
{
    db.execute("PRAGMA cache_size=" + std::to_string(size));
}

} // namespace

FreshBatch::FreshBatch(CustomerDatabase &db, std::optional<std::int64_t> cacheKib)
    : db_(db), cacheKib_(cacheKib), customers_(db, "SELECT 1 FROM main_vexa WHERE id=? AND ww=?"),
      orders_(db, "SELECT 1 FROM vexa_com WHERE id=? AND ddh=?")
{
}

RowWrite FreshBatch::atRow(std::size_t rowsLeft)
{
    if (!batchBegins_)
        return RowWrite::Done;
    const RowWrite begun = begin();
    // Cleared after begin(), whose forget() sets it: in the other order each row would begin a
    // batch.
    batchBegins_ = false;
    if (active_) {
        customers_.reserve(rowsLeft);
        orders_.reserve(rowsLeft);
    }
    return begun;
}

RowWrite FreshBatch::begin()
{
    forget();
    // A database without its indexes (one that could not be given them) is left as it is.
    if (!tablesEmpty(db_) || indexesMissing(db_))
        return RowWrite::Done;
    // Set before the drop, so that finish() also rebuilds after a drop that failed partway.
    indexesDropped_ = true;
    if (!dropIndexes(db_))
        return RowWrite::DatabaseFailed;
    active_ = true;
    if (cacheKib_) {
        cacheBefore_ = cacheSize(db_);
        // SQLite reads a negative cache_size as KiB and a positive one as pages. Without a known
        // old size the cache stays as it is, since forget() could not restore it.
        if (cacheBefore_)
            setCacheSize(db_, -*cacheKib_);
    }
    return RowWrite::Done;
}

RowWrite FreshBatch::finish()
{
    const bool rebuild = indexesDropped_;
    // Must come before forget(), which shrinks the cache that the index build reads from.
    const RowWrite built = !rebuild || ensureIndexes(db_) ? RowWrite::Done : RowWrite::DatabaseFailed;
    forget();
    return built;
}

void FreshBatch::forget()
{
    batchBegins_ = true;
    customers_.clear();
    orders_.clear();
    active_ = indexesDropped_ = false;
    if (cacheBefore_)
        setCacheSize(db_, *cacheBefore_);
    cacheBefore_.reset();
}

std::uint64_t FreshKeys::hashOf(std::string_view key)
{
    return std::max<std::uint64_t>(std::hash<std::string_view>{}(key), 1);
}

void FreshKeys::prefetch(std::string_view key) const
{
    if (!slots_.empty())
        __builtin_prefetch(&slots_[static_cast<std::size_t>(hashOf(key)) & (slots_.size() - 1)]);
}

std::size_t FreshKeys::placeOf(std::uint64_t hash) const
{
    const std::size_t mask = slots_.size() - 1;
    std::size_t place = static_cast<std::size_t>(hash) & mask;
    // With 16 slots, hash 35 starts at place 3 and moves on past other hashes, wrapping at the
    // end. The loop ends because half the slots stay free.
    while (slots_[place].hash != 0 && slots_[place].hash != hash)
        place = (place + 1) & mask;
    return place;
}

// Moves slots to new places, so a `pending_` from before would point at the wrong one; find()
// resets it first.
void FreshKeys::grow(std::size_t slots)
{
    std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(slots));
    for (const Slot &slot : old) {
        if (slot.hash != 0)
            slots_[placeOf(slot.hash)] = slot;
    }
}

void FreshKeys::reserve(std::size_t keys)
{
    // 1000 keys give 2048 slots, 5 keys give 16.
    const std::size_t slots = std::bit_ceil(std::max<std::size_t>(keys, 8) * 2);
    if (slots > slots_.size())
        grow(slots);
}

FreshKeys::Seen FreshKeys::find(std::string_view key, std::int64_t &id)
{
    pending_.reset();
    // Checked before the key is looked up: with 16 slots the eighth key still fits, and the next
    // call grows to 32.
    if ((used_ + 1) * 2 > slots_.size())
        grow(std::max<std::size_t>(slots_.size() * 2, 16));
    const std::uint64_t hash = hashOf(key);
    const std::size_t place = placeOf(hash);
    Slot &slot = slots_[place];
    if (slot.hash == 0) {
        slot.hash = hash;
        ++used_;
    }
    if (slot.id == kNoId) {
        pending_ = place;
        return Seen::New;
    }
    if (!hasKey_.bindRefs({slot.id, key}))
        return Seen::Unknown;
    // No row means another key with this hash or a failed query; both send the caller to the
    // table.
    const bool same = hasKey_.step() == Statement::Step::Row;
    hasKey_.reset();
    if (!same)
        return Seen::Unknown;
    id = slot.id;
    return Seen::Added;
}

void FreshKeys::added(std::int64_t id)
{
    if (pending_)
        slots_[*pending_].id = id;
    pending_.reset();
}

void FreshKeys::notAdded()
{
    // The slot keeps the hash without an id: the next line with the key is New again.
    pending_.reset();
}

void FreshKeys::clear()
{
    pending_.reset();
    slots_ = {};
    used_ = 0;
}

} // namespace kelvane
