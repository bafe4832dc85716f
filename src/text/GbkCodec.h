// Conversion between UTF-8 inside the program and the GBK files of the marketplace and of Windows.
// GBK means Windows code page 936 (0x80 is the euro sign); characters GBK lacks use GB18030's
// four-byte form, so nothing is lost either way.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kelvane {

std::string gbkToUtf8(std::string_view gbk);
// The same conversion, appended to `out` (for text converted a piece at a time). The pieces must be cut
// between characters. Bytes that are no GBK character become U+FFFD; gives how many such replacements
// it made.
std::size_t appendGbkAsUtf8(std::string_view gbk, std::string &out);
std::string utf8ToGbk(std::string_view utf8);

// True when the bytes decode as GBK/GB18030 without an invalid sequence.
bool isValidGbk(std::string_view gbk);

} // namespace kelvane
