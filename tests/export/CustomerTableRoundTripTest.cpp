// Export, import into an empty data folder, export again: the two files are the same bytes.
#include "ExportTestSupport.h"
#include "export/CustomerTableExport.h"
#include "import/RunImport.h"
#include "list/ListSearch.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace kelvane;
using namespace kelvane::test;

namespace {

// Returns the raw bytes, so that callers can compare two exports exactly. Success is checked here
// because an unreadable file gives an empty string, and two failed exports would otherwise compare
// as equal.
std::string exportAll(TestApp &app, const std::filesystem::path &file)
{
    app.host.chooseNext(file);
    EXPECT_TRUE(runCurrentTableExport(app.state, app.host).written);
    return FileIo::readAll(file).value_or("");
}

// Texts a spreadsheet or a naive reader would mangle, each as a remark, an address and an account.
const char *const kAwkwardTexts[] = {
    "a,b,c",
    "say \"hi\"",
    "\"",
    "line\r\nbreak",
    "cr\ronly",
    "lf\nonly",
    "tab\there",
    "'apostrophe",
    "''",
    "  spaces  ",
    "=1+1",
    "+86",
    "-",
    "@x",
    "\tlead",
    "\rlead",
    "12345678901234567890",
    "007",
    "😀 outside GBK",
    "€ and ·",
    "<!lumora!>",
    "",
    "trailing,",
    // Texts a spreadsheet would take for a number, date, time or truth value.
    "1/2",
    "1e5",
    "50%",
    "(123)",
    "TRUE",
    "1,000",
    "3月5日",
    "１２３",
    "二〇二四",
    " 12",
};

} // namespace

TEST(CustomerTableRoundTrip, awkwardTextsComeBackByteForByte)
{
    TestApp source;
    {
        // The transaction holds the connection until it goes.
        Transaction transaction(source.db());
        int n = 0;
        for (const char *text : kAwkwardTexts) {
            // The prefix with the running number keeps each account unique and not empty, even for
            // the empty text. The order number below is built the same way.
            const std::string ww = std::string("买家") + std::to_string(++n) + text;
            source.db().execute("INSERT INTO main_vexa (qq, ww, zfb, tel, xm, wx, yn, bs) VALUES (?,?,?,?,?,?,?,?)",
                                {text, ww, text, text, text, text, n % 3 == 0 ? "true" : "false", text});
            // Multiples of 1.25 are exact in binary and have at most two decimals, so the amounts
            // lose nothing on their way through text.
            source.db().execute("INSERT INTO vexa_com (dm, ddh, dz, cz, qqqq, addtime, spsx, wl, kddh, ww) "
                                "VALUES (?,?,?,?,?,?,?,?,?,?)",
                                {text, "D" + std::to_string(n) + text, text, text, n * 1.25, "2024-03-05 10:00:00",
                                 text, text, text, ww});
        }
        // Covers the line whose order columns are all empty: it must come back as a customer
        // without creating an order.
        source.addCustomer("没有订单");
        ASSERT_TRUE(transaction.commit());
    }
    const std::string first = exportAll(source, source.folder.path() / "first.csv");

    TestApp target;
    target.host.chooseNext(source.folder.path() / "first.csv");
    const ImportOutcome imported = runImport(target.state, target.host, ImportKind::CustomerTable);
    const std::string second = exportAll(target, target.folder.path() / "second.csv");

    // The 33 awkward texts give one customer and one order each, and 没有订单 is the 34th customer. A
    // line split at a break inside quotes, or two accounts merged, would change these counts.
    EXPECT_EQ(imported.finalTexts,
              (std::vector<std::string>{"【客户信息】添加成功：34个，失败：0个。更新成功：0个，失败：0个。",
                                        "【订单信息】添加成功：33个，失败：0个。更新成功：0个，失败：0个。"}));
    // The decoded texts are compared first so that a failure can be read; the bytes below are the
    // actual requirement.
    EXPECT_EQ(gbkToUtf8(second), gbkToUtf8(first));
    EXPECT_EQ(second, first);
}

TEST(CustomerTableRoundTrip, sortedAndSearchedListsComeBackTheSame)
{
    TestApp source;
    {
        Transaction transaction(source.db());
        for (int i = 0; i < 30; ++i) {
            const std::string ww = "客户" + std::to_string(i);
            // Only four QQ numbers for 30 customers, so many rows tie in that column and the order
            // among equals has to survive as well.
            source.addCustomer(ww, std::to_string(i % 4), "", i % 5 == 0 ? "true" : "");
            source.addOrder(ww, "N" + std::to_string(i), i, "2024-0" + std::to_string(1 + i % 9) + "-01", "地址",
                            "店" + std::to_string(i % 3));
        }
        ASSERT_TRUE(transaction.commit());
    }
    sortByColumn(source.state, source.host, 2);
    const std::string first = exportAll(source, source.folder.path() / "first.csv");

    TestApp target;
    target.host.chooseNext(source.folder.path() / "first.csv");
    runImport(target.state, target.host, ImportKind::CustomerTable);
    // The sorting belongs to the application's state and does not travel in the file, so the
    // target has to be sorted the same way before it is exported.
    sortByColumn(target.state, target.host, 2);
    const std::string second = exportAll(target, target.folder.path() / "second.csv");

    EXPECT_EQ(second, first);
}

// An order without a number comes only from outside the program (an order report or a database edited
// by hand), but it is kept like any other.
TEST(CustomerTableRoundTrip, anOrderWithAnEmptyNumberComesBack)
{
    TestApp source;
    source.addCustomer("无单号");
    source.addOrder("无单号", "", 12.5, "2024-03-05 10:00:00", "浙江省杭州市", "店");
    source.addCustomer("有单号");
    source.addOrder("有单号", "D1", 3, "2024-03-04");
    source.addCustomer("没有订单");
    const std::string first = exportAll(source, source.folder.path() / "first.csv");

    TestApp target;
    target.host.chooseNext(source.folder.path() / "first.csv");
    const ImportOutcome imported = runImport(target.state, target.host, ImportKind::CustomerTable);
    const std::string second = exportAll(target, target.folder.path() / "second.csv");

    // Two orders from three lines: the one without a number is counted, while the customer without
    // orders adds none. The import therefore has to tell an order with an empty number from no
    // order at all.
    EXPECT_EQ(imported.finalTexts[1], "【订单信息】添加成功：2个，失败：0个。更新成功：0个，失败：0个。");
    // The empty field between the shop and the address is the order number.
    EXPECT_NE(gbkToUtf8(first).find(",无单号,,,,,-,,店,,浙江省杭州市,"), std::string::npos) << gbkToUtf8(first);
    EXPECT_EQ(gbkToUtf8(second), gbkToUtf8(first));
}
