// A prepared statement on the SQLite file: prepare once, then bind, step and reset per row. A text holding
// more than one statement is refused (SQLite would run only the first).
#pragma once

#include "store/backend/StatementBackend.h"

#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace kelvane {

class FileStatement : public StatementBackend {
public:
    FileStatement(sqlite3 *db, std::string_view sql);
    ~FileStatement() override;
    FileStatement(const FileStatement &) = delete;
    FileStatement &operator=(const FileStatement &) = delete;

    bool ok() const override { return stmt_ != nullptr; }
    // True when the text was refused for holding more than one statement.
    bool severalStatements() const { return severalStatements_; }
    int parameterCount() const override;

    bool bindValues(const SqlParams &values, bool copyTexts) override;
    bool bindRefs(std::span<const SqlRef> values) override;
    StepResult step() override;
    void reset() override;

    int columnCount() const override;
    std::string columnName(int index) const override;
    bool isNull(int index) const override;
    std::string_view textView(int index) const override;
    std::int64_t integer(int index) const override;
    double real(int index) const override;
    StepResult readIntegers(int column, std::vector<std::int64_t> &out, std::size_t upTo) override;

    // Binds bytes as a BLOB at the 1-based position `index`, after bindValues(); they are not copied, so they
    // must stay unchanged until the statement has run.
    bool bindBlob(int index, std::string_view bytes);
    // The bytes of a BLOB column without a copy; valid until the next step, reset or read of the column.
    std::string_view blobView(int index) const;

private:
    sqlite3_stmt *stmt_ = nullptr;
    bool severalStatements_ = false;
};

} // namespace kelvane
