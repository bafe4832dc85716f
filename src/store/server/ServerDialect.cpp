#include "store/server/ServerDialect.h"

#include <algorithm>
#include <cstdlib>

namespace kelvane {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isWordCharacter(char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool isBlank(char c)
{
    return c == ' ' || c == '\n' || c == '\t' || c == '\r';
}

std::size_t skipBlanks(std::string_view sql, std::size_t at)
{
    while (at < sql.size() && isBlank(sql[at]))
        ++at;
    return at;
}

// True when the word `word` (upper case; any letter case in the text) stands alone at `at`.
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

// The end of the quoted text or name that starts at `at`, a doubled quote inside it standing for the quote.
std::size_t quotedEnd(std::string_view sql, std::size_t at)
{
    const char quote = sql[at];
    std::size_t end = at + 1;
    while (end < sql.size()) {
        if (sql[end] == quote) {
            if (end + 1 < sql.size() && sql[end + 1] == quote) {
                end += 2;
                continue;
            }
            return end + 1;
        }
        ++end;
    }
    return sql.size();
}

// The end of the comment that starts at `at`, or `at` when none does.
std::size_t commentEnd(std::string_view sql, std::size_t at)
{
    if (sql.substr(at, 2) == "--") {
        const std::size_t end = sql.find('\n', at);
        return end == std::string_view::npos ? sql.size() : end;
    }
    if (sql.substr(at, 2) == "/*") {
        const std::size_t end = sql.find("*/", at + 2);
        return end == std::string_view::npos ? sql.size() : end + 2;
    }
    return at;
}

// True when nothing but blanks and comments follows `at`.
bool onlyBlanksFrom(std::string_view sql, std::size_t at)
{
    while (at < sql.size()) {
        if (isBlank(sql[at])) {
            ++at;
            continue;
        }
        const std::size_t end = commentEnd(sql, at);
        if (end == at)
            return false;
        at = end;
    }
    return true;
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

// For INSERT OR ...: the position after OR, or 0 when the INSERT at `at` has no conflict clause.
std::size_t afterInsertOr(std::string_view sql, std::size_t at)
{
    if (!isWordAt(sql, at, "INSERT"))
        return 0;
    const std::size_t orAt = skipBlanks(sql, at + 6);
    return isWordAt(sql, orAt, "OR") ? skipBlanks(sql, orAt + 2) : 0;
}

bool isPragma(std::string_view sql)
{
    std::size_t at = 0;
    while (at < sql.size()) {
        at = skipBlanks(sql, at);
        const std::size_t end = commentEnd(sql, at);
        if (end == at)
            break;
        at = end;
    }
    return isWordAt(sql, at, "PRAGMA");
}

ServerSql refused(std::string reason)
{
    return {ServerSql::Kind::Refused, std::move(reason), 0};
}

// Reads the placeholder "?" or "?N" at `at`, giving its number and the position after it.
int placeholderNumber(std::string_view sql, std::size_t at, int highest, std::size_t &end)
{
    end = at + 1;
    while (end < sql.size() && isDigit(sql[end]))
        ++end;
    // "?" takes the number after the highest so far, as in SQLite; "?N" its own.
    return end > at + 1 ? std::atoi(std::string(sql.substr(at + 1, end - at - 1)).c_str()) : highest + 1;
}

} // namespace

ServerSql translateForServer(std::string_view sql)
{
    if (isPragma(sql))
        return {ServerSql::Kind::AnsweredHere, {}, 0};
    std::string out;
    out.reserve(sql.size() + 16);
    int parameters = 0;
    std::size_t at = 0;
    auto copyUntil = [&](std::size_t end) {
        out.append(sql.substr(at, end - at));
        at = end;
    };
    while (at < sql.size()) {
        const char c = sql[at];
        if (c == '\'' || c == '"') {
            copyUntil(quotedEnd(sql, at));
        } else if (const std::size_t end = commentEnd(sql, at); end != at) {
            copyUntil(end);
        } else if (c == ';') {
            if (!onlyBlanksFrom(sql, at + 1))
                return refused("the text holds more than one statement");
            copyUntil(sql.size());
        } else if (c == '$') {
            return refused("dollar quoting and \"$\" placeholders are not part of the program's SQL");
        } else if ((c == 'I' || c == 'i') && isNullSafeComparison(sql, at)) {
            const bool negated = isWordAt(sql, skipBlanks(sql, at + 2), "NOT");
            out += negated ? "IS DISTINCT FROM" : "IS NOT DISTINCT FROM";
            at = negated ? skipBlanks(sql, at + 2) + 3 : at + 2;
        } else if ((c == 'L' || c == 'l') && isPatternMatch(sql, at)) {
            // The pattern is the placeholder that follows.
            std::size_t end = 0;
            const int number = placeholderNumber(sql, skipBlanks(sql, at + 4), parameters, end);
            parameters = std::max(parameters, number);
            out += "ILIKE $" + std::to_string(number) + " ESCAPE ''";
            at = end;
        } else if (std::size_t length = 0;
                   (c == 'A' || c == 'a' || c == 'D' || c == 'd') && isSortDirection(sql, at, length)) {
            out += length == 3 ? "ASC NULLS FIRST" : "DESC NULLS LAST";
            at += length;
        } else if (const std::size_t clause = (c == 'I' || c == 'i') ? afterInsertOr(sql, at) : 0; clause != 0) {
            if (!isWordAt(sql, clause, "FAIL"))
                return refused("SQLite's conflict clause INSERT OR ... has no counterpart on the server, but OR FAIL");
            out += "INSERT";
            at = clause + 4;
        } else if ((c == 'N' || c == 'n') && isWordAt(sql, at, "NOT") &&
                   isWordAt(sql, skipBlanks(sql, at + 3), "INDEXED")) {
            at = skipBlanks(sql, at + 3) + 7;
        } else if (c == '?') {
            std::size_t end = 0;
            const int number = placeholderNumber(sql, at, parameters, end);
            parameters = std::max(parameters, number);
            out += '$';
            out += std::to_string(number);
            at = end;
        } else {
            out += c;
            ++at;
        }
    }
    return {ServerSql::Kind::Statement, std::move(out), parameters};
}

} // namespace kelvane
