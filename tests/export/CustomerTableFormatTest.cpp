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

// Texts LibreOffice Calc (in a Chinese or an English locale) takes for a number, date, time or truth value,
// and would save again in its own way, get the mark; texts it keeps as they are do not, so that names,
// addresses, phone and QQ numbers and trade times are written as before.
TEST(CustomerTableFormat, textsASpreadsheetWouldTakeForAValueAreMarked)
{
    const char *const marked[] = {
        "1/2",
        "1-2",
        "2024/1/2",
        "3月5日",
        "2024年3月5日",
        "12:30",
        "10:00 上午",
        "1e5",
        "1.5E+03",
        "50%",
        "1 %",
        "(123)",
        "TRUE",
        "false",
        "True ",
        "1,000",
        "12,345.6",
        "$5",
        "¥5",
        "￥5",
        "12.50",
        "3.0",
        ".5",
        "5.",
        " 12",
        "12 ",
        "12\u00a0",
        "１２３",
        "１/２",
        "〇",
        "二〇二四",
        "1.2.3",
        "1PM",
        "12 AM",
        "2024-03-05T10:00",
        "2024-03-05 10:00",
        "1-",
        "25:00",
        "1:",
        "Jan 5",
        "5-May",
        "September 1",
    };
    for (const char *value : marked) {
        const std::string withMark = std::string("'") + value;
        EXPECT_EQ(tableField(value), withMark.find(',') == std::string::npos ? withMark : "\"" + withMark + "\"")
            << value;
    }
    const char *const kept[] = {
        "张三",
        "13900000000",
        "123456",
        "0",
        "2024-03-05 10:00:00",
        "2024-03-05",
        "浙江省杭州市西湖区文三路 90 号",
        "SF1234567890",
        "tb_1",
        "12a3456789012",
        "一二三",
        "十二",
        "五月",
        "3点",
        "王二",
        "Jan",
        "May",
        "1d",
        "ＴＲＵＥ",
        "是",
        "#N/A",
        "abc",
        "a b ",
    };
    for (const char *value : kept)
        EXPECT_EQ(tableField(value), value) << value;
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
