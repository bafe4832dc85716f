// Values bound to SQL statements: every value a statement uses travels as one of these.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kelvane {

using SqlValue = std::variant<std::nullptr_t, std::int64_t, double, std::string>;
using SqlParams = std::vector<SqlValue>;

// A value bound without a copy, for loops that bind many rows: the text must stay unchanged until the
// statement has run.
using SqlRef = std::variant<std::nullptr_t, std::int64_t, double, std::string_view>;

// The value without a copy of its text: valid while `value` lives unchanged.
inline SqlRef refOf(const SqlValue &value)
{
    if (const auto *text = std::get_if<std::string>(&value))
        return std::string_view(*text);
    if (const auto *number = std::get_if<std::int64_t>(&value))
        return *number;
    if (const auto *real = std::get_if<double>(&value))
        return *real;
    return nullptr;
}

} // namespace kelvane
