/*
 * Runs complete imports of an 18-column customer table in GBK and checks the stored rows, the two
 * final count texts, the messages and the list of failed customers. One line of the file can feed
 * two tables: main_vexa, matched by account, and vexa_com, matched by order number. The helpers
 * write a file, queue it as the host's next choice and call runImport; the two tests in which the
 * database turns read-only call importCustomerTable directly to pass a host of their own. Lines
 * are stored from the bottom up, so a query ordered by id shows new rows in reverse file order,
 * and many expectations depend on that.
 */
#include "import/CustomerTableImport.h"
#include "ImportTestSupport.h"
#include "export/CustomerTableExport.h"
#include "import/RunImport.h"
#include "store/Indexes.h"
#include "support/DatabaseFaults.h"
#include "support/FileMode.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace kelvane;
using namespace kelvane::test;

namespace {

// Field positions in the tests below follow this order, counted from 0: account 2, blacklist mark
// 7, remark 8, shop 9, order number 10, amount 13, parcel number 17. Fields 1 to 8 go to the
// customer and 9 to 17 to the order; field 0 is stored nowhere.
const std::string kHeader = "编号,QQ号,淘宝账号,支付宝,手机,姓名,微信,是否黑名单,备注,购买店铺,订单编号,收货地址,"
                            "所在城市,金额,交易时间,商品属性,默认物流,快递单号\r\n";

// The column order here fixes the order of the values in each expected "a|b|c" row, so a column
// added or moved changes the expectations of several tests. The mark in yn comes back as true or
// false.
const char *const kCustomers = "SELECT qq, ww, zfb, tel, xm, wx, yn, bs FROM main_vexa ORDER BY id";
// The amount is in qqqq and comes back as a decimal number, so a file's 6 is expected as 6.0. The
// last column, ww, is the account that ties the order to its customer.
const char *const kOrders = "SELECT dm, ddh, dz, cz, qqqq, addtime, spsx, wl, kddh, ww FROM vexa_com ORDER BY id";

ImportOutcome importTable(TestApp &app, const std::filesystem::path &file)
{
    // The choice has to be queued before the import starts, because runImport gets no path and
    // asks the host for one.
    app.host.chooseNext(file);
    return runImport(app.state, app.host, ImportKind::CustomerTable);
}

ImportOutcome importText(TestApp &app, const std::string &body)
{
    // The name is fixed, so a second call with the same TestApp replaces the first file. The
    // header is put in front here, which is why the bodies hold data lines only.
    return importTable(app, writeGbkFile(app.folder.path(), "table.csv", kHeader + body));
}

std::vector<std::string> texts(const char *customers, const char *orders)
{
    // Element 0 is the customers' text and element 1 the orders', the same order as
    // ImportOutcome::finalTexts and the host's status fields 0 and 1.
    return {std::string("【客户信息】") + customers, std::string("【订单信息】") + orders};
}

} // namespace

TEST(CustomerTableImport, addsCustomersAndOrdersFromEveryLine)
{
    TestApp app;
    // A list left by an earlier import is planted so that the last check can show it is replaced
    // even when no line fails: only the heading line remains.
    const auto failureList = app.state.paths.programFolder / FileIo::pathFromUtf8("导入失败的客户.txt");
    ASSERT_TRUE(FileIo::writeAll(failureList, "an earlier import's list"));

    const ImportOutcome outcome =
        importText(app, "1,111,甲,a@x.com,13900000001,张三,wx1,是,好客户,店 一,D1,浙江省杭州市,"
                        "杭州,58.5,2024-03-05 10:00:00,红色,顺丰,SF1\r\n"
                        "2,,乙,,,,,-,,,,,,,,,,\r\n");

    EXPECT_EQ(outcome.result, ImportOutcome::Result::Finished);
    EXPECT_EQ(storedRows(app.db(), kCustomers),
              (std::vector<std::string>{"|乙|||||false|", "111|甲|a@x.com|13900000001|张三|wx1|true|好客户"}));
    EXPECT_EQ(storedRows(app.db(), kOrders),
              std::vector<std::string>{"店 一|D1|浙江省杭州市|杭州|58.5|2024-03-05 10:00:00|"
                                       "红色|顺丰|SF1|甲"});
    EXPECT_EQ(outcome.finalTexts, texts("添加成功：2个，失败：0个。更新成功：0个，失败：0个。",
                                        "添加成功：1个，失败：0个。更新成功：0个，失败：0个。"));
    EXPECT_EQ(app.host.lastStatus(0), outcome.finalTexts[0]);
    EXPECT_EQ(app.host.lastStatus(1), outcome.finalTexts[1]);
    EXPECT_EQ(app.host.listFillRequests(), 1);
    // The running state reads "关" once an import has ended. An import refused before it began
    // leaves the text empty, as the test of refused files checks.
    EXPECT_EQ(app.state.importRunning.text(), "关");
    EXPECT_EQ(gbkToUtf8(FileIo::readAll(failureList).value_or("")), "淘宝账号\t支付宝\t手机\t姓名\r\n");
}

TEST(CustomerTableImport, justExportedFileUpdatesEverything)
{
    TestApp app;
    app.addCustomer("甲", "1");
    app.addOrder("甲", "D1", 5, "2024-01-01");
    app.addCustomer("乙", "2");
    app.addCustomer("丙", "3");
    app.addOrder("丙", "D3", 7, "2024-01-02");
    // The same path is queued twice: here as the place the export writes to, and later by
    // importTable as the file to read.
    const auto file = app.folder.path() / "out.csv";
    app.host.chooseNext(file);
    runCurrentTableExport(app.state, app.host);

    const ImportOutcome outcome = importTable(app, file);

    // Three customers but two orders are updated: 乙 has no order, so its exported line has empty
    // order fields and must not create an order with an empty number on the way back.
    EXPECT_EQ(outcome.finalTexts, texts("添加成功：0个，失败：0个。更新成功：3个，失败：0个。",
                                        "添加成功：0个，失败：0个。更新成功：2个，失败：0个。"));
    EXPECT_EQ(app.count("main_vexa"), 3);
    EXPECT_EQ(app.count("vexa_com"), 2);
}

