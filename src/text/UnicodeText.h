// Files saved in a Unicode encoding instead of the GBK of Chinese Windows: telling UTF-8 and UTF-16 from
// the bytes, and reading them. Written by hand, without a converter library: only these two encodings are
// read, and the same code runs wherever the program is built.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kelvane {

enum class UnicodeEncoding {
    None,    // no sign of UTF-8 or UTF-16: GBK, plain ASCII, or bytes of no text at all
    Utf8,    // with or without a byte-order mark
    Utf16Le, // with or without a byte-order mark (Notepad's "Unicode" has one)
    Utf16Be,
};

// What the bytes (the whole file or its beginning) look like: a byte-order mark says it; without one, the
// zero bytes of mostly ASCII text every second byte say UTF-16, and bytes that hold characters beyond
// ASCII and are all valid UTF-8 say UTF-8 (Chinese GBK text practically never is). A UTF-8 character cut
// at the end of the bytes does not count against it.
UnicodeEncoding guessUnicodeEncoding(std::string_view bytes);

// "UTF-8" or "UTF-16", as the seller's editor names them.
const char *unicodeEncodingName(UnicodeEncoding encoding);

// True when the bytes are UTF-8 without an invalid or overlong sequence or a surrogate.
bool isValidUtf8(std::string_view bytes);

// The bytes in the encoding as UTF-8, without a byte-order mark at their start. Sequences that are no
// character (a lone surrogate, an odd last byte, invalid UTF-8) become U+FFFD; `replaced` counts them.
std::string unicodeToUtf8(std::string_view bytes, UnicodeEncoding encoding, std::size_t &replaced);

} // namespace kelvane
