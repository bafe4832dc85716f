// What the GBK conversion gives, the same on every system: one table of cases for the ICU build and for
// Windows, whose build converts with the system's code page 936.
#include "text/GbkCodec.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

using namespace kelvane;

namespace {

struct CodecCase {
    const char *utf8;
    const char *gbk;
};

} // namespace

TEST(GbkCodec, convertsBothWays)
{
    const CodecCase cases[] = {
        {"abc 123", "abc 123"},
        {"张三", "\xD5\xC5\xC8\xFD"},
        {"买家支付宝账号", "\xC2\xF2\xBC\xD2\xD6\xA7\xB8\xB6\xB1\xA6\xD5\xCB\xBA\xC5"},
        {"€", "\x80"}, // code page 936 keeps the euro in one byte
        {"’，〓", "\xA1\xAF\xA3\xAC\xA1\xFE"},
        {"\xF0\xA0\x80\x80", "\x95\x32\x82\x36"}, // U+20000 in GB18030's four-byte form
        {"À", "\x81\x30\x86\x38"},                // U+00C0, missing from GBK
    };
    for (const auto &c : cases) {
        EXPECT_EQ(utf8ToGbk(c.utf8), c.gbk) << c.utf8;
        EXPECT_EQ(gbkToUtf8(c.gbk), c.utf8) << c.utf8;
        EXPECT_TRUE(isValidGbk(c.gbk)) << c.utf8;
    }
}

TEST(GbkCodec, damagedBytesNeverCrashAndAreReported)
{
    EXPECT_FALSE(isValidGbk("\x81\x20"));
    EXPECT_FALSE(isValidGbk("ok\xD5"));
    EXPECT_EQ(gbkToUtf8("a\x81\x20"
                        "b")
                  .front(),
              'a');
    EXPECT_EQ(gbkToUtf8("").size(), 0u);
    std::string random;
    for (int i = 0; i < 4096; ++i)
        random.push_back(static_cast<char>((i * 7919) & 0xFF));
    EXPECT_FALSE(gbkToUtf8(random).empty());
}

// The decoder counts what it could not read, so an import can tell the seller; valid text counts nothing.
TEST(GbkCodec, appendingCountsTheBytesReadAsReplacementCharacters)
{
    const std::pair<std::string, std::size_t> cases[] = {
        {utf8ToGbk("张三€ 𠀾,a"), 0},
        {std::string("a\x81,") + utf8ToGbk("张三") + "\xFE", 2},
        {"\x81", 1},
        {"\x81\x20"
         "b",
         1},
    };
    for (const auto &[gbk, replaced] : cases) {
        std::string out = "前";
        EXPECT_EQ(appendGbkAsUtf8(gbk, out), replaced) << gbk;
        EXPECT_EQ(out, "前" + gbkToUtf8(gbk)) << gbk;
    }
}

TEST(GbkCodec, longTextsRoundTripAcrossConversionPieces)
{
    std::string utf8;
    for (int i = 0; i < 20000; ++i)
        utf8 += (i % 7 == 0) ? "\xF0\xA0\x80\x80" : (i % 3 == 0) ? "a," : "张三€";
    const std::string gbk = utf8ToGbk(utf8);
    EXPECT_EQ(gbkToUtf8(gbk), utf8);
    EXPECT_TRUE(isValidGbk(gbk));
}

