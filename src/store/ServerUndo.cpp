#include "store/ServerUndo.h"

#include "store/CustomerDatabase.h"
#include "store/Statement.h"
#include "store/backend/RegisterTables.h"

#include <optional>

namespace kelvane::ServerUndo {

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

std::optional<Counts> countChanges(CustomerDatabase &db, const RecordedTable &recorded, const Direction &d,
                                   const SqlParams &batch)
{
    const std::string from = std::string("(c.") + d.from + ").id", to = std::string("(c.") + d.to + ").id";
    Statement count(db, netChanges(recorded) + "SELECT count(*) FILTER (WHERE " + from + " IS NULL AND " + to +
                            " IS NOT NULL), count(*) FILTER (WHERE " + from + " IS NOT NULL AND " + to +
                            " IS NULL), count(*) FILTER (WHERE " + from + " IS NOT NULL AND " + to +
                            " IS NOT NULL AND c.before IS DISTINCT FROM c.after) FROM c");
    if (!count.bind(batch) || count.step() != Statement::Step::Row)
        return std::nullopt;
    return Counts{count.integer(0), count.integer(1), count.integer(2)};
}

// Applies the net change of one table in one direction; conflicts counts the rows it had to leave.
bool applyTable(CustomerDatabase &db, const RecordedTable &recorded, const Direction &d, const SqlParams &batch,
                std::int64_t &conflicts)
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
    conflicts += expected->add - db.changes();
    // Rows that go: only while they are exactly as the change left them.
    if (!db.execute(with + "DELETE FROM " + table + " t USING c WHERE t.id = c.id AND (" + from +
                        ").id IS NOT NULL AND (" + to + ").id IS NULL AND t IS NOT DISTINCT FROM " + from,
                    batch))
        return false;
    conflicts += expected->remove - db.changes();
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
    conflicts += expected->change - db.changes();
    return true;
}

// The points of the session's login: each agent takes back its own changes alone.
constexpr const char *kOwnPoints = "SELECT id, label, time, undone_time FROM kelvane_undo_point WHERE login = "
                                   "session_user ORDER BY id";

std::optional<UndoPoint> newestPoint(CustomerDatabase &db)
{
    Statement query(db, std::string(kOwnPoints) + " DESC LIMIT 1");
    if (query.step() != Statement::Step::Row)
        return std::nullopt;
    return UndoPoint{query.integer(0), query.text(1), query.text(2), query.text(3)};
}

std::optional<std::vector<std::int64_t>> batchesOf(CustomerDatabase &db, std::int64_t point, bool lastFirst)
{
    Statement query(db, std::string("SELECT batch FROM kelvane_undo_customer WHERE point = ? UNION "
                                    "SELECT batch FROM kelvane_undo_order WHERE point = ? ORDER BY batch") +
                            (lastFirst ? " DESC" : ""));
    if (!query.bind({point, point}))
        return std::nullopt;
    std::vector<std::int64_t> batches;
    Statement::Step step = query.step();
    for (; step == Statement::Step::Row; step = query.step())
        batches.push_back(query.integer(0));
    if (step != Statement::Step::Done)
        return std::nullopt;
    return batches;
}

UndoResult failed(CustomerDatabase &db)
{
    return {UndoResult::Outcome::Failed, faultOrOther(db.fault()), 0};
}

} // namespace

bool begin(CustomerDatabase &db, std::int64_t point, std::int64_t batches, Target &target)
{
    Statement inPlace(db, "SELECT 1 FROM kelvane_undo_point WHERE id = ? AND undone_time IS NULL");
    if (point != 0 && inPlace.hasRow({point})) {
        target = {point, batches + 1, false};
    } else {
        Statement next(db, "SELECT nextval('kelvane_undo_point_id')");
        if (next.step() != Statement::Step::Row)
            return false;
        target = {next.integer(0), 1, true};
    }
    return db.execute("SELECT set_config('kelvane.undo_target', ?, true)",
                      {std::to_string(target.point) + ":" + std::to_string(target.batch)});
}

