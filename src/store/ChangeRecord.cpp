#include "store/ChangeRecord.h"

#include "store/CustomerDatabase.h"
#include "store/Statement.h"
#include "store/UndoLog.h"

#include <sqlite3.h>

#include <string>

namespace kelvane {

namespace {

// A transaction's changeset goes to the undo log in pieces of about this size, so that neither writing
// nor undoing a large change needs all of it in memory at once.
constexpr std::size_t kChunkBytes = 1u << 20;

// The error of the statement that just failed on the connection, for the session extension to pass on.
int lastErrorOf(CustomerDatabase &db)
{
    const int code = sqlite3_extended_errcode(db.handle());
    return code == SQLITE_OK || code == SQLITE_ROW || code == SQLITE_DONE ? SQLITE_ERROR : code;
}

} // namespace

// What save() has collected of the changeset and not yet written.
struct ChangeRecord::Output {
    ChangeRecord &record;
    CustomerDatabase &db;
    std::string pending;
    bool batchStarted = false;
};

void ChangeRecord::SessionDeleter::operator()(sqlite3_session *session) const
{
    sqlite3session_delete(session);
}

ChangeRecord::ChangeRecord(std::string label, std::string time, Change change)
    : active_(true), change_(change), label_(std::move(label)), time_(std::move(time))
{
}

bool ChangeRecord::begin(CustomerDatabase &db)
{
    if (db.server())
        return ServerUndo::begin(db, point_, batches_, target_);
    if (change_ == Change::AddsRowsOnly)
        return AddedRows::readStart(db, start_);
    sqlite3_session *session = nullptr;
    if (sqlite3session_create(db.handle(), "main", &session) != SQLITE_OK)
        return false;
    session_.reset(session);
    for (const char *table : {"main_vexa", "vexa_com"}) {
        if (sqlite3session_attach(session, table) != SQLITE_OK) {
            session_.reset();
            return false;
        }
    }
    return true;
}

void ChangeRecord::end()
{
    session_.reset();
}

bool ChangeRecord::save(CustomerDatabase &db)
{
    if (db.server()) {
        bool recorded = false;
        if (!ServerUndo::save(db, target_, label_, time_, recorded))
            return false;
        if (recorded) {
            point_ = target_.point;
            batches_ = target_.batch;
        }
        return true;
    }
    if (change_ == Change::AddsRowsOnly)
        return saveAddedRows(db);
    if (!session_)
        return false;
    Output output{*this, db, {}, false};
    int result = sqlite3session_changeset_strm(session_.get(), &ChangeRecord::write, &output);
    // An empty changeset (nothing stored, or every row put back as it was) leaves no trace.
    if (result == SQLITE_OK && !output.pending.empty())
        result = writeChunk(output);
    return result == SQLITE_OK;
}

bool ChangeRecord::saveAddedRows(CustomerDatabase &db)
{
    bool added = false;
    if (!AddedRows::anyAdded(db, start_, added))
        return false;
    // A transaction that stored nothing leaves no trace.
    return !added || (startBatch(db) == SQLITE_OK && AddedRows::copy(db, start_, point_, batches_));
}

int ChangeRecord::write(void *context, const void *data, int size)
{
    auto &output = *static_cast<Output *>(context);
    output.pending.append(static_cast<const char *>(data), static_cast<std::size_t>(size));
    return output.pending.size() < kChunkBytes ? SQLITE_OK : output.record.writeChunk(output);
}

int ChangeRecord::writeChunk(Output &output)
{
    if (!output.batchStarted) {
        if (const int result = startBatch(output.db); result != SQLITE_OK)
            return result;
        output.batchStarted = true;
    }
    Statement insert(output.db, "INSERT INTO undo.undo_chunk (point, batch, checksum, bytes) VALUES (?, ?, ?, ?)");
    if (!insert.bind({point_, batches_, chunkChecksum(output.pending)}) || !insert.bindBlob(4, output.pending) ||
        !insert.runBound())
        return lastErrorOf(output.db);
    output.pending.clear();
    return SQLITE_OK;
}

// The first chunk of a transaction: its batch number, under the command's point. The point is made now
// unless it is there and still in place: a command's first change, or one whose point another program
// undid or pushed out meanwhile, starts a point of its own.
int ChangeRecord::startBatch(CustomerDatabase &db)
{
    Statement inPlace(db, "SELECT 1 FROM undo.undo_point WHERE id=? AND undone_time IS NULL");
    if (point_ != 0 && inPlace.hasRow({point_})) {
        ++batches_;
        return SQLITE_OK;
    }
    Statement addPoint(db, "INSERT INTO undo.undo_point (label, time) VALUES (?, ?)");
    if (!addPoint.run({label_, time_}))
        return lastErrorOf(db);
    point_ = db.lastInsertRowId();
    batches_ = 1;
    // Only the newest points stay; the records of older ones go with them.
    const SqlParams kept = {std::int64_t{kUndoPointsKept}};
    if (!db.execute("DELETE FROM undo.undo_chunk WHERE point IN "
                    "(SELECT id FROM undo.undo_point ORDER BY id DESC LIMIT -1 OFFSET ?)",
                    kept) ||
        !AddedRows::prune(db, kUndoPointsKept) ||
        !db.execute("DELETE FROM undo.undo_point WHERE id IN "
                    "(SELECT id FROM undo.undo_point ORDER BY id DESC LIMIT -1 OFFSET ?)",
                    kept))
        return lastErrorOf(db);
    return SQLITE_OK;
}

} // namespace kelvane
