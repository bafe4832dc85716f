#include "customers/PerCustomerBatch.h"

#include "store/CustomerDatabase.h"
#include "store/Statement.h"

#include <algorithm>

namespace kelvane {

namespace {

// A transaction's record of what it changed is held in memory until its commit (the old values of every
// row it updated or deleted): transactions of at most this many customers keep that small, whatever the
// selection.
constexpr std::size_t kUnitsPerTransaction = 10000;

// Why the last unit failed, when it was not for its own rows: the database refuses writes altogether.
DatabaseFault refusalOf(CustomerDatabase &db)
{
    if (db.failedOnValues())
        return DatabaseFault::None;
    return faultOrOther(db.fault());
}

// The units [first, end) in one transaction, each inside a savepoint so that a failed unit is undone
// alone; their results go to `done`. False when the transaction itself could not be kept: a failure
// that ends the whole transaction or refuses every write (a full disk, an I/O error), or a failed commit.
bool runInOneTransaction(CustomerDatabase &db, ChangeRecord &record, std::size_t first, std::size_t end,
                         const std::function<bool(std::size_t)> &unit, std::vector<bool> &done)
{
    Transaction transaction(db, &record);
    if (!transaction.active())
        return false;
    Statement savepoint(db, "SAVEPOINT customer_unit");
    Statement release(db, "RELEASE customer_unit");
    Statement rollbackTo(db, "ROLLBACK TO customer_unit");
    for (std::size_t i = first; i < end; ++i) {
        if (!savepoint.run({}))
            return false;
        done[i] = unit(i);
        if (!done[i] && refusalOf(db) != DatabaseFault::None)
            return false;
        if (!done[i] && !rollbackTo.run({}))
            return false; // the savepoint is gone: SQLite ended the transaction
        if (!release.run({}))
            return false;
    }
    return transaction.commit();
}

// Each unit in a transaction of its own: slower, but a failure touches only its own unit. False, with
// `results` saying where and why, once the database refuses writes altogether.
bool runOneByOne(CustomerDatabase &db, ChangeRecord &record, std::size_t first, std::size_t end,
                 const std::function<bool(std::size_t)> &unit, PerCustomerResults &results)
{
    for (std::size_t i = first; i < end; ++i) {
        Transaction transaction(db, &record);
        results.done[i] = transaction.active() && unit(i) && transaction.commit();
        if (results.done[i])
            continue;
        // Still open, the transaction saw its unit fail; closed, it could not begin or commit.
        const DatabaseFault refusal = transaction.active() ? refusalOf(db) : faultOrOther(transaction.fault());
        if (refusal != DatabaseFault::None) {
            results.stoppedBy = refusal;
            results.stoppedAt = i;
            return false;
        }
    }
    return true;
}

} // namespace

PerCustomerResults runPerCustomer(CustomerDatabase &db, ChangeRecord &record, std::size_t count,
                                  const std::function<bool(std::size_t)> &unit)
{
    auto hold = db.lock();
    PerCustomerResults results;
    results.done.assign(count, false);
    results.stoppedAt = count;
    for (std::size_t first = 0; first < count; first += kUnitsPerTransaction) {
        const std::size_t end = std::min(count, first + kUnitsPerTransaction);
        // A transaction rolled back as a whole is done again unit by unit, which gives each customer its
        // true result instead of reporting every one of them as failed.
        if (!runInOneTransaction(db, record, first, end, unit, results.done)) {
            std::fill(results.done.begin() + static_cast<std::ptrdiff_t>(first),
                      results.done.begin() + static_cast<std::ptrdiff_t>(end), false);
            if (!runOneByOne(db, record, first, end, unit, results))
                break;
        }
    }
    return results;
}

} // namespace kelvane
