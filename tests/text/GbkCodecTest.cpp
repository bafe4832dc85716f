#include "text/GbkCodec.h"
#include "support/IcuOnlyGbkDecoder.h"

#include <gtest/gtest.h>
#include <unicode/ucnv.h>
#include <unicode/ustring.h>

#include <cstdint>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <string_view>

using namespace kelvane;

namespace {

struct CodecCase {
    const char *utf8;
    const char *gbk;
};

// Decoding with ICU alone, the measure of the lookup table's shortcut.
test::IcuOnlyGbkDecoder &reference()
{
    static test::IcuOnlyGbkDecoder decoder;
    return decoder;
}

std::string hex(std::string_view bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (const char byte : bytes) {
        const auto c = static_cast<unsigned char>(byte);
        text += digits[c >> 4];
        text += digits[c & 0xF];
        text += ' ';
    }
    return text;
}

// Checks one input against the ICU-only decoding; false (with a failure naming the bytes) on a difference.
// The input is handed over as a view followed by a trail byte in memory, as a slice of a larger file
// is, so a character cut at the end is never completed from beyond it.
bool decodesLikeReference(std::string_view gbk)
{
    const std::string expected = reference().gbkToUtf8(gbk);
    const bool expectedValid = reference().isValidGbk(gbk);
    std::string followed(gbk.size() + 2, '\xC5');
    gbk.copy(followed.data(), gbk.size());
    const std::string_view slice(followed.data(), gbk.size());
    const std::string actual = gbkToUtf8(slice);
    const bool actualValid = isValidGbk(slice);
    if (actual == expected && actualValid == expectedValid)
        return true;
    ADD_FAILURE() << "input " << hex(gbk.substr(0, 64)) << (gbk.size() > 64 ? "..." : "") << "(" << gbk.size()
                  << " bytes)\n  decoded  " << hex(actual.substr(0, 96)) << "\n  expected "
                  << hex(expected.substr(0, 96)) << "\n  valid " << actualValid << ", expected " << expectedValid;
    return false;
}

// Bytes where the decoding changes its mind: controls, digits and their neighbours (four-byte
// sequences), the lowest trail bytes, the ends of ASCII and of the lead range, and the undefined bytes.
constexpr unsigned char kEdgeBytes[] = {0x00, 0x2F, 0x30, 0x31, 0x35, 0x39, 0x3A, 0x3F, 0x40,
                                        0x41, 0x7E, 0x7F, 0x80, 0x81, 0xA0, 0xA1, 0xFE, 0xFF};

// Common characters, full-width punctuation, pairs at the ends of the lead and trail ranges and
// user-defined (private-use) pairs.
constexpr const char *kGbkCharacters[] = {"\xD5\xC5", "\xC8\xFD", "\xC2\xF2", "\xBC\xD2", "\xA1\xA1", "\xA3\xAC",
                                          "\x81\x40", "\xFE\x4F", "\xA1\x40", "\xAA\xA1", "\xF8\xFE", "\xA2\xAB"};

// Draws from the edge bytes, from GBK characters, GB18030 four-byte sequences and from any byte at all.
class ByteMix {
public:
    explicit ByteMix(std::uint32_t seed) : random_(seed) {}

    // Fills `bytes` with `length` (at most 64) bytes of the mix.
    std::string_view input(std::size_t length, char (&bytes)[72])
    {
        std::size_t size = 0;
        while (size < length) {
            const std::uint32_t draw = random_();
            const std::uint32_t pick = draw % 100;
            const std::uint32_t which = draw >> 8;
            if (pick < 55) {
                bytes[size++] = static_cast<char>(kEdgeBytes[which % sizeof kEdgeBytes]);
            } else if (pick < 75) {
                const char *character = kGbkCharacters[which % std::size(kGbkCharacters)];
                bytes[size++] = character[0];
                bytes[size++] = character[1];
            } else if (pick < 80) {
                bytes[size++] = static_cast<char>(0x81 + which % 126);
                bytes[size++] = static_cast<char>(0x30 + (which >> 8) % 10);
                bytes[size++] = static_cast<char>(0x81 + (which >> 12) % 126);
                bytes[size++] = static_cast<char>(0x30 + (which >> 20) % 10);
            } else {
                bytes[size++] = static_cast<char>(which);
            }
        }
        return std::string_view(bytes, length);
    }

    std::uint32_t next() { return random_(); }

private:
    std::mt19937 random_;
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

TEST(GbkCodec, damagedAndUnusualBytesDecodeAsIcuDecodesThem)
{
    const std::string cases[] = {
        "",
        "\x81",
        "ok\xD5",
        "\xD5\xC5\xD5",
        std::string("\x81\x00", 2),
        "\x81\x20"
        "b",
        "\x81\x30",
        "\x81\x39\xD5\xC5",
        "\x81\x3F\x40",
        "\x81\x7F\xD5\xC5",
        "\xD5\xFF\xD5\xC5",
        "\xD5\x80\xD5\xC5",
        "\x80",
        "\x80\xD5\xC5,\xD5\xC5",
        "\xD5\xC5\x80\x81\x40",
        "\xFF",
        "\xFF\xD5\xC5",
        "\xFF\xFF\x30",
        "\xA2\xA0\xD5\xC5",
        "\xA1\x40\xA1\x7E\xA1\xA0",
        "\xAA\xA1\xFE\xFE\xF8\xFE",
        "\xD7\xFA\xD7\xFE",
        "\x81\x30\x81\x30",
        "\x81\x30\x81",
        "1\x81\x30\x81\x30",
        "\x81\x81\x30\x81\x30",
        "\xD5\x81\x30\x81\x30",
        "\xD5\xC5\x81\x30\x81\x30\xD5",
        "\x81\x30\x81\x30\x81\x30",
        "\x84\x31\xA4\x39\x84\x31\xA5\x30",
        "\xFE\x39\xFE\x39\xD5\xC5",
        "\xE3\x32\x9A\x35",
        "\x95\x32\x82\x36\x80\x95\x32\x82\x36",
        "\xD5\x30\x81\x30\x81\x30\x81",
        "\x81\x40\x30\x81\x30",
    };
    for (const auto &gbk : cases)
        decodesLikeReference(gbk);
}

TEST(GbkCodec, randomShortInputsDecodeAsIcuDecodesThem)
{
    ByteMix mix(20260615);
    char bytes[72];
    int failures = 0;
    for (int n = 0; n < 120000 && failures < 5; ++n) {
        if (!decodesLikeReference(mix.input(mix.next() % 65, bytes)))
            ++failures;
    }
}

TEST(GbkCodec, largeTextWithScatteredBadBytesDecodesAsIcuDecodesIt)
{
    std::string utf8;
    for (int i = 0; utf8.size() < 2'000'000; ++i) {
        utf8 += (i % 11 == 0) ? "\xF0\xA0\x80\x80;" : (i % 5 == 0) ? "\"=123\",À\r\n" : "张三€买家支付宝账号，";
        if (i == 20000) {
            // A long stretch without a byte below 0x40, begun by a euro sign that only ICU decodes.
            for (int k = 0; k < 30000; ++k)
                utf8 += "买家";
        }
    }
    std::string gbk = utf8ToGbk(utf8);
    ASSERT_TRUE(decodesLikeReference(gbk));
    ByteMix mix(7);
    for (std::size_t at = mix.next() % 4000; at < gbk.size(); at += 1 + mix.next() % 8000)
        gbk[at] = static_cast<char>(kEdgeBytes[mix.next() % sizeof kEdgeBytes]);
    EXPECT_TRUE(decodesLikeReference(gbk));
}