TEST(CustomerTableImport, newAccountWithStoredOrderTakesTheOrderOver)
{
    TestApp app;
    app.addCustomer("旧账号");
    app.addOrder("旧账号", "D1", 5, "2024-01-01", "旧地址");

    // D1 is already stored under 旧账号. Orders are matched by number alone, so the line adds 新账号 as
    // a customer but updates the existing order, including its account, instead of adding a second
    // D1.
    const ImportOutcome outcome = importText(app, "1,,新账号,,,,,-,,店,D1,新地址,,6,2024-02-02,,,\r\n");

    EXPECT_EQ(outcome.finalTexts, texts("添加成功：1个，失败：0个。更新成功：0个，失败：0个。",
                                        "添加成功：0个，失败：0个。更新成功：1个，失败：0个。"));
    EXPECT_EQ(storedRows(app.db(), kOrders), std::vector<std::string>{"店|D1|新地址||6.0|2024-02-02||||新账号"});
}

TEST(CustomerTableImport, onlyTheBlacklistMarkMeansBlacklisted)
{
    TestApp app;

    // These lines stop after the remark; missing fields at the end count as empty. The word true
    // and an empty mark both give false, while '是 still counts because the one leading apostrophe
    // is removed before the comparison.
    importText(app, "1,,a,,,,,-,\r\n2,,b,,,,,是,\r\n3,,c,,,,,true,\r\n4,,d,,,,,,x\r\n5,,e,,,,,'是,\r\n");

    EXPECT_EQ(storedRows(app.db(), "SELECT ww, yn FROM main_vexa ORDER BY ww"),
              (std::vector<std::string>{"a|false", "b|true", "c|false", "d|false", "e|true"}));
}

TEST(CustomerTableImport, fieldsAreReadAsTheExportWroteThem)
{
    TestApp app;

    // One leading apostrophe is dropped, so '007 gives 007 and ''x gives 'x. Quoted fields may
    // hold commas and line breaks, and a doubled quote gives one quote. The amount loses its
    // currency sign and thousands comma (1200.5), and 2016/11/2 becomes 2016-11-02. The 20-digit
    // order number must stay text, since a double could not hold all its digits.
    importText(app, "1,'007,\"a,b\",''x,'=1+1,\"多\r\n行\",,-,\"说\"\"好\"\"\",,'12345678901234567890,,,\"¥1,200.50\","
                    "2016/11/2,,,\r\n"
                    "2,,short\r\n");

    EXPECT_EQ(storedRows(app.db(), kCustomers),
              (std::vector<std::string>{"|short|||||false|", "007|a,b|'x|=1+1|多\r\n行||false|说\"好\""}));
    EXPECT_EQ(storedRows(app.db(), kOrders),
              std::vector<std::string>{"|12345678901234567890|||1200.5|2016-11-02||||a,b"});
}

// Only a line whose fields 10 to 18 are all empty is a customer without orders. An order whose number is
// empty (it came from outside the program) is kept under the empty number, as the order report import
// keeps it, so that it survives an export and import.
TEST(CustomerTableImport, anOrderWithAnEmptyNumberIsKeptUnderIt)
{
    TestApp app;

    // 甲's order has a shop, an address, an amount and a date but no number, so it is stored. 乙's
    // order fields are all empty, so nothing is stored for it and the order count is 1.
    const ImportOutcome first = importText(app, "1,,甲,,,,,-,,店,,地址,,5,2024-01-01,,,\r\n2,,乙,,,,,-,,,,,,,,,,\r\n");
    // The empty number works as a key like any other: the second import finds the order stored
    // under it and updates it, so repeated imports do not pile up copies.
    const ImportOutcome again = importText(app, "1,,甲,,,,,-,,店,,地址,,5,2024-01-01,,,\r\n");

    EXPECT_EQ(storedRows(app.db(), kOrders), std::vector<std::string>{"店||地址||5.0|2024-01-01||||甲"});
    EXPECT_EQ(first.finalTexts[1], "【订单信息】添加成功：1个，失败：0个。更新成功：0个，失败：0个。");
    EXPECT_EQ(again.finalTexts[1], "【订单信息】添加成功：0个，失败：0个。更新成功：1个，失败：0个。");
    EXPECT_EQ(app.count("main_vexa"), 2);
}

