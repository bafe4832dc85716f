#include "store/sqlite/FileUndoRecord.h"

#include "store/disk/FileIo.h"
#include "store/sqlite/AddedRows.h"
#include "store/sqlite/ChangesetFilter.h"
#include "store/sqlite/FileDatabase.h"
#include "store/sqlite/FileFault.h"
#include "store/sqlite/FileSchema.h"
#include "store/sqlite/FileStatement.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <optional>

namespace kelvane {

namespace {

// The earlier versions' file of undo records, beside data.vorn; carried over into data.vorn once.
constexpr const char *kEarlierRecordName = "undo.vorn";

// A transaction's changeset goes to the undo log in pieces of about this size, so that neither writing
// nor undoing a large change needs all of it in memory at once.
constexpr std::size_t kChunkBytes = 1u << 20;

DatabaseFault faultOrOther(FileDatabase &db)
{
    return kelvane::faultOrOther(db.fault());
}

// Makes the tables in one transaction of data.vorn alone, with the records of the earlier versions' file
// attached as "earlier" when `carryOver`. None when done; else why not, read before the rollback clears it.
DatabaseFault createTables(FileDatabase &db, bool carryOver)
{
    if (!db.begin(TransactionStart::Immediate))
        return faultOrOther(db);
    if (!FileSchema::createUndoTables(db) || (carryOver && !FileSchema::copyEarlierUndoRecords(db, "earlier")) ||
        !db.commit()) {
        const DatabaseFault fault = faultOrOther(db);
        db.rollback();
        return fault;
    }
    return DatabaseFault::None;
}

// A free name beside `file` for a damaged file set aside: "undo_已损坏.vorn", or "undo_已损坏_2.vorn" and on.
std::filesystem::path setAsideName(const std::filesystem::path &file)
{
    for (int number = 1;; ++number) {
        std::string name = "undo_已损坏";
        if (number > 1) {
            name += '_';
            name += std::to_string(number);
        }
        name += ".vorn";
        const std::filesystem::path path = file.parent_path() / FileIo::pathFromUtf8(name);
        std::error_code error;
        if (!std::filesystem::exists(path, error) && !error)
            return path;
        if (number > 1000)
            return {};
    }
}

UndoPoint pointOfRow(const FileStatement &row)
{
    return UndoPoint{row.integer(0), row.text(1), row.text(2), row.text(3)};
}

constexpr const char *kPointColumns = "SELECT id, label, time, undone_time FROM kelvane_undo_point";

// Point ids, for dropPoints: those beyond the newest kUndoPointsKept; the undone ones, which a new change drops;
// and the undone ones older than a point in place, which nothing can put back (an earlier version kept them).
constexpr const char *kPointsBeyondKept = "SELECT id FROM kelvane_undo_point ORDER BY id DESC LIMIT -1 OFFSET ?";
constexpr const char *kUndonePoints = "SELECT id FROM kelvane_undo_point WHERE undone_time IS NOT NULL";
constexpr const char *kUnredoablePoints = "SELECT id FROM kelvane_undo_point WHERE undone_time IS NOT NULL AND id < "
                                          "(SELECT max(id) FROM kelvane_undo_point WHERE undone_time IS NULL)";

// Removes the points `which` selects, with their records.
bool dropPoints(FileDatabase &db, const char *which, const SqlParams &params = {})
{
    const std::string points = std::string("(") + which + ")";
    return db.execute("DELETE FROM kelvane_undo_chunk WHERE point IN " + points, params) &&
           AddedRows::drop(db, points, params) &&
           db.execute("DELETE FROM kelvane_undo_point WHERE id IN " + points, params);
}

// The batches of a point in the order they are to be applied; nothing when they cannot be read.
std::optional<std::vector<std::int64_t>> batchesOf(FileDatabase &db, std::int64_t point, bool lastFirst)
{
    FileStatement query(db.handle(), "SELECT DISTINCT batch FROM kelvane_undo_chunk WHERE point=? ORDER BY batch");
    if (!query.bindValues({point}, true))
        return std::nullopt;
    std::vector<std::int64_t> batches;
    StepResult step = query.step();
    for (; step == StepResult::Row; step = query.step())
        batches.push_back(query.integer(0));
    if (step != StepResult::Done)
        return std::nullopt;
    if (lastFirst)
        std::reverse(batches.begin(), batches.end());
    return batches;
}

// Hands one batch's chunks, in order, to the session extension's streaming functions.
class ChunkReader {
public:
    ChunkReader(FileDatabase &db, std::int64_t point, std::int64_t batch)
        : db_(db),
          query_(db.handle(), "SELECT bytes, checksum FROM kelvane_undo_chunk WHERE point=? AND batch=? ORDER BY id")
    {
        if (!query_.bindValues({point, batch}, true))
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
        case StepResult::Row:
            chunk_ = query_.blobView(0);
            if (chunkChecksum(chunk_) != query_.integer(1)) {
                chunk_ = {};
                error_ = SQLITE_CORRUPT;
                damaged_ = true;
            }
            break;
        case StepResult::Done:
            finished_ = true;
            break;
        case StepResult::Error: {
            const int code = sqlite3_extended_errcode(db_.handle());
            error_ = code == SQLITE_OK ? SQLITE_ERROR : code;
            break;
        }
        }
    }

