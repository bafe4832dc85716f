#include "store/ServerStatement.h"

#include "store/CustomerDatabase.h"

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

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isPragma(std::string_view sql)
{
    const std::size_t start = sql.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos || sql.size() - start < 6)
        return false;
    std::string word(sql.substr(start, 6));
    for (char &c : word)
        c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return word == "PRAGMA";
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
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
            overflow = true;
        else
            value = value * 10 + digit;
    }
    constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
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
    if (end == digits || (end == digits + 1 && text[digits] == '.'))
        return 0.0;
    if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
        std::size_t exponent = end + 1;
        if (exponent < text.size() && (text[exponent] == '-' || text[exponent] == '+'))
            ++exponent;
        if (exponent < text.size() && isDigit(text[exponent])) {
            end = exponent;
            while (end < text.size() && isDigit(text[end]))
                ++end;
        }
    }
    // strtod reads the same decimal form; the copy ends it where SQLite stops reading.
    const std::string number(text.substr(at, end - at));
    return std::strtod(number.c_str(), nullptr);
}

// A value sent as text: numbers written so that the server reads back exactly the same number.
struct ValueText {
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
        const auto written = std::to_chars(text, text + sizeof text, v);
        values.texts[index].assign(text, written.ptr);
        return true;
    }
    bool operator()(std::string_view v) const
    {
        // A text travels NUL-terminated; the server keeps no NUL character in a text either.
        if (v.find('\0') != std::string_view::npos)
            return false;
        values.texts[index].assign(v.data() ? v.data() : "", v.size());
        return true;
    }
};

bool isWordCharacter(char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

std::size_t skipBlanks(std::string_view sql, std::size_t at)
{
    while (at < sql.size() && (sql[at] == ' ' || sql[at] == '\n' || sql[at] == '\t' || sql[at] == '\r'))
        ++at;
    return at;
}

// True when the word `word` (any letter case) stands alone at `at`.
bool isWordAt(std::string_view sql, std::size_t at, std::string_view word)
{
    if (at + word.size() > sql.size() || (at > 0 && isWordCharacter(sql[at - 1])))
        return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if ((sql[at + i] & ~0x20) != word[i])
            return false;
    }
    return at + word.size() == sql.size() || !isWordCharacter(sql[at + word.size()]);
}

// True for the word IS (or IS NOT) followed by a placeholder.
bool isNullSafeComparison(std::string_view sql, std::size_t at)
{
    if (!isWordAt(sql, at, "IS"))
        return false;
    std::size_t next = skipBlanks(sql, at + 2);
    if (isWordAt(sql, next, "NOT"))
        next = skipBlanks(sql, next + 3);
    return next < sql.size() && sql[next] == '?';
}

// True for the word LIKE followed by a placeholder.
bool isPatternMatch(std::string_view sql, std::size_t at)
{
    if (!isWordAt(sql, at, "LIKE"))
        return false;
    const std::size_t next = skipBlanks(sql, at + 4);
    return next < sql.size() && sql[next] == '?';
}

// True for the word ASC or DESC (of an ORDER BY) that says nothing of where NULL goes.
bool isSortDirection(std::string_view sql, std::size_t at, std::size_t &length)
{
    if (isWordAt(sql, at, "ASC"))
        length = 3;
    else if (isWordAt(sql, at, "DESC"))
        length = 4;
    else
        return false;
    return !isWordAt(sql, skipBlanks(sql, at + length), "NULLS");
}

} // namespace

