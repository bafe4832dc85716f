#include "import/OrderReportImport.h"
#include "ImportTestSupport.h"
#include "import/RowWriter.h"
#include "import/RunImport.h"
#include "list/ListFill.h"
#include "store/Indexes.h"
#include "support/DatabaseFaults.h"
#include "support/FullDiskVfs.h"
#include "support/OtherProgram.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

using namespace kelvane;
using namespace kelvane::test;

namespace {

const char *const kCustomerColumns = "SELECT ww, zfb, tel, xm, qq, yn, bs FROM main_vexa ORDER BY id";
// spsx stands last and is filled by the item report, so after an order import each expected row
// ends in "|".
const char *const kOrderColumns = "SELECT dm, ddh, dz, cz, qqqq, addtime, wl, kddh, ww, spsx FROM vexa_com ORDER BY id";

// Goes the seller's way, through the dialog. If the import is refused before the dialog opens, the
// queued file is simply not asked for.
ImportOutcome importOrders(TestApp &app, const std::filesystem::path &file)
{
    app.host.chooseNext(file);
    return runImport(app.state, app.host, ImportKind::OrderReport);
}

// Eleven columns. A row with more or fewer cells counts as damaged, so a column added here needs a
// cell in orderRow() and in the hand-written rows too.
std::string header()
{
    return "\"订单编号\",\"买家会员名\",\"买家支付宝账号\",\"总金额\",\"收货人姓名\",\"收货地址\",\"联系手机\","
           "\"订单付款时间\",\"物流单号\",\"物流公司\",\"店铺名称\"\r\n";
}

// A report row with the columns of header().
std::string orderRow(const std::string &number, const std::string &account)
{
    return "=\"" + number + "\",\"" + account +
           "\",\"a@b.c\",\"10.00\",\"张三\",\"浙江省 杭州市 西湖区 路\",\"139\","
           "\"2024-01-02 03:04:05\",\"No:1\",\"韵达\",\"小铺\"\r\n";
}

// Reads the list from the program folder and turns it from GBK into UTF-8. An absent file gives
// "(missing)", which equals no expected list, so the comparison fails with a readable text.
std::string failureFile(TestApp &app)
{
    const auto bytes = FileIo::readAll(app.state.paths.programFolder / FileIo::pathFromUtf8(kFailedCustomersFile));
    return bytes ? gbkToUtf8(*bytes) : "(missing)";
}

} // namespace

// Four orders come from three buyers, as 小明0101 ordered twice. The quotes, the apostrophe, and the
// comma and line break inside an address must all arrive unchanged.
TEST(OrderReportImport, storesBuyersAndOrdersAsTheReportHoldsThem)
{
    TestApp app;
    const ImportOutcome outcome = importOrders(app, importFixture("orders.csv"));

    EXPECT_EQ(outcome.result, ImportOutcome::Result::Finished);
    EXPECT_EQ(storedRows(app.db(), kCustomerColumns), (std::vector<std::string>{
                                                          "小明0101|xm@example.com|13900000001|王小明|||",
                                                          "o'brien||13900000002|欧布莱恩|||",
                                                          "say \"hi\"||13900000003|李小红|||",
                                                      }));
    // The fourth column is the city taken from the address: 杭州市 out of "浙江省 杭州市 西湖区 ...". Empty
    // cells, such as the payment time of the last order, read as "".
    EXPECT_EQ(
        storedRows(app.db(), kOrderColumns),
        (std::vector<std::string>{
            "星辰小铺|1001000000000001|浙江省 杭州市 西湖区 文三路 100号|杭州市|58.0|2024-03-05 09:07:01|顺丰速运|"
            "SF1234567890|小明0101|",
            "星辰小铺|1001000000000002|浙江省 杭州市 西湖区 文三路 100号|杭州市|120.5|2024-03-06 10:00:00|圆通速递|"
            "YT9876543210|小明0101|",
            "星辰小铺|1001000000000003|上海 上海市 浦东新区 世纪大道 1号,\r\nB座 1201室|上海市|12.0|"
            "2024-03-07 11:30:00|||o'brien|",
            "阿狸家居|1001000000000004|北京 北京市 海淀区 中关村大街 27号|北京市|1288.0||||say \"hi\"|",
        }));
    // storedRows shows NULL and an empty text alike, so typeof is asked to tell them apart. One
    // pair of rows is enough, hence no join condition.
    EXPECT_EQ(storedRows(app.db(), "SELECT typeof(qqqq), typeof(yn), typeof(spsx) FROM vexa_com, main_vexa LIMIT 1"),
              (std::vector<std::string>{"real|null|null"}));
    EXPECT_TRUE(app.host.messages().empty());
}

TEST(OrderReportImport, showsRunningAndFinalCountsThenRefreshesTheList)
{
    TestApp app;
    importOrders(app, importFixture("orders.csv"));

    // The texts of both parts arrive interleaved, so they are sorted by part before their order is
    // checked.
    std::vector<std::string> left, right;
    for (const auto &status : app.host.statusTexts())
        (status.part == 0 ? left : right).push_back(status.text);
    // Nine is the four texts before saving, one running count for each of the four rows, and the
    // final text. The index accesses below rely on it.
    ASSERT_GE(left.size(), 9u);
    EXPECT_EQ(std::vector<std::string>(left.begin(), left.begin() + 5),
              (std::vector<std::string>{"正在读入文件中，请稍等……", "正在分析文件格式中，请稍等……",
                                        "分析表格，已完成50%", "分析表格完成，正在保存数据……",
                                        "【客户基本信息】已成功导入：1个，失败：0个，跳过重复的：0个。"}));
    EXPECT_EQ(left[left.size() - 2], "【客户基本信息】已成功导入：3个，失败：0个，跳过重复的：1个。");
    EXPECT_EQ(left.back(), "【客户基本信息】共成功导入：3个，失败：0个，跳过重复的：1个。 导入完成！");
    EXPECT_EQ(right.front(), "【客户详细订单】已成功导入：1个，失败：0个，跳过重复的：0个。");
    EXPECT_EQ(right.back(), "【客户详细订单】共成功导入：4个，失败：0个，跳过重复的：0个。 导入完成！");
    // Four running counts and the final text; the right part shows nothing while the file is read.
    EXPECT_EQ(right.size(), 5u);
    EXPECT_EQ(app.host.listFillRequests(), 1);
    // A total of 0 as the last progress means the bar was cleared.
    EXPECT_EQ(app.host.lastProgressTotal(), 0);
    // A finished import leaves 关. The text is 开 while one runs, and stays "" if none has got past
    // the dialog and the file check.
    EXPECT_EQ(app.state.importRunning.text(), "关");
}

