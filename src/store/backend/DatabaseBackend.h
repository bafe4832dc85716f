// One open connection to the register as a backend gives it: the SQLite file data.vorn
// (store/sqlite/FileDatabase) or the shared register on a PostgreSQL server (store/server/ServerDatabase).
// CustomerDatabase chooses one when it opens and runs everything through it; what the two do differently is
// a method here or a capability asked with has(), so no code outside the backends asks which database it is
// on. Each backend defines its own tables, indexes and triggers in one place (FileSchema, ServerSchema).
//
// Every call comes from CustomerDatabase's side with the connection held.
#pragma once

#include "store/backend/DatabaseFault.h"
#include "store/backend/RegisterTables.h"
#include "store/backend/SqlValue.h"
#include "store/backend/StatementBackend.h"
#include "store/backend/UndoRecord.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kelvane {

// How the databases differ in what they do, where a caller must do the work its own way.
enum class Capability {
    // Every statement travels to another program and back, so that many rows are better sent in one
    // statement (the server) than in one statement each (the file, run inside this program).
    StatementsTravel,
    // A statement the database refuses gives up the whole transaction under way (the server), rather than
    // only itself (the file).
    FailedStatementEndsTransaction,
    // Other programs routinely write the same data at the same time (the agents on a server), so that a
    // long transaction would hold them up, rather than only this program's own threads (the file).
    SharedWhileWriting,
    // Each login has changes of its own to take back, never a colleague's (a shared register).
    UndoPerLogin,
    // Another program's commit is known the moment it is made (SQLite's data version), so that a reader may
    // rely on nothing but its own writes having changed since a mark (the file); on a server other agents'
    // rows arrive at any moment and nothing says so at once.
    OthersCommitsKnownAtOnce,
};

enum class TransactionStart {
    Deferred,  // the write lock at the first write
    Immediate, // the write lock at once, waiting for another program's writer as every statement does
    Snapshot,  // reads only, all from one consistent state of the register, which no commit changes meanwhile
};

// What the login may do to the customers and their orders.
struct TablePrivileges {
    bool add = true;     // INSERT on both tables
    bool change = true;  // UPDATE on both tables
    bool remove = true;  // DELETE on both tables
    bool undoOwn = true; // the undo records tell whose each change is, so the login's own can be taken back
};

// How many commits of other programs the connection has been told of in its present session.
struct OthersCommitsCount {
    std::uint64_t session = 0; // changes whenever the connection was made again
    std::int64_t commits = 0;
};

enum class ImportLockTake { Taken, HeldByOther, Failed };

class DatabaseBackend {
public:
    virtual ~DatabaseBackend() = default;

    virtual bool has(Capability capability) const = 0;

    // Statements: a text holding more than one statement is refused.
    virtual std::unique_ptr<StatementBackend> prepare(std::string_view sql) = 0;
    // A table of the ids that one bound value holds (idListValue), named `alias`: each id as `listed_id` and
    // its place in the list as `listed_position`, so that one statement reads the rows of many ids in the
    // order given. The file reads a JSON array with json_each, the server an array of bigint with unnest.
    virtual std::string idListTable(std::string_view alias) const = 0;
    virtual std::string idListValue(std::span<const std::int64_t> ids) const = 0;
    // Runs one statement with bound values; true when it ran to the end without error.
    bool execute(std::string_view sql, const SqlParams &params = {});

    // Transactions. commit() false leaves the transaction for rollback(), fault() saying why.
    virtual bool begin(TransactionStart start) = 0;
    virtual bool commit() = 0;
    virtual void rollback() = 0;
    // True while a transaction is open and can still commit: false again after a statement that ended it
    // (a failed statement on the server, some errors in the file).
    virtual bool inTransaction() const = 0;
    // Begins a transaction that only reads, where the statements of one reader are better off in one (the
    // file: one lock of the file for all of them); false where it begins none.
    virtual bool beginReading() = 0;