bool save(CustomerDatabase &db, const Target &target, const std::string &label, const std::string &time, bool &recorded)
{
    Statement written(db, "SELECT current_setting('kelvane.undo_recorded', true)");
    if (written.step() != Statement::Step::Row)
        return false;
    recorded = written.text(0) == std::to_string(target.point) + ":" + std::to_string(target.batch);
    if (!recorded || !target.newPoint)
        return true;
    if (!db.execute("INSERT INTO kelvane_undo_point (id, label, time) VALUES (?, ?, ?)", {target.point, label, time}))
        return false;
    // Only the newest points of each login stay (of all, on a layout whose points name no login); the
    // records of older ones go with them.
    const SqlParams kept = {std::int64_t{kUndoPointsKept}};
    const std::string older = std::string("(SELECT id FROM kelvane_undo_point ") +
                              (recordsLogins(db) ? "WHERE login = session_user " : "") + "ORDER BY id DESC OFFSET ?)";
    return db.execute("DELETE FROM kelvane_undo_customer WHERE point IN " + older, kept) &&
           db.execute("DELETE FROM kelvane_undo_order WHERE point IN " + older, kept) &&
           db.execute("DELETE FROM kelvane_undo_point WHERE id IN " + older, kept);
}

bool recordsLogins(CustomerDatabase &db)
{
    Statement column(db, "SELECT 1 FROM pg_attribute WHERE attrelid = to_regclass('kelvane_undo_point') AND "
                         "attname = 'login' AND NOT attisdropped");
    return column.step() == Statement::Step::Row;
}

std::vector<UndoPoint> listPoints(CustomerDatabase &db)
{
    std::vector<UndoPoint> points;
    if (!recordsLogins(db))
        return points;
    Statement query(db, kOwnPoints);
    while (query.step() == Statement::Step::Row)
        points.push_back({query.integer(0), query.text(1), query.text(2), query.text(3)});
    return points;
}

UndoResult revertNewest(CustomerDatabase &db, std::int64_t pointId, const std::string &time)
{
    if (!recordsLogins(db))
        return {UndoResult::Outcome::Changed, DatabaseFault::None, 0};
    Transaction transaction(db, nullptr, Transaction::Start::Immediate);
    if (!transaction.active())
        return {UndoResult::Outcome::Failed, transaction.fault(), 0};
    // Another program's undo of the same point waits here until this one has committed, and then finds
    // the point changed.
    Statement lock(db, "SELECT 1 FROM kelvane_undo_point WHERE id = ? FOR UPDATE");
    if (!lock.bind({pointId}) || lock.step() == Statement::Step::Error)
        return failed(db);
    const std::optional<UndoPoint> newest = newestPoint(db);
    if (!newest || newest->id != pointId)
        return {UndoResult::Outcome::Changed, DatabaseFault::None, 0};
    // Undone last batch first; done again first batch first.
    const bool redo = !newest->undoneTime.empty();
    const auto batches = batchesOf(db, pointId, !redo);
    if (!batches)
        return failed(db);
    const Direction direction = redo ? Direction{"before", "after"} : Direction{"after", "before"};
    std::int64_t conflicts = 0;
    for (const std::int64_t batch : *batches) {
        for (const RecordedTable &recorded : kTables) {
            if (!applyTable(db, recorded, direction, {pointId, batch}, conflicts))
                return failed(db);
        }
    }
    if (conflicts > 0)
        return {UndoResult::Outcome::Conflicts, DatabaseFault::None, conflicts};
    const SqlValue undoneTime = redo ? SqlValue(nullptr) : SqlValue(time);
    if (!db.execute("UPDATE kelvane_undo_point SET undone_time = ? WHERE id = ?", {undoneTime, pointId}))
        return failed(db);
    if (!transaction.commit())
        return {UndoResult::Outcome::Failed, transaction.fault(), 0};
    return {UndoResult::Outcome::Done, DatabaseFault::None, 0};
}

} // namespace kelvane::ServerUndo
