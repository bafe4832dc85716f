// The undo log: data/undo.vorn beside data.vorn, an SQLite 3 file of its own (data.vorn keeps its two
// tables), attached to the connection as "undo". It holds the undo points of the last changes, each with
// the changesets of SQLite's session extension that its transactions recorded (ChangeRecord), or for an
// order report import the rows it added (AddedRows). Written in
// the same transactions as the data, it always agrees with data.vorn: SQLite commits both files
// atomically in rollback-journal mode.
#pragma once

#include "store/backend/DatabaseFault.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvane {

class CustomerDatabase;

// How many undo points are kept: a new one removes the oldest beyond this.
inline constexpr int kUndoPointsKept = 3;

struct UndoPoint {
    std::int64_t id = 0;
    std::string label;      // the command: "导入订单报表", "删除客户" ...
    std::string time;       // when it ran: "2026-12-16 06:34:15"
    std::string undoneTime; // when it was undone; empty while its change is in place
};

// The checksum (64-bit FNV-1a) written with each piece of a record and checked before SQLite reads the
// piece: SQLite's changeset reader trusts its input, so a record damaged on the disk is refused instead.
std::int64_t chunkChecksum(std::string_view bytes);

// data/undo.vorn beside the connection's database file.
std::filesystem::path undoLogFile(const CustomerDatabase &db);

// Attaches the undo log to the connection, creating it (readable by its owner alone) when missing.
// None when it can be used; else why not. Call it outside any transaction.
DatabaseFault openUndoLog(CustomerDatabase &db);

// The undo points, oldest first; empty when there are none or the log cannot be read. On a server, those
// of the connection's login alone: each agent takes back its own changes, never a colleague's.
std::vector<UndoPoint> listUndoPoints(CustomerDatabase &db);

// Whether the undo can tell whose each change is: always on the file, which has one user; on a server
// once its owner has connected with this program (a register set up by an earlier one is upgraded then).
bool undoKnowsWhoseChanges(CustomerDatabase &db);

// Whether each login has changes of its own to take back (a shared register), as the user is told when
// there is none of theirs.
bool undoIsPerLogin(CustomerDatabase &db);

// Why "撤销上次导入" is not offered until the undo can tell whose each change is.
inline constexpr const char *kUndoNeedsOwnerText =
    "撤销记录还不能区分各个客服的操作：要先由数据库的所有者用本程序连接一次，之后每个客服才能撤销自己的操作。";

struct UndoResult {
    enum class Outcome {
        Done,
        Changed,   // the newest point is no longer the one asked for (another program changed it)
        Conflicts, // rows the point changed were changed again since
        Damaged,   // the record is not as it was written
        Failed,    // the database refused (see fault)
    };
    Outcome outcome = Outcome::Failed;
    DatabaseFault fault = DatabaseFault::None;
    std::int64_t conflicts = 0; // rows changed since, for Conflicts
};

// Takes back the change of the newest undo point (on a server, the login's newest), which must be
// `pointId`, in one transaction that waits for the write lock like every statement: the change undone (a
// point undone before is done again) and the point marked as undone at `time` (or as in place again).
// Changes nothing unless it gives Done: rows changed since the point are never written over.
UndoResult revertNewestUndoPoint(CustomerDatabase &db, std::int64_t pointId, const std::string &time);

} // namespace kelvane
