#include "import/ItemReportImport.h"
#include "ImportTestSupport.h"
#include "import/RunImport.h"
#include "support/DatabaseFaults.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace kelvane;
using namespace kelvane::test;

namespace {

// The file is queued before runImport starts, since the run takes it from the host's file dialog.
// Messages and status texts stay readable in app.host afterwards.
ImportOutcome importItems(TestApp &app, const std::filesystem::path &file)
{
    app.host.chooseNext(file);
    return runImport(app.state, app.host, ImportKind::ItemReport);
}

// The first two orders share a buyer, so attributes have to be matched by order number and not by
// account. The fourth has no item in items.csv and keeps an empty text.
void addFixtureOrders(TestApp &app)
{
    app.addOrder("小明0101", "1001000000000001");
    app.addOrder("小明0101", "1001000000000002");
    app.addOrder("o'brien", "1001000000000003");
    app.addOrder("other", "1001000000000004");
}

// Sorted by id, so the expected rows follow the addOrder calls. An order without attributes ends
// in a bare "|".
const char *const kAttributes = "SELECT ddh, spsx FROM vexa_com ORDER BY id";

} // namespace

TEST(ItemReportImport, joinsTheCleanedAttributesOfEachOrdersItems)
{
    TestApp app;
    addFixtureOrders(app);

    const ImportOutcome outcome = importItems(app, importFixture("items.csv"));

    EXPECT_EQ(storedRows(app.db(), kAttributes), (std::vector<std::string>{
                                                     "1001000000000001|黑色 | 钢化膜;型号：iPhone 15",
                                                     "1001000000000002|白色;尺码：XL",
                                                     "1001000000000003|净含量：150g's",
                                                     "1001000000000004|",
                                                 }));
    // The repeated item row of order ...002 and the unknown order count under the third label.
    EXPECT_EQ(outcome.finalTexts,
              std::vector<std::string>{"【宝贝属性】共成功导入：4个，失败：0个，不存在的订单及重复：2个。 导入完成！"});
    const auto statuses = app.host.statusTexts();
    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses.front().part, 1);
    EXPECT_EQ(statuses.front().text, "温馨提示：必须先导入订单报表，才能再导入宝贝报表的。");
    EXPECT_EQ(statuses[1].text, "正在读入文件中，请稍等……");
    EXPECT_EQ(app.host.lastStatus(0), outcome.finalTexts[0]);
    // The hint stood beside the next command's result: it goes with the import.
    EXPECT_EQ(app.host.lastStatus(1), "");
    EXPECT_EQ(app.count("main_vexa"), 0);
    EXPECT_EQ(app.count("vexa_com"), 4);
}

// A row whose text its order already holds counts as a repeat, so all six rows of the second run
// fall under the third label.
TEST(ItemReportImport, secondImportWritesNothing)
{
    TestApp app;
    addFixtureOrders(app);
    importItems(app, importFixture("items.csv"));
    const auto stored = storedRows(app.db(), kAttributes);

    const ImportOutcome again = importItems(app, importFixture("items.csv"));

    EXPECT_EQ(again.finalTexts,
              std::vector<std::string>{"【宝贝属性】共成功导入：0个，失败：0个，不存在的订单及重复：6个。 导入完成！"});
    EXPECT_EQ(storedRows(app.db(), kAttributes), stored);
}

// Orders stored twice under one number (by an older program, or by hand) all get the newest one's text.
TEST(ItemReportImport, everyOrderWithTheNumberGetsTheAttributes)
{
    TestApp app;
    // On a server, as a register of an earlier version holds it: its own keys refuse a second row.
    if (app.server)
        app.server->dropUniqueKeys();
    addFixtureOrders(app);
    app.addOrder("小明0101", "1001000000000001");
    ASSERT_TRUE(app.db().execute("UPDATE vexa_com SET spsx='旧' WHERE id=1"));

    importItems(app, importFixture("items.csv"));

    EXPECT_EQ(storedRows(app.db(), kAttributes), (std::vector<std::string>{
                                                     "1001000000000001|黑色 | 钢化膜;型号：iPhone 15",
                                                     "1001000000000002|白色;尺码：XL",
                                                     "1001000000000003|净含量：150g's",
                                                     "1001000000000004|",
                                                     "1001000000000001|黑色 | 钢化膜;型号：iPhone 15",
                                                 }));
}

