#include "import/CustomerTable.h"

#include <gtest/gtest.h>

using namespace kelvane;

namespace {

const std::string kHeader = "编号,QQ号,淘宝账号,支付宝,手机,姓名,微信,是否黑名单,备注,购买店铺,订单编号,收货地址,"
                            "所在城市,金额,交易时间,商品属性,默认物流,快递单号\r\n";

std::vector<std::vector<std::string>> rowsOf(const std::string &body)
{
    const CustomerTable table(kHeader + body);
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> fields;
    for (std::size_t i = 0; i < table.rowCount(); ++i) {
        table.readRow(i, fields);
        rows.push_back(fields);
    }
    return rows;
}

std::vector<std::string> padded(std::vector<std::string> fields)
{
    fields.resize(18);
    return fields;
}

} // namespace

TEST(CustomerTable, linesAreSplitAtEveryCommaOutsideQuotes)
{
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"1,a,b,c\r\n", {"1", "a", "b", "c"}},
        {"1,a,b\n", {"1", "a", "b"}},
        {"1,a,b", {"1", "a", "b"}},
        {"1,\"a,b\",c\r\n", {"1", "a,b", "c"}},
        {"1,\"say \"\"hi\"\"\",c\r\n", {"1", "say \"hi\"", "c"}},
        {"1,\"two\r\nlines\",c\r\n", {"1", "two\r\nlines", "c"}},
        {"1,\"a\nb\",\"c\nd\"e,f\n", {"1", "a\nb", "c\nde", "f"}}, // the line goes on after each break
        {"1,\"\",x\r\n", {"1", "", "x"}},
        {"1,'=1+1,x\r\n", {"1", "'=1+1", "x"}},
        {"1,a\"b,c\r\n", {"1", "a\"b", "c"}},     // a quote inside a plain value is text
        {"1,\"ab\"cd,e\r\n", {"1", "abcd", "e"}}, // text after a closing quote is kept
        {"1, a ,b \r\n", {"1", " a ", "b "}},     // spaces are part of the value
        {"1,a\rb,c\r\n", {"1", "a\rb", "c"}},     // a CR alone does not end the line
        {std::string("1,a\0b,c\r\n", 10), {"1", std::string("a\0b", 3), "c"}},
    };
    for (const auto &[body, fields] : cases) {
        EXPECT_EQ(rowsOf(body), std::vector<std::vector<std::string>>{padded(fields)}) << body;
    }
}

TEST(CustomerTable, shortLinesArePaddedAndLongLinesCut)
{
    std::string longLine = "1";
    for (int i = 2; i <= 200; ++i)
        longLine += "," + std::to_string(i);
    const auto rows = rowsOf("1,a\r\n" + longLine + "\r\n");

    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], padded({"1", "a"}));
    EXPECT_EQ(rows[1].size(), 18u);
    EXPECT_EQ(rows[1].back(), "18");
}

TEST(CustomerTable, linesWithoutValuesAreNoRows)
{
    const auto rows = rowsOf("\r\n\r\n1,a\r\n\n,,,,\r\n7\r\n\"\",\"\"\r\n2,b\r\n\r\n");

    EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{padded({"1", "a"}), padded({"2", "b"})}));
}

TEST(CustomerTable, unclosedQuoteGivesNoRows)
{
    for (const std::string &text : {kHeader + "1,a\r\n2,\"b,c\r\n3,d\r\n", std::string("\"header\r\n1,a\r\n")}) {
        const CustomerTable table(text);
        EXPECT_FALSE(table.wellFormed());
        EXPECT_EQ(table.rowCount(), 0u);
    }
}

TEST(CustomerTable, headerOnlyHasNoRows)
{
    const CustomerTable table(kHeader);
    EXPECT_TRUE(table.wellFormed());
    EXPECT_EQ(table.rowCount(), 0u);
}
