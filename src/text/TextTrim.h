// Trimming of texts: the one place that knows how to cut blanks from both ends.
#pragma once

#include <string_view>

namespace kelvane {

// The blank sets the callers choose from: what a report cell, a settings line or a typed box may be
// padded with.
inline constexpr std::string_view kAsciiBlanks = " \t\r\n";
inline constexpr std::string_view kAsciiWhiteSpace = " \t\r\n\v\f";
inline constexpr std::string_view kSpacesAndTabs = " \t";

// The full-width space of Chinese input methods (U+3000), which a typed box or a keyword list may hold.
inline constexpr std::string_view kIdeographicSpace = "\xE3\x80\x80";
enum class IdeographicSpace { Keep, Cut };

// The text without the given blank characters at either end, and without full-width spaces among them
// when asked (a view into `text`).
std::string_view trimView(std::string_view text, std::string_view blanks = kAsciiBlanks,
                          IdeographicSpace ideographicSpace = IdeographicSpace::Keep);

} // namespace kelvane