    FileDatabase &db_;
    FileStatement query_;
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

// The rows that stood in the way of an undo or a redo.
struct Conflicts {
    std::int64_t changed = 0;  // changed or removed since
    std::int64_t idsTaken = 0; // to be put back where a row added since holds the id
};

// A row that is not as the point left it: counted, and the whole undo is rolled back afterwards.
int countConflict(void *conflicts, int kind, sqlite3_changeset_iter *)
{
    auto &counted = *static_cast<Conflicts *>(conflicts);
    ++(kind == SQLITE_CHANGESET_CONFLICT ? counted.idsTaken : counted.changed);
    return SQLITE_CHANGESET_OMIT;
}

// Applies one batch, inverted to undo it or as recorded to do it again.
UndoResult applyBatch(FileDatabase &db, std::int64_t point, std::int64_t batch, bool invert, Conflicts &conflicts)
{
    ChunkReader reader(db, point, batch);
    const int result =
        sqlite3changeset_apply_v2_strm(db.handle(), &ChunkReader::input, &reader, onlyCustomerTables, countConflict,
                                       &conflicts, nullptr, nullptr, invert ? SQLITE_CHANGESETAPPLY_INVERT : 0);
    if (reader.damaged())
        return UndoResult::of(UndoResult::Outcome::Damaged, DatabaseFault::Damaged);
    if (reader.error() != SQLITE_OK)
        return UndoResult::of(UndoResult::Outcome::Failed, faultOfCode(reader.error()));
    if (result == SQLITE_OK)
        return UndoResult::of(UndoResult::Outcome::Done, DatabaseFault::None);
    const DatabaseFault fault = faultOfCode(result);
    return UndoResult::of(UndoResult::Outcome::Failed, kelvane::faultOrOther(fault));
}

// The error of the statement that just failed on the connection, for the session extension to pass on.
int lastErrorOf(FileDatabase &db)
{
    const int code = sqlite3_extended_errcode(db.handle());
    return code == SQLITE_OK || code == SQLITE_ROW || code == SQLITE_DONE ? SQLITE_ERROR : code;
}

struct SessionDeleter {
    void operator()(sqlite3_session *session) const { sqlite3session_delete(session); }
};

// Each transaction of the command records its changes with SQLite's session extension and writes them to the
// undo log just before its own commit, in the same transaction. A command that only adds rows is recorded
// instead as a copy of the rows each transaction added (AddedRows).
class FileChangeRecorder : public ChangeRecorder {
public:
    FileChangeRecorder(FileDatabase &db, std::string label, std::string time, RecordedChange change)
        : db_(db), change_(change), label_(std::move(label)), time_(std::move(time))
    {
    }

    bool begin() override
    {
        pointAtBegin_ = point_;
        batchesAtBegin_ = batches_;
        return startRecording();
    }

    bool save() override
    {
        if (change_ == RecordedChange::AddsRowsOnly)
            return saveAddedRows();
        if (!session_)
            return false;
        Output output{*this, {}, false};
        int result = sqlite3session_changeset_strm(session_.get(), &FileChangeRecorder::write, &output);
        // An empty changeset (nothing stored, or every row put back as it was) leaves no trace.
        if (result == SQLITE_OK && !output.pending.empty())
            result = writeChunk(output);
        return result == SQLITE_OK;
    }

