#include "import/RowWriter.h"

#include "import/ImportOutcome.h"
#include "state/Host.h"
#include "state/ProgressReport.h"
#include "store/CustomerDatabase.h"
#include "store/ImportLock.h"
#include "store/Statement.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>

namespace kelvane {

namespace {

bool insideTransaction(CustomerDatabase &db)
{
    return db.inTransaction();
}

// The file's size in bytes; 0 when it cannot be told (on a server, which answers no PRAGMA).
std::uintmax_t fileBytes(CustomerDatabase &db)
{
    Statement pages(db, "PRAGMA page_count");
    Statement pageSize(db, "PRAGMA page_size");
    if (pages.step() != Statement::Step::Row || pageSize.step() != Statement::Step::Row)
        return 0;
    return static_cast<std::uintmax_t>(pages.integer(0)) * static_cast<std::uintmax_t>(pageSize.integer(0));
}

// Index pages touched by a batch are spread over the whole file: a report imported into a register of a
// million orders touches most pages of the lookup indexes. A page cache that holds them all saves writing
// them out (and syncing the journal) in the middle of the batch; only the pages used take memory. The
// program's own size comes back at the end, so the memory is given back. A file larger than
// `limits.largerCacheUpTo` keeps the connection's own cache throughout.
class LargerPageCache {
public:
    LargerPageCache(CustomerDatabase &db, const BatchLimits &limits) : db_(db)
    {
        Statement query(db_, "PRAGMA cache_size");
        if (query.step() != Statement::Step::Row)
            return;
        const std::uintmax_t bytes = fileBytes(db_);
        if (bytes == 0 || bytes > limits.largerCacheUpTo)
            return;
        previous_ = query.integer(0);
        db_.execute("PRAGMA cache_size=-131072");
    }
    ~LargerPageCache()
    {
        if (previous_)
            db_.execute("PRAGMA cache_size=" + std::to_string(*previous_));
    }
    LargerPageCache(const LargerPageCache &) = delete;
    LargerPageCache &operator=(const LargerPageCache &) = delete;

private:
    CustomerDatabase &db_;
    std::optional<std::int64_t> previous_; // the connection's own size, while the larger one is in use
};

// How a batch ended: committed; rolled back because another program held the database (its begin, a
// statement or its commit waited as long as SQLite waits, and found it still held); or rolled back for
// anything else.
enum class BatchEnd { Committed, Busy, Failed };

BatchEnd endOf(DatabaseFault fault)
{
    return fault == DatabaseFault::Busy ? BatchEnd::Busy : BatchEnd::Failed;
}

// Stores rows from `first` in one transaction until a limit of the batch or the last row is reached, and
// sets `end` to the row after the batch. Anything but Committed rolled everything back.
BatchEnd storeBatch(CustomerDatabase &db, RowStore &store, ProgressReport &progress, const BatchLimits &limits,
                    ChangeRecord &record, ImportLock &shared, std::size_t first, std::size_t &end)
{
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + limits.time;
    const auto unwaitedDeadline =
        db.has(Capability::SharedWhileWriting) ? deadline : start + std::max(limits.time, limits.timeUnwaited);
    const std::size_t last = std::min(store.rowCount(), first + std::max<std::size_t>(limits.rows, 1));
    // The write lock before the first read: two programs importing at once wait for each other's batches
    // instead of each holding a read lock the other's commit waits for.
    Transaction transaction(db, &record, Transaction::Start::Immediate);
    end = last;
    if (!transaction.active())
        return endOf(transaction.fault());
    if (!shared.stillHeld())
        return BatchEnd::Failed;
    end = first;
    store.beginBatch(first, last);
    while (end < last) {
        const RowWrite written = store.storeRow(end++);
        if (written == RowWrite::DatabaseFailed)
            return endOf(db.fault());
        // A failed statement normally leaves the transaction open; some errors end it.
        if (written == RowWrite::RecordFailed && !insideTransaction(db))
            return BatchEnd::Failed;
        progress.done(end);
        const auto now = std::chrono::steady_clock::now();
        if (now >= unwaitedDeadline || (now >= deadline && db.othersWaiting()))
            break;
    }
    const RowWrite finished = store.finishBatch();
    if (finished == RowWrite::DatabaseFailed)
        return endOf(db.fault());
    if (finished == RowWrite::RecordFailed && !insideTransaction(db))
        return BatchEnd::Failed;
    return transaction.commit() ? BatchEnd::Committed : endOf(transaction.fault());
}

// Another program holds the database: the batch waits for its turn, asking the user every
// `limits.busyWaitBeforeAsking` whether to wait on. Gives false when the user would rather stop.
class TurnWait {
public:
    TurnWait(Host &host, const BatchLimits &limits) : host_(host), limits_(limits) {}
    ~TurnWait()
    {
        if (waiting_)
            host_.setStatusText(kStatusLeft, "");
    }
    TurnWait(const TurnWait &) = delete;
    TurnWait &operator=(const TurnWait &) = delete;