// A line with more fields than the header (an address's comma not quoted) or an amount that is no number
// would store its fields in the wrong columns or as a wrong amount: nothing of it is stored, it counts as a
// failed customer and order, and its customer goes to the failure list. The lines around it are stored.
TEST(CustomerTableImport, damagedLinesStoreNothingAndAreCountedAndListed)
{
    TestApp app;
    // 丙 exists beforehand so that the test can show that a rejected line leaves a stored customer
    // untouched: its QQ must still be 旧 and not 新 afterwards.
    app.addCustomer("丙", "旧");
    const std::string good = "1,,甲,,,,,-,,店,D1,地址,,1,,,,\r\n";
    // The unquoted comma before 西湖区 makes 19 fields against the header's 18. Without the check on
    // the field count, 杭州 would be read as the amount and 99 as the date.
    const std::string shifted = "2,111,乙,z@x.com,13900000002,李四,,-,,店,D2,浙江省杭州市,西湖区,杭州,99,"
                                "2024-03-05,红色,顺丰,SF2\r\n";
    const std::string noNumber = "3,新,丙,z3,13900000003,王五,,-,,店,D3,地址,,abc,,,,\r\n";
    // 1e400 has the form of a number but lies beyond the range of a double (about 1.8e308), so it
    // is rejected like abc.
    const std::string tooLarge = "4,,丁,,,,,-,,店,D4,地址,,1e400,,,,\r\n";

    const ImportOutcome outcome = importText(app, good + shifted + noNumber + tooLarge);

    EXPECT_TRUE(outcome.anyFailed);
    // The three rejected lines are counted as failed additions in both texts, even the one for 丙,
    // who is already stored.
    EXPECT_EQ(outcome.finalTexts, texts("添加成功：1个，失败：3个。更新成功：0个，失败：0个。",
                                        "添加成功：1个，失败：3个。更新成功：0个，失败：0个。"));
    EXPECT_EQ(storedRows(app.db(), "SELECT ww, qq FROM main_vexa ORDER BY id"),
              (std::vector<std::string>{"丙|旧", "甲|"}));
    EXPECT_EQ(storedRows(app.db(), "SELECT ddh FROM vexa_com"), std::vector<std::string>{"D1"});
    const auto failureList = app.state.paths.programFolder / FileIo::pathFromUtf8("导入失败的客户.txt");
    // The list is written in the order of processing, from the bottom up: 丁, 丙, 乙. It holds the
    // values as they stand in the file, so 丙 appears with the new phone number that was not
    // stored.
    EXPECT_EQ(gbkToUtf8(FileIo::readAll(failureList).value_or("")),
              "淘宝账号\t支付宝\t手机\t姓名\r\n丁\t\t\t\r\n丙\tz3\t13900000003\t王五\r\n"
              "乙\tz@x.com\t13900000002\t李四\r\n");
    EXPECT_EQ(modeOf(failureList), 0600u); // phone numbers
}

// A CR alone inside a line (a stray byte, or a spreadsheet that ends lines so) ends that line: no field
// keeps it and the next line is not lost. A header line further down (two exports joined) is no customer.
TEST(CustomerTableImport, crAloneAndRepeatedHeadersKeepEveryLineInItsPlace)
{
    std::string crHeader = kHeader;
    // Removes the final LF, so that the header of the "CR only" case ends in a CR alone like its
    // other lines.
    crHeader.erase(crHeader.size() - 1);
    const std::pair<std::string, std::string> cases[] = {
        {"lone CR", kHeader + "1,,甲,,,,,-,,店,D1,,,1,,,,k1\r\n2,,乙,,,,,-,,店,D2,,,2,,,,k2\r"
                              "3,,丙,,,,,-,,店,D3,,,3,,,,k3\r\n"},
        {"CR only", crHeader + "1,,甲,,,,,-,,店,D1,,,1,,,,k1\r2,,乙,,,,,-,,店,D2,,,2,,,,k2\r"
                               "3,,丙,,,,,-,,店,D3,,,3,,,,k3\r"},
        {"headers", kHeader + "1,,甲,,,,,-,,店,D1,,,1,,,,k1\r\n2,,乙,,,,,-,,店,D2,,,2,,,,k2\r\n" + kHeader +
                        "3,,丙,,,,,-,,店,D3,,,3,,,,k3\r\n" + kHeader},
    };
    for (const auto &[name, text] : cases) {
        SCOPED_TRACE(name);
        TestApp app;

        const ImportOutcome outcome = importTable(app, writeGbkFile(app.folder.path(), "table.csv", text));

        EXPECT_EQ(outcome.finalTexts, texts("添加成功：3个，失败：0个。更新成功：0个，失败：0个。",
                                            "添加成功：3个，失败：0个。更新成功：0个，失败：0个。"));
        // Descending ids turn the bottom-up storing order back into the file order, so these rows
        // show both that no line was lost and that each kept its place.
        EXPECT_EQ(storedRows(app.db(), "SELECT ww FROM main_vexa ORDER BY id DESC"),
                  (std::vector<std::string>{"甲", "乙", "丙"}));
        // The parcel number is the last field of a line, so a CR that was not taken as a line end
        // would show up here, as part of k2.
        EXPECT_EQ(storedRows(app.db(), "SELECT ddh, kddh, ww FROM vexa_com ORDER BY id DESC"),
                  (std::vector<std::string>{"D1|k1|甲", "D2|k2|乙", "D3|k3|丙"}));
    }
}

// Bytes that are no GBK character are read as U+FFFD, and the seller is told how many there were.
TEST(CustomerTableImport, bytesThatAreNoGbkAreReplacedAndCounted)
{
    TestApp app;
    const auto file = app.folder.path() / "damaged.csv";
    // 0x81 can begin a two-byte GBK character, but a comma or the ",": 0x2C that follows cannot be
    // its second byte. The decoder must replace the 0x81 alone and leave the comma as a separator;
    // if it swallowed the comma, the later fields would move one column to the left. Three such
    // bytes are placed, in the account, the Alipay account and the name.
    ASSERT_TRUE(FileIo::writeAll(file, utf8ToGbk(kHeader + "1,,甲") + "\x81,\x81,," + utf8ToGbk("张") + "\x81" +
                                           utf8ToGbk(",,-,\r\n2,,乙,,,,,-,\r\n")));

    const ImportOutcome outcome = importTable(app, file);

    EXPECT_EQ(outcome.result, ImportOutcome::Result::Finished);
    EXPECT_EQ(storedRows(app.db(), "SELECT ww, zfb, xm FROM main_vexa ORDER BY id DESC"),
              (std::vector<std::string>{"甲\xEF\xBF\xBD|\xEF\xBF\xBD|张\xEF\xBF\xBD", "乙||"}));
    // The message counts the replaced places, here 3, and comes although the import finishes and
    // no line fails.
    EXPECT_EQ(app.host.messageTexts(),
              std::vector<std::string>{"文件中有 3 处文字不是有效的 GBK 编码，导入时换成了“\xEF\xBF\xBD”。"});
}

