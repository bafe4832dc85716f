#include "store/sqlite/FileStatement.h"

#include <sqlite3.h>

#include <variant>

namespace kelvane {

namespace {

struct Binder {
    sqlite3_stmt *stmt;
    int index;
    // Whether SQLite keeps a copy of each text: needed when the statement is stepped after the values are gone.
    bool copyTexts;
    int operator()(std::nullptr_t) const { return sqlite3_bind_null(stmt, index); }
    int operator()(std::int64_t v) const { return sqlite3_bind_int64(stmt, index, v); }
    int operator()(double v) const { return sqlite3_bind_double(stmt, index, v); }
    int operator()(const std::string &v) const
    {
        return sqlite3_bind_text64(stmt, index, v.data(), v.size(), copyTexts ? SQLITE_TRANSIENT : SQLITE_STATIC,
                                   SQLITE_UTF8);
    }
    // The text is not copied: callers keep it unchanged until the statement has run.
    int operator()(std::string_view v) const
    {
        // A null pointer would bind NULL; an empty view stands for the empty text.
        return sqlite3_bind_text64(stmt, index, v.data() ? v.data() : "", v.size(), SQLITE_STATIC, SQLITE_UTF8);
    }
};

// Resets the statement and binds the values (SqlValue or SqlRef) by position.
template <typename Values> bool bindAll(sqlite3_stmt *stmt, const Values &values, bool copyTexts)
{
    if (!stmt)
        return false;
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (static_cast<int>(values.size()) > sqlite3_bind_parameter_count(stmt))
        return false;
    int index = 1;
    for (const auto &value : values) {
        if (std::visit(Binder{stmt, index++, copyTexts}, value) != SQLITE_OK)
            return false;
    }
    return true;
}

} // namespace

FileStatement::FileStatement(sqlite3 *db, std::string_view sql)
{
    if (!db)
        return;
    const char *tail = nullptr;
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, &tail) != SQLITE_OK) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        return;
    }
    // What follows the first statement must be blanks or comments alone, which prepare to no statement.
    const char *end = sql.data() + sql.size();
    if (stmt_ && tail && tail < end) {
        sqlite3_stmt *next = nullptr;
        const int result = sqlite3_prepare_v2(db, tail, static_cast<int>(end - tail), &next, nullptr);
        if (result != SQLITE_OK || next) {
            sqlite3_finalize(next);
            sqlite3_finalize(stmt_);
            stmt_ = nullptr;
            severalStatements_ = true;
        }
    }
}

FileStatement::~FileStatement()
{
    sqlite3_finalize(stmt_);
}

int FileStatement::parameterCount() const
{
    return stmt_ ? sqlite3_bind_parameter_count(stmt_) : 0;
}

bool FileStatement::bindValues(const SqlParams &values, bool copyTexts)
{
    return bindAll(stmt_, values, copyTexts);
}

bool FileStatement::bindRefs(std::span<const SqlRef> values)
{
    return bindAll(stmt_, values, false);
}

StepResult FileStatement::step()
{
    if (!stmt_)
        return StepResult::Error;
    switch (sqlite3_step(stmt_)) {
    case SQLITE_ROW:
        return StepResult::Row;
    case SQLITE_DONE:
        return StepResult::Done;
    default:
        return StepResult::Error;
    }
}

void FileStatement::reset()
{
    if (stmt_)
        sqlite3_reset(stmt_);
}

int FileStatement::columnCount() const
{
    return stmt_ ? sqlite3_column_count(stmt_) : 0;
}

std::string FileStatement::columnName(int index) const
{
    const char *name = stmt_ ? sqlite3_column_name(stmt_, index) : nullptr;
    return name ? name : "";
}

bool FileStatement::isNull(int index) const
{
    return !stmt_ || sqlite3_column_type(stmt_, index) == SQLITE_NULL;
}

std::string_view FileStatement::textView(int index) const
{
    if (!stmt_)
        return {};
    const auto *data = sqlite3_column_text(stmt_, index);
    if (!data)
        return {};
    return std::string_view(reinterpret_cast<const char *>(data),
                            static_cast<std::size_t>(sqlite3_column_bytes(stmt_, index)));
}

std::int64_t FileStatement::integer(int index) const
{
    return stmt_ ? sqlite3_column_int64(stmt_, index) : 0;
}

double FileStatement::real(int index) const
{
    return stmt_ ? sqlite3_column_double(stmt_, index) : 0.0;
}

StepResult FileStatement::readIntegers(int column, std::vector<std::int64_t> &out, std::size_t upTo)
{
    if (!stmt_)
        return StepResult::Error;
    // SQLite's own calls, row after row: a list of millions of customers is read here.
    while (out.size() < upTo) {
        switch (sqlite3_step(stmt_)) {
        case SQLITE_ROW:
            out.push_back(sqlite3_column_int64(stmt_, column));
            break;
        case SQLITE_DONE:
            return StepResult::Done;
        default:
            return StepResult::Error;
        }
    }
    return StepResult::Row;
}

bool FileStatement::bindBlob(int index, std::string_view bytes)
{
    if (!stmt_)
        return false;
    // A null pointer would bind NULL; empty bytes stand for the empty BLOB.
    return sqlite3_bind_blob64(stmt_, index, bytes.data() ? bytes.data() : "", bytes.size(), SQLITE_STATIC) ==
           SQLITE_OK;
}

std::string_view FileStatement::blobView(int index) const
{
    if (!stmt_)
        return {};
    const void *data = sqlite3_column_blob(stmt_, index);
    if (!data)
        return {};
    return std::string_view(static_cast<const char *>(data),
                            static_cast<std::size_t>(sqlite3_column_bytes(stmt_, index)));
}

} // namespace kelvane