std::string serverPlaceholders(std::string_view sql, int &parameters)
{
    std::string out;
    out.reserve(sql.size() + 16);
    parameters = 0;
    std::size_t at = 0;
    auto copyUntil = [&](std::size_t end) {
        out.append(sql.substr(at, end - at));
        at = end;
    };
    while (at < sql.size()) {
        const char c = sql[at];
        if (c == '\'' || c == '"') {
            // A quoted text or name, a doubled quote inside it standing for the quote.
            std::size_t end = at + 1;
            while (end < sql.size()) {
                if (sql[end] == c) {
                    if (end + 1 < sql.size() && sql[end + 1] == c) {
                        end += 2;
                        continue;
                    }
                    break;
                }
                ++end;
            }
            copyUntil(std::min(end + 1, sql.size()));
        } else if (c == '-' && at + 1 < sql.size() && sql[at + 1] == '-') {
            const std::size_t end = sql.find('\n', at);
            copyUntil(end == std::string_view::npos ? sql.size() : end);
        } else if (c == '/' && at + 1 < sql.size() && sql[at + 1] == '*') {
            const std::size_t end = sql.find("*/", at + 2);
            copyUntil(end == std::string_view::npos ? sql.size() : end + 2);
        } else if ((c == 'I' || c == 'i') && isNullSafeComparison(sql, at)) {
            // SQLite's "a IS b" between values; the server writes it "a IS NOT DISTINCT FROM b" (and
            // "IS NOT" as "IS DISTINCT FROM"). Only before a placeholder: "IS NULL" stays as it is.
            const bool negated = isWordAt(sql, skipBlanks(sql, at + 2), "NOT");
            out += negated ? "IS DISTINCT FROM" : "IS NOT DISTINCT FROM";
            at = negated ? skipBlanks(sql, at + 2) + 3 : at + 2;
        } else if ((c == 'L' || c == 'l') && isPatternMatch(sql, at)) {
            // SQLite's LIKE: "%" and "_" are wildcards, no character escapes another, and ASCII letters
            // alone match without regard to case, as ILIKE does in the columns' "C" collation (see
            // ServerSchema). The pattern is the placeholder that follows.
            const std::size_t placeholder = skipBlanks(sql, at + 4);
            std::size_t end = placeholder + 1;
            while (end < sql.size() && isDigit(sql[end]))
                ++end;
            const int number = end > placeholder + 1
                                   ? std::atoi(std::string(sql.substr(placeholder + 1, end - placeholder - 1)).c_str())
                                   : parameters + 1;
            parameters = std::max(parameters, number);
            out += "ILIKE $" + std::to_string(number) + " ESCAPE ''";
            at = end;
        } else if (std::size_t length = 0;
                   (c == 'A' || c == 'a' || c == 'D' || c == 'd') && isSortDirection(sql, at, length)) {
            // SQLite sorts NULL before every value; the server, after them unless told.
            out += length == 3 ? "ASC NULLS FIRST" : "DESC NULLS LAST";
            at += length;
        } else if ((c == 'I' || c == 'i') && isWordAt(sql, at, "INSERT") &&
                   isWordAt(sql, skipBlanks(sql, at + 6), "OR") &&
                   isWordAt(sql, skipBlanks(sql, skipBlanks(sql, at + 6) + 2), "FAIL")) {
            // SQLite's "INSERT OR FAIL" keeps what the statement wrote before a refused row; the server
            // has no such clause, and its one-row inserts have nothing written before.
            out += "INSERT";
            at = skipBlanks(sql, skipBlanks(sql, at + 6) + 2) + 4;
        } else if ((c == 'N' || c == 'n') && isWordAt(sql, at, "NOT") &&
                   isWordAt(sql, skipBlanks(sql, at + 3), "INDEXED")) {
            // SQLite's "NOT INDEXED" tells its planner to read the whole table; the server's planner
            // chooses for itself.
            at = skipBlanks(sql, at + 3) + 7;
        } else if (c == '?') {
            std::size_t end = at + 1;
            while (end < sql.size() && isDigit(sql[end]))
                ++end;
            // "?" takes the number after the highest so far, as in SQLite; "?N" its own.
            const int number =
                end > at + 1 ? std::atoi(std::string(sql.substr(at + 1, end - at - 1)).c_str()) : parameters + 1;
            parameters = std::max(parameters, number);
            out += '$';
            out += std::to_string(number);
            at = end;
        } else {
            out += c;
            ++at;
        }
    }
    return out;
}

ServerStatement::ServerStatement(CustomerDatabase &db, std::string_view sql) : db_(db)
{
    // A PRAGMA tunes SQLite's own workings (its page cache, its data version), which the server has not:
    // it is answered here, runs and gives no row, and never reaches the server, where its error would end
    // the transaction under way.
    if (isPragma(sql)) {
        pragma_ = true;
        ok_ = true;
        return;
    }
    sql_ = serverPlaceholders(sql, parameters_);
    values_.texts.resize(static_cast<std::size_t>(parameters_));
    values_.null.assign(static_cast<std::size_t>(parameters_), true);
    ServerConnection *connection = nullptr;
    ok_ = ready(connection);
}

bool ServerStatement::ready(ServerConnection *&connection)
{
    connection = db_.server();
    if (!connection)
        return false;
    if (!name_.empty() && epoch_ == connection->epoch())
        return true;
    const PreparedStatement prepared = connection->prepare(sql_, parameters_);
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
    const auto at = static_cast<std::size_t>(index - 1);
    values_.null[at] = false;
    if (std::visit(ValueText{values_, at}, value))
        return true;
    if (ServerConnection *connection = db_.server())
        connection->refuseValue("invalid byte sequence for encoding \"UTF8\": 0x00");
    return false;
}

ServerStatement::Step ServerStatement::step()
{
    if (!ok_)
        return Step::Error;
    if (pragma_)
        return Step::Done;
    if (row_ < 0) {
        ServerConnection *connection = nullptr;
        if (!ready(connection))
            return Step::Error;
        result_ = connection->runPrepared(name_, values_);
        if (!result_)
            return Step::Error;
        row_ = 0;
    } else if (row_ < PQntuples(result_.get())) {
        ++row_;
    }
    return row_ < PQntuples(result_.get()) ? Step::Row : Step::Done;
}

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
        if (value >= static_cast<double>(std::numeric_limits<std::int64_t>::max()))
            return std::numeric_limits<std::int64_t>::max();
        return static_cast<std::int64_t>(value);
    }
    default:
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
