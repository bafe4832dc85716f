// Days of the calendar written "YYYY-MM-DD", as the register's trade times begin.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kelvane {

// True for a real calendar day written "YYYY-MM-DD" (years 0001 to 9999).
bool isDayText(std::string_view day);

// The day `days` days before `day` ("2027-01-03", 90 -> "2026-10-05"); nothing when `day` is no day or the
// result falls outside the years 0001 to 9999.
std::optional<std::string> daysBefore(std::string_view day, int days);

// Today on this machine's clock, "2027-01-03".
std::string localToday();

} // namespace kelvane
