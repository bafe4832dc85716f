#include "store/GbkCodec.h"

#include <gtest/gtest.h>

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

TEST(GbkCodec, longTextsRoundTripAcrossConversionPieces)
{
    std::string utf8;
    for (int i = 0; i < 20000; ++i)
        utf8 += (i % 7 == 0) ? "\xF0\xA0\x80\x80" : (i % 3 == 0) ? "a," : "张三€";
    const std::string gbk = utf8ToGbk(utf8);
    EXPECT_EQ(gbkToUtf8(gbk), utf8);
    EXPECT_TRUE(isValidGbk(gbk));
}
