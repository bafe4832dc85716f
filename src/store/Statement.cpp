#include "store/Statement.h"

#include "store/CustomerDatabase.h"
#include "store/ServerStatement.h"

#include <sqlite3.h>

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

Statement::Statement(CustomerDatabase &db, std::string_view sql) : db_(db)
{
    auto guard = db_.lock();
    if (db_.server()) {
        server_ = std::make_unique<ServerStatement>(db_, sql);
        return;
    }
    if (!db_.handle())
        return;
    if (sqlite3_prepare_v2(db_.handle(), sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    }
}

Statement::~Statement()
{
    auto guard = db_.lock();
    server_.reset();
    sqlite3_finalize(stmt_);
}

bool Statement::ok() const
{
    return server_ ? server_->ok() : stmt_ != nullptr;
}

template <typename Values> bool Statement::bindValues(const Values &values, bool copyTexts)
{
    auto guard = db_.lock();
    if (server_) {
        server_->clearBindings();
        if (!server_->ok() || static_cast<int>(values.size()) > server_->parameterCount())
            return false;
        int index = 1;
        for (const auto &value : values) {
            SqlRef ref;
            if constexpr (std::is_same_v<typename Values::value_type, SqlValue>)
                ref = refOf(value);
            else
                ref = value;
            if (!server_->bind(index++, ref))
                return false;
        }
        return true;
    }
    if (!stmt_)
        return false;
    return bindAll(stmt_, values, copyTexts);
}

bool Statement::bind(const SqlParams &params)
{
    return bindValues(params, true);
}

bool Statement::bindRefs(std::span<const SqlRef> values)
{
    return bindValues(values, false);
}

bool Statement::runRefs(std::span<const SqlRef> values)
{
    auto guard = db_.lock();
    return bindRefs(values) && stepToEnd();
}

Statement::Step Statement::step()
{
    auto guard = db_.lock();
    if (server_) {
        switch (server_->step()) {
        case ServerStatement::Step::Row:
            return Step::Row;
        case ServerStatement::Step::Done:
            return Step::Done;
        case ServerStatement::Step::Error:
            break;
        }
        return Step::Error;
    }
    if (!stmt_)
        return Step::Error;
    switch (sqlite3_step(stmt_)) {
    case SQLITE_ROW:
        return Step::Row;
    case SQLITE_DONE:
        return Step::Done;
    default:
        return Step::Error;
    }
}

void Statement::reset()
{
    auto guard = db_.lock();
    if (server_)
        server_->reset();
    else if (stmt_)
        sqlite3_reset(stmt_);
}

bool Statement::run(const SqlParams &params)
{
    auto guard = db_.lock();
    // The values live until the statement has run: SQLite reads them where they are.
    return bindValues(params, false) && stepToEnd();
}

bool Statement::stepToEnd()
{
    Step result = step();
    while (result == Step::Row)
        result = step();
    reset();
    return result == Step::Done;
}

bool Statement::hasRow(const SqlParams &params)
{
    auto guard = db_.lock();
    if (!bindValues(params, false))
        return false;
    const bool found = step() == Step::Row;
    reset();
    return found;
}

bool Statement::bindBlob(int index, std::string_view bytes)
{
    // Only the file's undo records are bytes.
    if (!stmt_)
        return false;
    auto guard = db_.lock();
    // A null pointer would bind NULL; empty bytes stand for the empty BLOB.
    return sqlite3_bind_blob64(stmt_, index, bytes.data() ? bytes.data() : "", bytes.size(), SQLITE_STATIC) ==
           SQLITE_OK;
}

bool Statement::runBound()
{
    if (!ok())
        return false;
    auto guard = db_.lock();
    return stepToEnd();
}

int Statement::columnCount() const
{
    if (server_)
        return server_->columnCount();
    return stmt_ ? sqlite3_column_count(stmt_) : 0;
}

std::string Statement::columnName(int index) const
{
    if (server_)
        return server_->columnName(index);
    const char *name = stmt_ ? sqlite3_column_name(stmt_, index) : nullptr;
    return name ? name : "";
}

bool Statement::isNull(int index) const
{
    if (server_)
        return server_->isNull(index);
    return !stmt_ || sqlite3_column_type(stmt_, index) == SQLITE_NULL;
}

std::string Statement::text(int index) const
{
    return std::string(textView(index));
}

std::string_view Statement::textView(int index) const
{
    if (server_)
        return server_->textView(index);
    if (!stmt_)
        return {};
    const auto *data = sqlite3_column_text(stmt_, index);
    if (!data)
        return {};
    return std::string_view(reinterpret_cast<const char *>(data),
                            static_cast<std::size_t>(sqlite3_column_bytes(stmt_, index)));
}

std::int64_t Statement::integer(int index) const
{
    if (server_)
        return server_->integer(index);
    return stmt_ ? sqlite3_column_int64(stmt_, index) : 0;
}

double Statement::real(int index) const
{
    if (server_)
        return server_->real(index);
    return stmt_ ? sqlite3_column_double(stmt_, index) : 0.0;
}

std::string_view Statement::blobView(int index) const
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
