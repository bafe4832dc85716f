#include "store/server/ServerDatabase.h"

#include "store/server/ServerRows.h"
#include "store/server/ServerSchema.h"
#include "store/server/ServerStatement.h"

#include <libpq-fe.h>

#include <string_view>

namespace kelvane {

namespace {

// The import's key among the program's advisory locks (kAdvisoryLockClass); pg_locks shows the two keys as
// classid and objid.
constexpr int kImportLockKey = 4;

std::string importLockKeys()
{
    return std::to_string(kAdvisoryLockClass) + ", " + std::to_string(kImportLockKey);
}

} // namespace

std::unique_ptr<ServerDatabase> ServerDatabase::connect(const std::string &address, std::string &error)
{
    std::unique_ptr<ServerConnection> connection = ServerConnection::connect(address, error);
    if (!connection)
        return nullptr;
    return std::unique_ptr<ServerDatabase>(new ServerDatabase(std::move(connection)));
}

ServerDatabase::ServerDatabase(std::unique_ptr<ServerConnection> connection)
    : connection_(std::move(connection)), undo_(*this)
{
}

ServerDatabase::~ServerDatabase() = default;

ServerConnection *ServerDatabase::session()
{
    if (!transaction_ && !connection_->stillConnected())
        connection_->reconnect();
    return connection_.get();
}

bool ServerDatabase::has(Capability capability) const
{
    switch (capability) {
    case Capability::StatementsTravel:
    case Capability::FailedStatementEndsTransaction:
    case Capability::SharedWhileWriting:
    case Capability::UndoPerLogin:
        return true;
    case Capability::OthersCommitsKnownAtOnce:
        return false;
    }
    return false;
}

std::unique_ptr<StatementBackend> ServerDatabase::prepare(std::string_view sql)
{
    return std::make_unique<ServerStatement>(*this, sql);
}

std::string ServerDatabase::idListTable(std::string_view alias) const
{
    const std::string name(alias);
    return "unnest(CAST(? AS bigint[])) WITH ORDINALITY AS " + name + " (listed_id, listed_position)";
}

std::string ServerDatabase::idListValue(std::span<const std::int64_t> ids) const
{
    // An array literal.
    std::string text(1, '{');
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i > 0)
            text += ',';
        text += std::to_string(ids[i]);
    }
    return text + '}';
}

bool ServerDatabase::begin(TransactionStart start)
{
    // The server has no write lock to take up front: a row another session changes is waited for when this
    // one changes it too.
    const bool begun =
        execute(start == TransactionStart::Snapshot ? "BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY" : "BEGIN");
    transaction_ = begun;
    return begun;
}

bool ServerDatabase::commit()
{
    // A transaction the server gave up after a failed statement is only rolled back by COMMIT, which the
    // server answers as if it had worked: the failure that gave it up is the commit's.
    if (!inTransaction()) {
        connection_->recallTransactionFault();
        if (connection_->fault() == DatabaseFault::None)
            connection_->refuseStatement("the transaction was given up before its commit");
        return false;
    }
    const ServerResult committed = connection_->run("COMMIT");
    if (!committed)
        return false;
    if (std::string_view(PQcmdStatus(committed.get())) != "COMMIT") {
        connection_->refuseStatement("the server rolled the transaction back at its commit");
        return false;
    }
    transaction_ = false;
    return true;
}

void ServerDatabase::rollback()
{
    // A lost connection took the transaction with it; the next statement connects again.
    if (connection_->connected())
        connection_->run("ROLLBACK");
    transaction_ = false;
}

bool ServerDatabase::inTransaction() const
{
    return transaction_ && connection_->connected() && connection_->inTransaction() &&
           !connection_->transactionFailed();
}

bool ServerDatabase::close()
{
    // As the file refuses to close under a statement that is still there, a statement left would meet no
    // connection.
    return statements_ == 0;
}

