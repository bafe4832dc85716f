#include "store/UndoLog.h"

#include "store/AddedRows.h"
#include "store/CustomerDatabase.h"
#include "store/ServerUndo.h"
#include "store/Statement.h"
#include "store/disk/FileIo.h"
#include "store/disk/Platform.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

namespace kelvane {

namespace {

constexpr const char *kUndoLogName = "undo.vorn";

// A point's record: one changeset per transaction (its batch), each cut into chunks in order; or, for a
// command that only adds rows, a copy of the rows each transaction added (AddedRows).
constexpr const char *kSchema[] = {
    "CREATE TABLE IF NOT EXISTS undo.undo_point (id INTEGER PRIMARY KEY AUTOINCREMENT, label TEXT NOT NULL, "
    "time TEXT NOT NULL, undone_time TEXT)",
    "CREATE TABLE IF NOT EXISTS undo.undo_chunk (id INTEGER PRIMARY KEY, point INTEGER NOT NULL, "
    "batch INTEGER NOT NULL, bytes BLOB NOT NULL, checksum INTEGER NOT NULL)",
    "CREATE INDEX IF NOT EXISTS undo.undo_chunk_point ON undo_chunk (point, batch)",
};

bool attached(CustomerDatabase &db)
{
    return sqlite3_db_filename(db.handle(), "undo") != nullptr;
}

DatabaseFault faultOrOther(CustomerDatabase &db)
{
    return kelvane::faultOrOther(db.fault());
}

// None when the tables are there; else why they could not be made, read before the rollback clears it.
DatabaseFault createSchema(CustomerDatabase &db)
{
    Transaction transaction(db);
    if (!transaction.active())
        return faultOrOther(transaction.fault());
    for (const char *statement : kSchema) {
        if (!db.execute(statement))
            return faultOrOther(db);
    }
    if (!AddedRows::createTables(db))
        return faultOrOther(db);
    if (!transaction.commit())
        return faultOrOther(transaction.fault());
    return DatabaseFault::None;
}

UndoPoint pointOfRow(const Statement &row)
{
    return UndoPoint{row.integer(0), row.text(1), row.text(2), row.text(3)};
}

constexpr const char *kPointColumns = "SELECT id, label, time, undone_time FROM undo.undo_point";

std::optional<UndoPoint> newestPoint(CustomerDatabase &db)
{
    Statement query(db, std::string(kPointColumns) + " ORDER BY id DESC LIMIT 1");
    if (query.step() != Statement::Step::Row)
        return std::nullopt;
    return pointOfRow(query);
}

// The batches of a point in the order they are to be applied; nothing when they cannot be read.
std::optional<std::vector<std::int64_t>> batchesOf(CustomerDatabase &db, std::int64_t point, bool lastFirst)
{
    Statement query(db, "SELECT DISTINCT batch FROM undo.undo_chunk WHERE point=? ORDER BY batch");
    if (!query.bind({point}))
        return std::nullopt;
    std::vector<std::int64_t> batches;
    Statement::Step step = query.step();
    for (; step == Statement::Step::Row; step = query.step())
        batches.push_back(query.integer(0));
    if (step != Statement::Step::Done)
        return std::nullopt;
    if (lastFirst)
        std::reverse(batches.begin(), batches.end());
    return batches;
}

// Hands one batch's chunks, in order, to the session extension's streaming functions.
class ChunkReader {
public:
    ChunkReader(CustomerDatabase &db, std::int64_t point, std::int64_t batch)
        : db_(db), query_(db, "SELECT bytes, checksum FROM undo.undo_chunk WHERE point=? AND batch=? ORDER BY id")
    {
        if (!query_.bind({point, batch}))
            error_ = SQLITE_ERROR;
    }

    static int input(void *reader, void *data, int *size)
    {
        return static_cast<ChunkReader *>(reader)->read(static_cast<char *>(data), size);
    }

    // The error that stopped the reading, SQLITE_OK when none did.
    int error() const { return error_; }
    // True when a piece was not as it was written.
    bool damaged() const { return damaged_; }

private:
    int read(char *data, int *size)
    {
        int copied = 0;
        while (error_ == SQLITE_OK && copied < *size && !(finished_ && offset_ == chunk_.size())) {
            if (offset_ == chunk_.size()) {
                nextChunk();
                continue;
            }
            const std::size_t count = std::min(chunk_.size() - offset_, static_cast<std::size_t>(*size - copied));
            std::memcpy(data + copied, chunk_.data() + offset_, count);
            offset_ += count;
            copied += static_cast<int>(count);
        }
        *size = copied;
        return error_;
    }

    void nextChunk()
    {
        chunk_ = {};
        offset_ = 0;
        switch (query_.step()) {
        case Statement::Step::Row:
            chunk_ = query_.blobView(0);
            if (chunkChecksum(chunk_) != query_.integer(1)) {
                chunk_ = {};
                error_ = SQLITE_CORRUPT;
                damaged_ = true;
            }
            break;
        case Statement::Step::Done:
            finished_ = true;
            break;
        case Statement::Step::Error: {
            const int code = sqlite3_extended_errcode(db_.handle());
            error_ = code == SQLITE_OK ? SQLITE_ERROR : code;
            break;
        }
        }
    }

