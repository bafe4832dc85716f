#include "import/CustomerTable.h"

#include <gtest/gtest.h>

using namespace kelvane;

namespace {

const std::string kHeader = "编号,QQ号,淘宝账号,支付宝,手机,姓名,微信,是否黑名单,备注,购买店铺,订单编号,收货地址,"
                            "所在城市,金额,交易时间,商品属性,默认物流,快递单号\r\n";

std::vector<std::vector<std::string>> rowsOfText(const std::string &text)
{
    const CustomerTable table(text);
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> fields;
    for (std::size_t i = 0; i < table.rowCount(); ++i) {
        EXPECT_TRUE(table.readRow(i, fields)) << i;
        rows.push_back(fields);
    }
    return rows;
}

std::vector<std::vector<std::string>> rowsOf(const std::string &body)
{
    return rowsOfText(kHeader + body);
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
        {std::string("1,a\0b,c\r\n", 10), {"1", std::string("a\0b", 3), "c"}},
    };
    for (const auto &[body, fields] : cases) {
        EXPECT_EQ(rowsOf(body), std::vector<std::vector<std::string>>{padded(fields)}) << body;
    }
}

// Outside quotes a CR alone ends a line as CR LF and LF do; inside quotes every line break is text.
TEST(CustomerTable, aCrAloneEndsALine)
{
    const std::vector<std::vector<std::string>> twoRows = {padded({"1", "a", "k2"}), padded({"3", "b", "c"})};
    const std::string cases[] = {
        "1,a,k2\r3,b,c\r\n",
        "1,a,k2\r3,b,c",
        "1,a,k2\r\r3,b,c\r",
        "1,a,k2\n3,b,c\r\n",
    };
    for (const std::string &body : cases) {
        EXPECT_EQ(rowsOf(body), twoRows) << body;
    }
    EXPECT_EQ(rowsOf("1,\"x\ry\",k2\r3,b,c\r"),
              (std::vector<std::vector<std::string>>{padded({"1", "x\ry", "k2"}), padded({"3", "b", "c"})}));
}

TEST(CustomerTable, aFileWithCrLineEndsAloneReadsAsLines)
{
    std::string header = kHeader;
    header.erase(header.size() - 1); // CR only
    const auto rows = rowsOfText(header + "1,a\r2,\"b\r\nc\"\r\r3,c\r");

    EXPECT_EQ(rows,
              (std::vector<std::vector<std::string>>{padded({"1", "a"}), padded({"2", "b\r\nc"}), padded({"3", "c"})}));
}

// A value's comma that was not quoted shifts every field after it: such a line is damaged. A header with
// more columns than the table's own (a column added in a spreadsheet) allows as many fields.
TEST(CustomerTable, linesWithMoreFieldsThanTheHeaderAreDamaged)
{
    const std::string eighteen = "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18";
    const std::string nineteen = eighteen + ",19";
    const CustomerTable table(kHeader + "1,a\r\n" + eighteen + "\r\n" + nineteen + "\r\n" + eighteen + ",\"x,y\"\r\n" +
                              eighteen + "\r\n");
    std::vector<std::string> fields;

    ASSERT_EQ(table.rowCount(), 5u);
    EXPECT_TRUE(table.readRow(0, fields));
    EXPECT_EQ(fields, padded({"1", "a"}));
    EXPECT_TRUE(table.readRow(1, fields));
    EXPECT_FALSE(table.readRow(2, fields));
    EXPECT_EQ(fields.size(), 18u);
    EXPECT_EQ(fields.back(), "18");
    EXPECT_FALSE(table.readRow(3, fields));
    EXPECT_TRUE(table.readRow(4, fields));

    std::string wideHeader = kHeader;
    wideHeader.insert(wideHeader.size() - 2, ",追加");
    const CustomerTable wide(wideHeader + nineteen + "\r\n" + nineteen + ",20\r\n");
    EXPECT_TRUE(wide.readRow(0, fields));
    EXPECT_EQ(fields.back(), "18");
    EXPECT_FALSE(wide.readRow(1, fields));
}

// Two exports joined, or a title line above the header: a line that is the header is no customer.
TEST(CustomerTable, copiesOfTheHeaderAreNoRows)
{
    EXPECT_EQ(rowsOf("1,a\r\n" + kHeader + "2,b\r\n" + kHeader),
              (std::vector<std::vector<std::string>>{padded({"1", "a"}), padded({"2", "b"})}));
    EXPECT_EQ(rowsOfText("客户表 2024-03-05\r\n" + kHeader + "1,a\r\n"),
              std::vector<std::vector<std::string>>{padded({"1", "a"})});
}