TEST(CustomerTableImport, otherFilesAreRefusedWithoutStoringAnything)
{
    TestApp app;
    app.addCustomer("留着");
    const std::string header = "编号,QQ号,淘宝账号,支付宝,手机";
    std::string utf16 = "\xFF\xFE";
    // A zero byte after each ASCII character, behind the bytes FF FE, makes this UTF-16 in
    // little-endian order.
    for (char c : std::string("1,2,3"))
        utf16 += std::string{c, '\0'};
    const auto utf8File = app.folder.path() / "utf8.csv";
    // Content and header would be acceptable; only the encoding is wrong. The expected message
    // therefore tells how to convert the file, unlike the one for UTF-16.
    FileIo::writeAll(utf8File, "\xEF\xBB\xBF" + kHeader + "1,,甲,,,,,-,\r\n");
    const auto utf16File = app.folder.path() / "utf16.csv";
    FileIo::writeAll(utf16File, utf16);
    // The quote before the first heading is never closed, so the header itself cannot be read and
    // the whole file is refused. A stray quote in a data line costs that line alone, as a later
    // test shows.
    const auto unclosed = writeGbkFile(app.folder.path(), "unclosed.csv", "\"编号,QQ号,淘宝账号,\r\n1,,甲,,,,,-,\r\n");

    const std::pair<std::filesystem::path, std::string> cases[] = {
        {importFixture("orders.csv"), "请打开从本软件导出的数据表！"},
        {importFixture("qq.txt"), "请打开从本软件导出的数据表！"},
        {utf8File, "这个客户表是 UTF-8 编码的，本软件只能导入 GBK 编码的客户表。\r\n\r\n请用 Excel 或 WPS "
                   "打开它，另存为“CSV（逗号分隔）”后再导入。"},
        {utf16File, "请打开从本软件导出的数据表！\r\n\r\n（所选文件是 UTF-16 编码的，不是 GBK 编码。）"},
        {unclosed, "无效文档"},
        {app.folder.path() / "missing.csv", "文件读取失败，请检查文件是否存在或正被其他程序使用！"},
        {app.folder.path(), "所选的不是普通文件（而是文件夹、管道或设备），无法导入！"},
    };
    // One TestApp serves all cases, so messages pile up and back() picks the newest. The checks
    // after the loop then cover all the refusals together: the one customer is still there, no
    // order came in, and the import never reached the running state.
    for (const auto &[file, message] : cases) {
        const ImportOutcome outcome = importTable(app, file);
        EXPECT_EQ(outcome.result, ImportOutcome::Result::Refused) << file;
        EXPECT_EQ(app.host.messages().back().text, message) << file;
        EXPECT_EQ(app.host.messages().back().caption, "lumora提醒您：");
    }
    EXPECT_EQ(storedRows(app.db(), "SELECT ww FROM main_vexa"), std::vector<std::string>{"留着"});
    EXPECT_EQ(app.count("vexa_com"), 0);
    EXPECT_EQ(app.state.importRunning.text(), "");
    EXPECT_EQ(app.host.listFillRequests(), 0);
}

// The audit's case: a quote typed after the first comma of the third line of an export took in the lines
// after it, up to the next quote of the file, into one QQ number. Now only that line fails and is listed,
// whether the next quote is on a later line or on its own.
TEST(CustomerTableImport, aStrayQuoteFailsItsLineAloneAndTheRestIsStored)
{
    // The export lists the newest first: the third line is the sixth buyer's.
    for (const int quotedRemark : {2, 6}) {
        TestApp source;
        // The number is used as a single digit in the QQ, the phone and the date, so the loop must
        // stay below 10.
        for (int i = 1; i <= 8; ++i) {
            const std::string n = std::to_string(i);
            // The comma in the remark makes the export quote that field. With 2 the next quote
            // after the stray one lies on a later line; with 6 it lies on the damaged line itself.
            source.addCustomer("买家" + n, "10" + n, "1390000000" + n, "", i == quotedRemark ? "爱说,话" : "");
            source.addOrder("买家" + n, "D" + n, i, "2024-03-0" + n + " 10:00:00", "浙江省杭州市");
        }
        const auto exported = source.folder.path() / "export.csv";
        source.host.chooseNext(exported);
        runCurrentTableExport(source.state, source.host);
        std::string bytes = FileIo::readAll(exported).value();
        std::size_t third = 0;
        // Three steps pass the header and the first two data lines, so third ends at the first
        // byte of the third data line.
        for (int line = 0; line < 3; ++line)
            third = bytes.find("\r\n", third) + 2;
        // Puts ," behind the first comma, so 3,106,… becomes 3,,"106,…. If the quote opens a
        // field, it runs on to the next quote; taken as a plain character, it leaves a line with
        // one field too many, which is rejected.
        bytes.insert(bytes.find(',', third) + 1, ",\"");
        const auto damaged = source.folder.path() / "damaged.csv";
        ASSERT_TRUE(FileIo::writeAll(damaged, bytes));
        TestApp app;

        const ImportOutcome outcome = importTable(app, damaged);

        EXPECT_TRUE(outcome.anyFailed) << quotedRemark;
        EXPECT_EQ(outcome.finalTexts, texts("添加成功：7个，失败：1个。更新成功：0个，失败：0个。",
                                            "添加成功：7个，失败：1个。更新成功：0个，失败：0个。"))
            << quotedRemark;
        EXPECT_EQ(storedRows(app.db(), "SELECT ww FROM main_vexa WHERE ww = '买家6'"), std::vector<std::string>{})
            << quotedRemark;
        // 买家5 is on the line right after the damaged one, the first that a quote running on would
        // take in.
        EXPECT_EQ(storedRows(app.db(), "SELECT ww, qq, tel FROM main_vexa WHERE ww = '买家5'"),
                  std::vector<std::string>{"买家5|105|13900000005"})
            << quotedRemark;
        // Every QQ in the source has three characters (101 to 108), so a longest length of 3 shows
        // that no field took in text from other lines.
        EXPECT_EQ(storedRows(app.db(), "SELECT count(*), max(length(qq)) FROM main_vexa"),
                  std::vector<std::string>{"7|3"})
            << quotedRemark;
        const auto failureList = app.state.paths.programFolder / FileIo::pathFromUtf8("导入失败的客户.txt");
        // The line as the file has it: ",\"" shifted its fields by one.
        EXPECT_EQ(gbkToUtf8(FileIo::readAll(failureList).value_or("")),
                  "淘宝账号\t支付宝\t手机\t姓名\r\n\"106\t买家6\t\t13900000006\r\n")
            << quotedRemark;
    }
}

