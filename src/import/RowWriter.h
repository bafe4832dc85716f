// Stores the rows of an import in batches, each batch one transaction, and keeps the counts honest when
// the database fails: a batch that cannot be committed is rolled back and its rows are stored again one
// at a time, each row in a transaction of its own (a customer and its order are stored together or not at
// all), and once the database refuses writes altogether the rows left are counted as failed. A batch held
// up by another program is tried again whole when that program is done.
#pragma once

#include "import/BatchLimits.h"
#include "store/backend/DatabaseFault.h"
#include "store/backend/SqlValue.h"

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>

namespace kelvane {

class ChangeRecord;
class CustomerDatabase;
class Host;
class ImportLock;
class Statement;

inline constexpr const char *kWaitingForTurnText = "数据库正被其他程序使用，正在等待……";
inline constexpr const char *kWaitOnQuestion =
    "数据库正被其他程序使用（它可能正在导入或批量修改数据）。\r\n\r\n是否继续"
    "等待？（否：停止本次导入，已保存的数据不变）";

enum class RowWrite {
    Done,           // every record of the row was stored, skipped or counted as failed on its own
    RecordFailed,   // a statement failed for this record only (the database itself still works)
    DatabaseFailed, // the database refuses writes (locked, read-only, full, damaged)
};

// One import's rows. storeRow stores a row's records, counts them and shows the running texts.
class RowStore {
public:
    virtual ~RowStore() = default;
    virtual std::size_t rowCount() const = 0;
    virtual RowWrite storeRow(std::size_t row) = 0;
    // A transaction for rows from `first` up to at most `last` has begun; the rows a batch stores come
    // after this, and finishBatch ends it.
    virtual void beginBatch(std::size_t /*first*/, std::size_t /*last*/) {}
    // Stores a row in a transaction of its own, outside any batch (after a batch was rolled back); finishBatch
    // follows it.
    virtual RowWrite storeRowAlone(std::size_t row) { return storeRow(row); }
    // Writes what storeRow left in memory; called before every commit, so also after every row that is
    // stored on its own.
    virtual RowWrite finishBatch() { return RowWrite::Done; }
    // The counts (and anything else a batch adds to) before a batch, restored when it is rolled back.
    virtual void keepCounts() = 0;
    virtual void restoreCounts() = 0;
    // Counts the rows from `row` to the end as failed without trying them.
    virtual void failRemaining(std::size_t row) = 0;
};

// Stores every row, reporting host.setProgress(rows done, rows) and setProgress(0, 0) at the end.
// Between batches the connection is free, so other threads' statements (the list's fill) get their turn.
// A batch that another program kept from beginning or committing (its import's batch, a bulk command) is
// tried again, whole, while part 0 of the status bar says kWaitingForTurnText; after
// limits.busyWaitBeforeAsking the user is asked kWaitOnQuestion, and 否 stops the import with Busy.
// Gives None when every row was handled, else why the database refused writes: the rows from the one it
// refused on were then counted as failed, and what was stored before stays as it was committed. Each
// committed transaction's changes go to `record` in the same commit. Every transaction begins only while
// `shared` is still held: once the connection that took it was lost, the rows left are counted as failed
// and the fault is ConnectionLost, even when a new connection was made, for another program's import may
// be storing the same orders now.
DatabaseFault storeRows(CustomerDatabase &db, Host &host, RowStore &store, const BatchLimits &limits,
                        ChangeRecord &record, ImportLock &shared);

// What the last failed statement on the connection means for the import. Call it while holding the
// connection (storeRows holds it around every row).
RowWrite failureOf(CustomerDatabase &db);

// Runs one record's write (`write` gives false when a statement failed) so that a record the database
// refuses is undone alone and the transaction goes on with the others: on a server, which otherwise gives
// up the whole transaction at the first refused statement, in a savepoint of its own.
RowWrite writeAlone(CustomerDatabase &db, const std::function<bool()> &write);

enum class Lookup { Found, Missing, Failed };

// Runs a query with these values (read where they are, not copied) and tells whether it gives a row; `firstColumn`,
// when given, receives the first column of that row as text. The statement is reset afterwards, and a failure stays
// readable through failureOf.
Lookup lookUp(Statement &query, std::initializer_list<SqlRef> params, std::string *firstColumn = nullptr);

} // namespace kelvane
