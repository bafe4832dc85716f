// "撤销" and "重做": every import, bulk command and deleted order records what it changed (ChangeRecord) under
// an undo point of the undo log kept by the database (UndoLog). The last changes are a stack: "撤销" takes
// back the newest change not yet undone, "重做" puts back the one undone last, and a new change drops what
// could have been put back. On the file the records live in data.vorn alone: the user's backups and other
// files are never read, written or removed.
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

// The menu items, each named in the menu with what it will take back or put back: "撤销：导入订单报表（12-03
// 14:20）", "重做：…".
inline constexpr const char *kUndoItem = "撤销";
inline constexpr const char *kRedoItem = "重做";
inline constexpr const char *kNothingToUndoText = "没有可以撤销的操作：导入或批量修改之后才能撤销。";
inline constexpr const char *kNothingToRedoText =
    "没有可以重做的操作：撤销之后才能重做；撤销之后又做了新的改动，就不能再重做了。";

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

// The questions "撤销" and "重做" ask before they take back or put back `point`: what and when.
std::string undoQuestionText(const UndoPoint &point);
std::string redoQuestionText(const UndoPoint &point);

// One of the two menu items as it is offered now: its text, and why it is greyed when it cannot be used.
struct UndoMenuItem {
    std::string text;
    bool enabled = false;
    std::string reason;
};

struct UndoOffer {
    UndoMenuItem undo; // "撤销：导入订单报表（12-03 14:20）", or "撤销" greyed
    UndoMenuItem redo; // "重做：…", or "重做" greyed
};

// What the two items offer, as the records are now; on a server those of the login. Reads the database: off
// the UI thread.
UndoOffer currentUndoOffer(AppState &state);

// "撤销": asks (否 by default), naming the newest change not yet undone (on a server, the login's own; a
// colleague's change is never taken back), then takes it back in one transaction and refills the list.
// Changes nothing when the user says no, the database is held by another program, rows of the change were
// changed again since, or the server's undo records cannot yet tell whose each change is. True when the
// change was taken back.
bool undoLastChange(AppState &state, Host &host);

// "重做": the same for the change undone last, put back as it was; nothing to put back once a new change
// was made after the undo.
bool redoLastUndo(AppState &state, Host &host);

} // namespace kelvane
