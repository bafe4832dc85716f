// The record of what one command (an import, a bulk command) changes in the two tables, kept with the data
// so that "撤销" can take the change back, also after a restart. Each Transaction the command runs
// records its changes and writes them just before its own commit, in the same transaction: a committed
// change always has its record, and a change rolled back leaves none. How each database keeps the record is
// its backend's (see UndoRecord).
#pragma once

#include "store/backend/UndoRecord.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kelvane {

class CustomerDatabase;

class ChangeRecord {
public:
    // What the command's transactions do to the two tables. A command that only ever adds rows (the order
    // report import: it inserts, never changes or removes a row) is recorded on the file as a copy of the
    // rows it added, every other as changesets. The server records rows either way.
    using Change = RecordedChange;

    // Records nothing: for a command that goes on without an undo point.
    ChangeRecord() = default;
    // Records under an undo point named for the command and when it ran ("导入订单报表",
    // "2026-12-16 06:34:15"). The point is made by the first transaction that changes a row, so a command
    // that changes nothing leaves none.
    ChangeRecord(std::string label, std::string time, Change change = Change::Any);
    ~ChangeRecord();
    ChangeRecord(ChangeRecord &&) noexcept;
    ChangeRecord &operator=(ChangeRecord &&) noexcept;

    bool active() const { return active_; }

private:
    friend class Transaction;

    // Right after BEGIN: starts recording the transaction's changes. False when it cannot.
    bool begin(CustomerDatabase &db);
    // Just before COMMIT: writes what the transaction changed to the record. False when that failed (the
    // transaction must then be rolled back).
    bool save(CustomerDatabase &db);
    // Inside the transaction: writes what it changed so far and goes on recording (ChangeRecorder::saveSoFar).
    bool saveSoFar();
    // After the commit (`committed`) or the rollback: stops recording.
    void end(bool committed);

    bool active_ = false;
    Change change_ = Change::Any;
    std::string label_;
    std::string time_;
    // The database's recorder, made by the first transaction; made again for a database opened since.
    std::unique_ptr<ChangeRecorder> recorder_;
    std::uint64_t connection_ = 0;
};

} // namespace kelvane
