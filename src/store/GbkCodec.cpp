/*
 * Converts text between GBK and UTF-8 with ICU, using GB18030's four-byte form for characters GBK
 * lacks. Decoding walks the bytes to find such sequences, gives them to the GB18030 converter and
 * the stretches between them to the GBK one, and appends the results in order; the validity check
 * takes the same path but stops at invalid bytes. Encoding goes through UTF-16 to the GBK
 * converter, which calls back for a character it cannot write. Converters are opened anew for a
 * conversion, so calls share no state.
 */
#include "store/GbkCodec.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ustring.h>

#include <memory>

namespace kelvane {

namespace {

constexpr const char *kGbkName = "windows-936-2000";
constexpr const char *kGb18030Name = "gb18030";

struct ConverterCloser {
    void operator()(UConverter *converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter openConverter(const char *name)
{
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(name, &status));
    if (U_FAILURE(status))
        converter.reset();
    return converter;
}

bool isDigitByte(unsigned char c)
{
    return c >= 0x30 && c <= 0x39;
}
bool isLeadByte(unsigned char c)
{
    return c >= 0x81 && c <= 0xFE;
}

// A GB18030 four-byte sequence: lead, digit, lead, digit.
bool isFourByteAt(std::string_view bytes, std::size_t i)
{
    // A sequence cut off by the end does not count: in 4 bytes, i = 0 passes and i = 1 does not.
    if (i + 3 >= bytes.size())
        return false;
    auto at = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    // A GBK trail byte is 0x40 or above, so a digit in second place cannot belong to a two-byte
    // character.
    return isLeadByte(at(i)) && isDigitByte(at(i + 1)) && isLeadByte(at(i + 2)) && isDigitByte(at(i + 3));
}

void appendUtf16AsUtf8(const UChar *units, int32_t count, std::string &out)
{
    if (count == 0)
        return;
    // A UTF-16 unit needs at most 3 bytes of UTF-8, and decodeRun passes at most 4096 units.
    char buffer[3 * 4096 + 4];
    UErrorCode status = U_ZERO_ERROR;
    int32_t written = 0;
    u_strToUTF8WithSub(buffer, sizeof buffer, &written, units, count, 0xFFFD, nullptr, &status);
    if (U_SUCCESS(status))
        out.append(buffer, static_cast<std::size_t>(written));
}

// Decodes a run of bytes with one converter, a piece at a time so a large file needs no second
// full-size buffer; invalid bytes become U+FFFD unless `strict`.
bool decodeRun(UConverter *converter, std::string_view bytes, std::string &out, bool strict)
{
    if (bytes.empty())
        return true;
    UErrorCode status = U_ZERO_ERROR;
    ucnv_reset(converter);
    if (strict)
        ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    const char *source = bytes.data();
    const char *sourceEnd = bytes.data() + bytes.size();
    constexpr int32_t kUnits = 4096;
    UChar units[kUnits + 1];
    int32_t carried = 0; // a high surrogate held back until its partner arrives
    do {
        UChar *target = units + carried;
        status = U_ZERO_ERROR;
        // The whole run is in source, so flush is true and a character cut off at its end counts
        // as invalid. source advances with the call, so after an overflow the next round continues
        // from there.
        ucnv_toUnicode(converter, &target, units + kUnits, &source, sourceEnd, nullptr, true, &status);
        if (U_FAILURE(status) && status != U_BUFFER_OVERFLOW_ERROR)
            return false;
        auto count = static_cast<int32_t>(target - units);
        carried = 0;
        // Converted apart, the halves of a surrogate pair would each become U+FFFD; the high one
        // moves to units[0] and the next piece is written behind it.
        if (status == U_BUFFER_OVERFLOW_ERROR && count > 0 && U16_IS_LEAD(units[count - 1])) {
            carried = 1;
            --count;
        }
        appendUtf16AsUtf8(units, count, out);
        if (carried)
            units[0] = units[count];
    } while (status == U_BUFFER_OVERFLOW_ERROR);
    return true;
}

bool decode(std::string_view gbk, std::string &out, bool strict)
{
    Converter gbk936 = openConverter(kGbkName);
    Converter gb18030 = openConverter(kGb18030Name);
    if (!gbk936 || !gb18030)
        return false;
    // A two-byte character usually takes three bytes in UTF-8, half as much again.
    out.reserve(gbk.size() + gbk.size() / 2);
    std::size_t runStart = 0;
    std::size_t i = 0;
    while (i < gbk.size()) {
        const auto c = static_cast<unsigned char>(gbk[i]);
        if (c < 0x80 || c == 0x80 || c == 0xFF) {
            ++i;
        } else if (isFourByteAt(gbk, i)) {
            // For 41 D6 D0 81 30 81 30 this is reached at i = 3: bytes 0 to 2 go to GBK, 3 to 6 to
            // GB18030, and the next run starts at 7.
            if (!decodeRun(gbk936.get(), gbk.substr(runStart, i - runStart), out, strict) ||
                !decodeRun(gb18030.get(), gbk.substr(i, 4), out, strict))
                return false;
            i += 4;
            runStart = i;
        } else {
            // A trail byte can look like a lead byte, so both are stepped over together. A lone
            // lead at the end puts i past the size, but the final run still includes it.
            i += 2;
        }
    }
    return decodeRun(gbk936.get(), gbk.substr(runStart), out, strict);
}

// Writes a character GBK lacks in GB18030's four-byte form.
void writeGb18030(const void *context, UConverterFromUnicodeArgs *args, const UChar *codeUnits, int32_t length, UChar32,
                  UConverterCallbackReason reason, UErrorCode *error)
{
    // Higher reasons are notices of a reset, close or clone, with nothing to write. The close
    // notice comes when utf8ToGbk has already destroyed gb18030, so the context must stay
    // untouched here.
    if (reason > UCNV_IRREGULAR)
        return;
    auto *gb18030 = static_cast<UConverter *>(const_cast<void *>(context));
    char bytes[8];
    UErrorCode status = U_ZERO_ERROR;
    ucnv_reset(gb18030);
    const int32_t written = ucnv_fromUChars(gb18030, bytes, sizeof bytes, codeUnits, length, &status);
    *error = U_ZERO_ERROR;
    // With the error cleared, the conversion goes on after this character instead of ending at it.
    if (U_SUCCESS(status) && written > 0 && reason == UCNV_UNASSIGNED)
        ucnv_cbFromUWriteBytes(args, bytes, written, 0, error);
    else
        ucnv_cbFromUWriteBytes(args, "?", 1, 0, error);
}

} // namespace

// Gives an empty string when a converter cannot be opened.
std::string gbkToUtf8(std::string_view gbk)
{
    std::string out;
    decode(gbk, out, false);
    return out;
}

// Four-byte GB18030 sequences count as valid too, and so does empty input.
bool isValidGbk(std::string_view gbk)
{
    std::string out;
    return decode(gbk, out, true);
}

std::string utf8ToGbk(std::string_view utf8)
{
    if (utf8.empty())
        return {};
    UErrorCode status = U_ZERO_ERROR;
    // UTF-16 never needs more units than UTF-8 has bytes; the extra one is for the terminator.
    std::u16string units(utf8.size() + 1, u'\0');
    int32_t unitCount = 0;
    u_strFromUTF8WithSub(reinterpret_cast<UChar *>(units.data()), static_cast<int32_t>(units.size()), &unitCount,
                         utf8.data(), static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr, &status);
    if (U_FAILURE(status))
        return {};
    Converter gbk936 = openConverter(kGbkName);
    Converter gb18030 = openConverter(kGb18030Name);
    if (!gbk936 || !gb18030)
        return {};
    ucnv_setFromUCallBack(gbk936.get(), writeGb18030, gb18030.get(), nullptr, nullptr, &status);
    // Four bytes a unit cover the longest form a character can take.
    std::string out(static_cast<std::size_t>(unitCount) * 4 + 8, '\0');
    const int32_t length = ucnv_fromUChars(gbk936.get(), out.data(), static_cast<int32_t>(out.size()),
                                           reinterpret_cast<const UChar *>(units.data()), unitCount, &status);
    if (U_FAILURE(status))
        return {};
    out.resize(static_cast<std::size_t>(length));
    return out;
}

} // namespace kelvane
