// The machine's local time as the program writes it in names and messages.
#pragma once

#include <chrono>
#include <string>

namespace kelvane {

// "2026-12-16 06:34:15": the local date and time of day; its first ten characters are the day.
std::string localTimeText(std::chrono::system_clock::time_point when);

} // namespace kelvane
