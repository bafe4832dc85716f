// The register on the SQLite file data.vorn: one connection of this program (rollback journal, every value
// bound), with its undo records in tables beside the register's two (FileUndoRecord) and its layout in FileSchema.
#pragma once

#include "store/backend/DatabaseBackend.h"
#include "store/sqlite/FileUndoRecord.h"

#include <filesystem>
#include <memory>

// Ties the backend interface to a single SQLite connection. The constructor is private, so outside
// callers get an object through open(). FileStatement, FileSchema and FileTotals work on that same
// connection, reached through handle(). Questions that need no work on a file are answered right
// here with fixed values.
struct sqlite3;

namespace kelvane {

class FileDatabase : public DatabaseBackend {
public:
    // Opens the file (creating it when asked); nullptr when SQLite cannot.
    static std::unique_ptr<FileDatabase> open(const std::filesystem::path &path, bool createIfMissing);
    ~FileDatabase() override;
    // A copy would share the one connection, and with it the open transaction and the progress
    // handler.
    FileDatabase(const FileDatabase &) = delete;
    FileDatabase &operator=(const FileDatabase &) = delete;

    // A connection has one progress handler: FileSchema::buildIndex() and the count in FileTotals
    // each set theirs here and clear it afterwards, so neither may run inside the other.
    sqlite3 *handle() const { return db_; }

    bool has(Capability capability) const override;
    std::unique_ptr<StatementBackend> prepare(std::string_view sql) override;
    std::string idListTable(std::string_view alias) const override;
    std::string idListValue(std::span<const std::int64_t> ids) const override;

    bool begin(TransactionStart start) override;
    bool commit() override;
    void rollback() override;
    bool inTransaction() const override;
    bool beginReading() override;
    bool close() override;

    std::int64_t lastInsertRowId() override;
    int changes() const override;
    std::int64_t totalChanges() const override;
    std::string lastError() const override;
    DatabaseFault fault() const override;
    bool failedOnValues() const override;
    int maxParameters() const override;

    std::filesystem::path registerFile() const override { return path_; }
    std::optional<std::int64_t> dataVersion() override;
    std::optional<OthersCommitsCount> othersCommits() override;

    std::string prepareLayout() override { return {}; }
    bool upgradeDue() override;
    std::string upgradeLayout(const std::function<void(int percent)> &onShare) override;
    bool indexExists(const std::string &name) override;
    std::int64_t indexWorkPerRow(const std::string &createSql) override;
    bool buildIndex(const std::string &createSql, const std::function<void(std::int64_t work)> &onWork) override;
    // These three answers fit together: no key is held once, none is listed for it, and a request
    // to hold one reports false.
    bool keysHeldOnce() override { return false; }
    std::vector<const RegisterTable *> keysToHoldOnce() override { return {}; }
    bool holdKeyOnce(const RegisterTable &) override { return false; }

    ImportLockTake takeImportLock(std::uint64_t &session) override;
    // No lock state is kept here: whatever session number is passed counts as still held, and
    // releasing does nothing.
    std::string importLockHolder() override { return {}; }
    bool importLockStillHeld(std::uint64_t) override { return true; }
    void releaseImportLock() override {}

    bool findStoredKeys(const std::string &table, const std::string &column, const std::vector<std::string> &keys,
                        std::set<std::string> &found) override;
    bool insertRows(const std::string &table, const std::string &columns, int columnCount,
                    const std::vector<SqlParams> &rows) override;
    bool loadRows(const std::string &table, const std::string &columns,
                  const std::function<bool(SqlParams &row, bool &failed)> &next) override;

    TablePrivileges privileges() override { return {}; }
    // Refers to a member, so it must not be used after this object is gone.
    UndoRecord &undo() override { return undo_; }

private:
    FileDatabase(sqlite3 *db, std::filesystem::path path);

    sqlite3 *db_ = nullptr;
    std::filesystem::path path_;
    // Kept because SQLite may show no error: in "SELECT 1; SELECT 2" both parts prepare well, and
    // FileStatement itself refuses the text.
    bool severalStatements_ = false; // the last text prepared was refused for holding more than one
    // Declared last, so it is built after db_ and path_ and destroyed before them.
    FileUndoRecord undo_;
};

} // namespace kelvane
