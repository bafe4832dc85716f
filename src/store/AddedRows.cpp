/*
 * Keeps copies of the rows a command adds to the customer and order tables, and takes those rows
 * out or puts them back from the copies. readStart notes the highest ids before anything is added;
 * anyAdded and copy then treat the rows above those ids as the new ones, and copy files them under
 * an undo point. apply later works from the copies, counting rows it must leave alone as
 * conflicts, not failures. Nothing here begins or rolls back a transaction, so that is up to the
 * caller.
 */
#include "store/AddedRows.h"

#include "store/CustomerDatabase.h"
#include "store/Statement.h"
#include "store/backend/RegisterTables.h"

#include <string>

namespace kelvane::AddedRows {

namespace {

constexpr RecordedTable kTables[] = {{kCustomerTable, "undo_added_customer"}, {kOrderTable, "undo_added_order"}};

// Passes each column name through `each` and puts the separator between the results. A null entry
// ends the list early, so columns x and y followed by null give "x, y".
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

// Tells the tables apart by address, not by name, so `recorded.table` must refer to kCustomerTable
// itself; a copy of it would get the order table's mark.
std::int64_t lastIdOf(const RecordedTable &recorded, const Start &start)
{
    return &recorded.table == &kCustomerTable ? start.lastCustomer : start.lastOrder;
}

bool count(CustomerDatabase &db, const std::string &sql, const SqlParams &params, std::int64_t &result)
{
    Statement query(db, sql);
    if (!query.bind(params) || query.step() != Statement::Step::Row)
        return false;
    result = query.integer(0);
    return true;
}

// Runs `sql`, which changes the table's rows of the point where it can (the point is its one parameter), and
// counts each recorded row it left in `conflicts`.
bool changeEachRow(CustomerDatabase &db, const std::string &record, std::int64_t point, const std::string &sql,
                   std::int64_t &conflicts)
{
    // Counted before the change, so that changes() below still speaks of the statement in
    // execute(). With 5 recorded rows of which 3 could be changed, conflicts grows by 2.
    std::int64_t expected = 0;
    if (!count(db, "SELECT count(*) FROM " + record + " WHERE point=?", {point}, expected) || !db.execute(sql, {point}))
        return false;
    conflicts += expected - db.changes();
    return true;
}

// Takes away the rows of the point that are still exactly as it added them.
bool remove(CustomerDatabase &db, const RecordedTable &recorded, std::int64_t point, std::int64_t &conflicts)
{
    const std::string table = std::string("main.") + recorded.table.name,
                      record = std::string("undo.") + recorded.record;
    // IS also matches NULL with NULL; with = a row holding an empty column would never count as
    // unchanged. A row edited or deleted since then fails the join or this test and becomes a
    // conflict.
    const std::string unchanged =
        joined(recorded, " AND ", [](const std::string &column) { return "t." + column + " IS a." + column; });
    return changeEachRow(db, record, point,
                         "DELETE FROM " + table + " WHERE id IN (SELECT a.id FROM " + record + " a JOIN " + table +
                             " t ON t.id = a.id WHERE a.point=? AND " + unchanged + ")",
                         conflicts);
}

// Adds the rows of the point back where their ids are free.
bool restore(CustomerDatabase &db, const RecordedTable &recorded, std::int64_t point, std::int64_t &conflicts)
{
    const std::string table = std::string("main.") + recorded.table.name,
                      record = std::string("undo.") + recorded.record;
    return changeEachRow(db, record, point,
                         "INSERT INTO " + table + " (id, " + columnList(recorded) + ") SELECT a.id, " +
                             columnList(recorded, "a.") + " FROM " + record +
                             " a WHERE a.point=? AND NOT EXISTS (SELECT 1 FROM " + table +
                             " t WHERE t.id = a.id) ORDER BY a.id",
                         conflicts);
}

} // namespace

bool createTables(CustomerDatabase &db)
{
    // An existing table is left as it is, so a changed column list does not reach it. The index
    // name carries the schema because SQLite takes the table after ON without one.
    for (const RecordedTable &recorded : kTables) {
        const std::string record = recorded.record;
        // The columns take no affinity: each value is kept as the table held it.
        if (!db.execute("CREATE TABLE IF NOT EXISTS undo." + record +
                        " (point INTEGER NOT NULL, batch INTEGER NOT NULL, id INTEGER NOT NULL, " +
                        columnList(recorded) + ")") ||
            !db.execute("CREATE INDEX IF NOT EXISTS undo." + record + "_point ON " + record + " (point)"))
            return false;
    }
    return true;
}

bool readStart(CustomerDatabase &db, Start &start)
{
    // An empty table gives NULL for max(id), which coalesce turns into 0, so each later positive
    // id counts as added. The order of the two values must match the fields of Start.
    Statement last(db, "SELECT (SELECT coalesce(max(id), 0) FROM main.main_vexa), "
                       "(SELECT coalesce(max(id), 0) FROM main.vexa_com)");
    if (last.step() != Statement::Step::Row)
        return false;
    start = {last.integer(0), last.integer(1)};
    return true;
}

bool anyAdded(CustomerDatabase &db, const Start &start, bool &added)
{
    Statement after(db, "SELECT EXISTS (SELECT 1 FROM main.main_vexa WHERE id > ?) OR "
                        "EXISTS (SELECT 1 FROM main.vexa_com WHERE id > ?)");
    if (!after.bind({start.lastCustomer, start.lastOrder}) || after.step() != Statement::Step::Row)
        return false;
    added = after.integer(0) != 0;
    return true;
}

// Must run after the rows were added and with the Start read before them. If lastCustomer is 40,
// customers 41 and 42 are copied; a row given an id of 40 or less would be missed.
bool copy(CustomerDatabase &db, const Start &start, std::int64_t point, std::int64_t batch)
{
    for (const RecordedTable &recorded : kTables) {
        if (!db.execute(std::string("INSERT INTO undo.") + recorded.record + " (point, batch, id, " +
                            columnList(recorded) + ") SELECT ?, ?, id, " + columnList(recorded) + " FROM main." +
                            recorded.table.name + " WHERE id > ? ORDER BY id",
                        {point, batch, lastIdOf(recorded, start)}))
            return false;
    }
    return true;
}

// LIMIT -1 means no limit, and OFFSET skips the newest `kept` points: with points 1 to 5 and kept
// 2, the rows of 3, 2 and 1 go. The points are looked up in undo_point, so this has to run before
// their own rows are deleted there.
bool prune(CustomerDatabase &db, int kept)
{
    for (const RecordedTable &recorded : kTables) {
        if (!db.execute(std::string("DELETE FROM undo.") + recorded.record +
                            " WHERE point IN (SELECT id FROM undo.undo_point ORDER BY id DESC LIMIT -1 OFFSET ?)",
                        {std::int64_t{kept}}))
            return false;
    }
    return true;
}

// Adds to `conflicts` without resetting it, so the caller sets the starting value and gets the sum
// over both tables. A failure on the second table leaves the first one changed until the caller
// rolls back.
bool apply(CustomerDatabase &db, std::int64_t point, bool redo, std::int64_t &conflicts)
{
    for (const RecordedTable &recorded : kTables) {
        if (!(redo ? restore(db, recorded, point, conflicts) : remove(db, recorded, point, conflicts)))
            return false;
    }
    return true;
}

} // namespace kelvane::AddedRows
