#include "export/CustomerTableFormat.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kelvane;

TEST(CustomerTableFormat, valuesAreMarkedAndQuotedOnlyWhereNeeded)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"张三", "张三"},
        {"a b ", "a b "},
        {"13900000000", "13900000000"},    // 11 digits: a spreadsheet shows them all
        {"123456789012", "'123456789012"}, // longer: shown rounded or in exponent form
        {"0571", "'0571"},                 // a leading zero would be dropped
        {"0", "0"},
        {"12a3456789012", "12a3456789012"},
        {"=1+1", "'=1+1"},
        {"+86 139", "'+86 139"},
        {"-5", "'-5"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"\tx", "'\tx"},
        {"a\tb", "a\tb"},
        {"'abc", "''abc"},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"line1\r\nline2", "\"line1\r\nline2\""},
        {"\rx", "\"'\rx\""},
        {"=a,b", "\"'=a,b\""},
    };
    for (const auto &[value, written] : cases) {
        EXPECT_EQ(tableField(value), written) << value;
    }
}

TEST(CustomerTableFormat, fieldValueRemovesOneApostrophe)
{
    EXPECT_EQ(fieldValue("''abc"), "'abc");
    EXPECT_EQ(fieldValue("'=1"), "=1");
    EXPECT_EQ(fieldValue("abc'"), "abc'");
    EXPECT_EQ(fieldValue(""), "");
}

TEST(CustomerTableFormat, amountsArePlainDecimals)
{
    const std::pair<std::optional<double>, std::string> cases[] = {
        {999.0, "999"},
        {12.5, "12.5"},
        {0.1 + 0.2, "0.3"},
        {-0.0, "0"},
        {-3.25, "-3.25"},
        {std::nullopt, ""},
        {1e20, "1e+20"},
        {std::nan(""), ""},
        // 13 significant digits: every amount of yuan and fen up to a hundred billion comes back exactly;
        // beyond 10^15 the last digits go, as a spreadsheet shows them.
        {99999999999.99, "99999999999.99"},
        {999999999999999.0, "999999999999999"},
        {9007199254740993.0, "9.007199254741e+15"},
    };
    for (const auto &[amount, text] : cases) {
        EXPECT_EQ(amountText(amount), text);
    }
}

TEST(CustomerTableFormat, amountFieldsAreReadAsNumbers)
{
    const std::pair<std::string, std::optional<double>> cases[] = {
        {"999", 999.0},     {"12.5", 12.5},
        {"¥12.50", 12.5},   {"￥1,200", 1200.0},
        {" 7 ", 7.0},       {"-3.25", -3.25},
        {"", std::nullopt}, {"  ", std::nullopt},
        {"1e+20", 1e20},    {"9.007199254741e+15", 9007199254741000.0},
    };
    for (const auto &[field, amount] : cases) {
        std::optional<double> read = -1.0;
        EXPECT_TRUE(readAmountField(field, read)) << field;
        EXPECT_EQ(read, amount) << field;
    }
}

// What is no number cannot be stored as the amount the line meant: the caller treats the line as damaged.
TEST(CustomerTableFormat, amountFieldsThatAreNoNumberCannotBeRead)
{
    for (const char *field : {"abc", "12元", "1e400", "-1e400", "inf", "nan", "1.2.3", "0x10"}) {
        std::optional<double> read;
        EXPECT_FALSE(readAmountField(field, read)) << field;
    }
}
