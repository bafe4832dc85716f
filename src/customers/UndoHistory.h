// "撤销上次导入": every import and bulk command records what it changed (ChangeRecord) under an undo point
// of the undo log kept by the database (UndoLog); the newest change can be taken back, and an undo taken
// back in turn. On the file the records live in data.vorn alone: the user's backups and other files are
// never read, written or removed.
#pragma once

#include "store/ChangeRecord.h"
#include "store/UndoLog.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace kelvane {

struct AppState;
class Host;

inline constexpr const char *kUndoImportItem = "撤销上次导入";

// Why a change that may store about `changeBytes` must not start with `availableBytes` free on the disk,
// as the user is told; nothing when the disk has room for its record.
std::optional<std::string> recordRoomProblem(std::uintmax_t availableBytes, std::uintmax_t changeBytes);

// The bytes a change of `customers` customers may rewrite: their share of the database file.
std::uintmax_t customersShare(AppState &state, std::size_t customers);

// What the user is told of undo records a newer version of the program wrote, which this one leaves alone.
inline constexpr const char *kNewerRecordText = "撤销记录是较新版本的程序写的，本程序不能使用，也不会改动它。";

// Before an import or a bulk command named `label` (its menu item or button) that may store about
// `changeBytes`: opens the undo log and checks the disk's room for the record. Nothing when the change
// must not start: the disk is too full or the database refuses the record, as it would the change (the
// user is told), or the records are a newer version's and the user would rather not go on without one
// (the question defaults to 否). Otherwise the record to give the command's transactions, one that records
// nothing when the user chose to go on without. `change` says what the command does to the tables (see
// ChangeRecord).
std::optional<ChangeRecord> recordBeforeChange(AppState &state, Host &host, const std::string &label,
                                               std::uintmax_t changeBytes,
                                               ChangeRecord::Change change = ChangeRecord::Change::Any);

// The question "撤销上次导入" asks before it takes back `point`: what is undone and when.
std::string undoQuestionText(const UndoPoint &point);

// "撤销上次导入": asks (否 by default), naming the newest change (on a server, the login's own newest; a
// colleague's change is never taken back), then takes it back in one transaction and refills the list.
// Changes nothing when the user says no, the database is held by another program, rows of the change
// were changed again since, or the server's undo records cannot yet tell whose each change is. True when
// the change was taken back.
bool undoLastImport(AppState &state, Host &host);

} // namespace kelvane