TEST(CustomerTableImport, refusedWhileAnotherImportRuns)
{
    TestApp app;
    // Keeps the running state occupied until the end of the test, as an import under way would.
    ImportRunningState::Hold other(app.state.importRunning);

    const ImportOutcome outcome = importText(app, "1,,甲,,,,,-,\r\n");

    EXPECT_EQ(outcome.result, ImportOutcome::Result::Refused);
    EXPECT_EQ(app.host.messageTexts().back(), "正在导入中，请耐心等待！");
    EXPECT_EQ(app.count("main_vexa"), 0);
}

TEST(CustomerTableImport, recordsTheDatabaseRefusesFailAloneAndTheOthersAreStored)
{
    TestApp app;
    app.addCustomer("客户2", "old");
    // Three different refusals are set up in one file: a new customer, a change to a stored
    // customer and a new order. Each must fail by itself without undoing the other records stored
    // with it.
    ASSERT_TRUE(refuseChanges(app.db(), "refuse_new", "INSERT", "main_vexa", "new.ww = '客户1'"));
    ASSERT_TRUE(refuseChanges(app.db(), "refuse_change", "UPDATE", "main_vexa", "new.ww = '客户2'"));
    ASSERT_TRUE(refuseChanges(app.db(), "refuse_order", "INSERT", "vexa_com", "new.ddh = 'D3'"));
    std::string body;
    for (int i = 0; i < 5; ++i)
        body += std::to_string(i) + ",Q" + std::to_string(i) + ",客户" + std::to_string(i) + ",,,,,-,,店,D" +
                std::to_string(i) + ",,,1,,,,\r\n";

    const ImportOutcome outcome = importText(app, body);

    // 客户1 is the failed addition and 客户2 the failed update, which leaves 0, 3 and 4 as added. Of
    // the orders only D3 fails.
    EXPECT_EQ(outcome.finalTexts, texts("添加成功：3个，失败：1个。更新成功：0个，失败：1个。",
                                        "添加成功：4个，失败：1个。更新成功：0个，失败：0个。"));
    EXPECT_EQ(storedRows(app.db(), "SELECT ww, qq FROM main_vexa ORDER BY ww"),
              (std::vector<std::string>{"客户0|Q0", "客户2|old", "客户3|Q3", "客户4|Q4"}));
    // A customer and the order on the same line stand or fall separately: D1 is stored although
    // 客户1 was refused, and 客户3 is stored although D3 was.
    EXPECT_EQ(storedRows(app.db(), "SELECT ddh, ww FROM vexa_com ORDER BY ddh"),
              (std::vector<std::string>{"D0|客户0", "D1|客户1", "D2|客户2", "D4|客户4"}));
}

TEST(CustomerTableImport, databaseFailingMidwayKeepsCommittedBatchesAndStoresNothingTwice)
{
    TestApp app;
    std::string body;
    for (int i = 0; i < 10; ++i)
        body += std::to_string(i) + ",,客户" + std::to_string(i) + ",,,,,-,,店,D" + std::to_string(i) + ",,,1,,,,\r\n";
    const auto file = writeGbkFile(app.folder.path(), "table.csv", kHeader + body);
    ReadOnlyAfterHost host(app.db(), 7);
    // The hour is there so that time does not end a batch and the batches hold three lines each,
    // which makes the counts below predictable.
    const BatchLimits batchesOf3{3, std::chrono::hours(1)};

    const ImportOutcome first = importCustomerTable(app.state, host, file, batchesOf3);

    // Two batches of three lines were committed; the third failed and nothing after it could be written.
    EXPECT_TRUE(first.anyFailed);
    // Of 10 lines, 6 are in committed batches. The other 4 count as failed, including lines that
    // had been written in the batch that was rolled back, so the texts agree with what the tables
    // hold.
    EXPECT_EQ(first.finalTexts, texts("添加成功：6个，失败：4个。更新成功：0个，失败：0个。",
                                      "添加成功：6个，失败：4个。更新成功：0个，失败：0个。"));
    EXPECT_EQ(app.state.importRunning.text(), "关");

    // Makes the database writable again, so the second run shows how a user can simply import the
    // same file once more.
    ASSERT_TRUE(refuseWrites(app.db(), false));
    ScriptedHost healthy;
    const ImportOutcome second = importCustomerTable(app.state, healthy, file, batchesOf3);

    // The 6 lines kept from the first run are found by their keys and updated; the 4 that failed
    // are added. Both tables end at 10 rows.
    EXPECT_EQ(second.finalTexts, texts("添加成功：4个，失败：0个。更新成功：6个，失败：0个。",
                                       "添加成功：4个，失败：0个。更新成功：6个，失败：0个。"));
    EXPECT_EQ(app.count("main_vexa"), 10);
    EXPECT_EQ(app.count("vexa_com"), 10);
}

TEST(CustomerTableImport, linesAreStoredFromTheLastSoTheListKeepsTheFileOrder)
{
    TestApp app;

    importText(app, "1,,上,,,,,-,\r\n2,,中,,,,,-,\r\n3,,下,,,,,-,\r\n");

    EXPECT_EQ(storedRows(app.db(), "SELECT ww FROM main_vexa ORDER BY id DESC"),
              (std::vector<std::string>{"上", "中", "下"}));
}

