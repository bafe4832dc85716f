// The server's side of Statement: the text prepared in the session (SQLite's "?" and "?N" placeholders
// turned into PostgreSQL's "$N"), values sent as text, the whole result fetched at the first step, and
// every column read as SQLite reads it (see ServerValue): a caller cannot tell the two apart.
#pragma once

#include "store/backend/SqlValue.h"
#include "store/server/ServerConnection.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kelvane {

class CustomerDatabase;

// The text in the server's words for what SQLite means by it (quotes, identifiers and comments left
// alone): "?" and "?N" placeholders written as "$N", "IS ?" as "IS NOT DISTINCT FROM $N", "LIKE ?" as
// "ILIKE $N ESCAPE ''", ASC / DESC with NULL first / last, and SQLite's planner hint NOT INDEXED and the
// conflict clause of "INSERT OR FAIL" left out;
// `parameters` receives the highest number.
std::string serverPlaceholders(std::string_view sql, int &parameters);

class ServerStatement {
public:
    enum class Step { Row, Done, Error };

    ServerStatement(CustomerDatabase &db, std::string_view sql);

    bool ok() const { return ok_; }
    int parameterCount() const { return parameters_; }

    // Clears the values (NULL) and the result.
    void clearBindings();
    bool bind(int index, const SqlRef &value);
    Step step();
    void reset();

    int columnCount() const;
    std::string columnName(int index) const;
    bool isNull(int index) const;
    std::string_view textView(int index) const;
    std::int64_t integer(int index) const;
    double real(int index) const;

private:
    // The statement ready in the connection's present session; false when it cannot be.
    bool ready(ServerConnection *&connection);
    unsigned columnType(int index) const;

    CustomerDatabase &db_;
    std::string sql_;
    int parameters_ = 0;
    bool ok_ = false;
    bool pragma_ = false;
    std::string name_;
    std::uint64_t epoch_ = 0;
    std::shared_ptr<const pg_result> description_; // the columns, known from the preparation
    ServerValues values_;
    ServerResult result_;
    int row_ = -1;
    // Each column's text as SQLite gives it, where the server writes it otherwise.
    mutable std::vector<std::string> converted_;
};

} // namespace kelvane