// Notes whether an import was still holding the toolbar when a final text reached the status bar.
class FinalTextHost : public ScriptedHost {
public:
    explicit FinalTextHost(AppState &state) : state_(state) {}
    // The state is looked at before the text is passed on, and the flag is never reset, so a
    // single final text shown too early is enough to fail the test.
    void setStatusText(int part, const std::string &text) override
    {
        if (text.find("导入完成") != std::string::npos && state_.importRunning.isRunning())
            finalWhileRunning = true;
        ScriptedHost::setStatusText(part, text);
    }
    bool finalWhileRunning = false;

private:
    AppState &state_;
};

TEST(OrderReportImport, theToolbarAnswersAgainBeforeTheFinalTextsAndTheRefillKeepsThem)
{
    TestApp app;
    FinalTextHost host(app.state);
    // Without this fill, the one after the import would be the first of all and not a repeat of a
    // query already shown.
    ListFill(app.state, host); // the program's first fill
    ASSERT_EQ(importOrderReport(app.state, host, importFixture("orders.csv")).result, ImportOutcome::Result::Finished);
    EXPECT_FALSE(host.finalWhileRunning);
    EXPECT_EQ(host.listFillRequests(), 1);

    // The refill the import asked for leaves both result texts readable.
    const ListFillResult refill = ListFill(app.state, host);
    EXPECT_TRUE(refill.ok);
    EXPECT_FALSE(refill.newQuery);
    EXPECT_EQ(refill.size(), 3u);
    EXPECT_EQ(host.lastStatus(0), "【客户基本信息】共成功导入：3个，失败：0个，跳过重复的：1个。 导入完成！");
    EXPECT_EQ(host.lastStatus(1), "【客户详细订单】共成功导入：4个，失败：0个，跳过重复的：0个。 导入完成！");

    // The next fill is the seller's own again and shows its count.
    ListFill(app.state, host);
    EXPECT_EQ(host.lastStatus(1), "当前共有：3 个客户");
}

// Whole rows are compared, so a changed value would show as well as an added row. Repeats are
// counted by row: three buyers give four skipped customers because 小明0101 stands in the report
// twice.
TEST(OrderReportImport, secondImportSkipsEveryRowAndKeepsWhatIsStored)
{
    TestApp app;
    importOrders(app, importFixture("orders.csv"));
    const auto customers = storedRows(app.db(), kCustomerColumns);
    const auto orders = storedRows(app.db(), kOrderColumns);

    const ImportOutcome again = importOrders(app, importFixture("orders.csv"));

    EXPECT_EQ(again.finalTexts,
              (std::vector<std::string>{"【客户基本信息】共成功导入：0个，失败：0个，跳过重复的：4个。 导入完成！",
                                        "【客户详细订单】共成功导入：0个，失败：0个，跳过重复的：4个。 导入完成！"}));
    EXPECT_EQ(storedRows(app.db(), kCustomerColumns), customers);
    EXPECT_EQ(storedRows(app.db(), kOrderColumns), orders);
}

TEST(OrderReportImport, accountsCompareExactlyAndEarlierCustomersAreKept)
{
    TestApp app;
    app.addCustomer("Buyer", "10001", "", "true", "老客户");
    app.addCustomer("小明0101", "20002");
    // "buyer" and "Buyer" differ in case alone and are two accounts. So one customer is new and
    // two are skipped, while all three orders are stored.
    const auto file =
        writeGbkFile(app.folder.path(), "o.csv",
                     header() + orderRow("1", "buyer") + orderRow("2", "Buyer") + orderRow("3", "小明0101"));

    const ImportOutcome outcome = importOrders(app, file);

    EXPECT_EQ(outcome.finalTexts[0], "【客户基本信息】共成功导入：1个，失败：0个，跳过重复的：2个。 导入完成！");
    // The skipped customers keep their qq, yn and bs, and the new one comes after them with these
    // columns empty.
    EXPECT_EQ(storedRows(app.db(), "SELECT ww, qq, yn, bs FROM main_vexa ORDER BY id"),
              (std::vector<std::string>{"Buyer|10001|true|老客户", "小明0101|20002||", "buyer|||"}));
    EXPECT_EQ(storedRows(app.db(), "SELECT ddh, ww FROM vexa_com ORDER BY id"),
              (std::vector<std::string>{"1|buyer", "2|Buyer", "3|小明0101"}));
}

TEST(OrderReportImport, filesThatAreNoOrderReportStoreNothing)
{
    struct Case {
        const char *name;
        std::string bytes;
        const char *message;
    };
    const std::string gbkHeader = utf8ToGbk(header());
    const Case cases[] = {
        {"utf-8", *FileIo::readAll(importFixture("orders-utf8.csv")),
         "这个订单报表是 UTF-8 编码的，本软件只能导入 GBK 编码的订单报表。\r\n\r\n请用 Excel 或 WPS "
         "打开它，另存为“CSV（逗号分隔）”后再导入。"},
        {"utf-16", *FileIo::readAll(importFixture("orders-utf16.csv")),
         "这个订单报表是 UTF-16 编码的，本软件只能导入 GBK 编码的订单报表。\r\n\r\n请用 Excel 或 WPS "
         "打开它，另存为“CSV（逗号分隔）”后再导入。"},
        {"item report", *FileIo::readAll(importFixture("items.csv")), "请打开订单报表进行导入！"},
        {"empty file", "", "请打开订单报表进行导入！"},
        {"random bytes", std::string("\x93\xff\x00\x81\"\r\n=,\x7f", 11), "请打开订单报表进行导入！"},
        {"header without rows", gbkHeader, "无效文档"},
        {"header and blank lines", gbkHeader + "\r\n\r\n", "无效文档"},
        {"unclosed quote", gbkHeader + utf8ToGbk(orderRow("1", "a")) + "=\"2\",\"b", "无效文档"},
        {"marker only inside a row", utf8ToGbk("\"x\",\"y\"\r\n\"\"\"买家支付宝账号\"\"\",\"1\"\r\n"), "无效文档"},
        {"no account column", utf8ToGbk("\"订单编号\",\"买家支付宝账号\"\r\n\"1\",\"2\"\r\n"), "无效文档"},
    };
    for (const auto &c : cases) {
        TestApp app;
        app.addCustomer("kept");
        const auto file = app.folder.path() / "report.csv";
        ASSERT_TRUE(FileIo::writeAll(file, c.bytes));

        const ImportOutcome outcome = importOrders(app, file);

        EXPECT_EQ(outcome.result, ImportOutcome::Result::Refused) << c.name;
        ASSERT_EQ(app.host.messages().size(), 1u) << c.name;
        EXPECT_EQ(app.host.messages()[0].text, c.message) << c.name;
        EXPECT_EQ(app.host.messages()[0].caption, "lumora提醒您：") << c.name;
        EXPECT_EQ(storedRows(app.db(), "SELECT ww FROM main_vexa"), std::vector<std::string>{"kept"}) << c.name;
        EXPECT_EQ(app.count("vexa_com"), 0) << c.name;
        EXPECT_EQ(app.host.listFillRequests(), 0) << c.name;
        EXPECT_EQ(app.state.importRunning.text(), "") << c.name;
    }
}