// Stored from the last line up, the upper of two lines with one account or order number is stored last.
TEST(CustomerTableImport, upperOfTwoLinesWithOneKeyWins)
{
    TestApp app;

    // The lower line adds 甲 and D1, then the upper one updates them, so each text reports one
    // added and one updated although only one row exists in each table.
    const ImportOutcome outcome =
        importText(app, "1,上,甲,,,,,-,,,D1,上面,,1,,,,\r\n2,下,甲,,,,,-,,,D1,下面,,2,,,,\r\n");

    EXPECT_EQ(storedRows(app.db(), "SELECT ww, qq FROM main_vexa"), std::vector<std::string>{"甲|上"});
    EXPECT_EQ(storedRows(app.db(), "SELECT ddh, dz FROM vexa_com"), std::vector<std::string>{"D1|上面"});
    EXPECT_EQ(outcome.finalTexts, texts("添加成功：1个，失败：0个。更新成功：1个，失败：0个。",
                                        "添加成功：1个，失败：0个。更新成功：1个，失败：0个。"));
}

// An empty folder and a filled one store the same records, count the same way and keep the lookup indexes.
TEST(CustomerTableImport, emptyAndFilledFolderStoreTheSameRecords)
{
    const std::string body = "1,新,甲,z1,t1,名,w1,是,上面,店,D1,上址,,1,2024-01-01,,,\r\n"
                             "2,旧,甲,z2,t2,名,w2,-,下面,店,D2,中址,,2,2024-01-02,,,\r\n"
                             "3,,乙,,,,,-,,店,D1,下址,,3,2024-01-03,,,\r\n"
                             "4,,丙,,,,,-,,,,,,,,,,\r\n";
    const char *const customers = "SELECT qq, ww, zfb, tel, xm, wx, yn, bs FROM main_vexa WHERE ww<>'他' ORDER BY id";
    const char *const orders = "SELECT dm, ddh, dz, cz, qqqq, addtime, spsx, wl, kddh, ww FROM vexa_com "
                               "WHERE ddh<>'X' ORDER BY id";
    TestApp empty;
    TestApp filled;
    // This customer and order only make the tables non-empty. The queries above leave them out, so
    // both folders can be compared with the same expected rows.
    filled.addCustomer("他");
    filled.addOrder("他", "X");

    const ImportOutcome intoEmpty = importText(empty, body);
    const ImportOutcome intoFilled = importText(filled, body);

    const std::vector<std::string> expectedCustomers = {"|丙|||||false|", "|乙|||||false|",
                                                        "新|甲|z1|t1|名|w1|true|上面"};
    const std::vector<std::string> expectedOrders = {"店|D1|上址||1.0|2024-01-01||||甲",
                                                     "店|D2|中址||2.0|2024-01-02||||甲"};
    const auto expectedTexts = texts("添加成功：3个，失败：0个。更新成功：1个，失败：0个。",
                                     "添加成功：2个，失败：0个。更新成功：1个，失败：0个。");
    for (TestApp *app : {&empty, &filled}) {
        EXPECT_EQ(storedRows(app->db(), customers), expectedCustomers);
        EXPECT_EQ(storedRows(app->db(), orders), expectedOrders);
        EXPECT_FALSE(indexesMissing(app->db()));
    }
    EXPECT_EQ(intoEmpty.finalTexts, expectedTexts);
    EXPECT_EQ(intoFilled.finalTexts, expectedTexts);
}

// Many lines whose accounts and order numbers repeat at different strides give the same records and counts
// in an empty folder as in a filled one.
TEST(CustomerTableImport, manyRepeatedKeysStoreTheSameIntoEmptyAndFilledFolders)
{
    std::string body;
    for (int i = 0; i < 600; ++i) {
        const std::string n = std::to_string(i);
        body += n + "," + n + ",客户" + std::to_string(i % 200) + ",,,,,-,,店,D" + std::to_string(i % 250) + ",址" + n +
                ",,1,,,,\r\n";
    }
    const char *const customers = "SELECT qq, ww FROM main_vexa WHERE ww<>'他' ORDER BY id";
    const char *const orders = "SELECT ddh, dz, ww FROM vexa_com WHERE ddh<>'X' ORDER BY id";
    TestApp empty;
    TestApp filled;
    filled.addCustomer("他");
    filled.addOrder("他", "X");

    const ImportOutcome intoEmpty = importText(empty, body);
    const ImportOutcome intoFilled = importText(filled, body);

    // 600 lines with 200 different accounts give 200 added and 400 updated; with 250 different
    // order numbers they give 250 added and 350 updated.
    EXPECT_EQ(intoEmpty.finalTexts, texts("添加成功：200个，失败：0个。更新成功：400个，失败：0个。",
                                          "添加成功：250个，失败：0个。更新成功：350个，失败：0个。"));
    EXPECT_EQ(intoFilled.finalTexts, intoEmpty.finalTexts);
    const auto emptyCustomers = storedRows(empty.db(), customers);
    ASSERT_EQ(emptyCustomers.size(), 200u);
    EXPECT_EQ(emptyCustomers.back(), "0|客户0"); // the upper line wins
    EXPECT_EQ(storedRows(filled.db(), customers), emptyCustomers);
    EXPECT_EQ(storedRows(filled.db(), orders), storedRows(empty.db(), orders));
    EXPECT_EQ(storedRows(empty.db(), "SELECT dz FROM vexa_com WHERE ddh='D0'"), std::vector<std::string>{"址0"});
    EXPECT_FALSE(indexesMissing(empty.db()));
}

