// Which texts of the phone field are mobile numbers a campaign can use, as "导出手机号" writes them.
#include "export/PhoneExport.h"

#include <gtest/gtest.h>

namespace kelvane::test {
namespace {

TEST(PhoneExport, aUsableNumberIsElevenDigitsStartingWithOneOnceSeparatorsAndTheCountryCodeAreGone)
{
    const std::pair<const char *, const char *> cases[] = {
        {"13800000001", "13800000001"},
        {"138 0000 0001", "13800000001"},
        {"138-0000-0001", "13800000001"},
        {"+86 138 0000 0001", "13800000001"},
        {"+8613800000001", "13800000001"},
        {"8613800000001", "13800000001"},
        {"86-138-0000-0001", "13800000001"},
        {"138\xE3\x80\x80"
         "0000\xEF\xBC\x8D"
         "0001",
         "13800000001"},                // an ideographic space, a full-width hyphen
        {"18612345678", "18612345678"}, // starts with 86 but is a number of its own
        {"", ""},
        {"1380000000", ""},   // ten digits
        {"138000000012", ""}, // twelve
        {"23800000001", ""},  // not a mobile number
        {"010-12345678", ""}, // a landline
        {"138O0000001", ""},  // a letter O
        {"+85213800000001", ""},
        {"13800000001,13900000002", ""},
    };
    for (const auto &[tel, number] : cases)
        EXPECT_EQ(campaignPhone(tel).value_or(""), number) << tel;
}

TEST(PhoneExport, aNumberBehindStarsIsMasked)
{
    for (const char *tel : {"138****1234",
                            "138\xEF\xBC\x8A\xEF\xBC\x8A\xEF\xBC\x8A\xEF\xBC\x8A"
                            "1234",
                            "*"})
        EXPECT_TRUE(isMaskedPhone(tel)) << tel;
    for (const char *tel : {"13800001234", "", "138-0000-1234"})
        EXPECT_FALSE(isMaskedPhone(tel)) << tel;
}

} // namespace
} // namespace kelvane::test
