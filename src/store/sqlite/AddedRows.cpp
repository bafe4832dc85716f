/*
 * Records the rows a transaction added to the tables in FileSchema::kAddedRowTables and later
 * takes them away or brings them back, all by SQL. readStart notes the highest ids before the rows
 * go in, and copy then takes the rows above them into the record tables under a point and a batch.
 * apply compares that copy with the live tables; it leaves the record in place, so undo and redo
 * can follow each other. No function here opens a transaction, and each stops at the first failed
 * statement, so the caller must hold one and roll back on false.
 */
#include "store/sqlite/AddedRows.h"

#include "store/sqlite/FileDatabase.h"
#include "store/sqlite/FileSchema.h"
#include "store/sqlite/FileStatement.h"

#include <string>

namespace kelvane::AddedRows {

namespace {

// The column names end at the first null pointer or at the end of the array, so a table with fewer
// columns leaves the rest null. While the text is empty no separator goes in: names a and b with
// ", " become "a, b".
template <typename Each> std::string joined(const RecordedTable &recorded, const char *separator, Each each)
{
    std::string text;
    for (const char *column : recorded.table.columns) {
        if (!column)
            break;
        text += (text.empty() ? "" : separator) + each(std::string(column));
    }
    return text;
}

std::string columnList(const RecordedTable &recorded, const char *prefix = "")
{
    return joined(recorded, ", ", [prefix](const std::string &column) { return prefix + column; });
}

// The table is told by its address, not its name, so an entry must refer to kCustomerTable itself;
// a copy of it would get the last order id.
std::int64_t lastIdOf(const RecordedTable &recorded, const Start &start)
{
    return &recorded.table == &kCustomerTable ? start.lastCustomer : start.lastOrder;
}

// The query must give one row with the number in its first column. `result` keeps its old value
// when this fails.
bool count(FileDatabase &db, const std::string &sql, const SqlParams &params, std::int64_t &result)
{
    FileStatement query(db.handle(), sql);
    if (!query.bindValues(params, true) || query.step() != StepResult::Row)
        return false;
    result = query.integer(0);
    return true;
}

// Runs `sql`, which changes the table's rows of the point where it can (the point is its one parameter), and
// counts each recorded row it left in `conflicts`.
bool changeEachRow(FileDatabase &db, const std::string &record, std::int64_t point, const std::string &sql,
                   std::int64_t &conflicts)
{
    std::int64_t expected = 0;
    if (!count(db, "SELECT count(*) FROM " + record + " WHERE point=?", {point}, expected) || !db.execute(sql, {point}))
        return false;
    // Rows the statement passed over are the difference: with 10 recorded and 8 changed, 2
    // conflicts are added. changes() tells of the latest changing statement, so it is read before
    // another one runs.
    conflicts += expected - db.changes();
    return true;
}

// Takes away the rows of the point that are still exactly as it added them.
bool remove(FileDatabase &db, const RecordedTable &recorded, std::int64_t point, std::int64_t &conflicts)
{
    const std::string table = std::string("main.") + recorded.table.name, record = recorded.record;
    // IS also matches NULL with NULL, where = would give NULL and leave an unchanged row with an
    // empty column standing as a conflict.
    const std::string unchanged =
        joined(recorded, " AND ", [](const std::string &column) { return "t." + column + " IS a." + column; });
    // A recorded row that is already gone from the table finds no partner in the join, so it
    // counts as a conflict just like an edited one.
    return changeEachRow(db, record, point,
                         "DELETE FROM " + table + " WHERE id IN (SELECT a.id FROM " + record + " a JOIN " + table +
                             " t ON t.id = a.id WHERE a.point=? AND " + unchanged + ")",
                         conflicts);
}

// Adds the rows of the point back where their ids are free; a row whose account or order number another row
// holds by now stays out, counted in keysTaken, as a second row of it would be.
bool restore(FileDatabase &db, const RecordedTable &recorded, std::int64_t point, std::int64_t &conflicts,
             std::int64_t &keysTaken)
{
    const std::string table = std::string("main.") + recorded.table.name, record = recorded.record;
    // The count and the insert below share this condition, so both speak of the same rows: those
    // of the point whose id is free. A row whose id is in use is a conflict whatever its key.
    const std::string comingBack =
        " FROM " + record + " a WHERE a.point=? AND NOT EXISTS (SELECT 1 FROM " + table + " t WHERE t.id = a.id)";
    const std::string key = recorded.table.key;
    const std::string keyTaken = "EXISTS (SELECT 1 FROM " + table + " t WHERE t." + key + " IS a." + key + ")";
    std::int64_t taken = 0;
    if (!count(db, "SELECT count(*)" + comingBack + " AND " + keyTaken, {point}, taken))
        return false;
    keysTaken += taken;
    // changeEachRow counts every row left out, those with a taken key too, so they are subtracted
    // beforehand. With 5 recorded, 1 id in use and 1 key taken, conflicts goes down by 1, 3 rows
    // are inserted, and 5 - 3 = 2 is added: 1 conflict and 1 key taken.
    conflicts -= taken;
    return changeEachRow(db, record, point,
                         "INSERT INTO " + table + " (id, " + columnList(recorded) + ") SELECT a.id, " +
                             columnList(recorded, "a.") + comingBack + " AND NOT " + keyTaken + " ORDER BY a.id",
                         conflicts);
}

} // namespace

bool readStart(FileDatabase &db, Start &start)
{
    // max(id) of an empty table is NULL; coalesce makes it 0, so that every positive id counts as
    // added.
    FileStatement last(db.handle(), "SELECT (SELECT coalesce(max(id), 0) FROM main.main_vexa), "
                                    "(SELECT coalesce(max(id), 0) FROM main.vexa_com)");
    if (last.step() != StepResult::Row)
        return false;
    start = {last.integer(0), last.integer(1)};
    return true;
}

bool anyAdded(FileDatabase &db, const Start &start, bool &added)
{
    FileStatement after(db.handle(), "SELECT EXISTS (SELECT 1 FROM main.main_vexa WHERE id > ?) OR "
                                     "EXISTS (SELECT 1 FROM main.vexa_com WHERE id > ?)");
    if (!after.bindValues({start.lastCustomer, start.lastOrder}, true) || after.step() != StepResult::Row)
        return false;
    added = after.integer(0) != 0;
    return true;
}

// The rows are copied as they stand now. This must come after the last change the transaction
// makes to them, or remove would later find them different and count conflicts.
bool copy(FileDatabase &db, const Start &start, std::int64_t point, std::int64_t batch)
{
    for (const RecordedTable &recorded : FileSchema::kAddedRowTables) {
        if (!db.execute(std::string("INSERT INTO ") + recorded.record + " (point, batch, id, " + columnList(recorded) +
                            ") SELECT ?, ?, id, " + columnList(recorded) + " FROM main." + recorded.table.name +
                            " WHERE id > ? ORDER BY id",
                        {point, batch, lastIdOf(recorded, start)}))
            return false;
    }
    return true;
}

// `points` becomes part of the SQL text, so its placeholders must match `params`; the same values
// are bound anew for each table.
bool drop(FileDatabase &db, const std::string &points, const SqlParams &params)
{
    for (const RecordedTable &recorded : FileSchema::kAddedRowTables) {
        if (!db.execute(std::string("DELETE FROM ") + recorded.record + " WHERE point IN " + points, params))
            return false;
    }
    return true;
}

// Both counters are added to across the tables, so the caller sets them to zero first. Conflicts
// do not stop the work: the other rows are still changed, and only a failed statement gives false.
bool apply(FileDatabase &db, std::int64_t point, bool redo, std::int64_t &conflicts, std::int64_t &keysTaken)
{
    for (const RecordedTable &recorded : FileSchema::kAddedRowTables) {
        if (!(redo ? restore(db, recorded, point, conflicts, keysTaken) : remove(db, recorded, point, conflicts)))
            return false;
    }
    return true;
}

bool findRowsOf(FileDatabase &db, const std::string &account, std::vector<std::int64_t> &customerIds,
                std::vector<std::int64_t> &orderIds)
{
    // Without this an empty account would match recorded rows whose account is empty, which belong
    // to no one buyer.
    if (account.empty())
        return true;
    for (const RecordedTable &recorded : FileSchema::kAddedRowTables) {
        std::vector<std::int64_t> &ids = &recorded.table == &kCustomerTable ? customerIds : orderIds;
        // DISTINCT gives an id once per table even when several points recorded it; ids already in
        // the list are not checked.
        FileStatement query(db.handle(), std::string("SELECT DISTINCT id FROM ") + recorded.record + " WHERE ww = ?");
        if (!query.bindValues({account}, true))
            return false;
        StepResult step = query.step();
        for (; step == StepResult::Row; step = query.step())
            ids.push_back(query.integer(0));
        // The loop ends on an error as well as on the last row, and only Done means the list is
        // complete.
        if (step != StepResult::Done)
            return false;
    }
    return true;
}

// The ids reach copies of a row that carry another account or none, which a search by account
// alone would miss. A point with rows in both tables is added to `points` twice.
bool eraseRowsOf(FileDatabase &db, const std::string &account, const std::vector<std::int64_t> &customerIds,
                 const std::vector<std::int64_t> &orderIds, std::int64_t &removed, std::vector<std::int64_t> &points)
{
    for (const RecordedTable &recorded : FileSchema::kAddedRowTables) {
        const std::vector<std::int64_t> &ids = &recorded.table == &kCustomerTable ? customerIds : orderIds;
        // The second test switches the account match off when the account is empty, leaving the
        // ids alone to select rows. The three placeholders take the account twice, then the id
        // list as one JSON text, such as [4,9].
        const std::string rows = std::string(" FROM ") + recorded.record + " WHERE (ww = ? AND ? <> '') OR id IN " +
                                 "(SELECT listed_id FROM " + db.idListTable("ids") + ")";
        const SqlParams values = {account, account, db.idListValue(ids)};
        // The points are read before the delete, since afterwards nothing would tell which of them
        // had held the rows.
        FileStatement touched(db.handle(), "SELECT DISTINCT point" + rows);
        if (!touched.bindValues(values, true))
            return false;
        StepResult step = touched.step();
        for (; step == StepResult::Row; step = touched.step())
            points.push_back(touched.integer(0));
        if (step != StepResult::Done || !db.execute("DELETE" + rows, values))
            return false;
        removed += db.changes();
    }
    return true;
}

// The point is bound twice, once for each table; a row in either is enough. `holds` is set only
// when true is returned.
bool holdsRows(FileDatabase &db, std::int64_t point, bool &holds)
{
    FileStatement query(db.handle(), "SELECT EXISTS (SELECT 1 FROM kelvane_undo_added_customer WHERE point = ?) OR "
                                     "EXISTS (SELECT 1 FROM kelvane_undo_added_order WHERE point = ?)");
    if (!query.bindValues({point, point}, true) || query.step() != StepResult::Row)
        return false;
    holds = query.integer(0) != 0;
    return true;
}

} // namespace kelvane::AddedRows