// A changed line is written, an unchanged one is not, and both count as updated.
TEST(CustomerTableImport, secondImportOverwritesOnlyWhatChanged)
{
    SKIP_ON_SERVER("temporary triggers of SQLite to count the rows written");
    TestApp app;
    importText(app, "1,1,甲,,,,,-,,店,D1,址,,1,,,,\r\n2,2,乙,,,,,-,,店,D2,址,,2,,,,\r\n");
    // Counts every row written to the two tables (the connection's own count takes in the undo record too).
    ASSERT_TRUE(app.db().execute("CREATE TEMP TABLE written (row INTEGER)"));
    // The triggers are created after the first import, so they count only what the second one
    // writes. Watching all three events means that a row removed with DELETE and inserted again
    // would count as two.
    for (const std::string table : {"main_vexa", "vexa_com"}) {
        for (const std::string event : {"INSERT", "UPDATE", "DELETE"}) {
            ASSERT_TRUE(app.db().execute("CREATE TEMP TRIGGER count_" + table + "_" + event + " AFTER " + event +
                                         " ON " + table + " BEGIN INSERT INTO written VALUES (1); END"));
        }
    }

    const ImportOutcome outcome =
        importText(app, "1,1,甲,,,,,是,,店,D1,址,,1,,,,\r\n2,2,乙,,,,,-,,店,D2,新址,,2,,,,\r\n");

    EXPECT_EQ(outcome.finalTexts, texts("添加成功：0个，失败：0个。更新成功：2个，失败：0个。",
                                        "添加成功：0个，失败：0个。更新成功：2个，失败：0个。"));
    EXPECT_EQ(storedRows(app.db(), "SELECT ww, yn FROM main_vexa ORDER BY id"),
              (std::vector<std::string>{"乙|false", "甲|true"}));
    EXPECT_EQ(storedRows(app.db(), "SELECT ddh, dz FROM vexa_com ORDER BY id"),
              (std::vector<std::string>{"D2|新址", "D1|址"}));
    // The two writes are the blacklist mark of 甲 and the address of D2. 乙 and D1 are unchanged and
    // cause none, though the texts count two updates for each table.
    EXPECT_EQ(storedRows(app.db(), "SELECT count(*) FROM written"), std::vector<std::string>{"2"});
}

// The import writes a line unless the stored rows already hold every one of its values: a line that differs
// from them in one column alone, whichever, is written.
TEST(CustomerTableImport, aReimportedLineThatDiffersInOneColumnAloneIsWritten)
{
    const std::vector<std::string> base = {
        "1",  "111",          "甲",   "a@x.com", "13900000001",         "张三", "wx1",  "-",  "好客户", "店一",
        "D1", "浙江省杭州市", "杭州", "58.5",    "2024-03-05 10:00:00", "红色", "顺丰", "SF1"};
    // In the column order of kCustomers; the file's - has become false.
    const std::vector<std::string> storedCustomer = {"111",  "甲",  "a@x.com", "13900000001",
                                                     "张三", "wx1", "false",   "好客户"};
    // In the column order of kOrders, with the account last.
    const std::vector<std::string> storedOrder = {"店一", "D1",   "浙江省杭州市", "杭州", "58.5", "2024-03-05 10:00:00",
                                                  "红色", "顺丰", "SF1",          "甲"};
    struct Change {
        std::size_t field;  // in the file's line
        const char *value;  // written there
        bool customer;      // whether it is stored in the customer's row, else in the order's
        std::size_t column; // in that row
        const char *stored; // as it is stored
    };
    // Fields 0, 2 and 10 are left out on purpose: the first is not stored, and the other two are
    // the keys, so changing them would add a new record instead of updating one. A new stored
    // column needs an entry here to be covered.
    const Change changes[] = {
        {1, "222", true, 0, "222"},
        {3, "b@x.com", true, 2, "b@x.com"},
        {4, "13900000002", true, 3, "13900000002"},
        {5, "李四", true, 4, "李四"},
        {6, "wx2", true, 5, "wx2"},
        {7, "是", true, 6, "true"},
        {8, "老客户", true, 7, "老客户"},
        {9, "店二", false, 0, "店二"},
        {11, "浙江省宁波市", false, 2, "浙江省宁波市"},
        {12, "宁波", false, 3, "宁波"},
        {13, "59.5", false, 4, "59.5"},
        {14, "2024-03-06 11:00:00", false, 5, "2024-03-06 11:00:00"},
        {15, "蓝色", false, 6, "蓝色"},
        {16, "圆通", false, 7, "圆通"},
        {17, "SF2", false, 8, "SF2"},
    };
    const auto line = [](const std::vector<std::string> &fields) {
        std::string text;
        // The separator is left out while the text is still empty, so this works only if the first
        // field is not empty. The same holds for joined below.
        for (const std::string &field : fields)
            text += (text.empty() ? "" : ",") + field;
        return text + "\r\n";
    };
    const auto joined = [](const std::vector<std::string> &values) {
        std::string text;
        for (const std::string &value : values)
            text += (text.empty() ? "" : "|") + value;
        return text;
    };
    TestApp app;
    for (const Change &change : changes) {
        SCOPED_TRACE(base[change.field] + " -> " + change.value);
        // Brings the rows back to the base values. On the first pass this adds them; later it has
        // to write the previous pass's column back, so each change is tested in both directions.
        // The two assertions stop the test if that did not work.
        importText(app, line(base));
        ASSERT_EQ(storedRows(app.db(), kCustomers), std::vector<std::string>{joined(storedCustomer)});
        ASSERT_EQ(storedRows(app.db(), kOrders), std::vector<std::string>{joined(storedOrder)});

        std::vector<std::string> changed = base;
        changed[change.field] = change.value;
        const ImportOutcome outcome = importText(app, line(changed));

        // Only one value of one row may differ from the base, so the comparison also shows that
        // the other row and the other columns were left alone.
        std::vector<std::string> customer = storedCustomer, order = storedOrder;
        (change.customer ? customer : order)[change.column] = change.stored;
        EXPECT_EQ(storedRows(app.db(), kCustomers), std::vector<std::string>{joined(customer)});
        EXPECT_EQ(storedRows(app.db(), kOrders), std::vector<std::string>{joined(order)});
        // The text counts one updated customer and one updated order even though only one of the
        // two rows differs from the file.
        EXPECT_EQ(outcome.finalTexts, texts("添加成功：0个，失败：0个。更新成功：1个，失败：0个。",
                                            "添加成功：0个，失败：0个。更新成功：1个，失败：0个。"));
    }
}

