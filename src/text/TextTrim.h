// Trimming of texts: the one place that knows how to cut blanks from both ends.
#pragma once

#include <string_view>

namespace kelvane {

inline constexpr std::string_view kAsciiBlanks = " \t\r\n";

// The text without the given blank characters at either end (a view into `text`).
std::string_view trimView(std::string_view text, std::string_view blanks = kAsciiBlanks);

} // namespace kelvane
