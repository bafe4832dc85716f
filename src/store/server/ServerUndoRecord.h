// The undo records on a server, with the behaviour of the file's (FileUndoRecord): the undo points of the
// last changes in kelvane_undo_point, each naming the login that made it, and per table the rows each
// recorded transaction (a batch) changed, as they were before and after each statement, in
// kelvane_undo_customer and kelvane_undo_order. Triggers on the two tables write them in the same transaction
// as the change itself (their SQL is in ServerSchema), while the transaction names its point and batch in
// the setting kelvane.undo_target; so a committed change always has its record and a change rolled back
// leaves none.
//
// Undoing a point applies each batch's net change per row in reverse, last batch first, as SQLite's
// session extension applies an inverted changeset: a row added is removed only while it is as the change
// left it, a row changed gets back the values of the columns the change changed only while those still
// hold what it wrote, a row removed comes back only while its id is free. Any row that is not as the
// change left it counts as a conflict, and then nothing is undone.
#pragma once

#include "store/backend/UndoRecord.h"

namespace kelvane {

class ServerDatabase;

class ServerUndoRecord : public UndoRecord {
public:
    explicit ServerUndoRecord(ServerDatabase &db) : db_(db) {}

    // The tables and triggers are part of the layout (ServerSchema): nothing to open.
    UndoRecordStatus open() override { return {}; }
    std::filesystem::path file() const override { return {}; }
    // Those of the session's login alone; none while the points name no login.
    std::vector<UndoPoint> points() override;
    // False on a layout made before the points named the login that made them, until its owner connects
    // (ServerSchema adds the column then).
    bool knowsWhoseChanges() override;
    UndoResult revert(std::int64_t pointId, UndoStep step, const std::string &time) override;
    std::optional<std::int64_t> eraseBuyer(BuyerRows &buyer) override;
    std::unique_ptr<ChangeRecorder> recorder(std::string label, std::string time, RecordedChange change) override;

private:
    ServerDatabase &db_;
};

} // namespace kelvane
