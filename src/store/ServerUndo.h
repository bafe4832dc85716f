// The undo records on a server, with the behaviour of the file's (UndoLog, ChangeRecord): the undo points
// of the last changes in kelvane_undo_point, and per table the rows each recorded transaction (a batch)
// changed, as they were before and after each statement, in kelvane_undo_customer and kelvane_undo_order.
// Triggers on the two tables write them in the same transaction as the change itself (see ServerSchema),
// so a committed change always has its record and a change rolled back leaves none.
//
// Undoing a point applies each batch's net change per row in reverse, last batch first, as SQLite's
// session extension applies an inverted changeset: a row added is removed only while it is as the change
// left it, a row changed gets back the values of the columns the change changed only while those still
// hold what it wrote, a row removed comes back only while its id is free. Any row that is not as the
// change left it counts as a conflict, and then nothing is undone.
#pragma once

#include "store/UndoLog.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kelvane::ServerUndo {

// Where a transaction's changes are recorded: under which point, as which batch.
struct Target {
    std::int64_t point = 0;
    std::int64_t batch = 0;
    bool newPoint = false; // the point is made when the batch records anything
};

// Right after BEGIN: the target after `point` (0 for none yet) with its `batches`, set for the triggers.
bool begin(CustomerDatabase &db, std::int64_t point, std::int64_t batches, Target &target);

// Just before COMMIT: makes the point of a batch that recorded rows, under the session's login (and drops
// the records of the login's points beyond its newest kUndoPointsKept). `recorded` tells whether the
// batch recorded anything.
bool save(CustomerDatabase &db, const Target &target, const std::string &label, const std::string &time,
          bool &recorded);

// Whether the undo points name the login that made them: false on a layout made before they did, until
// its owner connects (ServerSchema adds the column then).
bool recordsLogins(CustomerDatabase &db);

// The points of the session's login, oldest first; none while the points name no login.
std::vector<UndoPoint> listPoints(CustomerDatabase &db);

// Takes back (or does again) the newest point of the session's login, which must be `pointId`.
UndoResult revertNewest(CustomerDatabase &db, std::int64_t pointId, const std::string &time);

} // namespace kelvane::ServerUndo
