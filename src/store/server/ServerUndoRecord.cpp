#include "store/server/ServerUndoRecord.h"

#include "store/backend/RegisterTables.h"
#include "store/server/ServerDatabase.h"
#include "store/server/ServerSchema.h"
#include "store/server/ServerStatement.h"

#include <algorithm>
#include <optional>

namespace kelvane {

namespace {

constexpr RecordedTable kTables[] = {{kCustomerTable, "kelvane_undo_customer"}, {kOrderTable, "kelvane_undo_order"}};

// Each row's net change over the batch: as it was before the batch's first statement that changed it
// ("before") and after its last ("after"); a row that did not exist on one side has a NULL id there. Every
// statement on the records names the login, besides the server's own rule (ServerSchema): a superuser is above
// that rule, and rows another login put under this login's point are not this login's change.
std::string netChanges(const RecordedTable &recorded)
{
    return std::string("WITH c AS (SELECT DISTINCT ON (id) id, first_value(old_row) OVER w AS before, "
                       "last_value(new_row) OVER w AS after FROM ") +
           recorded.record +
           " WHERE point = ? AND batch = ? AND login = session_user WINDOW w AS (PARTITION BY id ORDER BY step ROWS "
           "BETWEEN UNBOUNDED "
           "PRECEDING AND UNBOUNDED FOLLOWING)) ";
}

struct Direction {
    const char *from; // how the rows must be now
    const char *to;   // how they are to be
};

// The rows to add, to remove and to change, and how many each statement must touch.
struct Counts {
    std::int64_t add = 0, remove = 0, change = 0;
};

std::optional<Counts> countChanges(ServerDatabase &db, const RecordedTable &recorded, const Direction &d,
                                   const SqlParams &batch)
{
    const std::string from = std::string("(c.") + d.from + ").id", to = std::string("(c.") + d.to + ").id";
    ServerStatement count(db, netChanges(recorded) + "SELECT count(*) FILTER (WHERE " + from + " IS NULL AND " + to +
                                  " IS NOT NULL), count(*) FILTER (WHERE " + from + " IS NOT NULL AND " + to +
                                  " IS NULL), count(*) FILTER (WHERE " + from + " IS NOT NULL AND " + to +
                                  " IS NOT NULL AND c.before IS DISTINCT FROM c.after) FROM c");
    if (!count.bindValues(batch, true) || count.step() != StepResult::Row)
        return std::nullopt;
    return Counts{count.integer(0), count.integer(1), count.integer(2)};
}

// The rows that stood in the way of an undo or a redo.
struct Conflicts {
    std::int64_t changed = 0;   // changed or removed since
    std::int64_t idsTaken = 0;  // to be put back where a row added since holds the id
    std::int64_t keysTaken = 0; // to be put back where another row holds its account or order number by now
};

// Applies the net change of one table in one direction; conflicts counts the rows it had to leave.
bool applyTable(ServerDatabase &db, const RecordedTable &recorded, const Direction &d, const SqlParams &batch,
                Conflicts &conflicts)
{
    const auto expected = countChanges(db, recorded, d, batch);
    if (!expected)
        return false;
    const std::string from = std::string("c.") + d.from, to = std::string("c.") + d.to;
    const std::string with = netChanges(recorded);
    const std::string table = recorded.table.name;
    // Rows that come into being: only where their id is free, and never as a second row of an account or
    // an order number that another row holds by now (its key is held once, see ServerSchema).
    const std::string comingBack = " FROM c WHERE (" + from + ").id IS NULL AND (" + to +
                                   ").id IS NOT NULL AND NOT EXISTS (SELECT 1 FROM " + table + " t WHERE t.id = c.id)";
    const std::string keyTaken = "EXISTS (SELECT 1 FROM " + table + " t WHERE t." + recorded.table.key +
                                 " IS NOT DISTINCT FROM (" + to + ")." + recorded.table.key + ")";
    ServerStatement taken(db, with + "SELECT count(*)" + comingBack + " AND " + keyTaken);
    if (!taken.bindValues(batch, true) || taken.step() != StepResult::Row)
        return false;
    conflicts.keysTaken += taken.integer(0);
    if (!db.execute(with + "INSERT INTO " + table + " SELECT (" + to + ").*" + comingBack + " AND NOT " + keyTaken,
                    batch))
        return false;
    conflicts.idsTaken += expected->add - taken.integer(0) - db.changes();
    // Rows that go: only while they are exactly as the change left them.
    if (!db.execute(with + "DELETE FROM " + table + " t USING c WHERE t.id = c.id AND (" + from +
                        ").id IS NOT NULL AND (" + to + ").id IS NULL AND t IS NOT DISTINCT FROM " + from,
                    batch))
        return false;
    conflicts.changed += expected->remove - db.changes();
    // Rows changed: the columns the change changed, only while each still holds what it wrote.
    std::string set, unchanged;
    for (const char *const *column = recorded.table.columns; column < std::end(recorded.table.columns) && *column;
         ++column) {
        const std::string c = *column;
        const std::string differs = "(" + from + ")." + c + " IS DISTINCT FROM (" + to + ")." + c;
        set += (set.empty() ? "" : ", ") + c + " = CASE WHEN " + differs + " THEN (" + to + ")." + c + " ELSE t." + c +
               " END";
        unchanged += " AND (NOT (" + differs + ") OR t." + c + " IS NOT DISTINCT FROM (" + from + ")." + c + ")";
    }
    if (!db.execute(with + "UPDATE " + table + " t SET " + set + " FROM c WHERE t.id = c.id AND (" + from +
                        ").id IS NOT NULL AND (" + to + ").id IS NOT NULL AND c.before IS DISTINCT FROM c.after" +
                        unchanged,
                    batch))
        return false;
    conflicts.changed += expected->change - db.changes();
    return true;
}

// The points of the session's login: each agent takes back its own changes alone.
constexpr const char *kOwnPoints = "SELECT id, label, time, undone_time FROM kelvane_undo_point WHERE login = "
                                   "session_user ORDER BY id";

// Removes the login's points that the condition selects, with their records.
bool dropOwnPoints(ServerDatabase &db, const std::string &condition, const SqlParams &params = {})
{
    const std::string points = "(SELECT id FROM kelvane_undo_point WHERE login = session_user AND " + condition + ")";
    return db.execute("DELETE FROM kelvane_undo_customer WHERE point IN " + points, params) &&
           db.execute("DELETE FROM kelvane_undo_order WHERE point IN " + points, params) &&
           db.execute("DELETE FROM kelvane_undo_point WHERE id IN " + points, params);
}

// The login's undone points, which a new change drops; and those older than a point of it in place, which
// nothing can put back (an earlier version kept them).
constexpr const char *kUndone = "undone_time IS NOT NULL";
constexpr const char *kUnredoable = "undone_time IS NOT NULL AND id < (SELECT max(id) FROM kelvane_undo_point "
                                    "WHERE login = session_user AND undone_time IS NULL)";

std::optional<std::vector<std::int64_t>> batchesOf(ServerDatabase &db, std::int64_t point, bool lastFirst)
{
    ServerStatement query(db, std::string("SELECT batch FROM kelvane_undo_customer WHERE point = ? AND login = "
                                          "session_user UNION SELECT batch FROM kelvane_undo_order WHERE point = ? "
                                          "AND login = session_user ORDER BY batch") +
                                  (lastFirst ? " DESC" : ""));
    if (!query.bindValues({point, point}, true))
        return std::nullopt;
    std::vector<std::int64_t> batches;
    StepResult step = query.step();
    for (; step == StepResult::Row; step = query.step())
        batches.push_back(query.integer(0));
    if (step != StepResult::Done)
        return std::nullopt;
    return batches;
}

UndoResult failed(ServerDatabase &db)
{
    return UndoResult::of(UndoResult::Outcome::Failed, faultOrOther(db.fault()));
}

// Where a transaction's changes are recorded: under which point, as which batch.
struct Target {
    std::int64_t point = 0;
    std::int64_t batch = 0;
    bool newPoint = false; // the point is made when the batch records anything
};

// Whether the server holds each login to its own records: until the owner of a register of an earlier
// version has connected, a login might find another's forged records under its points, so nobody undoes.
bool recordsOwned(ServerDatabase &db)
{
    ServerStatement owned(db, std::string("SELECT ") + kUndoRecordsOwnedQuery);
    return owned.step() == StepResult::Row && owned.integer(0) != 0;
}

class ServerChangeRecorder : public ChangeRecorder {
public:
    ServerChangeRecorder(ServerDatabase &db, std::string label, std::string time)
        : db_(db), label_(std::move(label)), time_(std::move(time))
    {
    }

