/*
 * Chooses the decoder by the byte-order mark, or by trial without one, and puts each result
 * through the same NUL check.
 */
#include "text/TextFileDecoding.h"

#include "text/GbkCodec.h"
#include "text/StrictDecoding.h"

namespace kelvane {

namespace {

std::optional<std::string> decodeUnmarked(std::string_view bytes)
{
    // UTF-8 goes first because its bytes can often pass as GBK pairs too.
    if (auto utf8 = strictUtf8(bytes))
        return utf8;
    if (isValidGbk(bytes))
        return gbkToUtf8(bytes);
    return std::nullopt;
}

} // namespace

std::optional<std::string> decodeTextFile(std::string_view bytes)
{
    constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
    constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
    constexpr std::string_view kUtf16BeMark = "\xFE\xFF";
    std::optional<std::string> text;
    if (bytes.starts_with(kUtf8Mark))
        text = strictUtf8(bytes.substr(kUtf8Mark.size()));
    else if (bytes.starts_with(kUtf16LeMark))
        text = strictUtf16AsUtf8(bytes.substr(kUtf16LeMark.size()), Utf16Order::LittleEndian);
    else if (bytes.starts_with(kUtf16BeMark))
        text = strictUtf16AsUtf8(bytes.substr(kUtf16BeMark.size()), Utf16Order::BigEndian);
    else
        text = decodeUnmarked(bytes);
    // ASCII in UTF-16 without a mark, such as 41 00, is valid UTF-8, so it gets this far and is
    // turned away only here.
    if (text && text->find('\0') != std::string::npos)
        return std::nullopt;
    return text;
}

} // namespace kelvane
