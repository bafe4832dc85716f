// The record of what one command (an import, a bulk command) changes in the two tables, kept in the undo
// log so that "撤销上次导入" can take the change back, also after a restart. Each Transaction the command
// runs records its changes with SQLite's session extension and writes them to the undo log just before
// its own commit, in the same transaction: a committed change always has its record, and a change rolled
// back leaves none. On a server, the tables' triggers record the rows instead (see ServerUndo).
#pragma once

#include "store/AddedRows.h"
#include "store/ServerUndo.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct sqlite3_session;

namespace kelvane {

class CustomerDatabase;

class ChangeRecord {
public:
    // What the command's transactions do to the two tables. A command that only ever adds rows (the order
    // report import: it inserts, never changes or removes a row) is recorded on the file as a copy of the
    // rows it added (AddedRows), every other as changesets. The server records rows either way.
    enum class Change { Any, AddsRowsOnly };

    // Records nothing: for a command that goes on without an undo point.
    ChangeRecord() = default;
    // Records under an undo point named for the command and when it ran ("导入订单报表",
    // "2026-12-16 06:34:15"). The point is made by the first transaction that changes a row, so a command
    // that changes nothing leaves none.
    ChangeRecord(std::string label, std::string time, Change change = Change::Any);

    bool active() const { return active_; }

private:
    friend class Transaction;

    struct SessionDeleter {
        void operator()(sqlite3_session *session) const;
    };
    struct Output;

    // Right after BEGIN: starts recording the transaction's changes. False when it cannot.
    bool begin(CustomerDatabase &db);
    // Just before COMMIT: writes what the transaction changed to the undo log. False when that failed
    // (the transaction must then be rolled back).
    bool save(CustomerDatabase &db);
    // After the commit or the rollback: stops recording.
    void end();

    static int write(void *output, const void *data, int size);
    int writeChunk(Output &output);
    int startBatch(CustomerDatabase &db);
    bool saveAddedRows(CustomerDatabase &db);

    bool active_ = false;
    Change change_ = Change::Any;
    std::string label_;
    std::string time_;
    std::int64_t point_ = 0;   // the undo point, once made
    std::int64_t batches_ = 0; // the transactions recorded under it
    std::unique_ptr<sqlite3_session, SessionDeleter> session_;
    AddedRows::Start start_;    // the file's last ids before the open transaction, for Change::AddsRowsOnly
    ServerUndo::Target target_; // on a server: where the open transaction records
};

} // namespace kelvane
