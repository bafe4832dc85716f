/*
 * Runs one SQL text on the server through libpq and reads its rows back with SQLite's conversions.
 * The constructor translates the text, then answers it here, refuses it or prepares it; binding
 * fills `values_`, and the first `step()` sends them and keeps the whole result, through which
 * later steps move `row_`. The prepared name holds for one session only, so `ready()` compares
 * epochs before each run. The column readers share `isNull()` as their guard and choose the
 * conversion by the type in `description_`.
 */
#include "store/server/ServerStatement.h"

#include "store/server/ServerDatabase.h"
#include "store/server/ServerDialect.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace kelvane {

namespace {

// Type OIDs of the server's built-in types (pg_type.h, which only the server's headers carry).
constexpr unsigned kBoolType = 16;
constexpr unsigned kFloat4Type = 700;
constexpr unsigned kFloat8Type = 701;

// Plain ASCII range test: independent of the locale, and it takes a negative `char`, which
// `std::isdigit` must not be given.
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// An integer as SQLite reads one from a text: leading blanks, a sign and the digits that follow, the
// rest ignored; beyond the range of 64 bits, the nearest end of it.
std::int64_t integerOfText(std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r'))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
        negative = text[at++] == '-';
    std::uint64_t value = 0;
    bool overflow = false;
    for (; at < text.size() && isDigit(text[at]); ++at) {
        const unsigned digit = static_cast<unsigned>(text[at] - '0');
        // Tests before multiplying, since unsigned arithmetic would wrap unnoticed. Once set, the
        // flag stays, so digits that would fit again cannot bring the result back from the end of
        // the range.
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
            overflow = true;
        else
            value = value * 10 + digit;
    }
    constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    // The negative side reaches one further than the positive: 9223372036854775808 is kMax + 1 and
    // still valid after a minus sign. Negating while unsigned avoids a signed overflow; for "-5",
    // 0 - 5 wraps and the cast gives -5.
    if (negative)
        return overflow || value > kMax + 1 ? std::numeric_limits<std::int64_t>::min()
                                            : static_cast<std::int64_t>(0 - value);
    return overflow || value > kMax ? std::numeric_limits<std::int64_t>::max() : static_cast<std::int64_t>(value);
}

// A number as SQLite reads one from a text: the longest decimal number at its start, 0 when none.
double realOfText(std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r'))
        ++at;
    std::size_t end = at;
    if (end < text.size() && (text[end] == '-' || text[end] == '+'))
        ++end;
    const std::size_t digits = end;
    while (end < text.size() && isDigit(text[end]))
        ++end;
    if (end < text.size() && text[end] == '.') {
        ++end;
        while (end < text.size() && isDigit(text[end]))
            ++end;
    }
    // A sign or a point alone is no number: "", "-", "." and "-." give 0, while "5." and ".5" go
    // on.
    if (end == digits || (end == digits + 1 && text[digits] == '.'))
        return 0.0;
    if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
        std::size_t exponent = end + 1;
        if (exponent < text.size() && (text[exponent] == '-' || text[exponent] == '+'))
            ++exponent;
        // The exponent counts only with a digit in it: "2e+" reads as 2, "1e3x" as 1000.
        if (exponent < text.size() && isDigit(text[exponent])) {
            end = exponent;
            while (end < text.size() && isDigit(text[end]))
                ++end;
        }
    }
    // strtod reads the same decimal form; the copy ends it where SQLite stops reading.
    const std::string number(text.substr(at, end - at));
    // Given the whole text, strtod would also take "0x10" as 16 and "inf" as infinity; after the
    // scan above both give 0.
    return std::strtod(number.c_str(), nullptr);
}