TEST(OrderReportImport, aRowWhoseCellsDoNotLineUpWithTheHeaderIsFailedAndListedAndNothingOfItStored)
{
    struct Case {
        const char *name;
        std::string damaged; // between a good row and the end, or a good row after it
        std::string listed;  // its line in the failure list
    };
    // The listed line takes each value from its column's position, and cells that are not there
    // stay empty. The lone "x" fills just the order number, which the list does not show. In the
    // last case the open quote swallows a comma, so account and 支付宝 become one cell and the rest
    // moves one column left: 10.00 is listed as 支付宝, the payment time as the phone and the address
    // as the name.
    const Case cases[] = {
        {"cut off after its third cell", "=\"7\",\"短行\",\"z@z\"\r\n", "短行\tz@z\t\t\r\n"},
        {"cut off at the end of the file", "=\"7\",\"短行\",\"z@z\",\"10.0\"", "短行\tz@z\t\t\r\n"},
        {"one cell too many",
         "=\"7\",\"长行\",\"a@b.c\",\"10.00\",\"张三\",\"地址\",\"139\",\"\",\"\",\"\",\"小铺\",\"多\"\r\n",
         "长行\ta@b.c\t139\t张三\r\n"},
        {"a stray byte after the last line", "x", "\t\t\t\r\n"},
        {"a quote left open in the middle",
         "=\"7\",\"半引号,\"a@b.c\",\"10.00\",\"张三\",\"地址\",\"139\",\"2024-01-02 "
         "03:04:05\",\"\",\"\",\"小铺\"\r\n",
         "半引号,a@b.c\"\t10.00\t2024-01-02 03:04:05\t地址\r\n"},
    };
    for (const Case &c : cases) {
        TestApp app;
        const auto file = writeGbkFile(app.folder.path(), "o.csv", header() + orderRow("1", "好行") + c.damaged);

        const ImportOutcome outcome = importOrders(app, file);

        EXPECT_EQ(storedRows(app.db(), "SELECT ww FROM main_vexa"), std::vector<std::string>{"好行"}) << c.name;
        EXPECT_EQ(storedRows(app.db(), "SELECT ddh FROM vexa_com"), std::vector<std::string>{"1"}) << c.name;
        // A damaged row counts as failed twice, once as a customer and once as an order.
        EXPECT_EQ(outcome.finalTexts[0], "【客户基本信息】共成功导入：1个，失败：1个，跳过重复的：0个。 导入完成！")
            << c.name;
        EXPECT_EQ(outcome.finalTexts[1], "【客户详细订单】共成功导入：1个，失败：1个，跳过重复的：0个。 导入完成！")
            << c.name;
        EXPECT_EQ(failureFile(app), "淘宝账号\t支付宝\t手机\t姓名\r\n" + c.listed) << c.name;
    }
}

TEST(OrderReportImport, failureListIsWrittenAsGbkAfterEveryImport)
{
    TestApp app;
    // With no failed customer the list is still written and holds its heading alone.
    importOrders(app, importFixture("orders.csv"));
    EXPECT_EQ(failureFile(app), "淘宝账号\t支付宝\t手机\t姓名\r\n");

    // Every customer insert fails for a record of its own; the orders are still stored.
    ASSERT_TRUE(refuseChanges(app.db(), "refuse", "INSERT", "main_vexa"));
    // 甲 has two rows, so three customers are counted as failed while the list names 甲 once.
    const auto file = writeGbkFile(app.folder.path(), "o.csv",
                                   header() + orderRow("8", "甲") + orderRow("9", "甲") + orderRow("10", "乙"));
    const ImportOutcome outcome = importOrders(app, file);

    EXPECT_EQ(outcome.finalTexts,
              (std::vector<std::string>{"【客户基本信息】共成功导入：0个，失败：3个，跳过重复的：0个。 导入完成！",
                                        "【客户详细订单】共成功导入：3个，失败：0个，跳过重复的：0个。 导入完成！"}));
    EXPECT_EQ(failureFile(app), "淘宝账号\t支付宝\t手机\t姓名\r\n甲\ta@b.c\t139\t张三\r\n乙\ta@b.c\t139\t张三\r\n");
    // Four orders from the fixture and three from this file: an order is stored even when its
    // customer is refused.
    EXPECT_EQ(app.count("vexa_com"), 7);
}

TEST(OrderReportImport, oneFailingOrderDoesNotStopTheOthers)
{
    TestApp app;
    // Order 2 alone is refused. Its customer b is stored all the same, which is why main_vexa ends
    // with three rows.
    ASSERT_TRUE(refuseChanges(app.db(), "refuse", "INSERT", "vexa_com", "new.ddh = '2'"));
    const auto file = writeGbkFile(app.folder.path(), "o.csv",
                                   header() + orderRow("1", "a") + orderRow("2", "b") + orderRow("3", "c"));

    const ImportOutcome outcome = importOrders(app, file);

    EXPECT_EQ(outcome.finalTexts[1], "【客户详细订单】共成功导入：2个，失败：1个，跳过重复的：0个。 导入完成！");
    EXPECT_EQ(storedRows(app.db(), "SELECT ddh FROM vexa_com ORDER BY id"), (std::vector<std::string>{"1", "3"}));
    EXPECT_EQ(app.count("main_vexa"), 3);
}

