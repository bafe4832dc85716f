// How a text file's encoding is taken from its bytes, the same on every system.
#include "text/TextFileDecoding.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace kelvane;

TEST(TextFileDecoding, readsEachEncodingByItsMarkOrItsBytesAndRefusesWhatIsInvalidInIt)
{
    using namespace std::string_literals;
    struct Case {
        std::string bytes;
        std::optional<std::string> text;
    };
    const Case cases[] = {
        {"", ""},
        {"广东\r\n", "广东\r\n"},
        {"\xEF\xBB\xBF广东", "广东"},
        {"\xD5\xC5\xC8\xFD", "张三"},                      // GBK, not UTF-8
        {"\xFF\xFE\x7F\x5E\x1C\x4E", "广东"},              // UTF-16, little endian
        {"\xFE\xFF\x5E\x7F\x4E\x1C", "广东"},              // UTF-16, big endian
        {"\xFF\xFE\x3D\xD8\x00\xDE"s, "\xF0\x9F\x98\x80"}, // a surrogate pair
        {"\xFF\xFE\x00\xD8"
         "a\x00"s,
         std::nullopt}, // a lone surrogate
        {"\xFF\xFE"
         "a\x00"
         "b"s,
         std::nullopt},                                 // a byte left over
        {"\xEF\xBB\xBF\xD5\xC5", std::nullopt},         // marked UTF-8 that is not
        {"\xEF\xBB\xBF\xED\xA0\x80", std::nullopt},     // an encoded surrogate
        {"\xEF\xBB\xBF\xC0\x80", std::nullopt},         // an overlong form
        {"\xEF\xBB\xBF\xF4\x90\x80\x80", std::nullopt}, // beyond U+10FFFF
        {"a\x00"
         "b"s,
         std::nullopt}, // a NUL: UTF-16 without its mark
        {"\xFF\xFE"
         "a\x00\x00\x00"s,
         std::nullopt},
        {"\x81\x20", std::nullopt}, // neither UTF-8 nor GBK
    };
    for (const auto &c : cases)
        EXPECT_EQ(decodeTextFile(c.bytes), c.text) << c.bytes;
}
