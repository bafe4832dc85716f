/*
 * Collects rows in memory and hands them to the open backend in one call, under the connection's
 * lock.
 */
#include "store/BatchInsert.h"

#include "store/CustomerDatabase.h"

#include <utility>

namespace kelvane {

BatchInsert::BatchInsert(CustomerDatabase &db, std::string table, std::string columns, int columnCount)
    : db_(db), table_(std::move(table)), columns_(std::move(columns)), columnCount_(columnCount)
{
}

BatchInsert::~BatchInsert() = default;

void BatchInsert::add(SqlParams row)
{
    rows_.push_back(std::move(row));
}

bool BatchInsert::write()
{
    if (rows_.empty())
        return true;
    auto guard = db_.lock();
    DatabaseBackend *backend = db_.backend();
    const bool written = backend && backend->insertRows(table_, columns_, columnCount_, rows_);
    // Dropped after a failure too, so a later write() does not send the same rows again.
    rows_.clear();
    return written;
}

} // namespace kelvane
