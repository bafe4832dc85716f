/*
 * Guesses whether bytes are UTF-8 or UTF-16 and turns them into UTF-8, with U+FFFD in place of
 * what is invalid. sequenceAt holds the rules of valid UTF-8, and both the validity check and the
 * repairing copy step through the bytes with it. The guess tries the marks, then the pattern of
 * zero bytes, then UTF-8 validity. Its result is what unicodeToUtf8 takes to select a reader. No
 * state is kept between calls.
 */
#include "text/UnicodeText.h"

#include <algorithm>
#include <cstdint>

namespace kelvane {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

unsigned char byteAt(std::string_view bytes, std::size_t i)
{
    return static_cast<unsigned char>(bytes[i]);
}

bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// The length of the valid UTF-8 sequence at `i`, or 0 when none starts there.
std::size_t sequenceAt(std::string_view bytes, std::size_t i)
{
    const unsigned char lead = byteAt(bytes, i);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // the range of the second byte
    // C0 and C1 are left out because they could only begin overlong forms of ASCII; bytes from 80
    // to BF cannot lead and end in the last branch.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0; // no overlong form
        else if (lead == 0xED)
            high = 0x9F; // no surrogate
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F; // nothing beyond U+10FFFF
    } else {
        return 0;
    }
    // A sequence cut off by the end of the bytes counts as invalid, which also keeps the reads
    // below inside the view.
    if (bytes.size() - i < length)
        return 0;
    // Each range set above lies within 80 to BF, so this test also proves the second byte a
    // continuation, and the loop can begin at the third.
    const unsigned char second = byteAt(bytes, i + 1);
    if (second < low || second > high)
        return 0;
    for (std::size_t k = 2; k < length; ++k) {
        if (!isContinuation(byteAt(bytes, i + k)))
            return 0;
    }
    return length;
}

// The bytes without a UTF-8 character cut at their end (the beginning of a file read so far).
std::string_view withoutCutCharacter(std::string_view bytes)
{
    std::size_t lead = bytes.size();
    // A character has at most three continuation bytes, so the search for its lead never needs to
    // go back further.
    for (std::size_t back = 0; back < 3 && lead > 0 && isContinuation(byteAt(bytes, lead - 1)); ++back)
        --lead;
    if (lead == 0)
        return bytes;
    const unsigned char first = byteAt(bytes, lead - 1);
    const std::size_t wanted = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
    // With E4 BD at the end, the lead E4 wants three bytes and only two are there, so both are
    // dropped. A complete last character stays, and so does an invalid one, for the validity check
    // to find.
    return wanted > bytes.size() - (lead - 1) ? bytes.substr(0, lead - 1) : bytes;
}

// Text that is mostly ASCII in UTF-16 has a zero in every unit of it: in the second byte of a pair for
// little endian, in the first for big endian. GBK text never holds a zero byte.
UnicodeEncoding utf16ByZeros(std::string_view bytes)
{
    const std::size_t pairs = bytes.size() / 2;
    std::size_t zeroFirst = 0, zeroSecond = 0;
    for (std::size_t i = 0; i < pairs; ++i) {
        zeroFirst += bytes[2 * i] == '\0';
        zeroSecond += bytes[2 * i + 1] == '\0';
    }
    if (pairs == 0)
        return UnicodeEncoding::None;
    // One side needs zeros in at least a quarter of the pairs, the other in at most one of 64. For
    // 64 pairs that means 16 or more against 1 or none; below 64 pairs a single zero on the wrong
    // side rules the order out. Data with many zeros on both sides is therefore not taken for
    // UTF-16.
    if (zeroSecond * 4 >= pairs && zeroFirst * 64 <= pairs)
        return UnicodeEncoding::Utf16Le;
    if (zeroFirst * 4 >= pairs && zeroSecond * 64 <= pairs)
        return UnicodeEncoding::Utf16Be;
    return UnicodeEncoding::None;
}

// U+4F60 takes the three-byte branch and becomes E4 BD A0. The value is not checked here: the
// caller has to keep lone surrogates away.
void appendCodePoint(std::string &out, std::uint32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string utf8Checked(std::string_view bytes, std::size_t &replaced)
{
    std::string text;
    text.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        // Runs of valid text are copied whole.
        const std::size_t start = i;
        std::size_t length;
        while (i < bytes.size() && (length = sequenceAt(bytes, i)) > 0)
            i += length;
        text.append(bytes.substr(start, i - start));
        // The run stopped at an invalid byte, not at the end. E4 BD 41 gives one U+FFFD and then
        // "A", and adds 1 to the count.
        if (i < bytes.size()) {
            text += kReplacement;
            ++replaced;
            // One replacement for the lead and the continuation bytes that follow it.
            ++i;
            while (i < bytes.size() && isContinuation(byteAt(bytes, i)) && sequenceAt(bytes, i) == 0)
                ++i;
        }
    }
    return text;
}