TEST(CustomerTable, linesWithoutValuesAreNoRows)
{
    const auto rows = rowsOf("\r\n\r\n1,a\r\n\n,,,,\r\n7\r\n\"\",\"\"\r\n2,b\r\n\r\n");

    EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{padded({"1", "a"}), padded({"2", "b"})}));
}

// A quote typed by mistake at the start of a field (never closed, or closed only by the quote of a later
// line's value) makes its own line damaged: that line ends at its line end, split at every comma with the
// quote kept as text, and every line after it is read as it stands.
TEST(CustomerTable, aStrayQuoteMakesItsLineDamagedAndTheLinesAfterItAreRead)
{
    auto line = [](const std::string &n, const std::string &remark) {
        return n + ",qq" + n + ",买家" + n + ",,,,,-," + remark + ",店,D" + n + ",地址,,1,,,,\r\n";
    };
    struct Case {
        const char *name;
        std::string body;
        std::vector<std::string> damaged; // fields of the damaged line
    };
    const Case cases[] = {
        {"closed by a later quote",
         line("1", "") + "2,\"qq2,买家2,,,,,-,,店,D2,地址,,1,,,,\r\n" + line("3", "\"a,b\"") + line("4", ""),
         {"2", "\"qq2", "买家2", "", "", "", "", "-", "", "店", "D2", "地址", "", "1"}},
        {"never closed",
         line("1", "") + "2,\"qq2,买家2,,,,,-,,店,D2,地址,,1,,,,\r\n" + line("3", "") + line("4", ""),
         {"2", "\"qq2", "买家2", "", "", "", "", "-", "", "店", "D2", "地址", "", "1"}},
        {"closed on its own line",
         line("1", "") + "2,\"qq2,买家2,,,,,-,\"a,b\",店,D2\r\n" + line("3", "") + line("4", ""),
         {"2", "\"qq2", "买家2", "", "", "", "", "-", "\"a", "b\"", "店", "D2"}},
        {"never closed, cr line ends", "1,a\r2,\"b\r3,c\r4,d\r", {"2", "\"b"}},
    };
    for (const auto &[name, body, damaged] : cases) {
        const CustomerTable table(kHeader + body);
        std::vector<std::string> fields;

        ASSERT_TRUE(table.wellFormed()) << name;
        ASSERT_EQ(table.rowCount(), 4u) << name;
        EXPECT_FALSE(table.readRow(1, fields)) << name;
        EXPECT_EQ(fields, padded(damaged)) << name;
        for (std::size_t row : {0u, 2u, 3u}) {
            EXPECT_TRUE(table.readRow(row, fields)) << name << " " << row;
            EXPECT_EQ(fields[0], std::to_string(row + 1)) << name << " " << row;
        }
    }
}

// Values of several lines stay whole, also beside a stray quote further down: only a value that would take
// in a line with as many fields as the header is a stray's.
TEST(CustomerTable, aQuotedValueOfSeveralLinesIsNoStray)
{
    const std::string remark = "\"第一行\r\n第二行,有逗号\r\n\r\n第四行\"";
    const auto rows = rowsOf("1,a,b,,,,,-," + remark + ",店,D1\r\n2,\"x\ny\",c\r\n");

    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][8], "第一行\r\n第二行,有逗号\r\n\r\n第四行");
    EXPECT_EQ(rows[0][10], "D1");
    EXPECT_EQ(rows[1], padded({"2", "x\ny", "c"}));

    // The fields after a value's last line are the line's own, however many there are.
    const std::string whole = "1,\"a\r\nb,c\",ww,3,4,5,6,-,8,9,10,11,12,13,14,15,16,17\r\n";
    EXPECT_EQ(rowsOf(whole),
              (std::vector<std::vector<std::string>>{{"1", "a\r\nb,c", "ww", "3", "4", "5", "6", "-", "8", "9", "10",
                                                      "11", "12", "13", "14", "15", "16", "17"}}));
}

// Only a stray quote in the header line leaves nothing to read.
TEST(CustomerTable, aStrayQuoteInTheHeaderGivesNoRows)
{
    const CustomerTable table("\"header\r\n1,a\r\n");
    EXPECT_FALSE(table.wellFormed());
    EXPECT_EQ(table.rowCount(), 0u);
}

TEST(CustomerTable, headerOnlyHasNoRows)
{
    const CustomerTable table(kHeader);
    EXPECT_TRUE(table.wellFormed());
    EXPECT_EQ(table.rowCount(), 0u);
}
