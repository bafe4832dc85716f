#include "store/sqlite/FileDatabase.h"

#include "store/sqlite/FileFault.h"
#include "store/sqlite/FileSchema.h"
#include "store/sqlite/FileStatement.h"
#include "store/sqlite/FileTotals.h"

#include <sqlite3.h>

#include <fstream>
#include <mutex>

namespace kelvane {

namespace {

// Only a regular file is a register: a pipe in its place would hold the first read until a writer came, and
// a device would give endless bytes. The status is read before anything opens the file.
bool isRegularFile(const std::filesystem::path &path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

bool isReadableFile(const std::filesystem::path &path)
{
    std::ifstream file(path, std::ios::binary);
    return file.good();
}

// SQLite counts the memory it holds unless told not to, and then every allocation takes a mutex of the whole
// process: about a tenth of the work of an import. Nothing in the program reads the count. The setting is
// taken only before SQLite's first use, so it is made before the first connection opens.
void stopCountingMemory()
{
    static std::once_flag once;
    std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
}

std::string placeholders(std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += i > 0 ? ", ?" : "?";
    return text;
}

} // namespace

std::unique_ptr<FileDatabase> FileDatabase::open(const std::filesystem::path &path, bool createIfMissing)
{
    std::error_code error;
    const bool missing = !std::filesystem::exists(path, error);
    if (missing ? !createIfMissing : !isRegularFile(path) || !isReadableFile(path))
        return nullptr;
    stopCountingMemory();
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX;
    if (createIfMissing)
        flags |= SQLITE_OPEN_CREATE;
    sqlite3 *db = nullptr;
    const std::u8string utf8 = path.u8string();
    if (sqlite3_open_v2(reinterpret_cast<const char *>(utf8.c_str()), &db, flags, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_extended_result_codes(db, 1);
    // Another program holding the file briefly should not fail a statement at once.
    sqlite3_busy_timeout(db, 2000);
    // Deleted content is overwritten with zeros, in this file and in those attached later (the undo log): a
    // buyer erased on request leaves no byte of theirs behind. Debian's SQLite does it by default.
    sqlite3_exec(db, "PRAGMA secure_delete=ON", nullptr, nullptr, nullptr);
    return std::unique_ptr<FileDatabase>(new FileDatabase(db, path));
}

FileDatabase::FileDatabase(sqlite3 *db, std::filesystem::path path) : db_(db), path_(std::move(path)), undo_(*this) {}

FileDatabase::~FileDatabase()
{
    close();
}

bool FileDatabase::has(Capability capability) const
{
    switch (capability) {
    case Capability::StatementsTravel:
    case Capability::FailedStatementEndsTransaction:
    case Capability::SharedWhileWriting:
    case Capability::UndoPerLogin:
        return false;
    case Capability::OthersCommitsKnownAtOnce:
        return true;
    }
    return false;
}

std::unique_ptr<StatementBackend> FileDatabase::prepare(std::string_view sql)
{
    auto statement = std::make_unique<FileStatement>(db_, sql);
    severalStatements_ = statement->severalStatements();
    return statement;
}

std::string FileDatabase::idListTable(std::string_view alias) const
{
    return "(SELECT key AS listed_position, value AS listed_id FROM json_each(?)) AS " + std::string(alias);
}

std::string FileDatabase::idListValue(std::span<const std::int64_t> ids) const
{
    // A JSON array.
    std::string text(1, '[');
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i > 0)
            text += ',';
        text += std::to_string(ids[i]);
    }
    return text + ']';
}

bool FileDatabase::begin(TransactionStart start)
{
    switch (start) {
    case TransactionStart::Deferred:
        return execute("BEGIN");
    case TransactionStart::Immediate:
        return execute("BEGIN IMMEDIATE");
    case TransactionStart::Snapshot:
        // The first read takes SQLite's shared lock on the file, which no other program's commit passes.
        if (!execute("BEGIN"))
            return false;
        if (execute("SELECT count(*) FROM sqlite_master"))
            return true;
        rollback();
        return false;
    }
    return false;
}

bool FileDatabase::commit()
{
    return execute("COMMIT");
}

void FileDatabase::rollback()
{
    execute("ROLLBACK");
}

bool FileDatabase::inTransaction() const
{
    return db_ && sqlite3_get_autocommit(db_) == 0;
}

bool FileDatabase::beginReading()
{
    return db_ && sqlite3_get_autocommit(db_) != 0 && execute("BEGIN");
}

bool FileDatabase::close()
{
    if (!db_)
        return true;
    if (sqlite3_close(db_) != SQLITE_OK)
        return false;
    db_ = nullptr;
    return true;
}

std::int64_t FileDatabase::lastInsertRowId()
{
    return db_ ? sqlite3_last_insert_rowid(db_) : 0;
}

int FileDatabase::changes() const
{
    return db_ ? sqlite3_changes(db_) : 0;
}

std::int64_t FileDatabase::totalChanges() const
{
    return db_ ? sqlite3_total_changes64(db_) : 0;
}

std::string FileDatabase::lastError() const
{
    if (!db_)
        return "database not open";
    if (severalStatements_)
        return "the text holds more than one statement";
    return sqlite3_errmsg(db_);
}

DatabaseFault FileDatabase::fault() const
{
    if (!db_)
        return DatabaseFault::Other;
    if (severalStatements_)
        return DatabaseFault::Other;
    return faultOfCode(sqlite3_extended_errcode(db_));
}

bool FileDatabase::failedOnValues() const
{
    if (!db_)
        return false;
    switch (sqlite3_errcode(db_) & 0xFF) {
    case SQLITE_CONSTRAINT:
    case SQLITE_TOOBIG:
    case SQLITE_MISMATCH:
    case SQLITE_RANGE:
    case SQLITE_ERROR:
        return true;
    default:
        return false;
    }
}

int FileDatabase::maxParameters() const
{
    return db_ ? sqlite3_limit(db_, SQLITE_LIMIT_VARIABLE_NUMBER, -1) : 0;
}

std::optional<std::int64_t> FileDatabase::dataVersion()
{
    FileStatement version(db_, "PRAGMA data_version");
    if (version.step() != StepResult::Row)
        return std::nullopt;
    return version.integer(0);
}

std::optional<OthersCommitsCount> FileDatabase::othersCommits()
{
    // SQLite's data version changes with every other connection's commit, and with none of this one's.
    const std::optional<std::int64_t> version = dataVersion();
    if (!version)
        return std::nullopt;
    return OthersCommitsCount{0, *version};
}

bool FileDatabase::upgradeDue()
{
    return !FileSchema::hasNoMarketingColumn(*this) || FileTotals::missing(*this);
}

std::string FileDatabase::upgradeLayout(const std::function<void(int percent)> &onShare)
{
    if (!upgradeDue())
        return {};
    // All or nothing: a register that could not take it all stays as the earlier version left it.
    const bool done = begin(TransactionStart::Immediate) &&
                      (FileSchema::hasNoMarketingColumn(*this) || FileSchema::addNoMarketingColumn(*this)) &&
                      (!FileTotals::missing(*this) || FileTotals::create(*this, onShare)) && commit();
    if (done)
        return {};
    const DatabaseFault why = faultOrOther(fault());
    if (inTransaction())
        rollback();
    return FileSchema::kUpgradeFailedText + faultMessage(why);
}

bool FileDatabase::indexExists(const std::string &name)
{
    return FileSchema::indexExists(*this, name);
}

std::int64_t FileDatabase::indexWorkPerRow(const std::string &createSql)
{
    return FileSchema::indexStepsPerRow(*this, createSql);
}

bool FileDatabase::buildIndex(const std::string &createSql, const std::function<void(std::int64_t work)> &onWork)
{
    return FileSchema::buildIndex(*this, createSql, onWork);
}

ImportLockTake FileDatabase::takeImportLock(std::uint64_t &session)
{
    // SQLite's own write lock keeps each transaction whole; imports of several programs need nothing more.
    session = 0;
    return ImportLockTake::Taken;
}

bool FileDatabase::findStoredKeys(const std::string &table, const std::string &column,
                                  const std::vector<std::string> &keys, std::set<std::string> &found)
{
    // A look-up costs no trip here: one prepared statement per text.
    FileStatement lookup(db_, "SELECT 1 FROM " + table + " WHERE " + column + "=? LIMIT 1");
    for (const std::string &key : keys) {
        if (found.contains(key))
            continue;
        const SqlRef value[] = {std::string_view(key)};
        if (!lookup.bindRefs(value))
            return false;
        const StepResult step = lookup.step();
        lookup.reset();
        if (step == StepResult::Error)
            return false;
        if (step == StepResult::Row)
            found.insert(key);
    }
    return true;
}

bool FileDatabase::insertRows(const std::string &table, const std::string &columns, int columnCount,
                              const std::vector<SqlParams> &rows)
{
    FileStatement insert(db_, "INSERT INTO " + table + " (" + columns + ") VALUES (" +
                                  placeholders(static_cast<std::size_t>(columnCount)) + ")");
    for (const SqlParams &row : rows) {
        if (!insert.run(row))
            return false;
    }
    return true;
}

bool FileDatabase::loadRows(const std::string &table, const std::string &columns,
                            const std::function<bool(SqlParams &row, bool &failed)> &next)
{
    std::unique_ptr<FileStatement> insert;
    SqlParams row;
    bool failed = false;
    while (next(row, failed)) {
        if (!insert)
            insert = std::make_unique<FileStatement>(db_, "INSERT INTO " + table + " (" + columns + ") VALUES (" +
                                                              placeholders(row.size()) + ")");
        if (!insert->run(row))
            return false;
        row.clear();
    }
    return !failed;
}

} // namespace kelvane
