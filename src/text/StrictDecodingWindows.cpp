/*
 * Reads UTF-8 and UTF-16 with the Windows conversion calls, using flags that make them fail on an
 * invalid sequence instead of substituting a character. UTF-8 input is only measured for validity
 * and then copied, while UTF-16 bytes are assembled into wide units that utf8Of converts.
 */
#include "text/StrictDecoding.h"

#include <windows.h>

#include <climits>

namespace kelvane {

namespace {

// UTF-16 units as UTF-8; nothing when one is a lone surrogate.
std::optional<std::string> utf8Of(const std::wstring &units)
{
    // The conversion call returns 0 for a zero length as it does for an error, so empty text is
    // answered before it.
    if (units.empty())
        return std::string();
    const int count = static_cast<int>(units.size());
    const int length =
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, units.data(), count, nullptr, 0, nullptr, nullptr);
    if (length <= 0)
        return std::nullopt;
    std::string text(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, units.data(), count, text.data(), length, nullptr, nullptr);
    return text;
}

} // namespace

std::optional<std::string> strictUtf8(std::string_view bytes)
{
    if (bytes.empty())
        return std::string();
    if (bytes.size() >= static_cast<std::size_t>(INT_MAX) / 3)
        return std::nullopt;
    const bool valid = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()),
                                           nullptr, 0) > 0;
    return valid ? std::optional<std::string>(bytes) : std::nullopt;
}

std::optional<std::string> strictUtf16AsUtf8(std::string_view bytes, Utf16Order order)
{
    // The limit keeps the casts to int in range, also for the result, as one unit becomes at most
    // three bytes.
    if (bytes.size() % 2 != 0 || bytes.size() >= static_cast<std::size_t>(INT_MAX) / 3)
        return std::nullopt;
    std::wstring units(bytes.size() / 2, L'\0');
    for (std::size_t i = 0; i < units.size(); ++i) {
        const auto first = static_cast<unsigned char>(bytes[2 * i]);
        const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
        // The bytes 41 00 give 0x0041 in little endian and 0x4100 in big endian.
        units[i] = static_cast<wchar_t>(order == Utf16Order::BigEndian ? first << 8 | second : second << 8 | first);
    }
    return utf8Of(units);
}

} // namespace kelvane