// After first.csv order 2 holds both 大号 and 小号. The second file names 小号 alone, so 大号 is dropped
// although no row of order 2 counts as a success: what is stored and what is counted are decided
// separately.
TEST(ItemReportImport, aLaterFileReplacesTheStoredTextAndRepeatsStillCount)
{
    TestApp app;
    app.addOrder("a", "1");
    app.addOrder("a", "2");
    const std::string header = "\"订单编号\",\"商品属性\"\r\n";
    importItems(app, writeGbkFile(app.folder.path(), "first.csv",
                                  header + "=\"1\",\"红色\"\r\n=\"2\",\"大号\"\r\n=\"2\",\"小号\"\r\n"));

    const ImportOutcome corrected =
        importItems(app, writeGbkFile(app.folder.path(), "second.csv",
                                      header + "=\"1\",\"蓝色\"\r\n=\"1\",\"蓝色\"\r\n=\"2\",\"小号\"\r\n"));

    EXPECT_EQ(storedRows(app.db(), kAttributes), (std::vector<std::string>{"1|蓝色", "2|小号"}));
    // 蓝色 is new; its second row repeats it, and 小号 was already on order 2.
    EXPECT_EQ(corrected.finalTexts,
              std::vector<std::string>{"【宝贝属性】共成功导入：1个，失败：0个，不存在的订单及重复：2个。 导入完成！"});
}

// The header has three columns, so the row of two cells and the row of four both fail, even though
// their number and attribute cells could be read.
TEST(ItemReportImport, aRowWhoseCellsDoNotLineUpWithTheHeaderIsFailedAndWritesNothing)
{
    TestApp app;
    app.addOrder("a", "1");
    app.addOrder("a", "2");
    const ImportOutcome outcome = importItems(
        app, writeGbkFile(app.folder.path(), "i.csv",
                          "\"订单编号\",\"商品属性\",\"标题\"\r\n=\"1\",\"红色\",\"T\"\r\n=\"2\",\"大号\"\r\n"
                          "=\"2\",\"小号\",\"T\",\"多\"\r\n"));

    EXPECT_EQ(storedRows(app.db(), kAttributes), (std::vector<std::string>{"1|红色", "2|"}));
    EXPECT_EQ(outcome.finalTexts,
              std::vector<std::string>{"【宝贝属性】共成功导入：1个，失败：2个，不存在的订单及重复：0个。 导入完成！"});
}

// A row without a stored order is no failure; it is counted under the third label.
TEST(ItemReportImport, beforeTheOrderReportEveryRowCountsAsMissing)
{
    TestApp app;
    const ImportOutcome outcome = importItems(app, importFixture("items.csv"));

    EXPECT_EQ(outcome.finalTexts,
              std::vector<std::string>{"【宝贝属性】共成功导入：0个，失败：0个，不存在的订单及重复：6个。 导入完成！"});
    EXPECT_EQ(app.count("vexa_com"), 0);
}

TEST(ItemReportImport, otherFilesAreRefused)
{
    const std::pair<const char *, const char *> cases[] = {
        {"orders.csv", "请打开宝贝报表进行导入！"},
        {"orders-utf8.csv", "请打开宝贝报表进行导入！\r\n\r\n（所选文件是 UTF-8 编码的，不是 GBK 编码。）"},
    };
    for (const auto &[fixture, message] : cases) {
        TestApp app;
        app.addOrder("a", "1001000000000001");
        importItems(app, importFixture(fixture));
        EXPECT_EQ(app.host.messageTexts(), std::vector<std::string>{message}) << fixture;
        EXPECT_EQ(storedRows(app.db(), kAttributes), std::vector<std::string>{"1001000000000001|"}) << fixture;
        EXPECT_EQ(app.host.lastStatus(1), "") << fixture; // the hint goes with the refused file
    }
    TestApp app;
    importItems(app, writeGbkFile(app.folder.path(), "i.csv", "\"订单编号\",\"商品属性\"\r\n"));
    EXPECT_EQ(app.host.messageTexts(), std::vector<std::string>{"无效文档"});
}