    // True unless the database refuses to close (a statement on it is still there).
    virtual bool close() = 0;

    virtual std::int64_t lastInsertRowId() = 0;
    virtual int changes() const = 0;
    virtual std::int64_t totalChanges() const = 0;
    virtual std::string lastError() const = 0;
    virtual DatabaseFault fault() const = 0;
    virtual bool failedOnValues() const = 0;
    virtual int maxParameters() const = 0;

    // The file the register is, which a backup copies as it is; empty where it is no file of this machine.
    virtual std::filesystem::path registerFile() const = 0;
    // A number that changes whenever another connection commits, read exactly when asked; nothing where
    // the database cannot tell (on a server other agents' rows arrive at any moment and nothing says so).
    virtual std::optional<std::int64_t> dataVersion() = 0;
    // Other programs' commits known so far, without waiting; nothing when they cannot be read now.
    virtual std::optional<OthersCommitsCount> othersCommits() = 0;

    // The register's layout: set up in an empty database, or checked; empty when usable, else the message.
    virtual std::string prepareLayout() = 0;
    // What this version keeps in the register beside its customers and orders, which a register made by an
    // earlier version lacks until this one first opens it: the mark "拒收营销" beside every customer (column
    // jsyx) and every customer's totals (table kelvane_totals, kept by triggers). upgradeDue() says whether it
    // is missing; upgradeLayout() adds it in one transaction, telling `onShare` the share of the counting done
    // (0 to 100) where the database can; empty when it is all there, else the message.
    virtual bool upgradeDue() = 0;
    virtual std::string upgradeLayout(const std::function<void(int percent)> &onShare) = 0;
    // Lookup indexes: whether one is there, the work of building one per row of its table (in the units
    // onWork counts), and the build itself, telling onWork the work done as it goes where the database can.
    virtual bool indexExists(const std::string &name) = 0;
    virtual std::int64_t indexWorkPerRow(const std::string &createSql) = 0;
    virtual bool buildIndex(const std::string &createSql, const std::function<void(std::int64_t work)> &onWork) = 0;
    // Whether the database itself holds each account and each order number once (the server's unique keys),
    // so that no fill needs to look for a second row; never on the file, which keeps its format.
    virtual bool keysHeldOnce() = 0;
    // The tables whose key is not yet held once where the database can hold it (a server's register of an
    // earlier version), and the work of making it so: a second row of a key removed as a fill removes it
    // (the newest kept), then the key held once.
    virtual std::vector<const RegisterTable *> keysToHoldOnce() = 0;
    virtual bool holdKeyOnce(const RegisterTable &table) = 0;

    // Imports on a shared register run one at a time (see ImportLock); on the file the lock is always free.
    // `session` receives what importLockStillHeld() compares with.
    virtual ImportLockTake takeImportLock(std::uint64_t &session) = 0;
    virtual std::string importLockHolder() = 0;
    virtual bool importLockStillHeld(std::uint64_t session) = 0;
    virtual void releaseImportLock() = 0;

    // Puts into `found` each of `keys` that `table`.`column` holds exactly.
    virtual bool findStoredKeys(const std::string &table, const std::string &column,
                                const std::vector<std::string> &keys, std::set<std::string> &found) = 0;
    // Adds the rows in their order, their ids given by the database; false when it refused them: on the file
    // the rows before the refused one stay written, on a server none is.
    virtual bool insertRows(const std::string &table, const std::string &columns, int columnCount,
                            const std::vector<SqlParams> &rows) = 0;
    // Adds rows as they are, ids included, to a table being filled (a register copied in): `next` gives one
    // row at a time, false after the last; it sets `failed` when it could not read one.
    virtual bool loadRows(const std::string &table, const std::string &columns,
                          const std::function<bool(SqlParams &row, bool &failed)> &next) = 0;

    virtual TablePrivileges privileges() = 0;
    virtual UndoRecord &undo() = 0;
};

} // namespace kelvane
