/*
 * Owns the one backend, file or server, and passes calls to it under a recursive mutex, with a
 * fixed answer such as false or 0 while none is open. Public methods take the lock themselves, so
 * they can call each other and can run inside a Transaction, which holds the lock for its whole
 * life. A Transaction ties the backend's begin, commit and rollback to a ChangeRecord, which is
 * saved before the commit and ended after it. Each successful open raises the connection number,
 * by which a ChangeRecord notices that its recorder is out of date.
 */
#include "store/CustomerDatabase.h"

#include "store/ChangeRecord.h"
#include "store/RecordSet.h"
#include "store/Statement.h"
#include "store/server/ServerAddress.h"
#include "store/server/ServerDatabase.h"
#include "store/sqlite/FileDatabase.h"

namespace kelvane {

namespace {

// How many connection mutexes the calling thread holds; only that thread reads or changes it.
thread_local int connectionsHeld = 0;

} // namespace

void ConnectionMutex::lock()
{
    // A thread that already holds the mutex gets it again at once and must not count as waiting,
    // or othersWaiting() would report the holder itself.
    if (heldByThisThread()) {
        mutex_.lock();
    } else {
        ++waiting_;
        mutex_.lock();
        --waiting_;
    }
    // Only the outermost lock sets the owner and counts the connection; nested ones just deepen.
    // Two nested locks leave depth_ at 2 and connectionsHeld raised by 1.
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
    // The owner is cleared while the mutex is still held. After the release another thread may
    // already have stored its own id, which a late clear would wipe out.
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
    backend_ = FileDatabase::open(path, createIfMissing);
    if (!backend_)
        return false;
    // Raised only once a backend is in place. After a failed open the old connection is already
    // closed, so the object is left with none.
    ++connectionNumber_;
    return true;
}

bool CustomerDatabase::openServer(const std::string &address)
{
    Lock guard = lock();
    connectError_.clear();
    if (!close())
        return false;
    backend_ = ServerDatabase::connect(address, connectError_);
    if (!backend_)
        return false;
    ++connectionNumber_;
    return true;
}

bool CustomerDatabase::isOpen() const
{
    Lock guard = lock();
    return backend_ != nullptr;
}

bool CustomerDatabase::has(Capability capability) const
{
    Lock guard = lock();
    return backend_ && backend_->has(capability);
}

std::string CustomerDatabase::prepareLayout()
{
    Lock guard = lock();
    return backend_ ? backend_->prepareLayout() : "数据库没有打开。";
}

bool CustomerDatabase::upgradeDue()
{
    Lock guard = lock();
    return backend_ && backend_->upgradeDue();
}

std::string CustomerDatabase::upgradeLayout(const std::function<void(int percent)> &onShare)
{
    Lock guard = lock();
    return backend_ ? backend_->upgradeLayout(onShare) : "数据库没有打开。";
}

bool CustomerDatabase::close()
{
    Lock guard = lock();
    if (!backend_)
        return true;
    if (!backend_->close())
        return false;
    backend_.reset();
    return true;
}

bool CustomerDatabase::execute(std::string_view sql, const SqlParams &params)
{
    Lock guard = lock();
    if (!backend_)
        return false;
    // Declared after the guard, so the statement is destroyed before the lock is given up.
    Statement statement(*this, sql);
    return statement.ok() && statement.run(params);
}

std::unique_ptr<RecordSet> CustomerDatabase::openRecordSet(std::string_view sql, const SqlParams &params)
{
    Lock guard = lock();
    if (!backend_)
        return nullptr;
    auto statement = std::make_unique<Statement>(*this, sql);
    if (!statement->ok() || !statement->bind(params))
        return nullptr;
    return std::make_unique<RecordSet>(*this, std::move(statement));
}

std::string CustomerDatabase::idListTable(std::string_view alias) const
{
    Lock guard = lock();
    return backend_ ? backend_->idListTable(alias) : std::string();
}

std::string CustomerDatabase::idListValue(std::span<const std::int64_t> ids) const
{
    Lock guard = lock();
    return backend_ ? backend_->idListValue(ids) : std::string();
}

std::int64_t CustomerDatabase::lastInsertRowId() const
{
    Lock guard = lock();
    return backend_ ? backend_->lastInsertRowId() : 0;
}

bool CustomerDatabase::inTransaction() const
{
    Lock guard = lock();
    return backend_ && backend_->inTransaction();
}

int CustomerDatabase::changes() const
{
    Lock guard = lock();
    return backend_ ? backend_->changes() : 0;
}

std::int64_t CustomerDatabase::totalChanges() const
{
    Lock guard = lock();
    return backend_ ? backend_->totalChanges() : 0;
}

std::string CustomerDatabase::lastError() const
{
    Lock guard = lock();
    return backend_ ? backend_->lastError() : "database not open";
}

// Without a connection this is Other, not None, so a Transaction tried on a closed database still
// has a fault to report.
DatabaseFault CustomerDatabase::fault() const
{
    Lock guard = lock();
    return backend_ ? backend_->fault() : DatabaseFault::Other;
}

bool CustomerDatabase::failedOnValues() const
{
    Lock guard = lock();
    return backend_ && backend_->failedOnValues();
}

int CustomerDatabase::maxParameters() const
{
    Lock guard = lock();
    return backend_ ? backend_->maxParameters() : 0;
}

bool CustomerDatabase::keysHeldOnce()
{
    Lock guard = lock();
    return backend_ && backend_->keysHeldOnce();
}

std::uint64_t CustomerDatabase::connectionNumber() const
{
    Lock guard = lock();
    return connectionNumber_;
}

std::filesystem::path CustomerDatabase::path() const
{
    Lock guard = lock();
    return backend_ ? backend_->registerFile() : std::filesystem::path();
}

sqlite3 *CustomerDatabase::sqliteHandleForTests() const
{
    Lock guard = lock();
    // The cast gives null both for a server's backend and when none is open.
    const auto *file = dynamic_cast<const FileDatabase *>(backend_.get());
    return file ? file->handle() : nullptr;
}

std::string shownServerAddress(const std::string &address)
{
    return ServerAddress(address).shown();
}

// An inactive record is dropped here, so the other methods need only test the pointer. The lock is
// taken before the backend begins and, as a member, is released after the destructor's rollback.
Transaction::Transaction(CustomerDatabase &db, ChangeRecord *record, Start start)
    : db_(db), lock_(db.lock()), record_(record && record->active() ? record : nullptr)
{
    DatabaseBackend *backend = db_.backend();
    active_ = backend && backend->begin(start);
    if (!active_) {
        fault_ = db_.fault();
        return;
    }
    if (record_ && !record_->begin(db_)) {
        // The record's own statements meet what the change's would: a read-only server, a full disk.
        fault_ = faultOrOther(db_.fault());
        // Clears active_ as well, so the caller sees a transaction that never began.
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
    if (DatabaseBackend *backend = db_.backend())
        backend->rollback();
    if (record_)
        record_->end(false);
    active_ = false;
}

bool Transaction::saveRecordSoFar()
{
    if (!active_)
        return false;
    if (!record_ || record_->saveSoFar())
        return true;
    // The fault is read before the rollback, which is itself a call on the connection and could
    // replace it.
    fault_ = faultOrOther(db_.fault());
    rollback();
    return false;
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
    if (!db_.backend()->commit()) {
        fault_ = faultOrOther(db_.fault());
        rollback();
        return false;
    }
    if (record_)
        record_->end(true);
    // Keeps the destructor from rolling back what was committed. The connection stays locked until
    // the object goes.
    active_ = false;
    return true;
}

ReadTransaction::ReadTransaction(CustomerDatabase &db) : db_(db), lock_(db.lock())
{
    DatabaseBackend *backend = db_.backend();
    // Stays false when a transaction is open already, so the destructor leaves that one to its
    // owner.
    began_ = backend && backend->beginReading();
}

ReadTransaction::~ReadTransaction()
{
    // A transaction that only read has nothing to lose: a failed commit is rolled back.
    if (began_ && !db_.execute("COMMIT"))
        db_.execute("ROLLBACK");
}

} // namespace kelvane
