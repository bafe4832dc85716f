#include "customers/PerCustomerBatch.h"

#include "store/CustomerDatabase.h"
#include "store/Statement.h"

#include <optional>

namespace kelvane {

namespace {

// All units in one transaction, each inside a savepoint so that a failed unit is undone alone.
// Nothing when the transaction itself could not be kept: a failure that ends the whole
// transaction (a full disk, an I/O error) or a failed commit.
std::optional<std::vector<bool>> runInOneTransaction(CustomerDatabase &db, ChangeRecord &record, std::size_t count,
                                                     const std::function<bool(std::size_t)> &unit)
{
    Transaction transaction(db, &record);
    if (!transaction.active())
        return std::nullopt;
    Statement savepoint(db, "SAVEPOINT customer_unit");
    Statement release(db, "RELEASE customer_unit");
    Statement rollbackTo(db, "ROLLBACK TO customer_unit");
    std::vector<bool> results(count, false);
    for (std::size_t i = 0; i < count; ++i) {
        if (!savepoint.run({}))
            return std::nullopt;
        results[i] = unit(i);
        if (!results[i] && !rollbackTo.run({}))
            return std::nullopt; // the savepoint is gone: SQLite ended the transaction
        if (!release.run({}))
            return std::nullopt;
    }
    if (!transaction.commit())
        return std::nullopt;
    return results;
}

// Each unit in a transaction of its own: slower, but a failure touches only its own unit.
std::vector<bool> runOneByOne(CustomerDatabase &db, ChangeRecord &record, std::size_t count,
                              const std::function<bool(std::size_t)> &unit)
{
    std::vector<bool> results(count, false);
    for (std::size_t i = 0; i < count; ++i) {
        Transaction transaction(db, &record);
        results[i] = transaction.active() && unit(i) && transaction.commit();
    }
    return results;
}

} // namespace

std::vector<bool> runPerCustomer(CustomerDatabase &db, ChangeRecord &record, std::size_t count,
                                 const std::function<bool(std::size_t)> &unit)
{
    auto hold = db.lock();
    if (auto results = runInOneTransaction(db, record, count, unit))
        return *results;
    // The batch was rolled back as a whole; doing it again unit by unit gives each customer
    // its true result instead of reporting every one of them as failed.
    return runOneByOne(db, record, count, unit);
}

} // namespace kelvane