    // Right after BEGIN: the target after the command's point (none yet at first) and its batches, set for
    // the triggers.
    bool begin() override
    {
        pointAtBegin_ = point_;
        batchesAtBegin_ = batches_;
        ServerStatement inPlace(db_, "SELECT 1 FROM kelvane_undo_point WHERE id = ? AND undone_time IS NULL");
        if (point_ != 0 && inPlace.hasRow({point_})) {
            target_ = {point_, batches_ + 1, false};
        } else {
            ServerStatement next(db_, "SELECT nextval('kelvane_undo_point_id')");
            if (next.step() != StepResult::Row)
                return false;
            target_ = {next.integer(0), 1, true};
        }
        return db_.execute("SELECT set_config('kelvane.undo_target', ?, true)",
                           {std::to_string(target_.point) + ":" + std::to_string(target_.batch)});
    }

    // Just before COMMIT: makes the point of a batch that recorded rows, under the session's login (and drops
    // the records of the login's points beyond its newest kUndoPointsKept).
    bool save() override
    {
        ServerStatement written(db_, "SELECT current_setting('kelvane.undo_recorded', true)");
        if (written.step() != StepResult::Row)
            return false;
        const bool recorded = written.text(0) == std::to_string(target_.point) + ":" + std::to_string(target_.batch);
        if (!recorded)
            return true;
        if (target_.newPoint && !addPoint())
            return false;
        point_ = target_.point;
        batches_ = target_.batch;
        return true;
    }