    // What was saved goes as a batch of its own; the rest of the transaction is recorded from here on.
    bool saveSoFar() override { return save() && startRecording(); }

    void end(bool committed) override
    {
        session_.reset();
        // What a rolled-back transaction saved is gone with it.
        if (!committed) {
            point_ = pointAtBegin_;
            batches_ = batchesAtBegin_;
        }
    }

private:
    // What save() has collected of the changeset and not yet written.
    struct Output {
        FileChangeRecorder &recorder;
        std::string pending;
        bool batchStarted = false;
    };

    bool startRecording()
    {
        if (change_ == RecordedChange::AddsRowsOnly)
            return AddedRows::readStart(db_, start_);
        session_.reset();
        sqlite3_session *session = nullptr;
        if (sqlite3session_create(db_.handle(), "main", &session) != SQLITE_OK)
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

    bool saveAddedRows()
    {
        bool added = false;
        if (!AddedRows::anyAdded(db_, start_, added))
            return false;
        // A transaction that stored nothing leaves no trace.
        return !added || (startBatch() == SQLITE_OK && AddedRows::copy(db_, start_, point_, batches_));
    }

    static int write(void *context, const void *data, int size)
    {
        auto &output = *static_cast<Output *>(context);
        output.pending.append(static_cast<const char *>(data), static_cast<std::size_t>(size));
        return output.pending.size() < kChunkBytes ? SQLITE_OK : output.recorder.writeChunk(output);
    }

    int writeChunk(Output &output)
    {
        if (!output.batchStarted) {
            if (const int result = startBatch(); result != SQLITE_OK)
                return result;
            output.batchStarted = true;
        }
        FileStatement insert(db_.handle(),
                             "INSERT INTO kelvane_undo_chunk (point, batch, checksum, bytes) VALUES (?, ?, ?, ?)");
        if (!insert.bindValues({point_, batches_, chunkChecksum(output.pending)}, true) ||
            !insert.bindBlob(4, output.pending) || !insert.stepToEnd())
            return lastErrorOf(db_);
        output.pending.clear();
        return SQLITE_OK;
    }

    // The first chunk of a transaction: its batch number, under the command's point. The point is made now
    // unless it is there and still in place: a command's first change, or one whose point another program
    // undid or pushed out meanwhile, starts a point of its own.
    int startBatch()
    {
        FileStatement inPlace(db_.handle(), "SELECT 1 FROM kelvane_undo_point WHERE id=? AND undone_time IS NULL");
        if (point_ != 0 && inPlace.hasRow({point_})) {
            ++batches_;
            return SQLITE_OK;
        }
        // A change after an undo: what was undone can no longer be put back over it.
        if (!dropPoints(db_, kUndonePoints))
            return lastErrorOf(db_);
        FileStatement addPoint(db_.handle(), "INSERT INTO kelvane_undo_point (label, time) VALUES (?, ?)");
        if (!addPoint.run({label_, time_}))
            return lastErrorOf(db_);
        point_ = db_.lastInsertRowId();
        batches_ = 1;
        // Only the newest points stay; the records of older ones go with them.
        if (!dropPoints(db_, kPointsBeyondKept, {std::int64_t{kUndoPointsKept}}))
            return lastErrorOf(db_);
        return SQLITE_OK;
    }

    FileDatabase &db_;
    RecordedChange change_;
    std::string label_;
    std::string time_;
    std::int64_t point_ = 0;   // the undo point, once made
    std::int64_t batches_ = 0; // the batches recorded under it
    std::int64_t pointAtBegin_ = 0, batchesAtBegin_ = 0;
    std::unique_ptr<sqlite3_session, SessionDeleter> session_;
    AddedRows::Start start_; // the file's last ids before the open transaction, for AddsRowsOnly
};

struct Batch {
    std::int64_t point = 0, batch = 0;
};

std::optional<std::vector<Batch>> recordedBatches(FileDatabase &db)
{
    FileStatement query(db.handle(), "SELECT DISTINCT point, batch FROM kelvane_undo_chunk ORDER BY point, batch");
    std::vector<Batch> batches;
    StepResult step = query.step();
    for (; step == StepResult::Row; step = query.step())
        batches.push_back({query.integer(0), query.integer(1)});
    if (step != StepResult::Done)
        return std::nullopt;
    return batches;
}

// A batch's whole changeset; `damaged` when a piece is not as it was written.
std::optional<std::string> batchBytes(FileDatabase &db, const Batch &batch, bool &damaged)
{
    damaged = false;
    FileStatement query(db.handle(),
                        "SELECT bytes, checksum FROM kelvane_undo_chunk WHERE point=? AND batch=? ORDER BY id");
    if (!query.bindValues({batch.point, batch.batch}, true))
        return std::nullopt;
    std::string bytes;
    StepResult step = query.step();
    for (; step == StepResult::Row; step = query.step()) {
        const std::string_view chunk = query.blobView(0);
        damaged = damaged || chunkChecksum(chunk) != query.integer(1);
        bytes += chunk;
    }
    if (step != StepResult::Done)
        return std::nullopt;
    return bytes;
}

// Writes the batch's changeset again, in pieces as the recorder writes them.
bool writeBatch(FileDatabase &db, const Batch &batch, std::string_view bytes)
{
    if (!db.execute("DELETE FROM kelvane_undo_chunk WHERE point=? AND batch=?", {batch.point, batch.batch}))
        return false;
    FileStatement insert(db.handle(),
                         "INSERT INTO kelvane_undo_chunk (point, batch, checksum, bytes) VALUES (?, ?, ?, ?)");
    for (std::size_t at = 0; at < bytes.size(); at += kChunkBytes) {
        const std::string_view chunk = bytes.substr(at, kChunkBytes);
        if (!insert.bindValues({batch.point, batch.batch, chunkChecksum(chunk)}, true) || !insert.bindBlob(4, chunk) ||
            !insert.stepToEnd())
            return false;
    }
    return true;
}

// Where each table's changes hold the account: its place after the id, in the order of the CREATE TABLE.
std::vector<std::pair<std::string, int>> accountColumns()
{
    std::vector<std::pair<std::string, int>> columns;
    for (const RegisterTable *table : {&kCustomerTable, &kOrderTable}) {
        for (std::size_t i = 0; i < std::size(table->columns) && table->columns[i]; ++i) {
            if (std::string_view(table->columns[i]) == "ww")
                columns.emplace_back(table->name, static_cast<int>(i) + 1);
        }
    }
    return columns;
}

bool namesAccount(const RecordedRow &row, const std::string &account)
{
    return !account.empty() && std::find(row.values.begin(), row.values.end(), account) != row.values.end();
}

void sortIds(std::vector<std::int64_t> &ids)
{
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

bool belongsTo(const RecordedRow &row, const BuyerRows &buyer)
{
    const std::vector<std::int64_t> &ids = row.table == kCustomerTable.name ? buyer.customerIds : buyer.orderIds;
    return namesAccount(row, buyer.account) || std::binary_search(ids.begin(), ids.end(), row.id);
}

bool removePoint(FileDatabase &db, std::int64_t point)
{
    return db.execute("DELETE FROM kelvane_undo_chunk WHERE point=?", {point}) &&
           db.execute("DELETE FROM kelvane_undo_added_customer WHERE point=?", {point}) &&
           db.execute("DELETE FROM kelvane_undo_added_order WHERE point=?", {point}) &&
           db.execute("DELETE FROM kelvane_undo_point WHERE id=?", {point});
}

// Removes those of the points that hold nothing to take back any more.
bool removeEmptyPoints(FileDatabase &db, std::vector<std::int64_t> points)
{
    sortIds(points);
    FileStatement chunks(db.handle(), "SELECT 1 FROM kelvane_undo_chunk WHERE point=?");
    for (const std::int64_t point : points) {
        bool rows = false;
        if (!AddedRows::holdsRows(db, point, rows))
            return false;
        if (!rows && !chunks.hasRow({point}) && !db.execute("DELETE FROM kelvane_undo_point WHERE id=?", {point}))
            return false;
    }
    return true;
}

// Adds the ids of the rows the changesets name with the account; a batch that cannot be read puts its point
// among the damaged ones.
bool findBuyerInChangesets(FileDatabase &db, const std::vector<Batch> &batches, BuyerRows &buyer,
                           std::vector<std::int64_t> &damagedPoints)
{
    const auto columns = accountColumns();
    for (const Batch &batch : batches) {
        bool damaged = false;
        const auto bytes = batchBytes(db, batch, damaged);
        if (!bytes)
            return false;
        const bool read = !damaged && readChangeset(*bytes, columns, [&](const RecordedRow &row) {
            if (namesAccount(row, buyer.account))
                (row.table == kCustomerTable.name ? buyer.customerIds : buyer.orderIds).push_back(row.id);
        });
        if (!read)
            damagedPoints.push_back(batch.point);
    }
    return true;
}

// Writes each batch that holds a change of the buyer again without it.
bool filterChangesets(FileDatabase &db, const std::vector<Batch> &batches, const BuyerRows &buyer,
                      const std::vector<std::int64_t> &damagedPoints, std::int64_t &removed,
                      std::vector<std::int64_t> &points)
{
    const auto columns = accountColumns();
    for (const Batch &batch : batches) {
        if (std::binary_search(damagedPoints.begin(), damagedPoints.end(), batch.point))
            continue;
        bool damaged = false;
        const auto bytes = batchBytes(db, batch, damaged);
        if (!bytes)
            return false;
        const auto filtered =
            filterChangeset(*bytes, columns, [&buyer](const RecordedRow &row) { return belongsTo(row, buyer); });
        if (!filtered)
            return false;
        if (filtered->dropped == 0)
            continue;
        if (!writeBatch(db, batch, filtered->bytes))
            return false;
        removed += static_cast<std::int64_t>(filtered->dropped);
        points.push_back(batch.point);
    }
    return true;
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

std::filesystem::path FileUndoRecord::file() const
{
    const std::filesystem::path database = db_.registerFile();
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(database, error);
    return error ? database : absolute;
}

UndoRecordStatus FileUndoRecord::open()
{
    // Once found usable, the records stay so for the connection: asking the file again would wait, as every
    // statement does, for another program that holds it.
    UndoRecordStatus status;
    if (ready_)
        return status;
    const std::optional<int> format = db_.handle() ? FileSchema::undoFormat(db_) : std::nullopt;
    if (!format)
        status.fault = faultOrOther(db_);
    else if (*format > FileSchema::kUndoFormat)
        status.newerFormat = *format;
    else if (*format < FileSchema::kUndoFormat)
        status = createRecords();
    ready_ = status.usable();
    return status;
}

UndoRecordStatus FileUndoRecord::createRecords()
{
    // The earlier versions kept the records in a file of their own; they are carried over once. A folder or
    // anything else in its place is no record and is left where it is.
    const std::filesystem::path earlier = file().parent_path() / kEarlierRecordName;
    std::error_code error;
    DatabaseFault earlierFault = DatabaseFault::None;
    bool carryOver = false;
    if (std::filesystem::is_regular_file(earlier, error)) {
        carryOver = db_.execute("ATTACH DATABASE ? AS earlier", {FileIo::pathToUtf8(earlier)});
        if (!carryOver)
            earlierFault = faultOrOther(db_);
    }
    DatabaseFault fault = DatabaseFault::None;
    if (carryOver) {
        fault = createTables(db_, true);
        db_.execute("DETACH DATABASE earlier");
        if (fault == DatabaseFault::Damaged)
            earlierFault = fault;
    }
    UndoRecordStatus status;
    if (earlierFault == DatabaseFault::Damaged) {
        // A damaged file is put aside, not removed, and the records start anew.
        status.setAside = setAsideName(earlier);
        if (!status.setAside.empty())
            std::filesystem::rename(earlier, status.setAside, error);
        if (status.setAside.empty() || error)
            status.setAside.clear();
        carryOver = false;
    }
    if (!carryOver || fault == DatabaseFault::Damaged)
        fault = createTables(db_, false);
    else if (fault == DatabaseFault::None)
        // Left there, it would be an earlier version's record of changes this one may since have undone.
        std::filesystem::remove(earlier, error);
    status.fault = fault;
    return status;
}

std::vector<UndoPoint> FileUndoRecord::points()
{
    std::vector<UndoPoint> points;
    if (!db_.handle() || !open().usable())
        return points;
    FileStatement query(db_.handle(), std::string(kPointColumns) + " ORDER BY id");
    while (query.step() == StepResult::Row)
        points.push_back(pointOfRow(query));
    return points;
}

UndoResult FileUndoRecord::revert(std::int64_t pointId, UndoStep step, const std::string &time)
{
    if (!dropPoints(db_, kUnredoablePoints))
        return UndoResult::of(UndoResult::Outcome::Failed, faultOrOther(db_));
    const std::vector<UndoPoint> all = points();
    const std::optional<UndoPoint> target = step == UndoStep::Undo ? undoTarget(all) : redoTarget(all);
    if (!target || target->id != pointId)
        return UndoResult::of(UndoResult::Outcome::Changed);
    // Undone last batch first; done again first batch first.
    const bool redo = step == UndoStep::Redo;
    const auto batches = batchesOf(db_, pointId, !redo);
    if (!batches)
        return UndoResult::of(UndoResult::Outcome::Failed, faultOrOther(db_));
    Conflicts conflicts;
    for (const std::int64_t batch : *batches) {
        const UndoResult applied = applyBatch(db_, pointId, batch, !redo, conflicts);
        if (applied.outcome != UndoResult::Outcome::Done)
            return applied;
    }
    // A point of a command that only added rows holds them instead of changesets: an undo finds them changed,
    // a redo finds their ids taken, or their accounts and order numbers held by other rows by now.
    std::int64_t keysTaken = 0;
    if (!AddedRows::apply(db_, pointId, redo, redo ? conflicts.idsTaken : conflicts.changed, keysTaken))
        return UndoResult::of(UndoResult::Outcome::Failed, faultOrOther(db_));
    if (conflicts.changed > 0 || conflicts.idsTaken > 0) {
        UndoResult refused = UndoResult::of(UndoResult::Outcome::Conflicts);
        refused.conflicts = conflicts.changed;
        refused.idsTaken = conflicts.idsTaken;
        return refused;
    }
    if (keysTaken > 0) {
        UndoResult refused = UndoResult::of(UndoResult::Outcome::KeysTaken);
        refused.keysTaken = keysTaken;
        return refused;
    }
    const SqlValue undoneTime = redo ? SqlValue(nullptr) : SqlValue(time);
    if (!db_.execute("UPDATE kelvane_undo_point SET undone_time=? WHERE id=?", {undoneTime, pointId}))
        return UndoResult::of(UndoResult::Outcome::Failed, faultOrOther(db_));
    return UndoResult::of(UndoResult::Outcome::Done);
}

std::optional<std::int64_t> FileUndoRecord::eraseBuyer(BuyerRows &buyer)
{
    // Records this program may not read (of a newer format, say) could hold the buyer: nothing is erased then.
    if (!db_.handle() || !open().usable())
        return std::nullopt;
    const auto batches = recordedBatches(db_);
    std::vector<std::int64_t> damagedPoints;
    if (!batches || !AddedRows::findRowsOf(db_, buyer.account, buyer.customerIds, buyer.orderIds) ||
        !findBuyerInChangesets(db_, *batches, buyer, damagedPoints))
        return std::nullopt;
    sortIds(buyer.customerIds);
    sortIds(buyer.orderIds);
    sortIds(damagedPoints);
    std::int64_t removed = 0;
    for (const std::int64_t point : damagedPoints) {
        if (!removePoint(db_, point))
            return std::nullopt;
        ++removed;
    }
    std::vector<std::int64_t> points;
    if (!AddedRows::eraseRowsOf(db_, buyer.account, buyer.customerIds, buyer.orderIds, removed, points) ||
        !filterChangesets(db_, *batches, buyer, damagedPoints, removed, points) || !removeEmptyPoints(db_, points))
        return std::nullopt;
    return removed;
}

std::unique_ptr<ChangeRecorder> FileUndoRecord::recorder(std::string label, std::string time, RecordedChange change)
{
    return std::make_unique<FileChangeRecorder>(db_, std::move(label), std::move(time), change);
}

} // namespace kelvane