// The server's texts hold no NUL character: there the order whose cell holds one is refused alone, as a
// value the database cannot take, and the import goes on; the file keeps the text as it is.
TEST(OrderReportImport, aNulCharacterInACellNeverStopsTheImport)
{
    TestApp app;
    std::string withNul = orderRow("2", "b");
    // The string is built with a length of one, since "\0" taken as a C string would be empty and
    // nothing would be inserted. The NUL lands in the address, a value of the order.
    withNul.replace(withNul.find("西湖区"), 0, std::string("\0", 1));
    const auto file =
        writeGbkFile(app.folder.path(), "o.csv", header() + orderRow("1", "a") + withNul + orderRow("3", "c"));

    const ImportOutcome outcome = importOrders(app, file);

    // An empty testServer() means the tests run on a database file.
    const bool server = !testServer().empty();
    EXPECT_EQ(outcome.finalTexts[0], "【客户基本信息】共成功导入：3个，失败：0个，跳过重复的：0个。 导入完成！");
    EXPECT_EQ(outcome.finalTexts[1], server
                                         ? "【客户详细订单】共成功导入：2个，失败：1个，跳过重复的：0个。 导入完成！"
                                         : "【客户详细订单】共成功导入：3个，失败：0个，跳过重复的：0个。 导入完成！");
    const std::vector<std::string> stored =
        server ? std::vector<std::string>{"1", "3"} : std::vector<std::string>{"1", "2", "3"};
    EXPECT_EQ(storedRows(app.db(), "SELECT ddh FROM vexa_com ORDER BY id"), stored);
    // The customer of order 2 is stored either way, as none of its own values holds the NUL.
    EXPECT_EQ(app.count("main_vexa"), 3);
}

TEST(OrderReportImport, aRefusedOrderAmongThousandsFailsAloneAndTheOthersAreStoredOnce)
{
    TestApp app;
    app.addCustomer("买家2", "777");
    ASSERT_TRUE(refuseChanges(app.db(), "refuse", "INSERT", "vexa_com", "new.ddh = '107000'"));
    std::string report = header();
    // 12,000 rows share 9,000 accounts, so the last 3,000 rows repeat a buyer. 买家2 was stored
    // before and its first row is skipped too: 3,001 skipped and 8,999 new.
    for (int i = 0; i < 12000; ++i)
        report += orderRow(std::to_string(100000 + i), "买家" + std::to_string(i % 9000));
    const auto file = writeGbkFile(app.folder.path(), "big.csv", report);

    // The row limit lies above the 12,000 rows, so the whole report is one batch and the refused
    // order must not take its neighbours with it.
    const ImportOutcome outcome = importOrderReport(app.state, app.host, file, {20000, std::chrono::hours(1)});

    EXPECT_EQ(outcome.finalTexts, (std::vector<std::string>{
                                      "【客户基本信息】共成功导入：8999个，失败：0个，跳过重复的：3001个。 导入完成！",
                                      "【客户详细订单】共成功导入：11999个，失败：1个，跳过重复的：0个。 导入完成！"}));
    EXPECT_EQ(app.count("main_vexa"), 9000);
    EXPECT_EQ(storedRows(app.db(), "SELECT count(*), count(DISTINCT ddh), min(ddh), max(ddh) FROM vexa_com "
                                   "WHERE ddh <> '107000'"),
              std::vector<std::string>{"11999|11999|100000|111999"});
    // The orders were stored in the order of the report.
    const auto numbers = storedRows(app.db(), "SELECT ddh FROM vexa_com ORDER BY id");
    // The numbers all have six digits, so sorting them as text is sorting them by value.
    EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
}