// A value sent as text: numbers written so that the server reads back exactly the same number.
struct ValueText {
    // The slot to fill, counted from 0. Only the NULL case touches the null flag, so the caller
    // must clear it first.
    ServerValues &values;
    std::size_t index;
    bool operator()(std::nullptr_t) const
    {
        values.null[index] = true;
        return true;
    }
    bool operator()(std::int64_t v) const
    {
        values.texts[index] = std::to_string(v);
        return true;
    }
    bool operator()(double v) const
    {
        // SQLite stores a NaN as NULL.
        if (std::isnan(v))
            return (*this)(nullptr);
        char text[64];
        // Without a precision, to_chars writes the shortest text that reads back as the same
        // double: 0.1 goes as "0.1".
        const auto written = std::to_chars(text, text + sizeof text, v);
        values.texts[index].assign(text, written.ptr);
        return true;
    }
    bool operator()(std::string_view v) const
    {
        // A text travels NUL-terminated; the server keeps no NUL character in a text either.
        if (v.find('\0') != std::string_view::npos)
            return false;
        // A default-made view has a null pointer; it is sent as an empty text, not as NULL.
        values.texts[index].assign(v.data() ? v.data() : "", v.size());
        return true;
    }
};

} // namespace

ServerStatement::ServerStatement(ServerDatabase &db, std::string_view sql) : db_(db)
{
    // Counted before any outcome is known, because the destructor reports `statementGone()` for
    // refused statements too.
    db_.statementMade();
    const ServerSql translated = translateForServer(sql);
    switch (translated.kind) {
    case ServerSql::Kind::AnsweredHere:
        // `parameters_` stays 0 here, so binding a value fails, and `step()` gives Done without
        // asking the server.
        answeredHere_ = true;
        ok_ = true;
        return;
    case ServerSql::Kind::Refused:
        refusal_ = translated.text;
        db_.connection().refuseStatement(refusal_);
        return;
    case ServerSql::Kind::Statement:
        break;
    }
    sql_ = translated.text;
    parameters_ = translated.parameters;
    values_.texts.resize(static_cast<std::size_t>(parameters_));
    // A parameter that is never bound goes to the server as NULL.
    values_.null.assign(static_cast<std::size_t>(parameters_), true);
    ServerConnection *connection = nullptr;
    // Prepared at once, so that `ok()` and the column names can be asked before the first step.
    ok_ = ready(connection);
}

ServerStatement::~ServerStatement()
{
    db_.statementGone();
}

bool ServerStatement::ready(ServerConnection *&connection)
{
    connection = db_.session();
    if (!connection)
        return false;
    // A name prepared under epoch 3 means nothing to a session of epoch 4, so it is reused only
    // while both agree.
    if (!name_.empty() && epoch_ == connection->epoch())
        return true;
    const PreparedStatement prepared = connection->prepare(sql_, parameters_);
    // The old name and epoch stay as they were, so the next call tries to prepare again.
    if (prepared.name.empty())
        return false;
    name_ = prepared.name;
    epoch_ = connection->epoch();
    description_ = prepared.description;
    converted_.resize(static_cast<std::size_t>(PQnfields(description_.get())));
    return true;
}

void ServerStatement::clearBindings()
{
    reset();
    for (std::size_t i = 0; i < values_.texts.size(); ++i) {
        values_.texts[i].clear();
        values_.null[i] = true;
    }
}

bool ServerStatement::bind(int index, const SqlRef &value)
{
    if (index < 1 || index > parameters_)
        return false;
    // Parameters count from 1, as in SQLite; the slots count from 0.
    const auto at = static_cast<std::size_t>(index - 1);
    values_.null[at] = false;
    if (std::visit(ValueText{values_, at}, value))
        return true;
    db_.connection().refuseValue("invalid byte sequence for encoding \"UTF8\": 0x00");
    return false;
}

template <typename Values> bool ServerStatement::bindAll(const Values &values)
{
    clearBindings();
    // Too many values are refused, too few are not: with three parameters and two values, the
    // third stays NULL.
    if (!ok_ || static_cast<int>(values.size()) > parameters_)
        return false;
    int index = 1;
    for (const auto &value : values) {
        SqlRef ref;
        if constexpr (std::is_same_v<typename Values::value_type, SqlValue>)
            ref = refOf(value);
        else
            ref = value;
        if (!bind(index++, ref))
            return false;
    }
    return true;
}

bool ServerStatement::bindValues(const SqlParams &values, bool)
{
    // The values are sent as texts of their own: nothing is read where it is.
    return bindAll(values);
}

bool ServerStatement::bindRefs(std::span<const SqlRef> values)
{
    return bindAll(values);
}