// Every kind of byte sequence: one- and two-byte characters of code page 936 (its private-use pairs and
// single bytes included), GB18030's four-byte forms, and damaged bytes, each read as one U+FFFD: a lead
// byte without a trail byte after it (the next byte is read again) and a four-byte sequence that GB18030
// leaves unassigned.
TEST(GbkCodec, decodesEveryKindOfSequenceTheSameOnEverySystem)
{
    struct DecodeCase {
        std::string gbk;
        std::string utf8;
        std::size_t replaced;
    };
    const DecodeCase cases[] = {
        {"", "", 0},
        {"a,1\r\n", "a,1\r\n", 0},
        {"\xD5\xC5\xC8\xFD", "张三", 0},
        {"\x80", "€", 0},
        {"\xFF", "\xEF\xA3\xB5", 0},     // U+F8F5
        {"\xA2\xA0", "\xEE\x96\x85", 0}, // U+E585, a private-use pair
        {"\xAA\xA1", "\xEE\x80\x80", 0}, // U+E000, the user-defined area
        {"\xA8\xBF", "\xEE\x9F\x88", 0}, // U+E7C8
        {"\x81\x40", "丂", 0},
        {"\x81\x30\x86\x38", "À", 0},
        {"\x84\x31\xA4\x39", "\xEF\xBF\xBF", 0},     // U+FFFF, the last of the plane
        {"\x90\x30\x81\x30", "\xF0\x90\x80\x80", 0}, // U+10000
        {"\xE3\x32\x9A\x35", "\xF4\x8F\xBF\xBF", 0}, // U+10FFFF
        {"\xD5\x30\x81\x30\x81\x30\x81",
         "\xF3\xA4\x90\x98\xEF\xBF\xBD"
         "0\xEF\xBF\xBD",
         2},
        {"\x81", "\xEF\xBF\xBD", 1},
        {"ok\xD5", "ok\xEF\xBF\xBD", 1},
        {"\x81\x20"
         "b",
         "\xEF\xBF\xBD b", 1},
        {std::string("\x81\x00", 2), std::string("\xEF\xBF\xBD\0", 4), 1},
        {"\x81\x7F\xD5\xC5", "\xEF\xBF\xBD\x7F张", 1},
        {"\x81\xFF", "\xEF\xBF\xBD\xEF\xA3\xB5", 1},
        {"\x81\x30",
         "\xEF\xBF\xBD"
         "0",
         1},
        {"\x81\x30\x81",
         "\xEF\xBF\xBD"
         "0\xEF\xBF\xBD",
         2},
        {"\x81\x81\x30\x81\x30",
         "亖0\xEF\xBF\xBD"
         "0",
         1},
        {"\xFE\x39\xFE\x39", "\xEF\xBF\xBD", 1},
        {"\xE3\x32\x9A\x36", "\xEF\xBF\xBD", 1},
        {"\x84\x31\xA5\x30"
         "a",
         "\xEF\xBF\xBD"
         "a",
         1},
    };
    for (const auto &c : cases) {
        std::string out;
        EXPECT_EQ(appendGbkAsUtf8(c.gbk, out), c.replaced) << c.utf8;
        EXPECT_EQ(out, c.utf8) << c.utf8;
        EXPECT_EQ(gbkToUtf8(c.gbk), out) << c.utf8;
        EXPECT_EQ(isValidGbk(c.gbk), c.replaced == 0) << c.utf8;
    }
}

// Characters code page 936 has are written with it; the rest in GB18030's form: two bytes for the few it
// gives a pair to, four bytes for the others.
TEST(GbkCodec, encodesEveryKindOfCharacterTheSameOnEverySystem)
{
    const CodecCase cases[] = {
        {"", ""},
        {"a,1\r\n", "a,1\r\n"},
        {"张三€", "\xD5\xC5\xC8\xFD\x80"},
        {"\xEF\xA3\xB5", "\xFF"},     // U+F8F5
        {"\xEE\x96\x85", "\xA2\xA0"}, // U+E585
        {"\xEE\x9F\x87", "\xA8\xBC"}, // U+E7C7
        {"·—", "\xA1\xA4\xA1\xAA"},
        {"\xC7\xB9", "\xA8\xBF"},                 // U+01F9, a pair in GB18030 alone
        {"\xEF\xBF\xBD", "\x84\x31\xA4\x37"},     // U+FFFD
        {"\xF4\x8F\xBF\xBF", "\xE3\x32\x9A\x35"}, // U+10FFFF
        {"\xF0\x9F\x98\x80", "\x94\x39\xFC\x36"}, // U+1F600
        {"À", "\x81\x30\x86\x38"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(utf8ToGbk(c.utf8), c.gbk) << c.utf8;
}
