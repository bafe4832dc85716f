/*
 * Checks how raw bytes are recognised as UTF-8 or UTF-16, turned into UTF-8, and validated. The
 * guess and the conversion are tested separately: the conversion is handed its encoding by the
 * case, not by the guess. A character cut off at the end is treated differently by each check: the
 * guess still answers UTF-8, the conversion counts one replacement, and strict validation refuses
 * it.
 */
#include "text/UnicodeText.h"

#include "text/GbkCodec.h"

#include <gtest/gtest.h>

using namespace kelvane;

namespace {

// Takes ints so that zero bytes, which would end a plain literal, and values above 0x7F can be
// listed without narrowing errors.
std::string bytes(std::initializer_list<int> values)
{
    std::string text;
    for (int value : values)
        text += static_cast<char>(value);
    return text;
}

} // namespace

TEST(UnicodeText, theBytesTellTheirEncoding)
{
    struct Case {
        const char *name;
        std::string bytes;
        UnicodeEncoding expected;
    };
    const std::string chinese = "\"订单编号\",\"买家会员名\"\r\n";
    // Plain ASCII gives None although it is valid UTF-8, and so do zero bytes alone. Without a
    // mark, the side on which the zeros fall tells the byte order: '1', 0 is little endian.
    const Case cases[] = {
        {"gbk", utf8ToGbk(chinese), UnicodeEncoding::None},
        {"ascii alone", "13900000001----111\r\n", UnicodeEncoding::None},
        {"empty", "", UnicodeEncoding::None},
        {"utf-8", chinese, UnicodeEncoding::Utf8},
        {"utf-8 cut inside its last character", chinese + "\xE8\xAE", UnicodeEncoding::Utf8},
        {"utf-8 mark",
         "\xEF\xBB\xBF"
         "abc",
         UnicodeEncoding::Utf8},
        {"utf-16 little endian mark", "\xFF\xFE", UnicodeEncoding::Utf16Le},
        {"utf-16 big endian mark", "\xFE\xFF", UnicodeEncoding::Utf16Be},
        {"utf-16 little endian", bytes({'"', 0, 0xA2, 0x8B, ',', 0, '1', 0}), UnicodeEncoding::Utf16Le},
        {"utf-16 big endian", bytes({0, '"', 0x8B, 0xA2, 0, ',', 0, '1'}), UnicodeEncoding::Utf16Be},
        {"zero bytes everywhere", std::string(64, '\0'), UnicodeEncoding::None},
        {"invalid utf-8 beyond ascii", "abc\xC0\xAF", UnicodeEncoding::None},
    };
    for (const auto &[name, text, expected] : cases)
        EXPECT_EQ(guessUnicodeEncoding(text), expected) << name;
}

TEST(UnicodeText, eachEncodingReadsAsUtf8WithoutItsMark)
{
    struct Case {
        const char *name;
        std::string bytes;
        UnicodeEncoding encoding;
        std::string expected;
        std::size_t replaced;
    };
    // The pair D840 DC00 gives 0x10000 + (0x40 << 10) + 0 = U+20000. A lone D840 becomes one
    // U+FFFD and the 'a' after it is kept; the odd last byte makes the second.
    const Case cases[] = {
        {"utf-8 with its mark", "\xEF\xBB\xBF订单", UnicodeEncoding::Utf8, "订单", 0},
        {"utf-8 with a bad byte",
         "a\xFF"
         "b\xE8\xAE",
         UnicodeEncoding::Utf8,
         "a\xEF\xBF\xBD"
         "b\xEF\xBF\xBD",
         2},
        {"utf-16 le", bytes({0xFF, 0xFE, 0xA2, 0x8B, '1', 0}), UnicodeEncoding::Utf16Le, "订1", 0},
        {"utf-16 be", bytes({0xFE, 0xFF, 0x8B, 0xA2, 0, '1'}), UnicodeEncoding::Utf16Be, "订1", 0},
        {"utf-16 surrogate pair", bytes({0x40, 0xD8, 0x00, 0xDC}), UnicodeEncoding::Utf16Le, "𠀀", 0},
        {"utf-16 lone surrogate and odd byte", bytes({0x40, 0xD8, 'a', 0, 'b'}), UnicodeEncoding::Utf16Le,
         "\xEF\xBF\xBD"
         "a\xEF\xBF\xBD",
         2},
    };
    for (const auto &[name, text, encoding, expected, replaced] : cases) {
        // Starts at zero for each case, so no count carries over from the one before.
        std::size_t count = 0;
        EXPECT_EQ(unicodeToUtf8(text, encoding, count), expected) << name;
        EXPECT_EQ(count, replaced) << name;
    }
}

TEST(UnicodeText, validUtf8HasNoOverlongFormSurrogateOrCodeBeyondUnicode)
{
    EXPECT_TRUE(isValidUtf8("订单𠀀abc"));
    // In order: two overlong forms of '/', the surrogate U+D800, U+110000, a continuation byte
    // with no lead, and a three-byte character missing its last byte.
    for (const char *bad : {"\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\x80", "\xE8\xAE"})
        EXPECT_FALSE(isValidUtf8(bad)) << bad;
}
