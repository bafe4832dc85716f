// A prepared statement for loops: prepare once, then bind, step and reset per row.
#pragma once

#include "store/backend/SqlValue.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>

struct sqlite3_stmt;

namespace kelvane {

class CustomerDatabase;
class ServerStatement;

class Statement {
public:
    enum class Step { Row, Done, Error };

    Statement(CustomerDatabase &db, std::string_view sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    bool ok() const;

    // Resets the statement and binds the values by position.
    bool bind(const SqlParams &params);
    Step step();
    void reset();
    // Reset, bind and step to the end; true when the statement finished without error. The texts are read
    // where they are, not copied.
    bool run(const SqlParams &params);
    // As bind and run, without copying the texts.
    bool bindRefs(std::span<const SqlRef> values);
    bool runRefs(std::span<const SqlRef> values);
    bool bindRefs(std::initializer_list<SqlRef> values) { return bindRefs(std::span(values.begin(), values.size())); }
    bool runRefs(std::initializer_list<SqlRef> values) { return runRefs(std::span(values.begin(), values.size())); }
    // Reset, bind and step once; true when the query gives at least one row. The texts are not copied.
    bool hasRow(const SqlParams &params);
    // Binds bytes as a BLOB at the 1-based position `index`, after bind(); they are not copied, so they
    // must stay unchanged until the statement has run.
    bool bindBlob(int index, std::string_view bytes);
    // Steps a bound statement to its end and resets it; true when it finished without error.
    bool runBound();

    int columnCount() const;
    std::string columnName(int index) const;
    bool isNull(int index) const;
    std::string text(int index) const;
    // The text of the current row without a copy; valid until the next step, reset or read of the column.
    std::string_view textView(int index) const;
    std::int64_t integer(int index) const;
    double real(int index) const;
    // The bytes of a BLOB column without a copy; valid until the next step, reset or read of the column.
    std::string_view blobView(int index) const;

private:
    // Steps a bound statement to its end and resets it; call with the connection locked.
    bool stepToEnd();
    template <typename Values> bool bindValues(const Values &values, bool copyTexts);

    CustomerDatabase &db_;
    sqlite3_stmt *stmt_ = nullptr;
    std::unique_ptr<ServerStatement> server_; // instead of stmt_ on a server
};

} // namespace kelvane
