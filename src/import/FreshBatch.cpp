#include "import/FreshBatch.h"

#include "store/CustomerDatabase.h"
#include "store/Indexes.h"

#include <functional>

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

RowWrite FreshBatch::begin()
{
    forget();
    // A database without its indexes (one that could not be given them) is left as it is.
    if (!tablesEmpty(db_) || indexesMissing(db_))
        return RowWrite::Done;
    indexesDropped_ = true;
    if (!dropIndexes(db_))
        return RowWrite::DatabaseFailed;
    active_ = true;
    return RowWrite::Done;
}

RowWrite FreshBatch::finish()
{
    const bool rebuild = indexesDropped_;
    forget();
    return !rebuild || ensureIndexes(db_) ? RowWrite::Done : RowWrite::DatabaseFailed;
}

FreshKeys::Seen FreshKeys::find(std::string_view key, std::int64_t &id)
{
    pending_.reset();
    const auto [found, isNew] = ids_.try_emplace(std::hash<std::string_view>{}(key), 0);
    if (isNew) {
        pending_ = found;
        return Seen::New;
    }
    if (!hasKey_.bindRefs({found->second, key}))
        return Seen::Unknown;
    const bool same = hasKey_.step() == Statement::Step::Row;
    hasKey_.reset();
    if (!same)
        return Seen::Unknown;
    id = found->second;
    return Seen::Added;
}

void FreshKeys::added(std::int64_t id)
{
    if (pending_)
        (*pending_)->second = id;
    pending_.reset();
}

void FreshKeys::notAdded()
{
    if (pending_)
        ids_.erase(*pending_);
    pending_.reset();
}

void FreshKeys::clear()
{
    pending_.reset();
    ids_.clear();
}

} // namespace kelvane