std::string utf16Checked(std::string_view bytes, bool bigEndian, std::size_t &replaced)
{
    std::string text;
    // A unit of two bytes becomes at most three bytes of UTF-8, hence one and a half times the
    // size.
    text.reserve(bytes.size() + bytes.size() / 2);
    auto unit = [&](std::size_t i) -> std::uint32_t {
        const std::uint32_t first = byteAt(bytes, i), second = byteAt(bytes, i + 1);
        return bigEndian ? (first << 8 | second) : (second << 8 | first);
    };
    const std::size_t units = bytes.size() / 2;
    for (std::size_t u = 0; u < units; ++u) {
        const std::uint32_t c = unit(2 * u);
        if (c >= 0xD800 && c <= 0xDBFF && u + 1 < units) {
            const std::uint32_t low = unit(2 * (u + 1));
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600. The extra step of u
                // skips the low half, which is already used.
                appendCodePoint(text, 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00));
                ++u;
                continue;
            }
        }
        // Only the lone surrogate is consumed, so the unit after it is judged by itself: D83D 0041
        // becomes U+FFFD and "A".
        if (c >= 0xD800 && c <= 0xDFFF) {
            text += kReplacement;
            ++replaced;
            continue;
        }
        appendCodePoint(text, c);
    }
    if (bytes.size() % 2 != 0) {
        text += kReplacement;
        ++replaced;
    }
    return text;
}

} // namespace

UnicodeEncoding guessUnicodeEncoding(std::string_view bytes)
{
    if (bytes.starts_with(kUtf8Mark))
        return UnicodeEncoding::Utf8;
    if (bytes.starts_with(kUtf16LeMark))
        return UnicodeEncoding::Utf16Le;
    if (bytes.starts_with(kUtf16BeMark))
        return UnicodeEncoding::Utf16Be;
    if (const UnicodeEncoding utf16 = utf16ByZeros(bytes); utf16 != UnicodeEncoding::None)
        return utf16;
    const std::string_view whole = withoutCutCharacter(bytes);
    const bool beyondAscii =
        std::any_of(whole.begin(), whole.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    // Plain ASCII gives None, as its bytes read the same in UTF-8 and GBK.
    return beyondAscii && isValidUtf8(whole) ? UnicodeEncoding::Utf8 : UnicodeEncoding::None;
}

const char *unicodeEncodingName(UnicodeEncoding encoding)
{
    switch (encoding) {
    case UnicodeEncoding::Utf8:
        return "UTF-8";
    case UnicodeEncoding::Utf16Le:
    case UnicodeEncoding::Utf16Be:
        return "UTF-16";
    case UnicodeEncoding::None:
        break;
    }
    return "GBK";
}

bool isValidUtf8(std::string_view bytes)
{
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::size_t length = sequenceAt(bytes, i);
        // Zero has to end the loop here, since adding it would leave the position where it is for
        // good.
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

// The count is added to and never reset, so the caller sets its starting value. Only the mark
// belonging to the given encoding is removed, and None returns the bytes unconverted.
std::string unicodeToUtf8(std::string_view bytes, UnicodeEncoding encoding, std::size_t &replaced)
{
    switch (encoding) {
    case UnicodeEncoding::Utf8:
        if (bytes.starts_with(kUtf8Mark))
            bytes.remove_prefix(kUtf8Mark.size());
        return utf8Checked(bytes, replaced);
    case UnicodeEncoding::Utf16Le:
        if (bytes.starts_with(kUtf16LeMark))
            bytes.remove_prefix(kUtf16LeMark.size());
        return utf16Checked(bytes, false, replaced);
    case UnicodeEncoding::Utf16Be:
        if (bytes.starts_with(kUtf16BeMark))
            bytes.remove_prefix(kUtf16BeMark.size());
        return utf16Checked(bytes, true, replaced);
    case UnicodeEncoding::None:
        break;
    }
    return std::string(bytes);
}

} // namespace kelvane