    // The triggers write every row as the statement changes it: nothing is held until the commit.
    bool saveSoFar() override { return true; }

    void end(bool committed) override
    {
        if (!committed) {
            point_ = pointAtBegin_;
            batches_ = batchesAtBegin_;
        }
    }

private:
    bool addPoint()
    {
        // A change after an undo: what was undone can no longer be put back over it.
        if ((recordsOwned(db_) && !dropOwnPoints(db_, kUndone)) ||
            !db_.execute("INSERT INTO kelvane_undo_point (id, label, time) VALUES (?, ?, ?)",
                         {target_.point, label_, time_}))
            return false;
        // Only the newest points of each login stay; the records of older ones go with them.
        const SqlParams kept = {std::int64_t{kUndoPointsKept}};
        if (!recordsOwned(db_))
            return pruneEarlierLayout(kept);
        const std::string older =
            "login = session_user AND point IN (SELECT id FROM kelvane_undo_point WHERE login = session_user "
            "ORDER BY id DESC OFFSET ?)";
        return db_.execute("DELETE FROM kelvane_undo_customer WHERE " + older, kept) &&
               db_.execute("DELETE FROM kelvane_undo_order WHERE " + older, kept) &&
               db_.execute("DELETE FROM kelvane_undo_point WHERE login = session_user AND id IN (SELECT id FROM "
                           "kelvane_undo_point WHERE login = session_user ORDER BY id DESC OFFSET ?)",
                           kept);
    }

    // On a register of an earlier version, until its owner connects: its records name no login, and its
    // points the login, if at all, as a default of the column.
    bool pruneEarlierLayout(const SqlParams &kept)
    {
        ServerStatement column(db_, "SELECT 1 FROM pg_attribute WHERE attrelid = to_regclass('kelvane_undo_point') "
                                    "AND attname = 'login' AND NOT attisdropped");
        const bool named = column.step() == StepResult::Row;
        const std::string older = std::string("(SELECT id FROM kelvane_undo_point ") +
                                  (named ? "WHERE login = session_user " : "") + "ORDER BY id DESC OFFSET ?)";
        return db_.execute("DELETE FROM kelvane_undo_customer WHERE point IN " + older, kept) &&
               db_.execute("DELETE FROM kelvane_undo_order WHERE point IN " + older, kept) &&
               db_.execute("DELETE FROM kelvane_undo_point WHERE id IN " + older, kept);
    }

