// GBK decoding measured against ICU's converters alone (the build that converts with ICU), and the
// GB18030 forms the Windows build uses checked against ICU's own for every character.
#include "support/IcuOnlyGbkDecoder.h"
#include "text/Gb18030Form.h"
#include "text/GbkCodec.h"

#include <gtest/gtest.h>
#include <unicode/ucnv.h>
#include <unicode/ustring.h>

#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>

using namespace kelvane;

namespace {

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

// The Windows build's GB18030 forms are ICU's, for every character code page 936 cannot write and every
// four-byte sequence.
TEST(Gb18030Form, writesAndReadsEveryCharacterAsIcuDoes)
{
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UConverter, void (*)(UConverter *)> gbk(ucnv_open("windows-936-2000", &status), ucnv_close);
    const std::unique_ptr<UConverter, void (*)(UConverter *)> gb18030(ucnv_open("gb18030", &status), ucnv_close);
    ASSERT_TRUE(U_SUCCESS(status));
    ucnv_setFromUCallBack(gbk.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    ucnv_setToUCallBack(gb18030.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    auto bytesOf = [](UConverter *converter, char32_t character) {
        UChar units[2];
        int32_t count = 0;
        U16_APPEND_UNSAFE(units, count, character);
        char bytes[8];
        UErrorCode status = U_ZERO_ERROR;
        ucnv_reset(converter);
        const int32_t written = ucnv_fromUChars(converter, bytes, sizeof bytes, units, count, &status);
        return U_SUCCESS(status) ? std::string(bytes, static_cast<std::size_t>(written)) : std::string();
    };
    int failures = 0;
    for (char32_t c = 0x80; c <= 0x10FFFF && failures < 5; ++c) {
        if ((c >= 0xD800 && c <= 0xDFFF) || !bytesOf(gbk.get(), c).empty())
            continue;
        const std::string expected = bytesOf(gb18030.get(), c);
        if (gb18030Bytes(c) != expected) {
            ADD_FAILURE() << "U+" << std::hex << static_cast<std::uint32_t>(c) << ": " << hex(gb18030Bytes(c))
                          << "instead of " << hex(expected);
            ++failures;
        }
    }
    for (std::uint32_t index = 0; index < 126 * 10 * 126 * 10 && failures < 10; ++index) {
        const char bytes[4] = {static_cast<char>(0x81 + index / 12600), static_cast<char>(0x30 + index / 1260 % 10),
                               static_cast<char>(0x81 + index / 10 % 126), static_cast<char>(0x30 + index % 10)};
        UChar units[4];
        status = U_ZERO_ERROR;
        ucnv_reset(gb18030.get());
        const int32_t count = ucnv_toUChars(gb18030.get(), units, 4, bytes, 4, &status);
        std::optional<char32_t> expected;
        if (U_SUCCESS(status) && count > 0) {
            char32_t c = 0;
            int32_t at = 0;
            U16_NEXT(units, at, count, c);
            expected = c;
        }
        if (gb18030FourByteCharacter(std::string_view(bytes, 4)) != expected) {
            ADD_FAILURE() << "four-byte index " << index;
            ++failures;
        }
    }
}