    bool waitOn()
    {
        const auto now = std::chrono::steady_clock::now();
        if (!waiting_) {
            waiting_ = true;
            askAt_ = now + limits_.busyWaitBeforeAsking;
            host_.setStatusText(kStatusLeft, kWaitingForTurnText);
            return true;
        }
        if (now < askAt_)
            return true;
        if (!host_.ask(kWaitOnQuestion))
            return false;
        askAt_ = std::chrono::steady_clock::now() + limits_.busyWaitBeforeAsking;
        host_.setStatusText(kStatusLeft, kWaitingForTurnText);
        return true;
    }

    // The batch got its turn: the next wait starts afresh.
    void ended()
    {
        if (waiting_)
            host_.setStatusText(kStatusLeft, "");
        waiting_ = false;
    }

private:
    Host &host_;
    const BatchLimits &limits_;
    bool waiting_ = false;
    std::chrono::steady_clock::time_point askAt_{};
};

// What the connection's last failure means, read before a rollback replaces it.
DatabaseFault faultNow(CustomerDatabase &db)
{
    return faultOrOther(db.fault());
}

// Stores one row in a transaction of its own, so that its records are stored together or not at all.
DatabaseFault storeAlone(CustomerDatabase &db, RowStore &store, ChangeRecord &record, ImportLock &shared,
                         std::size_t row)
{
    Transaction transaction(db, &record, Transaction::Start::Immediate);
    if (!transaction.active())
        return faultOrOther(transaction.fault());
    if (!shared.stillHeld())
        return DatabaseFault::ConnectionLost;
    RowWrite written = store.storeRowAlone(row);
    if (written != RowWrite::DatabaseFailed) {
        const RowWrite finished = store.finishBatch();
        if (finished != RowWrite::Done)
            written = finished;
    }
    if (written == RowWrite::DatabaseFailed || (written == RowWrite::RecordFailed && !insideTransaction(db)))
        return faultNow(db);
    if (!transaction.commit())
        return faultOrOther(transaction.fault());
    return DatabaseFault::None;
}

// Stores [first, end) one row at a time. When the database refuses a row, that row's counts are undone
// and it and the rows after it are counted as failed.
DatabaseFault storeOneByOne(CustomerDatabase &db, RowStore &store, ProgressReport &progress, ChangeRecord &record,
                            ImportLock &shared, std::size_t first, std::size_t end)
{
    for (std::size_t row = first; row < end; ++row) {
        store.keepCounts();
        const DatabaseFault fault = storeAlone(db, store, record, shared, row);
        if (fault != DatabaseFault::None) {
            store.restoreCounts();
            store.failRemaining(row);
            progress.done(store.rowCount());
            return fault;
        }
        progress.done(row + 1);
    }
    return DatabaseFault::None;
}

} // namespace

DatabaseFault storeRows(CustomerDatabase &db, Host &host, RowStore &store, const BatchLimits &limits,
                        ChangeRecord &record, ImportLock &shared)
{
    const LargerPageCache cache(db, limits);
    const std::size_t total = store.rowCount();
    ProgressReport progress(host, total);
    TurnWait turn(host, limits);
    for (std::size_t first = 0; first < total;) {
        std::size_t end = first;
        store.keepCounts();
        const BatchEnd ended = storeBatch(db, store, progress, limits, record, shared, first, end);
        if (ended == BatchEnd::Committed) {
            turn.ended();
            first = end;
            continue;
        }
        store.restoreCounts();
        progress.done(first);
        // Another program's batch or command: the whole batch again once it is done, never its rows one by
        // one, each waiting for the database as long as the batch did and then committed alone.
        if (ended == BatchEnd::Busy) {
            if (turn.waitOn())
                continue;
            store.failRemaining(first);
            progress.done(total);
            return DatabaseFault::Busy;
        }
        turn.ended();
        const DatabaseFault fault = storeOneByOne(db, store, progress, record, shared, first, end);
        if (fault != DatabaseFault::None)
            return fault;
        first = end;
    }
    return DatabaseFault::None;
}

RowWrite failureOf(CustomerDatabase &db)
{
    return db.failedOnValues() ? RowWrite::RecordFailed : RowWrite::DatabaseFailed;
}

RowWrite writeAlone(CustomerDatabase &db, const std::function<bool()> &write)
{
    // The file's statement already fails alone; a savepoint there would only copy the pages it changes.
    if (!db.has(Capability::FailedStatementEndsTransaction))
        return write() ? RowWrite::Done : failureOf(db);
    const std::string savepoint = "kelvane_record";
    if (!db.execute("SAVEPOINT " + savepoint))
        return failureOf(db);
    if (write())
        return db.execute("RELEASE SAVEPOINT " + savepoint) ? RowWrite::Done : failureOf(db);
    const RowWrite failure = failureOf(db);
    if (failure == RowWrite::RecordFailed && db.execute("ROLLBACK TO SAVEPOINT " + savepoint))
        db.execute("RELEASE SAVEPOINT " + savepoint);
    return failure;
}

Lookup lookUp(Statement &query, std::initializer_list<SqlRef> params, std::string *firstColumn)
{
    if (!query.bindRefs(params))
        return Lookup::Failed;
    Lookup result = Lookup::Failed;
    switch (query.step()) {
    case Statement::Step::Row:
        if (firstColumn)
            *firstColumn = query.text(0);
        result = Lookup::Found;
        break;
    case Statement::Step::Done:
        result = Lookup::Missing;
        break;
    case Statement::Step::Error:
        break;
    }
    query.reset();
    return result;
}

} // namespace kelvane
