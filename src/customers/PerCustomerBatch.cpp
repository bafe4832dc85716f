#include "customers/PerCustomerBatch.h"

#include "store/CustomerDatabase.h"
#include "store/Statement.h"

namespace kelvane {

namespace {

// The undo record of what a transaction changed is held in memory until it is written (the old values of
// every row it updated or deleted): written every this many customers, inside the one transaction, it stays
// small whatever the selection.
constexpr std::size_t kUnitsPerRecordPart = 10000;

// Why the last unit failed, when it was not for its own rows: the database refuses writes altogether.
DatabaseFault refusalOf(CustomerDatabase &db)
{
    if (db.failedOnValues())
        return DatabaseFault::None;
    return faultOrOther(db.fault());
}

// How one run of every unit in one transaction ended.
struct Attempt {
    enum class End { Committed, UnitEndedTransaction, Refused };
    End end = End::Refused;
    std::size_t unit = 0;                      // for UnitEndedTransaction
    DatabaseFault fault = DatabaseFault::None; // for Refused
};

Attempt refused(DatabaseFault fault)
{
    return {Attempt::End::Refused, 0, faultOrOther(fault)};
}

// Every unit not `skipped` in one transaction, each inside a savepoint so that a failed unit is undone alone;
// their results go to `done`.
Attempt runAll(CustomerDatabase &db, ChangeRecord &record, std::size_t count,
               const std::function<bool(std::size_t)> &unit, const std::vector<bool> &skipped, std::vector<bool> &done)
{
    Transaction transaction(db, &record);
    if (!transaction.active())
        return refused(transaction.fault());
    Statement savepoint(db, "SAVEPOINT customer_unit");
    Statement release(db, "RELEASE customer_unit");
    Statement rollbackTo(db, "ROLLBACK TO customer_unit");
    std::size_t sinceSaved = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (skipped[i])
            continue;
        if (!savepoint.run({}))
            return refused(db.fault());
        done[i] = unit(i);
        if (!done[i]) {
            if (const DatabaseFault refusal = refusalOf(db); refusal != DatabaseFault::None)
                return refused(refusal);
            // Refused for its own rows in a way that ended the whole transaction (a trigger's RAISE(ROLLBACK)):
            // the savepoint went with it.
            if (!rollbackTo.run({}))
                return db.inTransaction() ? refused(db.fault()) : Attempt{Attempt::End::UnitEndedTransaction, i};
        }
        if (!release.run({}))
            return refused(db.fault());
        if (++sinceSaved == kUnitsPerRecordPart) {
            sinceSaved = 0;
            if (!transaction.saveRecordSoFar())
                return refused(transaction.fault());
        }
    }
    if (!transaction.commit())
        return refused(transaction.fault());
    return {Attempt::End::Committed};
}

} // namespace

PerCustomerResults runPerCustomer(CustomerDatabase &db, ChangeRecord &record, std::size_t count,
                                  const std::function<bool(std::size_t)> &unit)
{
    auto hold = db.lock();
    PerCustomerResults results;
    std::vector<bool> skipped(count, false);
    for (;;) {
        results.done.assign(count, false);
        const Attempt attempt = runAll(db, record, count, unit, skipped, results.done);
        switch (attempt.end) {
        case Attempt::End::Committed:
            return results;
        case Attempt::End::Refused:
            results.done.assign(count, false);
            results.stoppedBy = attempt.fault;
            return results;
        case Attempt::End::UnitEndedTransaction:
            // The other units' work went with that transaction: all of them again, without that one.
            skipped[attempt.unit] = true;
            break;
        }
    }
}

} // namespace kelvane
