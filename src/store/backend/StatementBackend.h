// One prepared statement of a backend (the file's or the server's): what Statement runs on. Its text is one
// statement: a text holding more than one is refused, on either database, instead of running half of it.
// Callers hold the connection while they use it.
#pragma once

#include "store/backend/SqlValue.h"

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kelvane {

enum class StepResult { Row, Done, Error };

class StatementBackend {
public:
    virtual ~StatementBackend() = default;

    // False when the text could not be prepared (or holds more than one statement).
    virtual bool ok() const = 0;
    virtual int parameterCount() const = 0;

    // Reset, then bind the values by position; SqlValue texts are copied when `copyTexts` is set, else read
    // where they are until the statement has run. SqlRef texts are never copied.
    virtual bool bindValues(const SqlParams &values, bool copyTexts) = 0;
    virtual bool bindRefs(std::span<const SqlRef> values) = 0;
    virtual StepResult step() = 0;
    virtual void reset() = 0;

    virtual int columnCount() const = 0;
    virtual std::string columnName(int index) const = 0;
    virtual bool isNull(int index) const = 0;
    // The text of the current row without a copy; valid until the next step, reset or read of the column.
    virtual std::string_view textView(int index) const = 0;
    virtual std::int64_t integer(int index) const = 0;
    virtual double real(int index) const = 0;

    // Steps on, appending the integer of `column` of each row to `out`, until `out` holds `upTo` values (Row)
    // or the rows end (Done) or stepping fails (Error): the list's ids, a row per customer, in one call.
    virtual StepResult readIntegers(int column, std::vector<std::int64_t> &out, std::size_t upTo);

    std::string text(int index) const { return std::string(textView(index)); }
    // Steps a bound statement to its end and resets it; true when it finished without error.
    bool stepToEnd();
    // Reset, bind (texts not copied) and step to the end.
    bool run(const SqlParams &values) { return bindValues(values, false) && stepToEnd(); }
    bool runRefs(std::span<const SqlRef> values) { return bindRefs(values) && stepToEnd(); }
    bool runRefs(std::initializer_list<SqlRef> values) { return runRefs(std::span(values.begin(), values.size())); }
    // Reset, bind and step once; true when the query gives at least one row.
    bool hasRow(const SqlParams &values);
};

} // namespace kelvane
