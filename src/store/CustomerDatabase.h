// The one connection to the customer database, every call on it serialised: the SQLite file data.vorn, or
// the shared register on a PostgreSQL server. Which one is chosen once, when it opens: open() makes the
// file's backend (store/sqlite), openServer() the server's (store/server), and everything runs through it
// (see DatabaseBackend). Callers cannot tell which: statements, record sets and transactions behave the
// same on both, every statement is written in SQLite's SQL (the server's backend says it in the server's
// words, see ServerDialect), and what the two do differently is a capability asked with has().
#pragma once

#include "store/backend/DatabaseBackend.h"
#include "store/backend/DatabaseFault.h"
#include "store/backend/SqlValue.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>

struct sqlite3;

namespace kelvane {

class ChangeRecord;
class RecordSet;
class Statement;

// The connection's recursive mutex, which also knows the thread that holds it: a thread that holds a
// connection must not wait for another thread (a dialog on the UI thread), which may be waiting for it.
class ConnectionMutex {
public:
    void lock();
    bool try_lock();
    void unlock();
    bool heldByThisThread() const { return owner_.load() == std::this_thread::get_id(); }
    // True while the calling thread holds any connection's mutex.
    static bool anyHeldByThisThread();
    // True while another thread waits in lock() for the thread that holds the mutex.
    bool othersWaiting() const { return waiting_.load() > 0; }

private:
    std::recursive_mutex mutex_;
    std::atomic<std::thread::id> owner_{};
    std::atomic<int> waiting_{0};
    int depth_ = 0; // changed only by the holder
};

class CustomerDatabase {
public:
    using Lock = std::unique_lock<ConnectionMutex>;

    CustomerDatabase();
    ~CustomerDatabase();
    CustomerDatabase(const CustomerDatabase &) = delete;
    CustomerDatabase &operator=(const CustomerDatabase &) = delete;

    // Closes any open connection first, and fails when that cannot be closed (a statement on it is still
    // there), leaving it open. Without createIfMissing the file must exist and be readable.
    bool open(const std::filesystem::path &path, bool createIfMissing = false);
    // Connects to the database a libpq connection string or service name names (see ServerAddress),
    // closing any open connection first; false with the reason in connectError() when that fails.
    bool openServer(const std::string &address);
    const std::string &connectError() const { return connectError_; }
    bool isOpen() const;
    // Whether the database in use does something its own way (false while none is open).
    bool has(Capability capability) const;
    // The register's layout: set up in an empty server database, or checked (the file's comes with its
    // template); empty when the database can be used, else the message for the user.
    std::string prepareLayout();
    // See DatabaseBackend::upgradeDue and upgradeLayout.
    bool upgradeDue();
    std::string upgradeLayout(const std::function<void(int percent)> &onShare = {});
    // True unless the database reports itself busy (a statement on it is still there); closing a closed
    // object gives true.
    bool close();

    // Runs one statement with bound values; true when it ran to the end without error.
    bool execute(std::string_view sql, const SqlParams &params = {});
    // A record set over a query, or nullptr when the text cannot be prepared.
    std::unique_ptr<RecordSet> openRecordSet(std::string_view sql, const SqlParams &params = {});
    // A table of the ids that one bound value holds (idListValue), named `alias`: each id as `listed_id`
    // and its place in the list as `listed_position`, so that one statement reads the rows of many ids in
    // the order given.
    std::string idListTable(std::string_view alias) const;
    std::string idListValue(std::span<const std::int64_t> ids) const;

    // Holds the connection for this thread alone, e.g. around a transaction or a file copy.
    Lock lock() const { return Lock(mutex_); }
    // The same without waiting: owns nothing when another thread holds the connection.
    Lock tryLock() const { return Lock(mutex_, std::try_to_lock); }

    std::int64_t lastInsertRowId() const;
    // True while a transaction is open; false again after a statement that ended it (a failed statement
    // inside a transaction on the server, some errors in the file).
    bool inTransaction() const;
    // Rows changed by the last statement on this connection.
    int changes() const;
    // Rows changed since the connection was opened; lets readers notice that data changed.
    std::int64_t totalChanges() const;
    std::string lastError() const;
    // What the last failed call on the connection means to the user (None when it succeeded).
    DatabaseFault fault() const;
    // True when the last failure concerns the statement and its values alone (a constraint, a value too
    // large or of the wrong kind), the database itself still taking other statements.
    bool failedOnValues() const;
    // The most values one statement may take.
    int maxParameters() const;
    // Whether the database itself holds each account and each order number once (a server whose owner's
    // program has made its keys), so that nothing needs to look for a second row.
    bool keysHeldOnce();
    // Changes every time a connection is opened: lets a reader tell the same connection from a new one.
    std::uint64_t connectionNumber() const;
    bool heldByThisThread() const { return mutex_.heldByThisThread(); }
    // True while another thread of this program waits for the connection that one thread holds.
    bool othersWaiting() const { return mutex_.othersWaiting(); }
    // The file the register is, which a backup copies as it is; empty on a server.
    std::filesystem::path path() const;

    // The SQLite connection of the file, for the tests that count the work of SQLite's statements alone;
    // nullptr on a server.
    sqlite3 *sqliteHandleForTests() const;

    // The backend of the open database, for the store's own units that run on it (statements, transactions,
    // undo records, an import's bulk work); nullptr while none is open. Callers hold lock() while they use it.
    DatabaseBackend *backend() const { return backend_.get(); }

private:
    mutable ConnectionMutex mutex_;
    std::unique_ptr<DatabaseBackend> backend_;
    std::string connectError_;
    std::uint64_t connectionNumber_ = 0;
};

// The address as the user may see it: its settings with the password, if any, as "********".
std::string shownServerAddress(const std::string &address);

// Keeps a transaction open while it lives and rolls it back unless commit() succeeded.
// It holds the connection, so no other thread's statement can land inside the transaction.
// Given a ChangeRecord, it records what it changes and writes that to the undo log in its own commit.
class Transaction {
public:
    using Start = TransactionStart;

    explicit Transaction(CustomerDatabase &db, ChangeRecord *record = nullptr, Start start = Start::Deferred);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    bool active() const { return active_; }
    bool commit();
    // Writes what the ChangeRecord holds of the transaction so far to the undo log, inside the transaction,
    // and goes on recording: a transaction over a whole large register then holds no more of its record in
    // memory than one part of it. True without a record; false, the transaction rolled back, when that failed.
    bool saveRecordSoFar();
    // Why the transaction could not begin or commit (None otherwise); read after commit() gave false.
    DatabaseFault fault() const { return fault_; }

private:
    void rollback();

    CustomerDatabase &db_;
    CustomerDatabase::Lock lock_;
    ChangeRecord *record_ = nullptr;
    bool active_ = false;
    DatabaseFault fault_ = DatabaseFault::None;
};

// Holds the connection and, unless a transaction is open already, keeps one read transaction open while
// it lives: the statements in between share one lock of the file, where each statement on its own would
// take the lock and check the file again (many look-ups one after the other, say).
class ReadTransaction {
public:
    explicit ReadTransaction(CustomerDatabase &db);
    ~ReadTransaction();
    ReadTransaction(const ReadTransaction &) = delete;
    ReadTransaction &operator=(const ReadTransaction &) = delete;

private:
    CustomerDatabase &db_;
    CustomerDatabase::Lock lock_;
    bool began_ = false;
};

} // namespace kelvane