StepResult ServerStatement::step()
{
    if (!ok_)
        return StepResult::Error;
    if (answeredHere_)
        return StepResult::Done;
    // A `row_` of -1 means not run yet. With two rows, the steps leave `row_` at 0, 1 and then 2,
    // where it stays: further steps give Done without running the statement again until `reset()`.
    if (row_ < 0) {
        ServerConnection *connection = nullptr;
        // The session may have changed since the constructor, so the name is checked again just
        // before use.
        if (!ready(connection))
            return StepResult::Error;
        result_ = connection->runPrepared(name_, values_);
        if (!result_)
            return StepResult::Error;
        row_ = 0;
    } else if (row_ < PQntuples(result_.get())) {
        ++row_;
    }
    return row_ < PQntuples(result_.get()) ? StepResult::Row : StepResult::Done;
}

// Keeps the bound values and the prepared name, so the next step runs the same statement again.
// Views handed out by `textView()` from the old result end here.
void ServerStatement::reset()
{
    result_.reset();
    row_ = -1;
}

int ServerStatement::columnCount() const
{
    return description_ ? PQnfields(description_.get()) : 0;
}

std::string ServerStatement::columnName(int index) const
{
    const char *name = description_ ? PQfname(description_.get(), index) : nullptr;
    return name ? name : "";
}

unsigned ServerStatement::columnType(int index) const
{
    return description_ ? PQftype(description_.get(), index) : 0;
}

bool ServerStatement::isNull(int index) const
{
    // Before the first step, past the last row and for a column out of range the answer is NULL,
    // which the readers turn into an empty text, 0 or 0.0. The bounds come first, so libpq is
    // asked only about fields that exist.
    return !result_ || row_ < 0 || row_ >= PQntuples(result_.get()) || index < 0 || index >= PQnfields(result_.get()) ||
           PQgetisnull(result_.get(), row_, index);
}

std::string_view ServerStatement::textView(int index) const
{
    if (isNull(index))
        return {};
    const std::string_view text(PQgetvalue(result_.get(), row_, index),
                                static_cast<std::size_t>(PQgetlength(result_.get(), row_, index)));
    switch (columnType(index)) {
    case kBoolType:
        return text == "t" ? "1" : "0";
    case kFloat4Type:
    case kFloat8Type: {
        // SQLite writes a real number with 15 significant digits and a ".0" when it has no fraction.
        char written[64];
        // A stored 0.30000000000000004 reads as "0.3" and 2 as "2.0". The text is kept in the
        // column's own slot, so views of two columns of a row can be held together.
        sqlite3_snprintf(sizeof written, written, "%!.15g", real(index));
        std::string &converted = converted_[static_cast<std::size_t>(index)];
        converted = written;
        return converted;
    }
    default:
        return text;
    }
}

std::int64_t ServerStatement::integer(int index) const
{
    if (isNull(index))
        return 0;
    const char *text = PQgetvalue(result_.get(), row_, index);
    switch (columnType(index)) {
    case kBoolType:
        return text[0] == 't' ? 1 : 0;
    case kFloat4Type:
    case kFloat8Type: {
        // As SQLite turns a real number into an integer: towards zero, held within 64 bits.
        const double value = real(index);
        if (value <= static_cast<double>(std::numeric_limits<std::int64_t>::min()))
            return std::numeric_limits<std::int64_t>::min();
        // As a double, the highest integer rounds up to 2^63, which no longer fits; `>=` therefore
        // keeps that value from the cast below.
        if (value >= static_cast<double>(std::numeric_limits<std::int64_t>::max()))
            return std::numeric_limits<std::int64_t>::max();
        return static_cast<std::int64_t>(value);
    }
    default:
        // Other types are read from their text: a numeric "12.7" gives 12.
        return integerOfText(text);
    }
}

double ServerStatement::real(int index) const
{
    if (isNull(index))
        return 0.0;
    const char *text = PQgetvalue(result_.get(), row_, index);
    switch (columnType(index)) {
    case kBoolType:
        return text[0] == 't' ? 1.0 : 0.0;
    case kFloat4Type:
    case kFloat8Type:
        // The server's own forms for the values SQLite has no text for.
        if (std::string_view(text) == "Infinity")
            return std::numeric_limits<double>::infinity();
        if (std::string_view(text) == "-Infinity")
            return -std::numeric_limits<double>::infinity();
        return std::strtod(text, nullptr);
    default:
        return realOfText(text);
    }
}

} // namespace kelvane