// A rolled back first batch into an empty folder leaves the lookup indexes, and a later import into the
// still empty folder stores everything.
TEST(CustomerTableImport, failedFirstBatchLeavesTheIndexes)
{
    TestApp app;
    std::string body;
    for (int i = 0; i < 5; ++i)
        body += std::to_string(i) + ",,客户" + std::to_string(i) + ",,,,,-,,店,D" + std::to_string(i) + ",,,1,,,,\r\n";
    const auto file = writeGbkFile(app.folder.path(), "table.csv", kHeader + body);
    // The database stops taking writes while the first batch is still open, so the whole batch is
    // rolled back and no customer is left.
    ReadOnlyAfterHost host(app.db(), 2);

    const ImportOutcome failed = importCustomerTable(app.state, host, file);

    EXPECT_TRUE(failed.anyFailed);
    EXPECT_EQ(app.count("main_vexa"), 0);
    EXPECT_FALSE(indexesMissing(app.db()));

    ASSERT_TRUE(refuseWrites(app.db(), false));
    ScriptedHost healthy;
    const ImportOutcome stored = importCustomerTable(app.state, healthy, file);

    EXPECT_EQ(stored.finalTexts, texts("添加成功：5个，失败：0个。更新成功：0个，失败：0个。",
                                       "添加成功：5个，失败：0个。更新成功：0个，失败：0个。"));
    EXPECT_FALSE(indexesMissing(app.db()));
}

// A table exported from a masked report holds "138****1234" and "张*": importing it over customers the
// register knows in full keeps their phones, names, Alipay accounts and addresses, and says how many it
// kept. A masked value does reach a customer whose stored value is empty or masked itself, and every other
// value of the line is stored as usual.
TEST(CustomerTableImport, aMaskedValueNeverOverwritesAFullOne)
{
    TestApp app;
    // 甲 and its address are stored in full, 乙 has no contact values at all, and 丙 and 丁 have full
    // contacts but no orders.
    importText(app, "1,1,甲,jia@qq.com,13900000001,张三,,-,,店,D1,浙江省杭州市西湖区文三路1号,,1,,,,\r\n"
                    "2,2,乙,,,,,-,,店,D2,,,2,,,,\r\n"
                    "3,3,丙,bing@qq.com,13800000003,李四,,-,,,,,,,,,,\r\n"
                    "4,4,丁,ding@qq.com,13800000004,王五,,-,,,,,,,,,,\r\n");

    // The line for 丙 masks the phone with the full-width asterisk U+FF0A, which must be recognised
    // like the ASCII one. Its literal is split before 0003 because a hex escape takes in every hex
    // digit that follows. 丁 has no masked value and serves as the comparison.
    const ImportOutcome outcome =
        importText(app, "1,11,甲,ji***@qq.com,139****0001,张*,,是,新备注,店,D1,浙江省杭州市****,,1,,,,\r\n"
                        "2,2,乙,yi***@qq.com,137****0002,赵*,,-,,店,D2,江苏省****,,2,,,,\r\n"
                        "3,3,丙,bing@qq.com,138\xEF\xBC\x8A\xEF\xBC\x8A\xEF\xBC\x8A\xEF\xBC\x8A"
                        "0003,李四,,-,,,,,,,,,,\r\n"
                        "4,4,丁,ding@qq.com,13800000004,王五,,-,,,,,,,,,,\r\n");

    // For 甲 the full phone, name and Alipay account stay, while the QQ, the mark and the remark of
    // the same line are stored. 乙 had empty values, so the masked ones are taken.
    EXPECT_EQ(storedRows(app.db(), "SELECT ww, qq, zfb, tel, xm, yn, bs FROM main_vexa ORDER BY ww"),
              (std::vector<std::string>{
                  "丁|4|ding@qq.com|13800000004|王五|false|", "丙|3|bing@qq.com|13800000003|李四|false|",
                  "乙|2|yi***@qq.com|137****0002|赵*|false|", "甲|11|jia@qq.com|13900000001|张三|true|新备注"}));
    EXPECT_EQ(storedRows(app.db(), "SELECT ddh, dz FROM vexa_com ORDER BY ddh"),
              (std::vector<std::string>{"D1|浙江省杭州市西湖区文三路1号", "D2|江苏省****"}));
    // The extra sentence counts customers, not fields: 甲 kept three values and 丙 one, which gives
    // 2. For the orders only D1 counts, because D2 had no address to keep.
    EXPECT_EQ(outcome.finalTexts, texts("添加成功：0个，失败：0个。更新成功：4个，失败：0个。"
                                        "2个客户的手机、姓名或支付宝在文件中带*号，保留了原来完整的资料。",
                                        "添加成功：0个，失败：0个。更新成功：2个，失败：0个。"
                                        "1个订单的收货地址在文件中带*号，保留了原来完整的地址。"));

    // The same file again writes nothing and keeps the same.
    const ImportOutcome again = importText(app, "3,3,丙,bing@qq.com,138****0003,李*,,-,,,,,,,,,,\r\n");
    // This time only 丙 is in the file, with both phone and name masked. It counts as one updated
    // customer and one kept customer, and the orders' text has no extra sentence because no
    // address was kept.
    EXPECT_EQ(again.finalTexts, texts("添加成功：0个，失败：0个。更新成功：1个，失败：0个。"
                                      "1个客户的手机、姓名或支付宝在文件中带*号，保留了原来完整的资料。",
                                      "添加成功：0个，失败：0个。更新成功：0个，失败：0个。"));
    EXPECT_EQ(storedRows(app.db(), "SELECT tel, xm FROM main_vexa WHERE ww='丙'"),
              std::vector<std::string>{"13800000003|李四"});
}
