#include "store/CustomerDatabase.h"

#include "store/ChangeRecord.h"
#include "store/RecordSet.h"
#include "store/SqlDialect.h"
#include "store/Statement.h"
#include "store/server/ServerConnection.h"

#include <sqlite3.h>

#include <fstream>
#include <mutex>

namespace kelvane {

namespace {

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

// How many connection mutexes the calling thread holds; only that thread reads or changes it.
thread_local int connectionsHeld = 0;

} // namespace

void ConnectionMutex::lock()
{
    if (heldByThisThread()) {
        mutex_.lock();
    } else {
        ++waiting_;
        mutex_.lock();
        --waiting_;
    }
    if (depth_++ == 0) {
        owner_.store(std::this_thread::get_id());
        ++connectionsHeld;
    }
}

bool ConnectionMutex::try_lock()
{
    if (!mutex_.try_lock())
        return false;
    if (depth_++ == 0) {
        owner_.store(std::this_thread::get_id());
        ++connectionsHeld;
    }
    return true;
}

void ConnectionMutex::unlock()
{
    if (--depth_ == 0) {
        owner_.store(std::thread::id());
        --connectionsHeld;
    }
    mutex_.unlock();
}

bool ConnectionMutex::anyHeldByThisThread()
{
    return connectionsHeld > 0;
}

CustomerDatabase::CustomerDatabase() = default;

CustomerDatabase::~CustomerDatabase()
{
    close();
}

bool CustomerDatabase::open(const std::filesystem::path &path, bool createIfMissing)
{
    Lock guard = lock();
    // A connection another thread still has a statement on stays as it is: dropped here, it would never be
    // closed, nor its lock on the file given up.
    if (!close())
        return false;
    if (!createIfMissing && !isReadableFile(path))
        return false;
    stopCountingMemory();
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX;
    if (createIfMissing)
        flags |= SQLITE_OPEN_CREATE;
    sqlite3 *db = nullptr;
    const std::u8string utf8 = path.u8string();
    if (sqlite3_open_v2(reinterpret_cast<const char *>(utf8.c_str()), &db, flags, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    sqlite3_extended_result_codes(db, 1);
    // Another program holding the file briefly should not fail a statement at once.
    sqlite3_busy_timeout(db, 2000);
    db_ = db;
    path_ = path;
    ++connectionNumber_;
    return true;
}

bool CustomerDatabase::openServer(const std::string &address)
{
    Lock guard = lock();
    close();
    connectError_.clear();
    server_ = ServerConnection::connect(address, connectError_);
    if (!server_)
        return false;
    ++connectionNumber_;
    return true;
}

bool CustomerDatabase::isOpen() const
{
    Lock guard = lock();
    return db_ != nullptr || server_ != nullptr;
}

const SqlDialect &CustomerDatabase::dialect() const
{
    Lock guard = lock();
    return server_ ? SqlDialect::server() : SqlDialect::file();
}

ServerConnection *CustomerDatabase::server()
{
    Lock guard = lock();
    if (server_ && !serverTransaction_ && !server_->stillConnected())
        server_->reconnect();
    return server_.get();
}

bool CustomerDatabase::close()
{
    Lock guard = lock();
    server_.reset();
    serverTransaction_ = false;
    if (!db_)
        return true;
    if (sqlite3_close(db_) != SQLITE_OK)
        return false;
    db_ = nullptr;
    path_.clear();
    return true;
}

bool CustomerDatabase::execute(std::string_view sql, const SqlParams &params)
{
    Lock guard = lock();
    if (!isOpen())
        return false;
    Statement statement(*this, sql);
    return statement.ok() && statement.run(params);
}

std::unique_ptr<RecordSet> CustomerDatabase::openRecordSet(std::string_view sql, const SqlParams &params)
{
    Lock guard = lock();
    if (!isOpen())
        return nullptr;
    auto statement = std::make_unique<Statement>(*this, sql);
    if (!statement->ok() || !statement->bind(params))
        return nullptr;
    return std::make_unique<RecordSet>(*this, std::move(statement));
}

std::int64_t CustomerDatabase::lastInsertRowId() const
{
    Lock guard = lock();
    if (server_) {
        // The tables' id default notes the id it gives (see ServerSchema).
        Statement last(const_cast<CustomerDatabase &>(*this), "SELECT current_setting('kelvane.last_insert_id', true)");
        return last.step() == Statement::Step::Row ? last.integer(0) : 0;
    }
    return db_ ? sqlite3_last_insert_rowid(db_) : 0;
}

bool CustomerDatabase::inTransaction() const
{
    Lock guard = lock();
    if (server_)
        return serverTransaction_ && server_->connected() && server_->inTransaction() && !server_->transactionFailed();
    return db_ && sqlite3_get_autocommit(db_) == 0;
}

int CustomerDatabase::changes() const
{
    Lock guard = lock();
    if (server_)
        return static_cast<int>(server_->changes());
    return db_ ? sqlite3_changes(db_) : 0;
}

std::int64_t CustomerDatabase::totalChanges() const
{
    Lock guard = lock();
    if (server_)
        return server_->totalChanges();
    return db_ ? sqlite3_total_changes64(db_) : 0;
}

std::string CustomerDatabase::lastError() const
{
    Lock guard = lock();
    if (server_)
        return server_->lastError();
    return db_ ? sqlite3_errmsg(db_) : "database not open";
}

DatabaseFault CustomerDatabase::fault() const
{
    Lock guard = lock();
    if (server_)
        return server_->fault();
    if (!db_)
        return DatabaseFault::Other;
    return faultOfCode(sqlite3_extended_errcode(db_));
}

bool CustomerDatabase::failedOnValues() const
{
    Lock guard = lock();
    if (server_)
        return server_->connected() && server_->fault() == DatabaseFault::Other;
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

int CustomerDatabase::maxParameters() const
{
    Lock guard = lock();
    if (server_)
        // libpq reads the description of a prepared statement's parameters (4 bytes each) only up to
        // 30,000 bytes and loses the connection's step beyond; larger value lists go through a table.
        return 7000;
    return db_ ? sqlite3_limit(db_, SQLITE_LIMIT_VARIABLE_NUMBER, -1) : 0;
}

std::uint64_t CustomerDatabase::connectionNumber() const
{
    Lock guard = lock();
    return connectionNumber_;
}

std::filesystem::path CustomerDatabase::path() const
{
    Lock guard = lock();
    return path_;
}

Transaction::Transaction(CustomerDatabase &db, ChangeRecord *record, Start start)
    : db_(db), lock_(db.lock()), record_(record && record->active() ? record : nullptr)
{
    // The server has no write lock to take up front: a row another session changes is waited for when
    // this one changes it too.
    const bool server = db_.server() != nullptr;
    active_ = db_.execute(start == Start::Immediate && !server ? "BEGIN IMMEDIATE" : "BEGIN");
    if (!active_) {
        fault_ = db_.fault();
        return;
    }
    db_.serverTransaction_ = server;
    if (record_ && !record_->begin(db_)) {
        // The record's own statements meet what the change's would: a read-only server, a full disk.
        fault_ = faultOrOther(db_.fault());
        rollback();
    }
}

Transaction::~Transaction()
{
    if (active_)
        rollback();
}

void Transaction::rollback()
{
    // A lost connection took the transaction with it; the next statement connects again.
    if (!db_.server_ || db_.server_->connected())
        db_.execute("ROLLBACK");
    if (record_)
        record_->end();
    active_ = false;
    db_.serverTransaction_ = false;
}

bool Transaction::commit()
{
    if (!active_)
        return false;
    // The record goes into the same transaction as the change it describes: both are committed or neither.
    if (record_ && !record_->save(db_)) {
        fault_ = faultOrOther(db_.fault());
        rollback();
        return false;
    }
    // A transaction the server gave up after a failed statement is only rolled back by COMMIT.
    if (db_.server_ && !db_.inTransaction()) {
        fault_ = faultOrOther(db_.fault());
        rollback();
        return false;
    }
    if (!db_.execute("COMMIT")) {
        fault_ = db_.fault();
        rollback();
        return false;
    }
    if (record_)
        record_->end();
    active_ = false;
    db_.serverTransaction_ = false;
    return true;
}

ReadTransaction::ReadTransaction(CustomerDatabase &db) : db_(db), lock_(db.lock())
{
    began_ = db_.handle() && sqlite3_get_autocommit(db_.handle()) != 0 && db_.execute("BEGIN");
}

ReadTransaction::~ReadTransaction()
{
    // A transaction that only read has nothing to lose: a failed commit is rolled back.
    if (began_ && !db_.execute("COMMIT"))
        db_.execute("ROLLBACK");
}

} // namespace kelvane
