// Unicode text read strictly, for the files whose encoding is taken from their bytes (TextFileDecoding).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kelvane {

enum class Utf16Order { LittleEndian, BigEndian };

// The bytes as UTF-8 when they are valid UTF-8; nothing at the first byte that is not.
std::optional<std::string> strictUtf8(std::string_view bytes);
// UTF-16 as UTF-8; nothing at the first unit that is not valid (a lone surrogate, a byte left over).
std::optional<std::string> strictUtf16AsUtf8(std::string_view bytes, Utf16Order order);

} // namespace kelvane
