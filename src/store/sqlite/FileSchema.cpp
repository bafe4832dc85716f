#include "store/sqlite/FileSchema.h"

#include "store/sqlite/FileDatabase.h"
#include "store/sqlite/FileStatement.h"

#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kelvane::FileSchema {

namespace {

// A point's record: one changeset per transaction (its batch), each cut into chunks in order; or, for a
// command that only adds rows, a copy of the rows each transaction added (AddedRows).
constexpr const char *kUndoTables[] = {
    "CREATE TABLE IF NOT EXISTS undo.undo_point (id INTEGER PRIMARY KEY AUTOINCREMENT, label TEXT NOT NULL, "
    "time TEXT NOT NULL, undone_time TEXT)",
    "CREATE TABLE IF NOT EXISTS undo.undo_chunk (id INTEGER PRIMARY KEY, point INTEGER NOT NULL, "
    "batch INTEGER NOT NULL, bytes BLOB NOT NULL, checksum INTEGER NOT NULL)",
    "CREATE INDEX IF NOT EXISTS undo.undo_chunk_point ON undo_chunk (point, batch)",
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

// A record made before a column came to its table (jsyx) gets it; the rows recorded before hold none.
bool addMissingColumns(FileDatabase &db, const RecordedTable &recorded)
{
    std::vector<std::string> present;
    {
        FileStatement columns(db.handle(), std::string("PRAGMA undo.table_info(") + recorded.record + ")");
        while (columns.step() == StepResult::Row)
            present.push_back(std::string(columns.textView(1)));
    }
    for (const char *column : recorded.table.columns) {
        if (!column)
            break;
        if (std::find(present.begin(), present.end(), column) == present.end() &&
            !db.execute(std::string("ALTER TABLE undo.") + recorded.record + " ADD COLUMN " + column))
            return false;
    }
    return true;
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

bool createUndoTables(FileDatabase &db)
{
    for (const char *statement : kUndoTables) {
        if (!db.execute(statement))
            return false;
    }
    for (const RecordedTable &recorded : kAddedRowTables) {
        const std::string record = recorded.record;
        // The columns take no affinity: each value is kept as the table held it.
        if (!db.execute("CREATE TABLE IF NOT EXISTS undo." + record +
                        " (point INTEGER NOT NULL, batch INTEGER NOT NULL, id INTEGER NOT NULL, " +
                        columnList(recorded.table) + ")") ||
            !addMissingColumns(db, recorded) ||
            !db.execute("CREATE INDEX IF NOT EXISTS undo." + record + "_point ON " + record + " (point)"))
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
