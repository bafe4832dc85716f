#include "store/server/ServerUndoRecord.h"

#include "store/backend/RegisterTables.h"
#include "store/server/ServerDatabase.h"
#include "store/server/ServerStatement.h"

#include <algorithm>
#include <optional>

namespace kelvane {

namespace {

constexpr RecordedTable kTables[] = {{kCustomerTable, "kelvane_undo_customer"}, {kOrderTable, "kelvane_undo_order"}};

// Each row's net change over the batch: as it was before the batch's first statement that changed it
// ("before") and after its last ("after"); a row that did not exist on one side has a NULL id there.
std::string netChanges(const RecordedTable &recorded)
{
    return std::string("WITH c AS (SELECT DISTINCT ON (id) id, first_value(old_row) OVER w AS before, "
                       "last_value(new_row) OVER w AS after FROM ") +
           recorded.record +
           " WHERE point = ? AND batch = ? WINDOW w AS (PARTITION BY id ORDER BY step ROWS BETWEEN UNBOUNDED "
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
    std::int64_t changed = 0;  // changed or removed since
    std::int64_t idsTaken = 0; // to be put back where a row added since holds the id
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
    // Rows that come into being: only where their id is free.
    if (!db.execute(with + "INSERT INTO " + table + " SELECT (" + to + ").* FROM c WHERE (" + from +
                        ").id IS NULL AND (" + to + ").id IS NOT NULL AND NOT EXISTS (SELECT 1 FROM " + table +
                        " t WHERE t.id = c.id)",
                    batch))
        return false;
    conflicts.idsTaken += expected->add - db.changes();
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
    ServerStatement query(db, std::string("SELECT batch FROM kelvane_undo_customer WHERE point = ? UNION "
                                          "SELECT batch FROM kelvane_undo_order WHERE point = ? ORDER BY batch") +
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

bool recordsLogins(ServerDatabase &db)
{
    ServerStatement column(db, "SELECT 1 FROM pg_attribute WHERE attrelid = to_regclass('kelvane_undo_point') AND "
                               "attname = 'login' AND NOT attisdropped");
    return column.step() == StepResult::Row;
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
        if ((recordsLogins(db_) && !dropOwnPoints(db_, kUndone)) ||
            !db_.execute("INSERT INTO kelvane_undo_point (id, label, time) VALUES (?, ?, ?)",
                         {target_.point, label_, time_}))
            return false;
        // Only the newest points of each login stay (of all, on a layout whose points name no login); the
        // records of older ones go with them.
        const SqlParams kept = {std::int64_t{kUndoPointsKept}};
        const std::string older = std::string("(SELECT id FROM kelvane_undo_point ") +
                                  (recordsLogins(db_) ? "WHERE login = session_user " : "") +
                                  "ORDER BY id DESC OFFSET ?)";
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
    return recordsLogins(db_);
}

std::vector<UndoPoint> ServerUndoRecord::points()
{
    std::vector<UndoPoint> points;
    if (!recordsLogins(db_))
        return points;
    ServerStatement query(db_, kOwnPoints);
    while (query.step() == StepResult::Row)
        points.push_back({query.integer(0), query.text(1), query.text(2), query.text(3)});
    return points;
}

UndoResult ServerUndoRecord::revert(std::int64_t pointId, UndoStep step, const std::string &time)
{
    if (!recordsLogins(db_))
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
    const SqlValue undoneTime = redo ? SqlValue(nullptr) : SqlValue(time);
    if (!db_.execute("UPDATE kelvane_undo_point SET undone_time = ? WHERE id = ?", {undoneTime, pointId}))
        return failed(db_);
    return UndoResult::of(UndoResult::Outcome::Done);
}

std::optional<std::int64_t> ServerUndoRecord::eraseBuyer(BuyerRows &buyer)
{
    std::vector<std::int64_t> points;
    std::int64_t removed = 0;
    for (const RecordedTable &recorded : kTables) {
        std::vector<std::int64_t> &ids = &recorded.table == &kCustomerTable ? buyer.customerIds : buyer.orderIds;
        const std::string table = recorded.record;
        // Each recorded row is whole: the account is in it whatever the change changed.
        ServerStatement named(db_, "SELECT DISTINCT id FROM " + table +
                                       " WHERE ? <> '' AND ((old_row).ww = ? OR (new_row).ww = ?)");
        if (!named.bindValues({buyer.account, buyer.account, buyer.account}, true))
            return std::nullopt;
        StepResult step = named.step();
        for (; step == StepResult::Row; step = named.step())
            ids.push_back(named.integer(0));
        if (step != StepResult::Done)
            return std::nullopt;
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        const std::string rows =
            " FROM " + table + " WHERE id IN (SELECT listed_id FROM " + db_.idListTable("ids") + ")";
        ServerStatement touched(db_, "SELECT DISTINCT point" + rows);
        if (!touched.bindValues({db_.idListValue(ids)}, true))
            return std::nullopt;
        for (step = touched.step(); step == StepResult::Row; step = touched.step())
            points.push_back(touched.integer(0));
        if (step != StepResult::Done || !db_.execute("DELETE" + rows, {db_.idListValue(ids)}))
            return std::nullopt;
        removed += db_.changes();
    }
    // A point left with no row has nothing to take back.
    if (!points.empty() &&
        !db_.execute("DELETE FROM kelvane_undo_point p WHERE p.id IN (SELECT listed_id FROM " + db_.idListTable("ids") +
                         ") AND NOT EXISTS (SELECT 1 FROM kelvane_undo_customer c WHERE c.point = p.id) AND NOT EXISTS "
                         "(SELECT 1 FROM kelvane_undo_order o WHERE o.point = p.id)",
                     {db_.idListValue(points)}))
        return std::nullopt;
    return removed;
}

std::unique_ptr<ChangeRecorder> ServerUndoRecord::recorder(std::string label, std::string time, RecordedChange)
{
    // The triggers record whole rows whatever the change.
    return std::make_unique<ServerChangeRecorder>(db_, std::move(label), std::move(time));
}

} // namespace kelvane
