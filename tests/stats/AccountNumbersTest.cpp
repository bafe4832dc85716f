/*
 * Checks that accounts get consecutive numbers from 0 and keep them when looked up again, also
 * after many insertions.
 */
#include "stats/AccountNumbers.h"

#include <gtest/gtest.h>

#include <string>

using namespace kelvane;

TEST(AccountNumbers, numbersEachAccountOnceInTheOrderTheyCome)
{
    AccountNumbers numbers;
    EXPECT_EQ(numbers.numberOf("张三"), 0u);
    EXPECT_EQ(numbers.numberOf("李四"), 1u);
    EXPECT_EQ(numbers.numberOf("张三"), 0u);
    EXPECT_EQ(numbers.numberOf(""), 2u);
    // Two three-byte characters, a NUL and x make 8 bytes; cut at the NUL this would be 张三 and
    // give 0.
    EXPECT_EQ(numbers.numberOf(std::string_view("张三\0x", 8)), 3u);
    EXPECT_EQ(numbers.size(), 4u);
}

TEST(AccountNumbers, keepsEveryNumberWhileTheTableGrows)
{
    AccountNumbers numbers;
    for (std::uint32_t i = 0; i < 100000; ++i)
        ASSERT_EQ(numbers.numberOf("buyer" + std::to_string(i)), i);
    for (std::uint32_t i = 0; i < 100000; i += 7)
        ASSERT_EQ(numbers.numberOf("buyer" + std::to_string(i)), i);
    EXPECT_EQ(numbers.size(), 100000u);
}
