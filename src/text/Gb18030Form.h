// GB18030's forms of the characters that code page 936 lacks, for the GBK conversion on systems whose
// own code pages have no GB18030 (Wine, where the Windows tests run, has none).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kelvane {

// The character of a four-byte sequence (lead, digit, lead, digit); nothing when GB18030 assigns none.
std::optional<char32_t> gb18030FourByteCharacter(std::string_view bytes);

// GB18030's bytes for a character that code page 936 cannot write: a two-byte pair for the 81 characters
// GB18030 gives one to, else the four-byte form. Empty for a surrogate or a value beyond U+10FFFF.
std::string gb18030Bytes(char32_t character);

} // namespace kelvane