    CustomerDatabase &db_;
    Statement query_;
    std::string_view chunk_;
    std::size_t offset_ = 0;
    bool finished_ = false;
    bool damaged_ = false;
    int error_ = SQLITE_OK;
};

// Only the two tables are ever recorded; a record naming any other is not applied to it.
int onlyCustomerTables(void *, const char *table)
{
    return std::strcmp(table, "main_vexa") == 0 || std::strcmp(table, "vexa_com") == 0;
}

// A row that is not as the point left it: counted, and the whole undo is rolled back afterwards.
int countConflict(void *conflicts, int, sqlite3_changeset_iter *)
{
    ++*static_cast<std::int64_t *>(conflicts);
    return SQLITE_CHANGESET_OMIT;
}

// Applies one batch, inverted to undo it or as recorded to do it again.
UndoResult applyBatch(CustomerDatabase &db, std::int64_t point, std::int64_t batch, bool invert,
                      std::int64_t &conflicts)
{
    ChunkReader reader(db, point, batch);
    const int result =
        sqlite3changeset_apply_v2_strm(db.handle(), &ChunkReader::input, &reader, onlyCustomerTables, countConflict,
                                       &conflicts, nullptr, nullptr, invert ? SQLITE_CHANGESETAPPLY_INVERT : 0);
    if (reader.damaged())
        return {UndoResult::Outcome::Damaged, DatabaseFault::Damaged, 0};
    if (reader.error() != SQLITE_OK)
        return {UndoResult::Outcome::Failed, faultOfCode(reader.error()), 0};
    if (result == SQLITE_OK)
        return {UndoResult::Outcome::Done, DatabaseFault::None, 0};
    const DatabaseFault fault = faultOfCode(result);
    return {UndoResult::Outcome::Failed, faultOrOther(fault), 0};
}

} // namespace

std::int64_t chunkChecksum(std::string_view bytes)
{
    std::uint64_t hash = 14695981039346656037u;
    for (const char byte : bytes) {
        hash ^= static_cast<unsigned char>(byte);
        hash *= 1099511628211u;
    }
    return static_cast<std::int64_t>(hash);
}

std::filesystem::path undoLogFile(const CustomerDatabase &db)
{
    // Empty for a server, which keeps the records in its own tables.
    const std::filesystem::path database = db.path();
    if (database.empty())
        return {};
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(database, error);
    return (error ? database : absolute).parent_path() / kUndoLogName;
}

DatabaseFault openUndoLog(CustomerDatabase &db)
{
    auto hold = db.lock();
    // A server's undo tables are part of its layout (ServerSchema).
    if (db.server())
        return DatabaseFault::None;
    if (!db.handle())
        return DatabaseFault::Other;
    if (attached(db))
        return DatabaseFault::None;
    // An empty file is an empty SQLite database. Made here, not by SQLite, so that it is the owner's alone
    // from the start: the records hold the customers' data.
    const std::filesystem::path file = undoLogFile(db);
    if (!platform::createPrivateFile(file))
        return DatabaseFault::ReadOnly;
    if (!db.execute("ATTACH DATABASE ? AS undo", {FileIo::pathToUtf8(file)}))
        return faultOrOther(db);
    const DatabaseFault fault = createSchema(db);
    if (fault != DatabaseFault::None)
        db.execute("DETACH DATABASE undo");
    return fault;
}

std::vector<UndoPoint> listUndoPoints(CustomerDatabase &db)
{
    auto hold = db.lock();
    if (db.server())
        return ServerUndo::listPoints(db);
    std::vector<UndoPoint> points;
    if (!db.handle() || !attached(db))
        return points;
    Statement query(db, std::string(kPointColumns) + " ORDER BY id");
    while (query.step() == Statement::Step::Row)
        points.push_back(pointOfRow(query));
    return points;
}

bool undoKnowsWhoseChanges(CustomerDatabase &db)
{
    auto hold = db.lock();
    return !db.server() || ServerUndo::recordsLogins(db);
}

bool undoIsPerLogin(CustomerDatabase &db)
{
    auto hold = db.lock();
    return db.server() != nullptr;
}

UndoResult revertNewestUndoPoint(CustomerDatabase &db, std::int64_t pointId, const std::string &time)
{
    if (db.server())
        return ServerUndo::revertNewest(db, pointId, time);
    Transaction transaction(db, nullptr, Transaction::Start::Immediate);
    if (!transaction.active())
        return {UndoResult::Outcome::Failed, transaction.fault(), 0};
    const std::optional<UndoPoint> newest = newestPoint(db);
    if (!newest || newest->id != pointId)
        return {UndoResult::Outcome::Changed, DatabaseFault::None, 0};
    // Undone last batch first; done again first batch first.
    const bool redo = !newest->undoneTime.empty();
    const auto batches = batchesOf(db, pointId, !redo);
    if (!batches)
        return {UndoResult::Outcome::Failed, faultOrOther(db), 0};
    std::int64_t conflicts = 0;
    for (const std::int64_t batch : *batches) {
        const UndoResult applied = applyBatch(db, pointId, batch, !redo, conflicts);
        if (applied.outcome != UndoResult::Outcome::Done)
            return applied;
    }
    // A point of a command that only added rows holds them instead of changesets.
    if (!AddedRows::apply(db, pointId, redo, conflicts))
        return {UndoResult::Outcome::Failed, faultOrOther(db), 0};
    if (conflicts > 0)
        return {UndoResult::Outcome::Conflicts, DatabaseFault::None, conflicts};
    const SqlValue undoneTime = redo ? SqlValue(nullptr) : SqlValue(time);
    if (!db.execute("UPDATE undo.undo_point SET undone_time=? WHERE id=?", {undoneTime, pointId}))
        return {UndoResult::Outcome::Failed, faultOrOther(db), 0};
    if (!transaction.commit())
        return {UndoResult::Outcome::Failed, transaction.fault(), 0};
    return {UndoResult::Outcome::Done, DatabaseFault::None, 0};
}

} // namespace kelvane