    ServerDatabase &db_;
    std::string label_;
    std::string time_;
    std::int64_t point_ = 0;   // the undo point, once made
    std::int64_t batches_ = 0; // the transactions recorded under it
    std::int64_t pointAtBegin_ = 0, batchesAtBegin_ = 0;
    Target target_; // where the open transaction records
};

} // namespace

bool ServerUndoRecord::knowsWhoseChanges()
{
    return recordsOwned(db_);
}

std::vector<UndoPoint> ServerUndoRecord::points()
{
    std::vector<UndoPoint> points;
    if (!recordsOwned(db_))
        return points;
    ServerStatement query(db_, kOwnPoints);
    while (query.step() == StepResult::Row)
        points.push_back({query.integer(0), query.text(1), query.text(2), query.text(3)});
    return points;
}

UndoResult ServerUndoRecord::revert(std::int64_t pointId, UndoStep step, const std::string &time)
{
    if (!recordsOwned(db_))
        return UndoResult::of(UndoResult::Outcome::Changed);
    // Another program of the login taking back or putting back a change waits here until this one has
    // committed, and then finds the points changed.
    ServerStatement lock(db_, "SELECT 1 FROM kelvane_undo_point WHERE login = session_user FOR UPDATE");
    if (lock.step() == StepResult::Error || !dropOwnPoints(db_, kUnredoable))
        return failed(db_);
    const std::vector<UndoPoint> all = points();
    const std::optional<UndoPoint> target = step == UndoStep::Undo ? undoTarget(all) : redoTarget(all);
    if (!target || target->id != pointId)
        return UndoResult::of(UndoResult::Outcome::Changed);
    // Undone last batch first; done again first batch first.
    const bool redo = step == UndoStep::Redo;
    const auto batches = batchesOf(db_, pointId, !redo);
    if (!batches)
        return failed(db_);
    const Direction direction = redo ? Direction{"before", "after"} : Direction{"after", "before"};
    Conflicts conflicts;
    for (const std::int64_t batch : *batches) {
        for (const RecordedTable &recorded : kTables) {
            if (!applyTable(db_, recorded, direction, {pointId, batch}, conflicts))
                return failed(db_);
        }
    }
    if (conflicts.changed > 0 || conflicts.idsTaken > 0) {
        UndoResult refused = UndoResult::of(UndoResult::Outcome::Conflicts);
        refused.conflicts = conflicts.changed;
        refused.idsTaken = conflicts.idsTaken;
        return refused;
    }
    if (conflicts.keysTaken > 0) {
        UndoResult refused = UndoResult::of(UndoResult::Outcome::KeysTaken);
        refused.keysTaken = conflicts.keysTaken;
        return refused;
    }
    const SqlValue undoneTime = redo ? SqlValue(nullptr) : SqlValue(time);
    if (!db_.execute("UPDATE kelvane_undo_point SET undone_time = ? WHERE id = ? AND login = session_user",
                     {undoneTime, pointId}))
        return failed(db_);
    return UndoResult::of(UndoResult::Outcome::Done);
}

std::optional<std::int64_t> ServerUndoRecord::eraseBuyer(BuyerRows &buyer)
{
    // Every login's records, through the layout's function with the owner's rights (see ServerSchema): the
    // server holds an agent to its own records otherwise.
    ServerStatement erase(db_, "SELECT kelvane_erase_buyer_records(?, CAST(? AS bigint[]), CAST(? AS bigint[]))");
    if (!erase.bindValues({buyer.account, db_.idListValue(buyer.customerIds), db_.idListValue(buyer.orderIds)}, true) ||
        erase.step() != StepResult::Row)
        return std::nullopt;
    return erase.integer(0);
}

std::unique_ptr<ChangeRecorder> ServerUndoRecord::recorder(std::string label, std::string time, RecordedChange)
{
    // The triggers record whole rows whatever the change.
    return std::make_unique<ServerChangeRecorder>(db_, std::move(label), std::move(time));
}

} // namespace kelvane
