// The undo records of the database in use, as "撤销", "重做", `undo-import` and `redo` use them: the points of
// the last changes, taken back and put back. How each database keeps them is its backend's (see UndoRecord:
// on the file tables of data.vorn, on a server tables of its own).
#pragma once

#include "store/backend/DatabaseFault.h"
#include "store/backend/UndoRecord.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kelvane {

class CustomerDatabase;

// The file that holds the records (data.vorn itself), for the user's messages; empty on a server, which keeps
// them in its own tables.
std::filesystem::path undoLogFile(const CustomerDatabase &db);

// Makes the records ready (on the file: their tables made the first time, an earlier version's undo.vorn
// carried over) and says whether they can be used. Call it outside any transaction.
UndoRecordStatus openUndoLog(CustomerDatabase &db);

// What the program says once, at the start, when an earlier version's damaged undo.vorn was put aside as
// `setAside`.
std::string setAsideRecordText(const std::filesystem::path &setAside);

// The undo points, oldest first; empty when there are none or the records cannot be read. On a server,
// those of the connection's login alone: each agent takes back its own changes, never a colleague's.
std::vector<UndoPoint> listUndoPoints(CustomerDatabase &db);

// Whether the undo can tell whose each change is: always on the file, which has one user; on a server
// once its owner has connected with this program (a register set up by an earlier one is upgraded then).
bool undoKnowsWhoseChanges(CustomerDatabase &db);

// Whether each login has changes of its own to take back (a shared register), as the user is told when
// there is none of theirs.
bool undoIsPerLogin(CustomerDatabase &db);

// Why "撤销" and "重做" are not offered until the undo can tell whose each change is.
inline constexpr const char *kUndoNeedsOwnerText =
    "撤销记录还不能区分各个客服的操作：要先由数据库的所有者用本程序连接一次，之后每个客服才能撤销自己的操作。";

// Inside a transaction: removes every copy the undo records hold of the buyer's rows (see
// UndoRecord::eraseBuyer). On the file a record damaged on the disk, which could not be taken back anyway,
// goes whole with its point. The number of changes removed; nothing when the records could not be read or
// written.
std::optional<std::int64_t> eraseBuyerFromUndoRecords(CustomerDatabase &db, BuyerRows &buyer);

// Takes back (Undo) or puts back (Redo) the change of the undo point `pointId` (on a server, the login's),
// which must be the one the step takes (see undoTarget and redoTarget), in one transaction that waits for the
// write lock like every statement, and marks the point as undone at `time` (or as in place again). Changes
// nothing unless it gives Done: rows changed since the point are never written over.
UndoResult revertUndoPoint(CustomerDatabase &db, std::int64_t pointId, UndoStep step, const std::string &time);

} // namespace kelvane