TEST(ItemReportImport, anOrderTheDatabaseRefusesFailsAloneAndTheOthersGetTheirAttributes)
{
    TestApp app;
    app.addOrder("甲", "1");
    app.addOrder("乙", "2");
    app.addOrder("丙", "3");
    // The refusal hits order 2 alone, between two orders that must still be saved.
    ASSERT_TRUE(refuseChanges(app.db(), "refuse", "UPDATE", "vexa_com", "new.ddh = '2'"));
    const std::string header = "\"订单编号\",\"标题\",\"价格\",\"购买数量\",\"外部系统编号\",\"商品属性\","
                               "\"套餐信息\",\"备注\",\"订单状态\",\"商家编码\"\r\n";
    std::string report = header;
    for (const std::string order : {"1", "2", "2", "3"})
        report += "=\"" + order + "\",\"壳\",\"1.00\",\"1\",\"\",\"颜色分类：红" + order +
                  "\",\"\",\"\",\"交易成功\",\"\"\r\n";

    const ImportOutcome outcome = importItems(app, writeGbkFile(app.folder.path(), "items.csv", report));

    EXPECT_EQ(storedRows(app.db(), kAttributes), (std::vector<std::string>{"1|红1", "2|", "3|红3"}));
    // Order 2 has two equal rows: one counts as failed, the other as a repeat. With orders 1 and 3
    // that makes the four rows.
    EXPECT_EQ(outcome.finalTexts,
              std::vector<std::string>{"【宝贝属性】共成功导入：2个，失败：1个，不存在的订单及重复：1个。 导入完成！"});
}

TEST(ItemReportImport, databaseFailingMidImportLosesNothingAndStoresNothingTwice)
{
    TestApp app;
    std::string report = "\"订单编号\",\"商品属性\"\r\n";
    for (int order = 0; order < 30; ++order) {
        const std::string number = std::to_string(5000 + order);
        app.addOrder("买家", number);
        report += "=\"" + number + "\",\"颜色分类：红\"\r\n=\"" + number + "\",\"尺码：L\"\r\n";
    }
    const auto file = writeGbkFile(app.folder.path(), "items.csv", report);
    ReadOnlyAfterHost host(app.db(), 25);
    const BatchLimits batchesOf10{10, std::chrono::hours(1)};

    const ImportOutcome first = importItemReport(app.state, host, file, batchesOf10);

    // Two batches of ten rows were committed; the third failed and nothing after it could be written: the
    // import stopped, and its final text says so rather than that it was done.
    EXPECT_EQ(
        first.finalTexts,
        std::vector<std::string>{"【宝贝属性】共成功导入：20个，失败：40个，不存在的订单及重复：0个。 导入已停止！"});
    EXPECT_EQ(storedRows(app.db(), "SELECT count(*) FROM vexa_com WHERE spsx='红 | 尺码：L'"),
              std::vector<std::string>{"10"});
    EXPECT_EQ(storedRows(app.db(), "SELECT count(*) FROM vexa_com WHERE spsx IS NULL"), std::vector<std::string>{"20"});

    ASSERT_TRUE(refuseWrites(app.db(), false));
    ScriptedHost healthy;
    const ImportOutcome second = importItemReport(app.state, healthy, file, batchesOf10);

    EXPECT_EQ(second.finalTexts, std::vector<std::string>{
                                     "【宝贝属性】共成功导入：40个，失败：0个，不存在的订单及重复：20个。 导入完成！"});
    EXPECT_EQ(storedRows(app.db(), "SELECT count(*) FROM vexa_com WHERE spsx='红 | 尺码：L'"),
              std::vector<std::string>{"30"});
}