std::int64_t ServerDatabase::lastInsertRowId()
{
    // The tables' id default notes the id it gives (see ServerSchema).
    ServerStatement last(*this, "SELECT current_setting('kelvane.last_insert_id', true)");
    return last.step() == StepResult::Row ? last.integer(0) : 0;
}

int ServerDatabase::changes() const
{
    return static_cast<int>(connection_->changes());
}

std::int64_t ServerDatabase::totalChanges() const
{
    return connection_->totalChanges();
}

std::string ServerDatabase::lastError() const
{
    return connection_->lastError();
}

DatabaseFault ServerDatabase::fault() const
{
    return connection_->fault();
}

bool ServerDatabase::failedOnValues() const
{
    return connection_->connected() && connection_->fault() == DatabaseFault::Other;
}

int ServerDatabase::maxParameters() const
{
    // libpq reads the description of a prepared statement's parameters (4 bytes each) only up to 30,000
    // bytes and loses the connection's step beyond; larger value lists go through a table.
    return 7000;
}

std::optional<OthersCommitsCount> ServerDatabase::othersCommits()
{
    ServerConnection *server = session();
    if (!server || !server->connected())
        return std::nullopt;
    const std::int64_t commits = server->othersCommits();
    return OthersCommitsCount{server->session(), commits};
}

std::string ServerDatabase::prepareLayout()
{
    ServerConnection *server = session();
    if (!server)
        return "没有连接数据库服务器。";
    return prepareServerSchema(*server);
}

bool ServerDatabase::upgradeDue()
{
    ServerConnection *server = session();
    return server && serverUpgradeDue(*server);
}

std::string ServerDatabase::upgradeLayout(const std::function<void(int percent)> &onShare)
{
    ServerConnection *server = session();
    if (!server)
        return "没有连接数据库服务器。";
    // The server counts the totals in one statement, which tells nothing until it is done.
    std::string refused = upgradeServerSchema(*server);
    if (refused.empty() && onShare)
        onShare(100);
    return refused;
}

bool ServerDatabase::indexExists(const std::string &name)
{
    ServerStatement find(*this, "SELECT 1 FROM pg_indexes WHERE schemaname = current_schema() AND indexname = ?");
    return find.hasRow({name});
}

bool ServerDatabase::buildIndex(const std::string &createSql, const std::function<void(std::int64_t work)> &)
{
    // The server reports nothing while it builds an index.
    return execute(createSql);
}

bool ServerDatabase::keysHeldOnce()
{
    keysHeld_ = keysHeld_ || (indexExists(uniqueKeyName(kCustomerTable)) && indexExists(uniqueKeyName(kOrderTable)));
    return keysHeld_;
}

std::vector<const RegisterTable *> ServerDatabase::keysToHoldOnce()
{
    // Only the tables' owner may make the keys: an agent's login goes on as the register is.
    ServerStatement owner(*this, "SELECT 1 FROM pg_class WHERE oid = 'main_vexa'::regclass AND "
                                 "pg_has_role(relowner, 'USAGE')");
    if (!owner.hasRow({}))
        return {};
    std::vector<const RegisterTable *> missing;
    for (const RegisterTable *table : {&kCustomerTable, &kOrderTable}) {
        if (!indexExists(uniqueKeyName(*table)))
            missing.push_back(table);
    }
    return missing;
}

bool ServerDatabase::holdKeyOnce(const RegisterTable &table)
{
    // Writers wait meanwhile, so that no second row comes between the removal and the key.
    const std::string name = table.name, key = table.key;
    if (!begin(TransactionStart::Deferred))
        return false;
    const bool held =
        // Once, on the owner's first start: a vacuum of the table or a colleague's import is waited for.
        execute("SET LOCAL lock_timeout = '2min'") && execute("LOCK TABLE " + name + " IN SHARE ROW EXCLUSIVE MODE") &&
        // Each key's rows numbered newest first in one pass: NOT IN over a million ids is read row by row by
        // the server once they do not fit its working memory.
        execute("DELETE FROM " + name + " WHERE id IN (SELECT id FROM (SELECT id, row_number() OVER (PARTITION BY " +
                key + " ORDER BY id DESC) AS newer FROM " + name + ") AS numbered WHERE newer > 1)") &&
        execute(uniqueKeyStatement(table)) && commit();
    if (!held)
        rollback();
    return held;
}