TEST(OrderReportImport, onAServerTheRowsOfABatchAreAddedByAFewStatementsNotOneARow)
{
    SKIP_WITHOUT_SERVER();
    TestApp app;
    app.server->run("CREATE TABLE insert_statements (tbl text)");
    app.server->run("CREATE FUNCTION count_insert_statement() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                    "INSERT INTO insert_statements VALUES (TG_TABLE_NAME); RETURN NULL; END $$");
    for (const std::string table : {"main_vexa", "vexa_com"})
        app.server->run("CREATE TRIGGER count_inserts AFTER INSERT ON " + table +
                        " FOR EACH STATEMENT EXECUTE FUNCTION count_insert_statement()");
    constexpr int kRows = 12000;
    std::string report = header();
    for (int i = 0; i < kRows; ++i)
        report += orderRow(std::to_string(100000 + i), "买家" + std::to_string(i));
    const auto file = writeGbkFile(app.folder.path(), "big.csv", report);

    importOrderReport(app.state, app.host, file, {20000, std::chrono::hours(1)});

    EXPECT_EQ(app.count("main_vexa"), kRows);
    EXPECT_EQ(app.count("vexa_com"), kRows);
    // At most one statement per thousand rows into each table, however many rows a statement takes.
    const auto statements = storedRows(app.db(), "SELECT tbl, count(*) * 1000 <= " + std::to_string(kRows) +
                                                     " FROM insert_statements GROUP BY tbl ORDER BY tbl");
    EXPECT_EQ(statements, (std::vector<std::string>{"main_vexa|1", "vexa_com|1"}));
}

TEST(OrderReportImport, anotherRunningImportRefusesBeforeTheDialog)
{
    TestApp app;
    // Stands for the other import and holds the state until the test ends, so the text at the end
    // is still 开.
    ImportRunningState::Hold other(app.state.importRunning);

    const ImportOutcome outcome = importOrders(app, importFixture("orders.csv"));

    EXPECT_EQ(outcome.result, ImportOutcome::Result::Refused);
    EXPECT_EQ(app.host.messageTexts(), std::vector<std::string>{"正在导入中，请耐心等待！"});
    // A file was queued for the dialog, but the import was refused before asking for it.
    EXPECT_TRUE(app.host.dialogRequests().empty());
    EXPECT_EQ(app.count("main_vexa"), 0);
    EXPECT_EQ(app.state.importRunning.text(), "开");
}

TEST(OrderReportImport, cancellingTheDialogChangesNothing)
{
    TestApp app;
    app.host.chooseNext(std::nullopt);

    const ImportOutcome outcome = runImport(app.state, app.host, ImportKind::OrderReport);

    EXPECT_EQ(outcome.result, ImportOutcome::Result::Cancelled);
    EXPECT_TRUE(app.host.statusTexts().empty());
    EXPECT_TRUE(app.host.messages().empty());
    EXPECT_EQ(app.state.importRunning.text(), "");
    // Cancelling must not create the settings file either.
    EXPECT_FALSE(std::filesystem::exists(app.state.paths.settingsFile()));
}

namespace {

// Makes the database fail once the import has stored `rows` rows: another program reads it and keeps
// its read lock (so no write can be committed), the connection turns read-only, the server ends the
// connection and takes no new one until healed (a server down for a while), or the server ends the
// connection and takes a new one at once (a server restarted, a cable cut for a moment).
class FailingHost : public ScriptedHost {
public:
    enum class Fault { LockedByReader, ReadOnly, ConnectionLost, SessionEnded };

    // server_ is used by ConnectionLost and SessionEnded alone, so these two may be chosen only
    // when the tests run on a server.
    FailingHost(TestApp &app, Fault fault, std::int64_t rows)
        : db_(app.db()), server_(app.server.get()), fault_(fault), rows_(rows)
    {
        // The switch itself comes in the middle of an import, so its preparation is done here,
        // before the import starts.
        if (fault_ == Fault::ReadOnly)
            readyToRefuseWrites(db_);
    }

    void setProgress(std::int64_t done, std::int64_t total) override
    {
        ScriptedHost::setProgress(done, total);
        // The fault strikes once. failing_ stays set even after heal(), so a second import with
        // the same host runs undisturbed.
        if (done < rows_ || failing_)
            return;
        failing_ = true;
        if (fault_ == Fault::ReadOnly) {
            refuseWrites(db_, true);
            return;
        }
        if (fault_ == Fault::ConnectionLost) {
            // New connections are refused before the sessions end; the other way round, the import
            // could connect again in between.
            server_->refuseConnections(true);
            server_->endSessions();
            return;
        }
        if (fault_ == Fault::SessionEnded) {
            server_->endSessions();
            return;
        }
        // In SQLite a plain BEGIN takes no lock yet. The SELECT takes the read lock, and the open
        // transaction keeps it until heal() commits.
        reader_.open(db_.path());
        reader_.execute("BEGIN");
        reader_.execute("SELECT count(*) FROM main_vexa");
    }

    // Ends the fault so that the database can be counted and imported into again. SessionEnded
    // needs nothing, as the server went on taking connections; the last three calls serve the two
    // remaining faults together.
    void heal()
    {
        if (fault_ == Fault::ConnectionLost) {
            server_->refuseConnections(false);
            return;
        }
        if (fault_ == Fault::SessionEnded)
            return;
        reader_.execute("COMMIT");
        reader_.close();
        refuseWrites(db_, false);
    }

private:
    CustomerDatabase &db_;
    TestServerDatabase *server_;
    Fault fault_;
    std::int64_t rows_;
    bool failing_ = false;
    CustomerDatabase reader_;
};

// What the seller is told when the fault stops the import.
std::string faultMessage(FailingHost::Fault fault)
{
    switch (fault) {
    case FailingHost::Fault::LockedByReader:
        return "数据库正被其他程序使用，请关闭其他程序后重试！";
    case FailingHost::Fault::ReadOnly:
        return testServer().empty() ? "数据库是只读的，无法写入！请检查数据库文件及其文件夹是否允许写入。"
                                    : "数据库服务器拒绝写入：当前登录没有修改数据的权限（或服务器只允许读取）！"
                                      "请联系数据库管理员。";
    case FailingHost::Fault::ConnectionLost:
    case FailingHost::Fault::SessionEnded:
        return "与数据库服务器的连接已断开！已保存的数据完好，请检查网络和服务器后重试。";
    }
    return {};
}

} // namespace

TEST(OrderReportImport, databaseFailingMidImportLosesNothingAndStoresNothingTwice)
{
    // A server has no file another program could hold a read lock on; a file has no connection to lose.
    // A connection made again at once stops the import all the same: the lock of imports ended with the
    // lost session, so another program's import may be storing the same orders meanwhile.
    std::vector<FailingHost::Fault> faults{FailingHost::Fault::ReadOnly};
    if (testServer().empty())
        faults.push_back(FailingHost::Fault::LockedByReader);
    else
        faults.insert(faults.end(), {FailingHost::Fault::ConnectionLost, FailingHost::Fault::SessionEnded});
    for (const auto fault : faults) {
        TestApp app;
        app.addCustomer("老客户", "777");
        std::string report = header();
        for (int i = 0; i < 25000; ++i)
            report += orderRow(std::to_string(100000 + i), "买家" + std::to_string(i));
        const auto file = writeGbkFile(app.folder.path(), "big.csv", report);
        FailingHost host(app, fault, 21000);
        BatchLimits batchesOf20000{20000, std::chrono::hours(1)};
        // Held up by a reader, the batch would wait for its turn: the seller would rather not.
        const bool held = fault == FailingHost::Fault::LockedByReader;
        batchesOf20000.busyWaitBeforeAsking = std::chrono::milliseconds(0);
        if (held)
            host.answerNext(MessageResult::No);

        const ImportOutcome first = importOrderReport(app.state, host, file, batchesOf20000);
        ASSERT_EQ(host.messages().size(), held ? 2u : 1u);
        if (held) {
            EXPECT_EQ(host.messages()[0].text, kWaitOnQuestion);
        }
        EXPECT_EQ(host.messages().back().text, faultMessage(fault) + "\r\n导入已停止，未保存的记录计为失败。");

        // The first batch of 20,000 rows was committed; the batch the fault hit is counted as failed.
        EXPECT_EQ(first.finalTexts,
                  (std::vector<std::string>{
                      "【客户基本信息】共成功导入：20000个，失败：5000个，跳过重复的：0个。 导入已停止！",
                      "【客户详细订单】共成功导入：20000个，失败：5000个，跳过重复的：0个。 导入已停止！"}));
        EXPECT_TRUE(first.anyFailed);
        EXPECT_EQ(app.state.importRunning.text(), "关");
        EXPECT_EQ(host.lastProgressTotal(), 0);
        EXPECT_EQ(failureFile(app).starts_with("淘宝账号\t支付宝\t手机\t姓名\r\n买家20000\t"), true);
        host.heal();
        EXPECT_EQ(app.count("main_vexa"), 20001);
        EXPECT_EQ(app.count("vexa_com"), 20000);

        const ImportOutcome second = importOrderReport(app.state, host, file, batchesOf20000);

        EXPECT_EQ(second.finalTexts[0],
                  "【客户基本信息】共成功导入：5000个，失败：0个，跳过重复的：20000个。 导入完成！");
        EXPECT_EQ(storedRows(app.db(), "SELECT count(*), count(DISTINCT ww) FROM main_vexa"),
                  std::vector<std::string>{"25001|25001"});
        EXPECT_EQ(storedRows(app.db(), "SELECT count(*), count(DISTINCT ddh) FROM vexa_com"),
                  std::vector<std::string>{"25000|25000"});
        EXPECT_EQ(storedRows(app.db(), "SELECT qq FROM main_vexa WHERE ww='老客户'"), std::vector<std::string>{"777"});
    }
}

namespace {

// Records, at every row the import reports, how many orders another connection already sees committed.
class CommitWatchingHost : public ScriptedHost {
public:
    // The reader has its own connection, and such a connection sees nothing of a transaction that
    // is still open.
    explicit CommitWatchingHost(const std::filesystem::path &database) { reader_.open(database); }

    void setProgress(std::int64_t done, std::int64_t total) override
    {
        ScriptedHost::setProgress(done, total);
        // Calls with done at 0 report no row. Leaving them out makes entry 0 belong to row 1,
        // entry 1 to row 2 and so on.
        if (done > 0)
            committedAtRow.push_back(storedRows(reader_, "SELECT count(*) FROM vexa_com").at(0));
    }

    std::vector<std::string> committedAtRow;

private:
    CustomerDatabase reader_;
};

} // namespace

// An empty folder and a filled one commit alike. While no other thread waits for the connection, a batch
// on the file goes on past its time limit up to the longer one.
TEST(OrderReportImport, aBatchEndsAtItsRowLimitOrItsTimeLimit)
{
    SKIP_ON_SERVER("SQLite's count of the transactions it commits");
    struct Case {
        bool tablesEmpty;
        BatchLimits limits;
        std::vector<std::string> committedAtRow;
    };
    // A limit of none has already passed at the first row, while one of an hour is not reached
    // within the test.
    const auto none = std::chrono::milliseconds(0);
    const auto hour = std::chrono::hours(1);
    // A row is reported before the batch it completes is committed. With two rows a batch, rows 1
    // and 2 therefore see 0 orders, rows 3 and 4 see 2 and row 5 sees 4. With both time limits at
    // none each row is a batch: 0, 1, 2, 3, 4. With a longer second limit, also when it is left at
    // its default, the five rows stay in one batch and the reader sees 0 throughout.
    const Case cases[] = {
        {false, {2, hour}, {"0", "0", "2", "2", "4"}},          {false, {1000, none, none}, {"0", "1", "2", "3", "4"}},
        {false, {1000, none, hour}, {"0", "0", "0", "0", "0"}}, {false, {1000, none}, {"0", "0", "0", "0", "0"}},
        {false, {1000, hour}, {"0", "0", "0", "0", "0"}},       {true, {2, hour}, {"0", "0", "2", "2", "4"}},
        {true, {1000, none, none}, {"0", "1", "2", "3", "4"}},  {true, {1000, none, hour}, {"0", "0", "0", "0", "0"}},
    };
    for (const Case &c : cases) {
        TestApp app;
        if (!c.tablesEmpty)
            app.addCustomer("老客户");
        std::string report = header();
        for (int i = 0; i < 5; ++i)
            report += orderRow(std::to_string(100 + i), "买家" + std::to_string(i));
        const auto file = writeGbkFile(app.folder.path(), "five.csv", report);
        CommitWatchingHost host(app.db().path());

        importOrderReport(app.state, host, file, c.limits);

        EXPECT_EQ(host.committedAtRow, c.committedAtRow);
        // The last batch is committed at the end of the report even if it reached no limit.
        EXPECT_EQ(app.count("vexa_com"), 5);
    }
}

namespace {

// At the second row the import reports, starts another thread that counts the stored orders on the
// import's own connection, and goes on once that thread waits for the connection.
class WaitingThreadHost : public CommitWatchingHost {
public:
    explicit WaitingThreadHost(CustomerDatabase &db) : CommitWatchingHost(db.path()), db_(db) {}
    // Joins the thread if the test left early; destroying a std::thread that is still joinable
    // ends the program.
    ~WaitingThreadHost() override { seenByWaiter(); }

    void setProgress(std::int64_t done, std::int64_t total) override
    {
        CommitWatchingHost::setProgress(done, total);
        if (done != 2)
            return;
        // The query uses the import's own connection, so the thread has to wait until the running
        // batch lets go of it.
        waiter_ = std::thread([this] { seen_ = storedRows(db_, "SELECT count(*) FROM vexa_com").at(0); });
        // After ten seconds the import goes on anyway, so a thread that is never seen waiting
        // makes the checks fail instead of hanging the test.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!db_.othersWaiting() && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    // Waits for the thread before reading seen_, so the two never touch it at once. It can be
    // called again, as the destructor does, because a joined thread is not joined twice.
    std::string seenByWaiter()
    {
        if (waiter_.joinable())
            waiter_.join();
        return seen_;
    }

private:
    CustomerDatabase &db_;
    std::thread waiter_;
    std::string seen_;
};

} // namespace

// A batch that could go on ends at its time limit once another thread waits for the connection (the list's
// fill, the orders window), and the import goes on after it.
TEST(OrderReportImport, anotherThreadWaitingForTheConnectionEndsTheBatchAtItsTimeLimit)
{
    SKIP_ON_SERVER("SQLite's count of the transactions it commits");
    TestApp app;
    std::string report = header();
    for (int i = 0; i < 5; ++i)
        report += orderRow(std::to_string(100 + i), "买家" + std::to_string(i));
    const auto file = writeGbkFile(app.folder.path(), "five.csv", report);
    WaitingThreadHost host(app.db());

    // The first time limit has passed from the start and the second is an hour away, so within
    // these five rows just the waiting thread can end a batch.
    importOrderReport(app.state, host, file, {1000, std::chrono::milliseconds(0), std::chrono::hours(1)});

    // Nothing was committed before the thread came, the two rows stored when it came were committed for it,
    // and it got the connection (the import's next batch may take it first).
    ASSERT_EQ(host.committedAtRow.size(), 5u);
    EXPECT_EQ(host.committedAtRow[1], "0");
    EXPECT_EQ(host.committedAtRow[2], "2");
    EXPECT_GE(std::stoi(host.seenByWaiter()), 2);
    EXPECT_EQ(app.count("vexa_com"), 5);
    EXPECT_EQ(app.count("main_vexa"), 5);
}

namespace {

// SQLite answers with the single row "ok" for a sound database and otherwise with the problems it
// found, of which the first is returned.
std::string integrityOf(CustomerDatabase &db)
{
    return storedRows(db, "PRAGMA integrity_check").at(0);
}

// Rows whose customer was stored without its order, or the other way round.
std::vector<std::string> unpairedRows(CustomerDatabase &db)
{
    return storedRows(db, "SELECT ww FROM main_vexa WHERE ww NOT IN (SELECT ww FROM vexa_com) "
                          "UNION ALL SELECT ww FROM vexa_com WHERE ww NOT IN (SELECT ww FROM main_vexa)");
}

} // namespace

TEST(OrderReportImport, fullDiskStopsWithAMessageAndLeavesASoundDatabaseThatALaterImportCompletes)
{
    SKIP_ON_SERVER("disk of this machine to fill");
    // The disk fills while a batch commits, while the rows are stored one by one, and at once.
    for (const std::int64_t freeBytes : {0, 3000, 60000, 200000}) {
        TestApp app;
        std::string report = header();
        for (int i = 0; i < 3000; ++i)
            report += orderRow(std::to_string(500000 + i), "顾客" + std::to_string(i));
        const auto file = writeGbkFile(app.folder.path(), "big.csv", report);
        {
            FullDiskVfs disk(freeBytes);
            ASSERT_TRUE(app.db().open(app.db().path()));

            const ImportOutcome first = importOrderReport(app.state, app.host, file, {500, std::chrono::hours(1)});

            ASSERT_GT(disk.refusedWrites(), 0) << freeBytes;
            EXPECT_TRUE(first.anyFailed) << freeBytes;
            ASSERT_EQ(app.host.messageTexts().size(), 1u) << freeBytes;
            EXPECT_TRUE(app.host.messageTexts()[0].starts_with("磁盘空间不足")) << app.host.messageTexts()[0];
            EXPECT_EQ(integrityOf(app.db()), "ok") << freeBytes;
            EXPECT_EQ(unpairedRows(app.db()), std::vector<std::string>{}) << freeBytes;
            const std::int64_t stored = app.count("main_vexa");
            EXPECT_EQ(first.finalTexts[0], "【客户基本信息】共成功导入：" + std::to_string(stored) + "个，失败：" +
                                               std::to_string(3000 - stored) + "个，跳过重复的：0个。 导入已停止！");
            app.db().close();
        }
        ASSERT_TRUE(app.db().open(app.state.paths.databaseFile()));
        EXPECT_EQ(integrityOf(app.db()), "ok") << freeBytes;

        const ImportOutcome second = importOrderReport(app.state, app.host, file);

        EXPECT_FALSE(second.anyFailed) << freeBytes;
        EXPECT_EQ(app.count("main_vexa"), 3000) << freeBytes;
        EXPECT_EQ(app.count("vexa_com"), 3000) << freeBytes;
    }
}

// A server whose disk is full refuses the write with its own code (53100), as a trigger here does for
// every order from the 2,001st row on.
TEST(OrderReportImport, serverOutOfRoomStopsWithItsMessageAndALaterImportCompletes)
{
    SKIP_WITHOUT_SERVER();
    TestApp app;
    std::string report = header();
    for (int i = 0; i < 3000; ++i)
        report += orderRow(std::to_string(500000 + i), "顾客" + std::to_string(i));
    const auto file = writeGbkFile(app.folder.path(), "big.csv", report);
    ASSERT_TRUE(app.db().execute("CREATE FUNCTION no_room() RETURNS trigger LANGUAGE plpgsql AS " +
                                 sqlLiteral("BEGIN RAISE EXCEPTION 'could not extend file' USING ERRCODE = '53100'; "
                                            "END")));
    ASSERT_TRUE(app.db().execute("CREATE TRIGGER no_room BEFORE INSERT ON vexa_com FOR EACH ROW WHEN "
                                 "(new.ddh >= '502000') EXECUTE FUNCTION no_room()"));

    const ImportOutcome first = importOrderReport(app.state, app.host, file, {500, std::chrono::hours(1)});

    EXPECT_TRUE(first.anyFailed);
    EXPECT_EQ(app.host.messageTexts(),
              std::vector<std::string>{"数据库服务器的磁盘空间不足，无法写入！已保存的数据完好，请联系数据库管理员腾出"
                                       "空间后重试。\r\n导入已停止，未保存的记录计为失败。"});
    EXPECT_EQ(first.finalTexts[0], "【客户基本信息】共成功导入：2000个，失败：1000个，跳过重复的：0个。 导入已停止！");
    EXPECT_EQ(app.count("main_vexa"), 2000);
    EXPECT_EQ(app.count("vexa_com"), 2000);
    ASSERT_TRUE(app.db().execute("DROP TRIGGER no_room ON vexa_com"));

    const ImportOutcome second = importOrderReport(app.state, app.host, file);

    EXPECT_FALSE(second.anyFailed);
    EXPECT_EQ(storedRows(app.db(), "SELECT count(*), count(DISTINCT ww) FROM main_vexa"),
              std::vector<std::string>{"3000|3000"});
    EXPECT_EQ(storedRows(app.db(), "SELECT count(*), count(DISTINCT ddh) FROM vexa_com"),
              std::vector<std::string>{"3000|3000"});
}

// Another program holding the database (its import's batch, a bulk command) makes the import wait for its
// turn: asked after a while whether to wait on, the seller may stop it, and is told why nothing was stored.
TEST(OrderReportImport, databaseHeldByAnotherProgramWaitsAndStopsWhenTheSellerWouldRatherNot)
{
    // A server's imports wait for one another by its own lock (ImportLock); a lock of its tables fails the
    // chunk's statement, whose records are then stored one by one and refused alike.
    SKIP_ON_SERVER("SQLite's lock of the database file");
    TestApp app;
    app.addCustomer("老客户");
    const auto file = writeGbkFile(app.folder.path(), "o.csv", header() + orderRow("1", "a") + orderRow("2", "b"));
    OtherProgram other(app);
    ASSERT_TRUE(other.holdWrites());
    BatchLimits askAtOnce;
    askAtOnce.busyWaitBeforeAsking = std::chrono::milliseconds(0);
    app.host.answerNext(MessageResult::No);

    const ImportOutcome outcome = importOrderReport(app.state, app.host, file, askAtOnce);

    EXPECT_TRUE(outcome.anyFailed);
    EXPECT_EQ(outcome.finalTexts.at(0), "【客户基本信息】共成功导入：0个，失败：2个，跳过重复的：0个。 导入已停止！");
    // The seller is asked, then told why nothing was stored.
    const auto messages = app.host.messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].text, kWaitOnQuestion);
    EXPECT_EQ(messages[1].text, "数据库正被其他程序使用，请关闭其他程序后重试！\r\n导入已停止，未保存的记录计为失败。");
    other.rollback();
    EXPECT_EQ(app.count("main_vexa"), 1);
    EXPECT_EQ(app.count("vexa_com"), 0);
}

