// A prepared statement for loops: prepare once, then bind, step and reset per row. Its text is one statement
// in SQLite's SQL; a text holding more than one is refused on either database (ok() is false).
#pragma once

#include "store/backend/SqlValue.h"
#include "store/backend/StatementBackend.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kelvane {

class CustomerDatabase;

class Statement {
public:
    using Step = StepResult;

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

    int columnCount() const;
    std::string columnName(int index) const;
    bool isNull(int index) const;
    std::string text(int index) const;
    // The text of the current row without a copy; valid until the next step, reset or read of the column.
    std::string_view textView(int index) const;
    std::int64_t integer(int index) const;
    double real(int index) const;
    // Steps on, appending the integer of `column` of each row to `out`, until `out` holds `upTo` values
    // (Row) or the rows end (Done) or stepping fails (Error).
    Step readIntegers(int column, std::vector<std::int64_t> &out, std::size_t upTo);

private:
    CustomerDatabase &db_;
    std::unique_ptr<StatementBackend> statement_; // nullptr while no database is open
};

} // namespace kelvane
