// The undo records behind "撤销" and "重做": what the last changes changed, kept by the database itself so
// that a change can be taken back and put back again, also after a restart. Each command that changes rows (an import,
// "黑白名单", "删除客户", "批量备注") records them under an undo point, in the same transaction as the rows themselves:
// a committed change always has its record and a change rolled back leaves none.
//
// One implementation per database, behind this interface:
// - the file (store/sqlite/FileUndoRecord): tables of data.vorn beside the two, holding changesets of SQLite's
//   session extension, or for a command that only adds rows (the order report import) a copy of the rows it
//   added (store/sqlite/AddedRows);
// - the server (store/server/ServerUndoRecord): the tables kelvane_undo_point, kelvane_undo_customer and
//   kelvane_undo_order, written by triggers on the two tables (their SQL in store/server/ServerSchema),
//   the points of each login apart.
// Either way an undo takes a row back only while it is as the change left it: otherwise it changes nothing
// and says how many rows stand in the way.
//
// The points are a stack: an undo takes back the newest change still in place, a redo puts back the change
// undone last, and a new change drops every undone one, which it could no longer be put back over.
#pragma once

#include "store/backend/DatabaseFault.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kelvane {

// How many undo points are kept (on a server, per login): a new one removes the oldest beyond this.
inline constexpr int kUndoPointsKept = 3;

struct UndoPoint {
    std::int64_t id = 0;
    std::string label;      // the command: "导入订单报表", "删除客户" ...
    std::string time;       // when it ran: "2026-12-16 06:34:15"
    std::string undoneTime; // when it was undone; empty while its change is in place
};

enum class UndoStep { Undo, Redo };

// Of the points, oldest first: the one an undo takes back (the newest still in place), and the one a redo
// puts back (the undone one taken back last: the oldest of those after every point in place). Nothing when
// there is none.
std::optional<UndoPoint> undoTarget(const std::vector<UndoPoint> &points);
std::optional<UndoPoint> redoTarget(const std::vector<UndoPoint> &points);

struct UndoResult {
    enum class Outcome {
        Done,
        Changed,   // the point is no longer the one the step takes (another program changed the stack)
        Conflicts, // rows the point changed were changed again since, or their ids are taken
        KeysTaken, // rows to put back whose account or order number another row holds by now
        Damaged,   // the record is not as it was written
        Failed,    // the database refused (see fault)
    };
    Outcome outcome = Outcome::Failed;
    DatabaseFault fault = DatabaseFault::None;
    std::int64_t conflicts = 0; // for Conflicts: rows changed or removed since
    std::int64_t idsTaken = 0;  // for Conflicts: rows to put back whose id a row added since holds
    std::int64_t keysTaken = 0; // for KeysTaken: rows to put back whose account or order number another holds

    static UndoResult of(Outcome outcome, DatabaseFault fault = DatabaseFault::None)
    {
        UndoResult result;
        result.outcome = outcome;
        result.fault = fault;
        return result;
    }
};

// What a command's transactions do to the two tables. A command that only ever adds rows (the order report
// import: it inserts, never changes or removes a row) may be recorded more cheaply than one that changes rows.
enum class RecordedChange { Any, AddsRowsOnly };

// Whether the undo records can be used, as UndoRecord::open() found them.
struct UndoRecordStatus {
    DatabaseFault fault = DatabaseFault::None; // the records could not be read or made
    // The records are of a later format than this program's, written by a newer version: it neither reads
    // nor writes them, and leaves them as they are. 0 otherwise.
    int newerFormat = 0;
    // An earlier version's file of records was damaged and has been put aside under this name (the records
    // start anew); empty otherwise.
    std::filesystem::path setAside;

    bool usable() const { return fault == DatabaseFault::None && newerFormat == 0; }
};

// Records the transactions of one command under its undo point; the point is made by the first transaction
// that changes a row, so a command that changes nothing leaves none.
class ChangeRecorder {
public:
    virtual ~ChangeRecorder() = default;
    // Right after BEGIN: starts recording the transaction's changes. False when it cannot.
    virtual bool begin() = 0;
    // Just before COMMIT: writes what the transaction changed to the record. False when that failed (the
    // transaction must then be rolled back).
    virtual bool save() = 0;
    // Inside the transaction: writes what it changed so far to the record and goes on recording, so that a
    // long transaction is not held in memory whole until its commit. False when that failed (the
    // transaction must then be rolled back).
    virtual bool saveSoFar() = 0;
    // After the commit (`committed`) or the rollback: stops recording. A transaction rolled back leaves the
    // recorder as it was before the transaction began.
    virtual void end(bool committed) = 0;
};

// One buyer's rows as the undo records may hold copies of them: those carrying the account (none when it is
// empty) and those with the ids of its customers and orders.
struct BuyerRows {
    std::string account;
    std::vector<std::int64_t> customerIds, orderIds; // in ascending order
};

class UndoRecord {
public:
    virtual ~UndoRecord() = default;

    // Makes the record ready for use (on the file: makes its tables the first time, carrying over an earlier
    // version's undo.vorn) and says whether it can be used. Call it outside any transaction.
    virtual UndoRecordStatus open() = 0;
    // The file that holds the record, for the user's messages; empty where a server keeps it.
    virtual std::filesystem::path file() const = 0;
    // The undo points, oldest first; empty when there are none or they cannot be read. On a server, those
    // of the connection's login alone: each agent takes back its own changes, never a colleague's.
    virtual std::vector<UndoPoint> points() = 0;
    // Whether the record can tell whose each change is: always on the file, which has one user; on a server
    // once its owner has connected with this program (a register set up by an earlier one is upgraded then).
    virtual bool knowsWhoseChanges() = 0;
    // Inside a transaction the caller began with the write lock and commits when this gives Done: takes
    // back (Undo) or puts back (Redo) the change of `pointId`, which must be the one the step takes of the
    // points (of the login), and marks the point as undone at `time` (or as in place again). Undone points
    // older than a point in place, which nothing can put back any more (an earlier version kept them), go
    // first. Writes nothing the caller may keep unless it gives Done.
    virtual UndoResult revert(std::int64_t pointId, UndoStep step, const std::string &time) = 0;
    // Inside a transaction the caller began with the write lock: removes every copy the records hold of the
    // buyer's rows (every recorded change of one of them, or naming the account, by any login) and the points
    // left with nothing to take back, adding to `buyer` the ids of the rows the records name with the account.
    // The undo of every other row recorded stays as it was. The number of changes removed; nothing when the
    // records could not be read or written.
    virtual std::optional<std::int64_t> eraseBuyer(BuyerRows &buyer) = 0;
    // The recorder of one command's transactions ("导入订单报表", "2026-12-16 06:34:15").
    virtual std::unique_ptr<ChangeRecorder> recorder(std::string label, std::string time, RecordedChange change) = 0;
};

} // namespace kelvane
