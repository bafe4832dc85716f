// What kelvane-cli writes to a terminal. No control character of the data reaches the terminal as it is:
// an escape sequence in a remark, a keyword or an imported account could change what the terminal shows
// or does.
#pragma once

#include <string>
#include <string_view>

namespace kelvane {

// A cell, a status text or any text on one line: tab, CR, LF and backslash as \t, \r, \n and \\, every
// other control character (C1 controls in their UTF-8 form included) as \xHH per byte, e.g. ESC as \x1B.
std::string terminalLine(std::string_view text);

// A message of several lines: its line breaks (CR LF, CR or LF) become line feeds, everything else is
// escaped as terminalLine escapes it.
std::string terminalMessage(std::string_view text);

} // namespace kelvane
