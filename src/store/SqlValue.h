// Values bound to SQL statements: every value a statement uses travels as one of these.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace kelvane {

using SqlValue = std::variant<std::nullptr_t, std::int64_t, double, std::string>;
using SqlParams = std::vector<SqlValue>;

} // namespace kelvane