ImportLockTake ServerDatabase::takeImportLock(std::uint64_t &heldSession)
{
    ServerStatement take(*this, "SELECT CASE WHEN pg_try_advisory_lock(" + importLockKeys() + ") THEN 1 ELSE 0 END");
    if (take.step() != StepResult::Row)
        return ImportLockTake::Failed;
    if (take.integer(0) != 1)
        return ImportLockTake::HeldByOther;
    heldSession = connection_->connected() ? connection_->session() : 0;
    return ImportLockTake::Taken;
}

std::string ServerDatabase::importLockHolder()
{
    ServerStatement who(*this, std::string("SELECT a.usename FROM pg_locks l JOIN pg_stat_activity a ON a.pid = l.pid "
                                           "WHERE l.locktype = 'advisory' AND l.granted AND l.objsubid = 2 AND "
                                           "(l.classid, l.objid) = (") +
                                   importLockKeys() +
                                   ") AND l.database = (SELECT oid FROM pg_database WHERE datname = "
                                   "current_database()) AND l.pid <> pg_backend_pid() LIMIT 1");
    return who.step() == StepResult::Row ? who.text(0) : std::string();
}

bool ServerDatabase::importLockStillHeld(std::uint64_t heldSession)
{
    // The server ended the lock with the session that took it, even when a new one has been made since.
    ServerConnection *server = session();
    return server && server->connected() && server->session() == heldSession;
}

void ServerDatabase::releaseImportLock()
{
    // A session that ended took its lock with it; an unlock that finds none is no fault.
    ServerStatement unlock(*this, "SELECT CASE WHEN pg_advisory_unlock(" + importLockKeys() + ") THEN 1 ELSE 0 END");
    unlock.step();
}

bool ServerDatabase::findStoredKeys(const std::string &table, const std::string &column,
                                    const std::vector<std::string> &keys, std::set<std::string> &found)
{
    ServerConnection *server = session();
    return server && findStoredKeysOnServer(*server, table, column, keys, found);
}

bool ServerDatabase::insertRows(const std::string &table, const std::string &columns, int,
                                const std::vector<SqlParams> &rows)
{
    ServerConnection *server = session();
    return server && insertRowsOnServer(*server, table, columns, rows);
}

bool ServerDatabase::loadRows(const std::string &table, const std::string &columns,
                              const std::function<bool(SqlParams &row, bool &failed)> &next)
{
    ServerConnection *server = session();
    return server && loadRowsOnServer(*server, table, columns, next);
}

TablePrivileges ServerDatabase::privileges()
{
    TablePrivileges granted;
    ServerStatement rights(*this, "SELECT CASE WHEN has_table_privilege('main_vexa', 'INSERT') AND "
                                  "has_table_privilege('vexa_com', 'INSERT') THEN 1 ELSE 0 END, "
                                  "CASE WHEN has_table_privilege('main_vexa', 'UPDATE') AND "
                                  "has_table_privilege('vexa_com', 'UPDATE') THEN 1 ELSE 0 END, "
                                  "CASE WHEN has_table_privilege('main_vexa', 'DELETE') AND "
                                  "has_table_privilege('vexa_com', 'DELETE') THEN 1 ELSE 0 END");
    if (rights.step() != StepResult::Row)
        return granted;
    granted.add = rights.integer(0) == 1;
    granted.change = rights.integer(1) == 1;
    granted.remove = rights.integer(2) == 1;
    granted.undoOwn = undo_.knowsWhoseChanges();
    return granted;
}

} // namespace kelvane
