#include "text/StrictDecoding.h"

#include <unicode/ucnv.h>
#include <unicode/ustring.h>

#include <cstdint>
#include <memory>

namespace kelvane {

namespace {

struct ConverterCloser {
    void operator()(UConverter *converter) const { ucnv_close(converter); }
};

// The bytes in the named Unicode encoding as UTF-8; nothing at the first byte that is not valid in it.
std::optional<std::string> decodeStrictly(const char *encoding, std::string_view bytes)
{
    if (bytes.size() >= static_cast<std::size_t>(INT32_MAX) / 3)
        return std::nullopt; // beyond what ICU's lengths can count
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, ConverterCloser> converter(ucnv_open(encoding, &status));
    if (U_FAILURE(status))
        return std::nullopt;
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    // UTF-8 and UTF-16 take no more UTF-16 units than bytes.
    std::u16string units(bytes.size() + 1, u'\0');
    const int32_t unitCount = ucnv_toUChars(converter.get(), units.data(), static_cast<int32_t>(units.size()),
                                            bytes.data(), static_cast<int32_t>(bytes.size()), &status);
    if (U_FAILURE(status))
        return std::nullopt;
    std::string text(static_cast<std::size_t>(unitCount) * 3, '\0');
    int32_t length = 0;
    u_strToUTF8(text.data(), static_cast<int32_t>(text.size()), &length, units.data(), unitCount, &status);
    if (U_FAILURE(status))
        return std::nullopt;
    text.resize(static_cast<std::size_t>(length));
    return text;
}

} // namespace

std::optional<std::string> strictUtf8(std::string_view bytes)
{
    return decodeStrictly("UTF-8", bytes);
}

std::optional<std::string> strictUtf16AsUtf8(std::string_view bytes, Utf16Order order)
{
    return decodeStrictly(order == Utf16Order::BigEndian ? "UTF-16BE" : "UTF-16LE", bytes);
}

} // namespace kelvane