// Held up by another program's batch longer than SQLite waits for a lock, the import waits for its turn and
// stores its rows in one batch once the other is done: it fell to one row per transaction, each waiting for
// the lock and committed alone, and two imports of one report at once took minutes.
TEST(OrderReportImport, aBatchHeldUpByAnotherProgramWaitsForItsTurnAndIsStoredWhole)
{
    TestApp app;
    std::string report = header();
    for (int i = 0; i < 300; ++i)
        report += orderRow(std::to_string(5000 + i), "顾客" + std::to_string(i));
    const auto file = writeGbkFile(app.folder.path(), "o.csv", report);
    OtherProgram other(app);
    ASSERT_TRUE(other.holdWrites());
    std::thread otherBatch([&other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        other.commit();
    });

    const ImportOutcome outcome = importOrderReport(app.state, app.host, file);
    otherBatch.join();

    EXPECT_FALSE(outcome.anyFailed);
    EXPECT_EQ(outcome.finalTexts.at(1), "【客户详细订单】共成功导入：300个，失败：0个，跳过重复的：0个。 导入完成！");
    EXPECT_EQ(app.count("vexa_com"), 300);
    EXPECT_TRUE(app.host.messageTexts().empty());
    if (!app.server) {
        // The file's lock: SQLite waits 2 s, the batch then waited its turn and said so.
        const auto texts = app.host.statusTexts();
        EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const StatusText &shown) {
            return shown.part == 0 && shown.text == kWaitingForTurnText;
        }));
        EXPECT_NE(app.host.lastStatus(0), kWaitingForTurnText);
        // One transaction: the undo record holds the rows as one batch.
        EXPECT_EQ(app.count("(SELECT DISTINCT batch FROM kelvane_undo_added_order)"), 1);
    }
}

