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

// The units [first, end) in one transaction, each inside a savepoint so that a failed unit is undone
// alone; their results go to `results`. False when the transaction itself could not be kept: a failure
// that ends the whole transaction (a full disk, an I/O error) or a failed commit.
bool runInOneTransaction(CustomerDatabase &db, ChangeRecord &record, std::size_t first, std::size_t end,
                         const std::function<bool(std::size_t)> &unit, std::vector<bool> &results)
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
        results[i] = unit(i);
        if (!results[i] && !rollbackTo.run({}))
            return false; // the savepoint is gone: SQLite ended the transaction
        if (!release.run({}))
            return false;
    }
    return transaction.commit();
}

// Each unit in a transaction of its own: slower, but a failure touches only its own unit.
void runOneByOne(CustomerDatabase &db, ChangeRecord &record, std::size_t first, std::size_t end,
                 const std::function<bool(std::size_t)> &unit, std::vector<bool> &results)
{
    for (std::size_t i = first; i < end; ++i) {
        Transaction transaction(db, &record);
        results[i] = transaction.active() && unit(i) && transaction.commit();
    }
}

} // namespace

std::vector<bool> runPerCustomer(CustomerDatabase &db, ChangeRecord &record, std::size_t count,
                                 const std::function<bool(std::size_t)> &unit)
{
    auto hold = db.lock();
    std::vector<bool> results(count, false);
    for (std::size_t first = 0; first < count; first += kUnitsPerTransaction) {
        const std::size_t end = std::min(count, first + kUnitsPerTransaction);
        // A transaction rolled back as a whole is done again unit by unit, which gives each customer its
        // true result instead of reporting every one of them as failed.
        if (!runInOneTransaction(db, record, first, end, unit, results)) {
            std::fill(results.begin() + static_cast<std::ptrdiff_t>(first),
                      results.begin() + static_cast<std::ptrdiff_t>(end), false);
            runOneByOne(db, record, first, end, unit, results);
        }
    }
    return results;
}

} // namespace kelvane
