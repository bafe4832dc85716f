/*
 * Pins how raw report cells turn into stored values, using one table of inputs and expected
 * results for each conversion. Times that can't be read keep their text, while amounts that can't
 * be read become zero.
 */
#include "text/ReportCells.h"

#include <gtest/gtest.h>

using namespace kelvane;

namespace {

struct TextCase {
    const char *cell;
    const char *stored;
};

} // namespace

TEST(ReportCells, tradeTimeComparesAsText)
{
    // Missing seconds are filled with 00, but a date alone gains no time. Month 13, a two-digit
    // year or mixed separators leave the cell unchanged.
    const TextCase cases[] = {
        {"2024-03-05 09:07:01", "2024-03-05 09:07:01"},
        {" 2024-03-05 09:07:01 ", "2024-03-05 09:07:01"},
        {"2024/3/5 9:07", "2024-03-05 09:07:00"},
        {"2024/3/5 9:07:08", "2024-03-05 09:07:08"},
        {"2024-03-05T09:07:01", "2024-03-05 09:07:01"},
        {"2024.12.31", "2024-12-31"},
        {"2024-03-05 09:07:01.000", "2024-03-05 09:07:01"},
        {"", ""},
        {"null", "null"},
        {"2024-13-01 10:00:00", "2024-13-01 10:00:00"},
        {"24-3-5", "24-3-5"},
        {"2024-03/05", "2024-03/05"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(tradeTimeText(c.cell), c.stored) << c.cell;
}

TEST(ReportCells, amountIsANumber)
{
    // Thousands commas are dropped, so 1,288.00 gives 1288.
    const std::pair<const char *, double> cases[] = {
        {"58.00", 58.0}, {"120.5", 120.5}, {" 0.01 ", 0.01}, {"1,288.00", 1288.0}, {"", 0.0}, {"免费", 0.0},
    };
    for (const auto &[cell, amount] : cases)
        EXPECT_DOUBLE_EQ(amountValue(cell), amount) << cell;
}

TEST(ReportCells, trackingNumberLosesItsNoPrefix)
{
    // Blanks go from around the cell and also from behind the prefix.
    const TextCase cases[] = {
        {"No:SF1234567890", "SF1234567890"},
        {"SF1234567890", "SF1234567890"},
        {" No: 7700123 ", "7700123"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(trackingNumber(c.cell), c.stored) << c.cell;
}

TEST(ReportCells, attributesLoseSerialNumbersAndCategoryNames)
{
    // Parts split at the ASCII semicolon, names end at the full-width colon. A 一机一码 part vanishes
    // whole, 颜色分类 and 分类 lose just the name, and other names stay.
    const TextCase cases[] = {
        {"颜色分类：黑色;尺码：XL", "黑色;尺码：XL"},
        {"一机一码：1234A567;颜色分类：黑色", "黑色"},
        {"分类：手机壳;型号：iPhone 15", "手机壳;型号：iPhone 15"},
        {"净含量：150g", "净含量：150g"},
        {"一机一码：1234A567", ""},
        {" 颜色分类： 红色 ; ", "红色"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(cleanedAttributes(c.cell), c.stored) << c.cell;
}