// The larger page cache of the import's batches is given back when the import ends, also after a batch
// that was rolled back.
TEST(OrderReportImport, theConnectionGetsItsPageCacheBackAfterTheImport)
{
    SKIP_ON_SERVER("page cache of SQLite's own");
    // No row is ever reported as -1, so the first pass imports undisturbed; in the second, the
    // connection turns read-only at row 2.
    for (const std::int64_t readOnlyFromRow : {std::int64_t{-1}, std::int64_t{2}}) {
        TestApp app;
        // A value other than SQLite's own default, so that going back to the default instead of
        // the earlier setting would show too.
        ASSERT_TRUE(app.db().execute("PRAGMA cache_size=-3000"));
        std::string report = header();
        for (int i = 0; i < 5; ++i)
            report += orderRow(std::to_string(300 + i), "顾客" + std::to_string(i));
        const auto file = writeGbkFile(app.folder.path(), "five.csv", report);
        ReadOnlyAfterHost host(app.db(), readOnlyFromRow);

        const ImportOutcome outcome = importOrderReport(app.state, host, file);

        EXPECT_EQ(outcome.anyFailed, readOnlyFromRow >= 0);
        // The five rows form one batch, so the failure at row 2 takes back row 1 as well and no
        // order is left.
        EXPECT_EQ(app.count("vexa_com"), readOnlyFromRow >= 0 ? 0 : 5);
        EXPECT_EQ(storedRows(app.db(), "PRAGMA cache_size"), std::vector<std::string>{"-3000"}) << readOnlyFromRow;
    }
}

