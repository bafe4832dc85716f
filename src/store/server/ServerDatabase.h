// The shared register on a PostgreSQL server: one session through libpq (ServerConnection), made again when
// it was lost, with the layout of ServerSchema, the undo records of ServerUndoRecord, and the rows an import
// sends in bulk (ServerRows).
#pragma once

#include "store/backend/DatabaseBackend.h"
#include "store/server/ServerConnection.h"
#include "store/server/ServerUndoRecord.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kelvane {

class ServerDatabase : public DatabaseBackend {
public:
    // Connects to the database a libpq connection string or service name names (see ServerAddress); nullptr
    // when that fails, with libpq's reason in `error`.
    static std::unique_ptr<ServerDatabase> connect(const std::string &address, std::string &error);
    ~ServerDatabase() override;
    ServerDatabase(const ServerDatabase &) = delete;
    ServerDatabase &operator=(const ServerDatabase &) = delete;

    // The session ready for a statement: a lost connection is made again first, unless a transaction was
    // open on it (its statements must fail until it ends).
    ServerConnection *session();
    // The session as it is, without making it again.
    ServerConnection &connection() { return *connection_; }

    // Statements alive on the connection, which a close must wait for.
    void statementMade() { ++statements_; }
    void statementGone() { --statements_; }

    bool has(Capability capability) const override;
    std::unique_ptr<StatementBackend> prepare(std::string_view sql) override;
    std::string idListTable(std::string_view alias) const override;
    std::string idListValue(std::span<const std::int64_t> ids) const override;

    bool begin(TransactionStart start) override;
    bool commit() override;
    void rollback() override;
    bool inTransaction() const override;
    bool beginReading() override { return false; }
    bool close() override;

    std::int64_t lastInsertRowId() override;
    int changes() const override;
    std::int64_t totalChanges() const override;
    std::string lastError() const override;
    DatabaseFault fault() const override;
    bool failedOnValues() const override;
    int maxParameters() const override;

    std::filesystem::path registerFile() const override { return {}; }
    std::optional<std::int64_t> dataVersion() override { return std::nullopt; }
    std::optional<OthersCommitsCount> othersCommits() override;

    std::string prepareLayout() override;
    bool upgradeDue() override;
    std::string upgradeLayout(const std::function<void(int percent)> &onShare) override;
    bool indexExists(const std::string &name) override;
    std::int64_t indexWorkPerRow(const std::string &) override { return 1; }
    bool buildIndex(const std::string &createSql, const std::function<void(std::int64_t work)> &onWork) override;
    bool keysHeldOnce() override;
    std::vector<const RegisterTable *> keysToHoldOnce() override;
    bool holdKeyOnce(const RegisterTable &table) override;

    ImportLockTake takeImportLock(std::uint64_t &session) override;
    std::string importLockHolder() override;
    bool importLockStillHeld(std::uint64_t session) override;
    void releaseImportLock() override;

    bool findStoredKeys(const std::string &table, const std::string &column, const std::vector<std::string> &keys,
                        std::set<std::string> &found) override;
    bool insertRows(const std::string &table, const std::string &columns, int columnCount,
                    const std::vector<SqlParams> &rows) override;
    bool loadRows(const std::string &table, const std::string &columns,
                  const std::function<bool(SqlParams &row, bool &failed)> &next) override;

    TablePrivileges privileges() override;
    UndoRecord &undo() override { return undo_; }

private:
    explicit ServerDatabase(std::unique_ptr<ServerConnection> connection);

    std::unique_ptr<ServerConnection> connection_;
    bool transaction_ = false; // a transaction is open on the session
    int statements_ = 0;
    bool keysHeld_ = false; // known once: a key held once stays so
    ServerUndoRecord undo_;
};

} // namespace kelvane
