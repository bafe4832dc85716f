/*
 * Parses small report texts with ReportTable and checks the column names, the rows and whether the
 * text is well formed. The constructor takes the whole text, the first line gives the column
 * names, and rows are then read by index into a vector of cells. Rows keep the length they have in
 * the text, so cells are looked up through a function that accepts an index outside the row.
 */
#include "import/ReportTable.h"

#include <gtest/gtest.h>

using namespace kelvane;

namespace {

using Rows = std::vector<std::vector<std::string>>;

Rows allRows(const ReportTable &table)
{
    Rows rows;
    // One vector serves all rows, so readRow must replace its contents; leftovers from a longer
    // row would show up in the next one.
    std::vector<std::string> cells;
    for (std::size_t i = 0; i < table.rowCount(); ++i) {
        table.readRow(i, cells);
        rows.push_back(cells);
    }
    return rows;
}

struct DialectCase {
    const char *name;
    std::string text;
    Rows rows; // the first line's names are "a","b" in every case
};

// Each case changes one trait of the format. A "=" before a quoted cell is dropped and the digits
// stay text, so ="0012" keeps its zeros. Inside quotes a doubled quote stands for one, so four
// quotes in a row are a cell holding a single quote. A line with just a comma has two empty cells
// and is skipped like a blank line.
const DialectCase kDialects[] = {
    {"plain quoted, CR LF", "\"a\",\"b\"\r\n\"1\",\"2\"\r\n", {{"1", "2"}}},
    {"LF line ends", "\"a\",\"b\"\n\"1\",\"2\"\n\"3\",\"4\"\n", {{"1", "2"}, {"3", "4"}}},
    {"last line without line end", "\"a\",\"b\"\r\n\"1\",\"2\"\r\n\"3\",\"4\"", {{"1", "2"}, {"3", "4"}}},
    {"prefixed cells", "\"a\",\"b\"\r\n=\"1234567890123456\",=\"0012\"\r\n", {{"1234567890123456", "0012"}}},
    {"empty and prefixed empty cells", "\"a\",\"b\"\r\n=\"\",\"y\"\r\n\"x\",=\"\"\r\n", {{"", "y"}, {"x", ""}}},
    {"a lone prefix is empty", "\"a\",\"b\"\r\n=,\"y\"\r\n", {{"", "y"}}},
    {"comma and line break inside a cell",
     "\"a\",\"b\"\r\n\"x,y\",\"line1\r\nline2\"\r\n",
     {{"x,y", "line1\r\nline2"}}},
    {"doubled quotes", "\"a\",\"b\"\r\n\"say \"\"hi\"\"\",\"\"\"\"\r\n", {{"say \"hi\"", "\""}}},
    {"unquoted cells", "a,b\r\n1,2\r\n", {{"1", "2"}}},
    {"text after a closing quote is kept", "\"a\",\"b\"\r\n\"1\"x,\"2\"\r\n", {{"1x", "2"}}},
    {"blank lines and lines of empty cells are no rows", "\"a\",\"b\"\r\n\r\n\"1\",\"2\"\r\n\r\n,\r\n", {{"1", "2"}}},
    {"short and long rows as written", "\"a\",\"b\"\r\n\"1\"\r\n\"1\",\"2\",\"3\"\r\n", {{"1"}, {"1", "2", "3"}}},
};

} // namespace

TEST(ReportTable, readsEveryDialectOfTheReport)
{
    for (const auto &dialect : kDialects) {
        const ReportTable table(dialect.text);
        EXPECT_TRUE(table.wellFormed()) << dialect.name;
        EXPECT_EQ(table.columnNames(), (std::vector<std::string>{"a", "b"})) << dialect.name;
        EXPECT_EQ(allRows(table), dialect.rows) << dialect.name;
    }
}

TEST(ReportTable, findsColumnsByNameAndReadsMissingCellsAsEmpty)
{
    const ReportTable table("\"订单编号\",\" 商品属性 \",\"备注\"\r\n=\"1001\"\r\n");
    EXPECT_EQ(table.column("订单编号"), 0);
    // Blanks around a name in the header are ignored when a column is looked up.
    EXPECT_EQ(table.column("商品属性"), 1);
    EXPECT_EQ(table.column("标题"), -1);
    std::vector<std::string> cells;
    table.readRow(0, cells);
    EXPECT_EQ(ReportTable::cell(cells, 0), "1001");
    EXPECT_EQ(ReportTable::cell(cells, 2), "");
    // A missing column gives -1, and cell answers -1 with an empty text, as it does for index 2 of
    // this one-cell row. A caller can therefore pass the result of column straight on without
    // checking it.
    EXPECT_EQ(ReportTable::cell(cells, -1), "");
}

TEST(ReportTable, anUnclosedQuoteLeavesNoRows)
{
    for (const std::string text : {"\"a\",\"b\"\r\n\"1\",\"2\r\n\"3\",\"4\"\r\n\"5", "\"a\",\"b\"\r\n\"1\",\"2\r\n"}) {
        const ReportTable table(text);
        EXPECT_FALSE(table.wellFormed()) << text;
        // The row count is zero as well, so a loop over the rows reads nothing even if the caller
        // did not ask wellFormed.
        EXPECT_EQ(table.rowCount(), 0u) << text;
    }
}

// A text without rows is not an error: wellFormed stays true, which tells an empty report from a
// damaged one. A header without a line end or followed by blank lines gives no row either.
TEST(ReportTable, emptyOrHeaderOnlyTextHasNoRows)
{
    for (const std::string text : {"", "\"a\",\"b\"", "\"a\",\"b\"\r\n", "\"a\",\"b\"\r\n\r\n\r\n"}) {
        const ReportTable table(text);
        EXPECT_TRUE(table.wellFormed()) << text;
        EXPECT_EQ(table.rowCount(), 0u) << text;
    }
}