// The rows are stored in a page cache of 128 MiB while the file is small enough for its lookup indexes to fit
// in one; a larger file keeps the connection's own cache, and either way it is the connection's own after.
TEST(OrderReportImport, aLargerPageCacheServesOnlyAFileWhoseIndexesFitInIt)
{
    SKIP_ON_SERVER("page cache of SQLite's own");
    class CacheSeenHost : public ScriptedHost {
    public:
        explicit CacheSeenHost(CustomerDatabase &db) : db_(db) {}
        void setProgress(std::int64_t done, std::int64_t total) override
        {
            ScriptedHost::setProgress(done, total);
            if (done > 0 && seen.empty())
                seen = storedRows(db_, "PRAGMA cache_size");
        }
        std::vector<std::string> seen;

    private:
        CustomerDatabase &db_;
    };
    struct Case {
        std::uintmax_t largerCacheUpTo;
        const char *whileStoring;
    };
    for (const Case &c : {Case{std::uintmax_t{1} << 30, "-131072"}, Case{4096, "-3000"}}) {
        TestApp app;
        ASSERT_TRUE(app.db().execute("PRAGMA cache_size=-3000"));
        const auto file =
            writeGbkFile(app.folder.path(), "two.csv", header() + orderRow("1", "甲") + orderRow("2", "乙"));
        CacheSeenHost host(app.db());
        BatchLimits limits;
        limits.largerCacheUpTo = c.largerCacheUpTo;

        importOrderReport(app.state, host, file, limits);

        EXPECT_EQ(app.count("vexa_com"), 2);
        EXPECT_EQ(host.seen, std::vector<std::string>{c.whileStoring}) << c.largerCacheUpTo;
        EXPECT_EQ(storedRows(app.db(), "PRAGMA cache_size"), std::vector<std::string>{"-3000"});
    }
}

// An empty folder and a filled one skip the same repeats and keep the lookup indexes.
TEST(OrderReportImport, emptyAndFilledFolderSkipTheSameRepeats)
{
    // Customers and orders are judged apart. The second row repeats buyer 甲 with a new order, and
    // the third repeats order 1 with the new buyer 乙, whose customer is stored although the order
    // is skipped. Each table thus skips one of five rows.
    const std::string report = header() + orderRow("1", "甲") + orderRow("2", "甲") + orderRow("1", "乙") +
                               orderRow("3", "buyer") + orderRow("4", "Buyer");
    TestApp empty;
    TestApp filled;
    filled.addCustomer("他");

    for (TestApp *app : {&empty, &filled}) {
        const ImportOutcome outcome = importOrders(*app, writeGbkFile(app->folder.path(), "o.csv", report));

        EXPECT_EQ(outcome.finalTexts[0], "【客户基本信息】共成功导入：4个，失败：0个，跳过重复的：1个。 导入完成！");
        EXPECT_EQ(outcome.finalTexts[1], "【客户详细订单】共成功导入：4个，失败：0个，跳过重复的：1个。 导入完成！");
        EXPECT_EQ(storedRows(app->db(), "SELECT ww FROM main_vexa WHERE ww<>'他' ORDER BY id"),
                  (std::vector<std::string>{"甲", "乙", "buyer", "Buyer"}));
        // Order 1 stays with 甲, the buyer of its first row.
        EXPECT_EQ(storedRows(app->db(), "SELECT ddh, ww FROM vexa_com ORDER BY id"),
                  (std::vector<std::string>{"1|甲", "2|甲", "3|buyer", "4|Buyer"}));
        EXPECT_FALSE(indexesMissing(app->db()));
    }
}
