// Text files a seller saves in whatever encoding the editor chose: UTF-8 with or without a byte-order
// mark, UTF-16 with one (Notepad's "Unicode"), or the GBK of Chinese Windows.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kelvane {

// The file's text as UTF-8. A byte-order mark says UTF-8 or UTF-16 (little or big endian); without one,
// bytes that are valid UTF-8 are read as UTF-8 (Chinese GBK text practically never is), anything else as
// GBK. Nothing when the bytes are not valid in the encoding they were taken for, or hold a NUL character
// (UTF-16 without its mark, a binary file).
std::optional<std::string> decodeTextFile(std::string_view bytes);

} // namespace kelvane
