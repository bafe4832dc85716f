#include "store/sqlite/FileSchema.h"

#include "store/sqlite/FileDatabase.h"
#include "store/sqlite/FileStatement.h"

#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace kelvane::FileSchema {

namespace {

// A point's record: one changeset per batch of its transactions, each cut into chunks in order; or, for a
// command that only adds rows, a copy of the rows each transaction added (AddedRows).
constexpr const char *kUndoTables[] = {
    "CREATE TABLE IF NOT EXISTS kelvane_undo_format (version INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS kelvane_undo_point (id INTEGER PRIMARY KEY AUTOINCREMENT, label TEXT NOT NULL, "
    "time TEXT NOT NULL, undone_time TEXT)",
    "CREATE TABLE IF NOT EXISTS kelvane_undo_chunk (id INTEGER PRIMARY KEY, point INTEGER NOT NULL, "
    "batch INTEGER NOT NULL, bytes BLOB NOT NULL, checksum INTEGER NOT NULL)",
    "CREATE INDEX IF NOT EXISTS kelvane_undo_chunk_point ON kelvane_undo_chunk (point, batch)",
};

// The earlier versions' names of the tables in undo.vorn, beside those of this one.
constexpr std::pair<const char *, const char *> kEarlierUndoTables[] = {
    {"undo_point", "kelvane_undo_point"},
    {"undo_chunk", "kelvane_undo_chunk"},
    {"undo_added_customer", "kelvane_undo_added_customer"},
    {"undo_added_order", "kelvane_undo_added_order"},
};

std::string columnList(const RegisterTable &table)
{
    std::string text;
    for (const char *column : table.columns) {
        if (!column)
            break;
        text += (text.empty() ? "" : ", ") + std::string(column);
    }
    return text;
}

// The progress callback runs after this many steps of SQLite's program.
constexpr int kStepsPerCall = 10000;

int countSteps(void *callback)
{
    (*static_cast<const std::function<void(std::int64_t)> *>(callback))(kStepsPerCall);
    return 0;
}

} // namespace

bool hasNoMarketingColumn(FileDatabase &db)
{
    FileStatement columns(db.handle(), "PRAGMA table_info(main_vexa)");
    while (columns.step() == StepResult::Row) {
        if (columns.textView(1) == "jsyx")
            return true;
    }
    return false;
}

bool addNoMarketingColumn(FileDatabase &db)
{
    return db.execute("ALTER TABLE main_vexa ADD COLUMN jsyx VARCHAR (5)");
}

std::optional<int> undoFormat(FileDatabase &db)
{
    FileStatement table(db.handle(), "SELECT count(*) FROM main.sqlite_master WHERE type='table' AND "
                                     "name='kelvane_undo_format'");
    if (table.step() != StepResult::Row)
        return std::nullopt;
    if (table.integer(0) == 0)
        return 0;
    FileStatement format(db.handle(), "SELECT max(version) FROM main.kelvane_undo_format");
    if (format.step() != StepResult::Row)
        return std::nullopt;
    return static_cast<int>(format.integer(0));
}

bool createUndoTables(FileDatabase &db)
{
    for (const char *statement : kUndoTables) {
        if (!db.execute(statement))
            return false;
    }
    for (const RecordedTable &recorded : kAddedRowTables) {
        const std::string record = recorded.record;
        // The columns take no affinity: each value is kept as the table held it.
        if (!db.execute("CREATE TABLE IF NOT EXISTS " + record +
                        " (point INTEGER NOT NULL, batch INTEGER NOT NULL, id INTEGER NOT NULL, " +
                        columnList(recorded.table) + ")") ||
            !db.execute("CREATE INDEX IF NOT EXISTS " + record + "_point ON " + record + " (point)"))
            return false;
    }
    return db.execute("DELETE FROM kelvane_undo_format") &&
           db.execute("INSERT INTO kelvane_undo_format (version) VALUES (?)", {std::int64_t{kUndoFormat}});
}

bool copyEarlierUndoRecords(FileDatabase &db, const std::string &schema)
{
    for (const auto &[earlier, now] : kEarlierUndoTables) {
        FileStatement there(db.handle(),
                            "SELECT count(*) FROM " + schema + ".sqlite_master WHERE type='table' AND name=?");
        if (!there.bindValues({std::string(earlier)}, true) || there.step() != StepResult::Row)
            return false;
        // The versions before the added-rows records have no tables for them.
        if (there.integer(0) == 0)
            continue;
        // This version's columns that the earlier table has: a record made before a column came to its table
        // (jsyx) holds none of it. Only the names of this version's tables go into the statement.
        std::vector<std::string> earlierColumns;
        FileStatement described(db.handle(), "SELECT name FROM pragma_table_info(?, ?)");
        if (!described.bindValues({std::string(earlier), schema}, true))
            return false;
        while (described.step() == StepResult::Row)
            earlierColumns.push_back(described.text(0));
        std::string columns;
        FileStatement own(db.handle(), "SELECT name FROM pragma_table_info(?, 'main')");
        if (!own.bindValues({std::string(now)}, true))
            return false;
        while (own.step() == StepResult::Row) {
            const std::string column = own.text(0);
            if (std::find(earlierColumns.begin(), earlierColumns.end(), column) != earlierColumns.end())
                columns += (columns.empty() ? "" : ", ") + column;
        }
        if (columns.empty() || !db.execute("INSERT INTO main." + std::string(now) + " (" + columns + ") SELECT " +
                                           columns + " FROM " + schema + "." + earlier))
            return false;
    }
    return true;
}

bool indexExists(FileDatabase &db, const std::string &name)
{
    FileStatement find(db.handle(), "SELECT 1 FROM sqlite_master WHERE type='index' AND name=?");
    return find.hasRow({name});
}

// The instructions inside the loops of SQLite's program for the statement, each loop closed by an
// instruction that jumps back to the loop's start.
std::int64_t indexStepsPerRow(FileDatabase &db, const std::string &createSql)
{
    FileStatement program(db.handle(), "EXPLAIN " + createSql);
    std::int64_t steps = 0;
    while (program.step() == StepResult::Row) {
        const std::string opcode = program.text(1);
        const std::int64_t address = program.integer(0);
        const std::int64_t target = program.integer(3);
        if ((opcode == "Next" || opcode == "SorterNext" || opcode == "Prev") && target <= address)
            steps += address - target + 1;
    }
    return std::max<std::int64_t>(steps, 1);
}

bool buildIndex(FileDatabase &db, const std::string &createSql, const std::function<void(std::int64_t steps)> &onSteps)
{
    // SQLite reports nothing while it builds an index; its progress handler counts the steps it takes.
    using Callback = std::function<void(std::int64_t)>;
    if (onSteps)
        sqlite3_progress_handler(db.handle(), kStepsPerCall, countSteps, const_cast<Callback *>(&onSteps));
    const bool built = db.execute(createSql);
    sqlite3_progress_handler(db.handle(), 0, nullptr, nullptr);
    return built;
}

} // namespace kelvane::FileSchema
