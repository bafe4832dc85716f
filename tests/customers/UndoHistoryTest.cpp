#include "customers/UndoHistory.h"
#include "customers/BulkCommands.h"
#include "customers/CustomerOrders.h"
#include "import/OrderReportImport.h"
#include "import/RunImport.h"
#include "store/Statement.h"
#include "store/disk/FileIo.h"
#include "support/FullDiskVfs.h"
#include "support/OtherProgram.h"
#include "support/TestDatabase.h"
#include "text/GbkCodec.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

using namespace kelvane;
using namespace kelvane::test;

namespace {

std::filesystem::path fixture(const std::string &name)
{
    return std::filesystem::path(KELVANE_TEST_DATA) / "import" / name;
}

// Every value of every row of both tables, as the file holds them.
std::string storedRows(CustomerDatabase &db)
{
    // Rows are ordered by id and carry their table's name, so equal strings mean equal ids and
    // values, not merely equal counts. NULL is spelled out to keep it apart from empty text: an
    // undo that turned NULL into '' would show up.
    std::string rows;
    for (const char *table : {"main_vexa", "vexa_com"}) {
        Statement query(db, std::string("SELECT * FROM ") + table + " ORDER BY id");
        while (query.step() == Statement::Step::Row) {
            rows += table;
            for (int column = 0; column < query.columnCount(); ++column)
                rows += "|" + (query.isNull(column) ? std::string("NULL") : query.text(column));
            rows += "\n";
        }
    }
    return rows;
}

// Account names in id order, so the last one is the customer with the highest id.
std::vector<std::string> accounts(TestApp &app)
{
    std::vector<std::string> list;
    Statement query(app.db(), "SELECT ww FROM main_vexa ORDER BY id");
    while (query.step() == Statement::Step::Row)
        list.push_back(query.text(0));
    return list;
}

// Labels from the oldest point to the newest; a point whose change is currently undone carries a
// suffix.
std::vector<std::string> labels(TestApp &app)
{
    std::vector<std::string> list;
    for (const UndoPoint &point : listUndoPoints(app.db()))
        list.push_back(point.label + (point.undoneTime.empty() ? "" : "（已撤销）"));
    return list;
}

// Queues the file for the open dialog before running the import. Tests that need a batch size or a
// generated file call importOrderReport directly with a path instead.
ImportOutcome import(TestApp &app, ImportKind kind, const std::string &name)
{
    app.host.chooseNext(fixture(name));
    return runImport(app.state, app.host, kind);
}

// Returns fewer ids than asked for when the table is shorter.
std::vector<std::int64_t> firstCustomers(TestApp &app, int count)
{
    std::vector<std::int64_t> ids;
    Statement query(app.db(), "SELECT id FROM main_vexa ORDER BY id LIMIT ?");
    query.bind({std::int64_t{count}});
    while (query.step() == Statement::Step::Row)
        ids.push_back(query.integer(0));
    return ids;
}

// A buyer with a phone of the QQ list, and the order report imported: every change below has something to
// change.
void fillWithOrders(TestApp &app)
{
    app.addCustomer("甲", "", "13900000001", "true", "老客户");
    // ASSERT_EQ leaves just this helper, which has to return void for that; the calling test goes
    // on after a failure here.
    ASSERT_EQ(import(app, ImportKind::OrderReport, "orders.csv").result, ImportOutcome::Result::Finished);
}

// Writes a report of rows numbered first to first + rows - 1, each with its own order number and
// buyer: first 100 and rows 20 give 顾客100 to 顾客119. Reports with separate ranges therefore share
// no buyer. A file of the same name is overwritten.
std::filesystem::path writeReport(const std::filesystem::path &folder, const std::string &name, int first, int rows)
{
    std::string report = "\"订单编号\",\"买家会员名\",\"买家支付宝账号\",\"联系手机\",\"收货人姓名\"\r\n";
    for (int i = first; i < first + rows; ++i)
        report +=
            "=\"" + std::to_string(700000 + i) + "\",\"顾客" + std::to_string(i) + "\",\"z@z\",\"139\",\"王\"\r\n";
    const auto file = folder / name;
    // Converted to GBK, since the text is built as UTF-8.
    FileIo::writeAll(file, utf8ToGbk(report));
    return file;
}

} // namespace

// Into an empty folder: the import that fills empty tables in one batch is taken back as well.
TEST(UndoHistory, theUndoAsksNamingTheChangeTakesItBackAndTheRedoPutsItBack)
{
    TestApp app;
    const std::string before = storedRows(app.db());
    ASSERT_EQ(import(app, ImportKind::OrderReport, "orders.csv").result, ImportOutcome::Result::Finished);
    const std::string imported = storedRows(app.db());
    const UndoPoint point = listUndoPoints(app.db()).back();
    EXPECT_EQ(point.label, "导入订单报表");
    EXPECT_EQ(point.time.size(), 19u); // "2026-12-16 06:34:15"
    const int fills = app.host.listFillRequests();
    app.host.answerNext(MessageResult::Yes);

    ASSERT_TRUE(undoLastChange(app.state, app.host));

    auto messages = app.host.messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].text, "确定要撤销「导入订单报表」（" + point.time +
                                    "）吗？\r\n\r\n数据将回到这次操作之前的样子；撤销之后还可以用「重做」恢复。");
    EXPECT_TRUE(messages[0].style & MessageStyle::DefaultButton2) << "Enter must not undo";
    EXPECT_EQ(messages[1].text, "已撤销「导入订单报表」（" + point.time + "）。");
    EXPECT_EQ(app.host.lastStatus(1), "正在撤销「导入订单报表」（" + point.time + "），请稍候……");
    EXPECT_EQ(storedRows(app.db()), before);
    EXPECT_EQ(app.host.listFillRequests(), fills + 1);
    EXPECT_EQ(listUndoPoints(app.db()).back().undoneTime.size(), 19u);
    EXPECT_FALSE(undoLastChange(app.state, app.host));
    EXPECT_EQ(app.host.messageTexts().back(),
              std::string(kNothingToUndoText) + (app.server ? "每个客服只能撤销自己的操作。" : ""));

    // After a restart the change is put back.
    app.db().close();
    ASSERT_TRUE(openDatabaseAtStart(app.state, app.host));
    app.host.answerNext(MessageResult::Yes);
    ASSERT_TRUE(redoLastUndo(app.state, app.host));
    messages = app.host.messages();
    ASSERT_EQ(messages.size(), 5u);
    EXPECT_EQ(messages[3].text, "确定要重做「导入订单报表」（" + point.time +
                                    "）吗？\r\n\r\n这次操作的改动将重新生效；之后还可以再撤销。");
    EXPECT_TRUE(messages[3].style & MessageStyle::DefaultButton2);
    EXPECT_EQ(messages[4].text, "已重做「导入订单报表」（" + point.time + "）。");
    EXPECT_EQ(app.host.lastStatus(1), "正在重做「导入订单报表」（" + point.time + "），请稍候……");
    EXPECT_EQ(storedRows(app.db()), imported);
    EXPECT_EQ(labels(app), std::vector<std::string>{"导入订单报表"});
    EXPECT_FALSE(redoLastUndo(app.state, app.host));
    EXPECT_EQ(app.host.messageTexts().back(),
              std::string(kNothingToRedoText) + (app.server ? "每个客服只能重做自己撤销的操作。" : ""));
}

TEST(UndoHistory, everyImportAndBulkCommandIsTakenBackExactlyAndDoneAgain)
{
    struct Change {
        const char *label;
        std::function<void(TestApp &)> run;
    };
    const Change changes[] = {
        {"导入订单报表",
         [](TestApp &app) { importOrderReport(app.state, app.host, writeReport(app.folder.path(), "o.csv", 0, 5)); }},
        {"导入宝贝报表", [](TestApp &app) { import(app, ImportKind::ItemReport, "items.csv"); }},
        {"导入QQ号", [](TestApp &app) { import(app, ImportKind::QqList, "qq.txt"); }},
        {"导入客户表", [](TestApp &app) { import(app, ImportKind::CustomerTable, "customer-table.csv"); }},
        {"黑白名单", [](TestApp &app) { invertBlacklist(app.state, app.host, firstCustomers(app, 3)); }},
        {"删除客户", [](TestApp &app) { deleteCustomers(app.state, app.host, firstCustomers(app, 2)); }},
        {"批量备注", [](TestApp &app) { writeBatchRemark(app.state, app.host, firstCustomers(app, 3), "新备注"); }},
    };
    for (const Change &change : changes) {
        SCOPED_TRACE(change.label);
        TestApp app;
        fillWithOrders(app);
        const std::string before = storedRows(app.db());

        change.run(app);
        const std::string after = storedRows(app.db());
        ASSERT_NE(after, before);
        EXPECT_EQ(labels(app), (std::vector<std::string>{"导入订单报表", change.label}));

        ASSERT_TRUE(undoLastChange(app.state, app.host));
        EXPECT_EQ(storedRows(app.db()), before);
        ASSERT_TRUE(redoLastUndo(app.state, app.host));
        EXPECT_EQ(storedRows(app.db()), after);
        EXPECT_EQ(labels(app), (std::vector<std::string>{"导入订单报表", change.label}));
    }
}

namespace {

// What the menu shows for an item: its text, or its text and why it is greyed.
std::string shown(const UndoMenuItem &item)
{
    return item.enabled ? item.text : item.text + "（" + item.reason + "）";
}

// The menu's name of a change: "撤销：删除客户（12-03 14:20）".
std::string named(const char *item, const UndoPoint &point)
{
    return std::string(item) + "：" + point.label + "（" + point.time.substr(5, 11) + "）";
}

} // namespace

// The last three changes are a stack: each undo takes back the newest change not yet undone, each redo puts
// back the one undone last, and a change made after an undo drops what could have been put back. The menu
// names what each item will do.
TEST(UndoHistory, theLastThreeChangesAreAStackOfUndoAndRedo)
{
    TestApp app;
    const std::string perLogin = app.server ? "每个客服只能撤销自己的操作。" : "";
    const std::string perLoginRedo = app.server ? "每个客服只能重做自己撤销的操作。" : "";
    app.addCustomer("甲", "", "13900000001", "false", "老客户");
    std::vector<std::string> states = {storedRows(app.db())};
    importOrderReport(app.state, app.host, writeReport(app.folder.path(), "o.csv", 0, 5));
    states.push_back(storedRows(app.db()));
    invertBlacklist(app.state, app.host, firstCustomers(app, 3));
    states.push_back(storedRows(app.db()));
    writeBatchRemark(app.state, app.host, firstCustomers(app, 2), "已联系");
    states.push_back(storedRows(app.db()));
    deleteCustomers(app.state, app.host, firstCustomers(app, 1));
    states.push_back(storedRows(app.db()));
    const auto points = listUndoPoints(app.db());
    ASSERT_EQ(points.size(), 3u);
    const UndoPoint &invert = points[0], &remark = points[1], &remove = points[2];

    UndoOffer offer = currentUndoOffer(app.state);
    EXPECT_EQ(shown(offer.undo), named("撤销", remove));
    EXPECT_EQ(shown(offer.redo), "重做（" + std::string(kNothingToRedoText) + perLoginRedo + "）");

    ASSERT_TRUE(undoLastChange(app.state, app.host));
    EXPECT_EQ(storedRows(app.db()), states[3]);
    offer = currentUndoOffer(app.state);
    EXPECT_EQ(shown(offer.undo), named("撤销", remark));
    EXPECT_EQ(shown(offer.redo), named("重做", remove));
    ASSERT_TRUE(undoLastChange(app.state, app.host));
    EXPECT_EQ(storedRows(app.db()), states[2]);
    ASSERT_TRUE(undoLastChange(app.state, app.host));
    EXPECT_EQ(storedRows(app.db()), states[1]);
    // The import, the oldest of four, was no longer kept.
    EXPECT_FALSE(undoLastChange(app.state, app.host));
    EXPECT_EQ(app.host.messageTexts().back(), kNothingToUndoText + perLogin);
    EXPECT_EQ(shown(currentUndoOffer(app.state).undo), "撤销（" + std::string(kNothingToUndoText) + perLogin + "）");
    EXPECT_EQ(shown(currentUndoOffer(app.state).redo), named("重做", invert));

    ASSERT_TRUE(redoLastUndo(app.state, app.host));
    EXPECT_EQ(storedRows(app.db()), states[2]);
    ASSERT_TRUE(redoLastUndo(app.state, app.host));
    EXPECT_EQ(storedRows(app.db()), states[3]);
    EXPECT_EQ(shown(currentUndoOffer(app.state).redo), named("重做", remove));

    // A new change after an undo: the deletion can no longer be put back over it.
    writeBatchRemark(app.state, app.host, firstCustomers(app, 1), "新备注");
    const std::string remarked = storedRows(app.db());
    EXPECT_FALSE(redoLastUndo(app.state, app.host));
    EXPECT_EQ(app.host.messageTexts().back(), kNothingToRedoText + perLoginRedo);
    EXPECT_EQ(storedRows(app.db()), remarked);
    EXPECT_EQ(labels(app), (std::vector<std::string>{"黑白名单", "批量备注", "批量备注"}));
    ASSERT_TRUE(undoLastChange(app.state, app.host));
    EXPECT_EQ(storedRows(app.db()), states[3]);
}

// Deleting one order in the orders window is a change like the others: recorded and taken back.
TEST(UndoHistory, anOrderDeletedInTheOrdersWindowIsTakenBackAndPutBack)
{
    TestApp app;
    app.addCustomer("buyer");
    app.addOrder("buyer", "D1", 10);
    app.addOrder("buyer", "D2", 20);
    const std::string before = storedRows(app.db());
    SelectedCustomer buyer;
    buyer.ww = "buyer";
    CustomerOrders orders(app.state, app.host, buyer);
    orders.refill();
    const int fills = app.host.listFillRequests();
    ASSERT_TRUE(orders.deleteOrder(0));
    const std::string deleted = storedRows(app.db());
    EXPECT_EQ(app.host.listFillRequests(), fills + 1);
    EXPECT_EQ(labels(app), std::vector<std::string>{"删除订单"});
    EXPECT_TRUE(shown(currentUndoOffer(app.state).undo).starts_with("撤销：删除订单（"));

    ASSERT_TRUE(undoLastChange(app.state, app.host));
    EXPECT_EQ(storedRows(app.db()), before);
    ASSERT_TRUE(redoLastUndo(app.state, app.host));
    EXPECT_EQ(storedRows(app.db()), deleted);
}

// SQLite gives the last id of a table again once its row is gone: a customer typed in after an import was
// undone takes the id of the import's first new buyer, and the redo says so rather than speak of rows
// changed or removed.
TEST(UndoHistory, aRedoBlockedByARowThatTookAnIdSaysSo)
{
    SKIP_ON_SERVER("ids given again (the server's never are)");
    TestApp app;
    app.addCustomer("alice");
    importOrderReport(app.state, app.host, writeReport(app.folder.path(), "o.csv", 0, 3));
    const UndoPoint point = listUndoPoints(app.db()).back();
    ASSERT_TRUE(undoLastChange(app.state, app.host));
    app.addCustomer("手工添加");
    const std::string typed = storedRows(app.db());

    EXPECT_FALSE(redoLastUndo(app.state, app.host));

    EXPECT_EQ(app.host.messageTexts().back(), "重做失败，数据没有任何改动：「导入订单报表」（" + point.time +
                                                  "）要放回的记录中，有 1 条的编号已被撤销之后新添加的客户或订单占用；"
                                                  "重做会覆盖这些新记录。");
    EXPECT_EQ(storedRows(app.db()), typed);
}

TEST(UndoHistory, declinedOrWithNothingRecordedNothingChanges)
{
    TestApp app;
    app.addCustomer("alice");
    EXPECT_FALSE(undoLastChange(app.state, app.host));
    // On a shared register, where a colleague's change may be the newest, the agent is told whose it may undo.
    const std::string onServer = testServer().empty() ? "" : "每个客服只能撤销自己的操作。";
    EXPECT_EQ(app.host.messageTexts(),
              std::vector<std::string>{"没有可以撤销的操作：导入或批量修改之后才能撤销。" + onServer});

    import(app, ImportKind::OrderReport, "orders.csv");
    const std::string imported = storedRows(app.db());
    app.host.answerNext(MessageResult::No);
    EXPECT_FALSE(undoLastChange(app.state, app.host));
    EXPECT_EQ(storedRows(app.db()), imported);
    EXPECT_EQ(labels(app), std::vector<std::string>{"导入订单报表"});
}

// A change that stored nothing (every row there already, or the database held by another program) takes
// no undo point: the undo still reaches the change before it.
TEST(UndoHistory, aChangeThatStoresNothingTakesNoUndoPoint)
{
    TestApp app;
    app.addCustomer("alice");
    const std::string before = storedRows(app.db());
    import(app, ImportKind::OrderReport, "orders.csv");
    import(app, ImportKind::OrderReport, "orders.csv");
    {
        OtherProgram other(app);
        ASSERT_TRUE(other.holdWrites());
        // The seller would rather not wait for the other program.
        BatchLimits stopAtOnce;
        stopAtOnce.busyWaitBeforeAsking = std::chrono::milliseconds(0);
        app.host.answerNext(MessageResult::No);
        EXPECT_TRUE(importOrderReport(app.state, app.host, writeReport(app.folder.path(), "o.csv", 0, 1), stopAtOnce)
                        .anyFailed);
        other.rollback();
    }
    deleteCustomers(app.state, app.host, {});
    EXPECT_EQ(labels(app), std::vector<std::string>{"导入订单报表"});

    ASSERT_TRUE(undoLastChange(app.state, app.host));
    EXPECT_EQ(storedRows(app.db()), before);
}

TEST(UndoHistory, theNewestThreeChangesAreKeptAndTheUsersFilesAreNeverTouched)
{
    TestApp app;
    const auto backups = app.state.paths.backupFolder();
    std::filesystem::create_directories(backups);
    // The user's own backups, and the snapshots of an earlier version, whose names look alike.
    const std::vector<std::string> own = {"客户信息管理_2026-12-15.vorn", "自动快照_000100_keep_我的.vorn",
                                          "自动快照_000001_20261215-101010_导入订单报表.vorn"};
    for (const auto &name : own)
        ASSERT_TRUE(FileIo::writeAll(backups / FileIo::pathFromUtf8(name), "mine"));

    for (int i = 0; i < 5; ++i)
        importOrderReport(app.state, app.host, writeReport(app.folder.path(), "o.csv", i * 10, 10));
    EXPECT_EQ(labels(app), (std::vector<std::string>{"导入订单报表", "导入订单报表", "导入订单报表"}));
    if (!app.server) {
        // The rows of the two older imports went with their points.
        Statement kept(app.db(), "SELECT count(*), count(DISTINCT point) FROM kelvane_undo_added_customer");
        ASSERT_EQ(kept.step(), Statement::Step::Row);
        EXPECT_EQ(kept.integer(0), 30);
        EXPECT_EQ(kept.integer(1), 3);
    }
    // An undo keeps the three: the undone change stays to be done again.
    ASSERT_TRUE(undoLastChange(app.state, app.host));
    EXPECT_EQ(labels(app), (std::vector<std::string>{"导入订单报表", "导入订单报表", "导入订单报表（已撤销）"}));
    EXPECT_EQ(app.count("main_vexa"), 40);

    std::vector<std::string> files;
    for (const auto &entry : std::filesystem::directory_iterator(backups))
        files.push_back(FileIo::pathToUtf8(entry.path().filename()));
    std::sort(files.begin(), files.end());
    std::vector<std::string> expected = own;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(files, expected);
    for (const auto &name : own)
        EXPECT_EQ(FileIo::readAll(backups / FileIo::pathFromUtf8(name)), "mine") << name;
}

TEST(UndoHistory, rowsChangedSinceMakeTheUndoRefuseAndChangeNothing)
{
    TestApp app;
    app.addCustomer("alice");
    import(app, ImportKind::OrderReport, "orders.csv");
    // By hand after the import: a remark typed for one new buyer, an order of another deleted.
    ASSERT_TRUE(app.db().execute("UPDATE main_vexa SET bs='已联系' WHERE ww='o''brien'"));
    ASSERT_TRUE(app.db().execute("DELETE FROM vexa_com WHERE id=(SELECT max(id) FROM vexa_com)"));
    const std::string edited = storedRows(app.db());
    const UndoPoint point = listUndoPoints(app.db()).back();
    const int fills = app.host.listFillRequests();

    EXPECT_FALSE(undoLastChange(app.state, app.host));

    // The list is filled again, which replaces the text shown while the undo ran.
    EXPECT_EQ(app.host.lastStatus(1), "正在撤销「导入订单报表」（" + point.time + "），请稍候……");
    EXPECT_EQ(app.host.listFillRequests(), fills + 1);

    ASSERT_EQ(app.host.messageTexts().size(), 2u);
    EXPECT_EQ(app.host.messageTexts()[1], "撤销失败，数据没有任何改动：「导入订单报表」（" + point.time +
                                              "）改动过的记录中，有 2 条之后又被修改或删除了；撤销会丢掉这些修改。");
    EXPECT_EQ(storedRows(app.db()), edited);
    EXPECT_EQ(labels(app), std::vector<std::string>{"导入订单报表"});
}

// An import taken back, then two of its accounts and one of its order numbers stored again by hand (the
// editor, another program), under new ids: doing the import again would store a second row of each, so it
// refuses and changes nothing.
TEST(UndoHistory, aRedoWhoseAccountOrOrderNumberIsTakenSinceRefusesAndChangesNothing)
{
    TestApp app;
    ASSERT_EQ(importOrderReport(app.state, app.host, writeReport(app.folder.path(), "a.csv", 0, 30)).result,
              ImportOutcome::Result::Finished);
    app.addCustomer("别人");
    app.addOrder("别人", "900000");
    ASSERT_TRUE(undoLastChange(app.state, app.host));
    app.addCustomer("顾客3");
    app.addCustomer("顾客4");
    app.addOrder("某人", "700007");
    const std::string before = storedRows(app.db());
    const UndoPoint point = listUndoPoints(app.db()).back();
    const std::size_t shown = app.host.messageTexts().size();

    EXPECT_FALSE(redoLastUndo(app.state, app.host));

    // The question, then the refusal.
    ASSERT_EQ(app.host.messageTexts().size(), shown + 2);
    EXPECT_EQ(app.host.messageTexts()[shown + 1], "重做失败，数据没有任何改动：「导入订单报表」（" + point.time +
                                                      "）要放回的记录中，有 3 条的淘宝账号或订单编号已被其他记录占用；"
                                                      "重做会把它们存成两份。");
    EXPECT_EQ(storedRows(app.db()), before);
    EXPECT_EQ(labels(app), std::vector<std::string>{"导入订单报表（已撤销）"});
}

TEST(UndoHistory, anotherProgramHoldingTheDatabaseMakesTheUndoRefuseAndItsRowStays)
{
    TestApp app;
    app.addCustomer("alice");
    import(app, ImportKind::OrderReport, "orders.csv");
    const std::string imported = storedRows(app.db());
    OtherProgram other(app);
    ASSERT_TRUE(other.holdWrites());
    ASSERT_TRUE(other.db().execute("INSERT INTO main_vexa (ww) VALUES ('shell')"));

    EXPECT_FALSE(undoLastChange(app.state, app.host));

    EXPECT_EQ(app.host.messageTexts().back(), "数据库正被其他程序使用，请关闭其他程序后重试！");
    ASSERT_TRUE(other.commit());
    EXPECT_EQ(accounts(app).back(), "shell");
    EXPECT_EQ(labels(app), std::vector<std::string>{"导入订单报表"});
    // Once the other program is done, the undo takes back the import alone.
    ASSERT_TRUE(undoLastChange(app.state, app.host));
    EXPECT_EQ(accounts(app), (std::vector<std::string>{"alice", "shell"}));
}

// Two programs importing at once: each import has its own point, and the undo takes back the newest alone.
TEST(UndoHistory, twoImportsAtOnceGetAPointEach)
{
    TestApp first;
    TestApp second;
    second.openDatabaseOf(first);
    const auto a = writeReport(first.folder.path(), "a.csv", 0, 20);
    const auto b = writeReport(first.folder.path(), "b.csv", 100, 20);

    // One row a batch: the two imports' commits interleave.
    std::thread other([&] { importOrderReport(second.state, second.host, b, {1, std::chrono::hours(1)}); });
    importOrderReport(first.state, first.host, a, {1, std::chrono::hours(1)});
    other.join();
    ASSERT_EQ(first.count("main_vexa"), 40);
    const auto points = listUndoPoints(first.db());
    ASSERT_EQ(points.size(), 2u);
    EXPECT_NE(points[0].id, points[1].id);

    ASSERT_TRUE(undoLastChange(first.state, first.host));
    // Left are the buyers of one file, all of them.
    auto buyersOf = [](int from) {
        std::vector<std::string> list;
        for (int i = from; i < from + 20; ++i)
            list.push_back("顾客" + std::to_string(i));
        return list;
    };
    auto left = accounts(first);
    std::sort(left.begin(), left.end());
    auto ofA = buyersOf(0);
    auto ofB = buyersOf(100);
    std::sort(ofA.begin(), ofA.end());
    std::sort(ofB.begin(), ofB.end());
    EXPECT_TRUE(left == ofA || left == ofB) << left.size();
}

TEST(UndoHistory, aDiskTooFullForTheRecordKeepsTheChangeFromStarting)
{
    SKIP_ON_SERVER("undo records on this machine's disk");
    constexpr std::uintmax_t MB = 1u << 20;
    // Twice the change, and room for the journals.
    EXPECT_EQ(recordRoomProblem(100 * MB, 30 * MB), std::nullopt);
    // The exact limit: twice 30 MB is 60, and 32 MB more for the journals makes 92. With 92 free
    // the change may start; with 91 it may not.
    EXPECT_EQ(recordRoomProblem(92 * MB, 30 * MB), std::nullopt);
    EXPECT_EQ(recordRoomProblem(91 * MB, 30 * MB), "磁盘空间不足，无法保存这次操作的撤销记录（需要约 92 MB，只剩 91 "
                                                   "MB）。数据没有任何改动，请腾出磁盘空间后重试。");

    // Each function returns whether the change went ahead, so one loop can check an import and two
    // bulk commands.
    const std::pair<const char *, std::function<bool(TestApp &)>> changes[] = {
        {"import",
         [](TestApp &app) {
             // An import with failed rows would still have started, so the result is compared with
             // Refused rather than Finished.
             return import(app, ImportKind::OrderReport, "orders.csv").result != ImportOutcome::Result::Refused;
         }},
        {"delete", [](TestApp &app) { return deleteCustomers(app.state, app.host, firstCustomers(app, 1)); }},
        {"blacklist", [](TestApp &app) { return invertBlacklist(app.state, app.host, firstCustomers(app, 1)); }},
    };
    for (const auto &[name, change] : changes) {
        SCOPED_TRACE(name);
        TestApp app;
        app.addCustomer("alice");
        const std::string before = storedRows(app.db());
        // Free space is asked through this function, so the test can claim 16 MB without filling a
        // disk. That is less than the room for the journals alone, so even a change of one
        // customer is refused.
        app.state.freeDiskBytes = [] { return std::optional<std::uintmax_t>(16 * MB); };

        EXPECT_FALSE(change(app));

        EXPECT_TRUE(app.host.messageTexts().back().starts_with("磁盘空间不足，无法保存这次操作的撤销记录"))
            << app.host.messageTexts().back();
        EXPECT_EQ(storedRows(app.db()), before);
        EXPECT_TRUE(labels(app).empty());
    }
}

// A disk that fills while the import stores: every batch committed before has its record, so the undo
// brings back the database exactly as it was.
TEST(UndoHistory, aDiskThatFillsDuringAnImportLeavesEveryCommittedBatchUndoable)
{
    SKIP_ON_SERVER("disk of this machine to fill");
    TestApp app;
    app.addCustomer("alice");
    const std::string before = storedRows(app.db());
    const auto file = writeReport(app.folder.path(), "big.csv", 0, 3000);
    app.db().close();
    {
        FullDiskVfs disk(96 * 1024);
        ASSERT_TRUE(app.db().open(app.state.paths.databaseFile()));
        const ImportOutcome outcome = importOrderReport(app.state, app.host, file, {200, std::chrono::hours(1)});
        ASSERT_GT(disk.refusedWrites(), 0);
        EXPECT_TRUE(outcome.anyFailed);
        EXPECT_GT(app.count("main_vexa"), 1);
        EXPECT_LT(app.count("main_vexa"), 3001);
        app.db().close();
    }
    ASSERT_TRUE(app.db().open(app.state.paths.databaseFile()));

    ASSERT_TRUE(undoLastChange(app.state, app.host));

    EXPECT_EQ(storedRows(app.db()), before);
}

TEST(UndoHistory, theRecordsAreKeptInTheRegisterFileBesideItsTwoTables)
{
    SKIP_ON_SERVER("undo records in the file");
    TestApp app;
    import(app, ImportKind::OrderReport, "orders.csv");

    EXPECT_EQ(undoLogFile(app.db()), app.state.paths.databaseFile());
    EXPECT_FALSE(std::filesystem::exists(app.state.paths.dataFolder() / "undo.vorn"));
    Statement tables(app.db(), "SELECT name FROM main.sqlite_master WHERE type='table' ORDER BY name");
    std::vector<std::string> names;
    while (tables.step() == Statement::Step::Row)
        names.push_back(tables.text(0));
    EXPECT_EQ(names, (std::vector<std::string>{"kelvane_totals", "kelvane_undo_added_customer",
                                               "kelvane_undo_added_order", "kelvane_undo_chunk", "kelvane_undo_format",
                                               "kelvane_undo_point", "main_vexa", "sqlite_sequence", "vexa_com"}));
    Statement format(app.db(), "SELECT version FROM kelvane_undo_format");
    ASSERT_EQ(format.step(), Statement::Step::Row);
    EXPECT_EQ(format.integer(0), 2);
}

namespace {

// The folder as an earlier version left it: the same records in a file of their own, undo.vorn, under the
// tables' names of then, and none in data.vorn.
void keepRecordsAsTheEarlierVersionDid(TestApp &app)
{
    const auto earlier = app.state.paths.dataFolder() / "undo.vorn";
    const char *statements[] = {
        "CREATE TABLE earlier.undo_point (id INTEGER PRIMARY KEY AUTOINCREMENT, label TEXT NOT NULL, "
        "time TEXT NOT NULL, undone_time TEXT)",
        "CREATE TABLE earlier.undo_chunk (id INTEGER PRIMARY KEY, point INTEGER NOT NULL, batch INTEGER NOT NULL, "
        "bytes BLOB NOT NULL, checksum INTEGER NOT NULL)",
        "CREATE INDEX earlier.undo_chunk_point ON undo_chunk (point, batch)",
        "CREATE TABLE earlier.undo_added_customer (point INTEGER NOT NULL, batch INTEGER NOT NULL, id INTEGER NOT "
        "NULL, qq, ww, zfb, tel, xm, yn, bs, wx)",
        "CREATE INDEX earlier.undo_added_customer_point ON undo_added_customer (point)",
        "CREATE TABLE earlier.undo_added_order (point INTEGER NOT NULL, batch INTEGER NOT NULL, id INTEGER NOT "
        "NULL, dm, ddh, dz, cz, qqqq, addtime, spsx, wl, kddh, ww)",
        "CREATE INDEX earlier.undo_added_order_point ON undo_added_order (point)",
        "INSERT INTO earlier.undo_point SELECT * FROM kelvane_undo_point",
        "INSERT INTO earlier.undo_chunk SELECT * FROM kelvane_undo_chunk",
        // A record of the versions before the customers' column jsyx.
        "INSERT INTO earlier.undo_added_customer SELECT point, batch, id, qq, ww, zfb, tel, xm, yn, bs, wx FROM "
        "kelvane_undo_added_customer",
        "INSERT INTO earlier.undo_added_order SELECT * FROM kelvane_undo_added_order",
        "DROP TABLE kelvane_undo_point",
        "DROP TABLE kelvane_undo_chunk",
        "DROP TABLE kelvane_undo_added_customer",
        "DROP TABLE kelvane_undo_added_order",
        "DROP TABLE kelvane_undo_format",
    };
    // An empty file is an empty database; the connection itself makes no file.
    ASSERT_TRUE(FileIo::writeAll(earlier, ""));
    ASSERT_TRUE(app.db().execute("ATTACH DATABASE ? AS earlier", {FileIo::pathToUtf8(earlier)}));
    for (const char *statement : statements)
        ASSERT_TRUE(app.db().execute(statement)) << statement << ": " << app.db().lastError();
    ASSERT_TRUE(app.db().execute("DETACH DATABASE earlier"));
    app.db().close();
}

} // namespace

// The version before kept the records in undo.vorn: the first start of this one carries them over into
// data.vorn, where they work as if made here, and removes the file, which an older program would otherwise
// take for its own after this one had changed what it describes.
TEST(UndoHistory, anEarlierVersionsRecordsAreCarriedOverOnceAndItsFileRemoved)
{
    SKIP_ON_SERVER("undo records in the file");
    TestApp app;
    app.addCustomer("甲", "", "13900000001");
    const std::string before = storedRows(app.db());
    import(app, ImportKind::OrderReport, "orders.csv");
    const std::string imported = storedRows(app.db());
    import(app, ImportKind::QqList, "qq.txt");
    const std::string changed = storedRows(app.db());
    const std::vector<std::string> made = labels(app);
    keepRecordsAsTheEarlierVersionDid(app);
    const auto earlier = app.state.paths.dataFolder() / "undo.vorn";
    ASSERT_TRUE(std::filesystem::exists(earlier));

    ASSERT_TRUE(openDatabaseAtStart(app.state, app.host));

    EXPECT_FALSE(std::filesystem::exists(earlier));
    EXPECT_EQ(labels(app), made);
    EXPECT_EQ(storedRows(app.db()), changed);
    ASSERT_TRUE(undoLastChange(app.state, app.host));
    EXPECT_EQ(storedRows(app.db()), imported);
    ASSERT_TRUE(undoLastChange(app.state, app.host));
    EXPECT_EQ(storedRows(app.db()), before);
    // The records are carried over once: a file an older program makes later is left to it.
    app.db().close();
    ASSERT_TRUE(FileIo::writeAll(earlier, ""));
    ASSERT_TRUE(openDatabaseAtStart(app.state, app.host));
    EXPECT_TRUE(std::filesystem::exists(earlier));
    EXPECT_EQ(labels(app).size(), 2u);
}

// An earlier version's undo.vorn that is not a database is put aside, said once, and the records start anew;
// a folder in its place is no record and is left alone. Either way every change after is recorded.
TEST(UndoHistory, aDamagedEarlierRecordIsPutAsideOnceAndAFolderInItsPlaceLeftAlone)
{
    SKIP_ON_SERVER("undo records in the file");
    struct Case {
        const char *name;
        std::function<void(const std::filesystem::path &)> make;
        std::vector<std::string> notices;
    };
    const std::string setAside = "旧版本的撤销记录文件 undo.vorn 已损坏，无法读取，已改名为「undo_已损坏.vorn」留在"
                                 "原处。之前的操作不能再撤销，之后的操作照常记录。";
    const Case cases[] = {
        {"not a database", [](const auto &file) { FileIo::writeAll(file, std::string(4096, 'x')); }, {setAside}},
        {"folder", [](const auto &file) { std::filesystem::create_directories(file / "x"); }, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestApp app;
        app.addCustomer("alice");
        const std::string before = storedRows(app.db());
        keepRecordsAsTheEarlierVersionDid(app);
        const auto earlier = app.state.paths.dataFolder() / "undo.vorn";
        std::filesystem::remove_all(earlier);
        c.make(earlier);

        ASSERT_TRUE(openDatabaseAtStart(app.state, app.host));
        EXPECT_EQ(app.host.messageTexts(), c.notices);
        if (!c.notices.empty()) {
            const auto aside = FileIo::readAll(app.state.paths.dataFolder() / FileIo::pathFromUtf8("undo_已损坏.vorn"));
            EXPECT_TRUE(aside == std::string(4096, 'x')) << "the damaged file, as it was";
        }
        EXPECT_EQ(std::filesystem::is_directory(earlier), c.notices.empty());
        EXPECT_EQ(import(app, ImportKind::OrderReport, "orders.csv").result, ImportOutcome::Result::Finished);
        ASSERT_TRUE(undoLastChange(app.state, app.host));
        EXPECT_EQ(storedRows(app.db()), before);

        // Said once: the next start finds the records in data.vorn.
        app.db().close();
        const std::size_t shown = app.host.messages().size();
        ASSERT_TRUE(openDatabaseAtStart(app.state, app.host));
        EXPECT_EQ(app.host.messages().size(), shown);
    }
}

// A newer version may write its records in a format this one does not know: it neither takes them for its
// own nor writes over them, and a change goes on without a record only when the seller says so.
TEST(UndoHistory, recordsOfANewerFormatAreNeitherReadNorWritten)
{
    SKIP_ON_SERVER("undo records in the file");
    TestApp app;
    app.addCustomer("alice");
    import(app, ImportKind::OrderReport, "orders.csv");
    // As a newer version left the folder.
    ASSERT_TRUE(app.db().execute("UPDATE kelvane_undo_format SET version=3"));
    app.db().close();
    ASSERT_TRUE(openDatabaseAtStart(app.state, app.host));
    const auto records = [&app] {
        std::string rows;
        for (const char *table : {"kelvane_undo_point", "kelvane_undo_chunk", "kelvane_undo_added_customer"}) {
            Statement query(app.db(), std::string("SELECT * FROM ") + table);
            while (query.step() == Statement::Step::Row)
                for (int column = 0; column < query.columnCount(); ++column)
                    rows += query.text(column) + "|";
        }
        return rows;
    };
    const std::string newer = records();
    const std::string imported = storedRows(app.db());
    const int before = static_cast<int>(app.host.messages().size());

    app.host.answerNext(MessageResult::Yes);
    app.host.answerNext(MessageResult::No);
    EXPECT_FALSE(invertBlacklist(app.state, app.host, firstCustomers(app, 1)));
    EXPECT_FALSE(undoLastChange(app.state, app.host));

    const auto messages = app.host.messages();
    ASSERT_EQ(messages.size(), before + 3u);
    EXPECT_EQ(messages[before + 1].text,
              "撤销记录是较新版本的程序写的，本程序不能使用，也不会改动它。\r\n\r\n不记录改动，"
              "继续「黑白名单」吗？继续后将不能撤销这次操作。");
    EXPECT_TRUE(messages[before + 1].style & MessageStyle::DefaultButton2);
    EXPECT_EQ(messages[before + 2].text,
              "撤销记录是较新版本的程序写的，本程序不能使用，也不会改动它。请用较新版本的程序撤销。");
    EXPECT_EQ(storedRows(app.db()), imported);
    EXPECT_TRUE(listUndoPoints(app.db()).empty());

    app.host.answerNext(MessageResult::Yes);
    app.host.answerNext(MessageResult::Yes);
    EXPECT_TRUE(invertBlacklist(app.state, app.host, firstCustomers(app, 1)));
    EXPECT_NE(storedRows(app.db()), imported);
    EXPECT_EQ(records(), newer);
}

// A bulk command over more customers than one transaction holds is taken back whole.
TEST(UndoHistory, aBulkCommandOverManyCustomersIsTakenBackWhole)
{
    TestApp app;
    {
        Transaction filling(app.db());
        Statement insert(app.db(), "INSERT INTO main_vexa (ww, yn) VALUES (?, ?)");
        for (int i = 0; i < 25000; ++i)
            ASSERT_TRUE(insert.run({"买家" + std::to_string(i), std::string(i % 3 == 0 ? "true" : "false")}));
        ASSERT_TRUE(filling.commit());
    }
    const std::string before = storedRows(app.db());

    ASSERT_TRUE(invertBlacklist(app.state, app.host, firstCustomers(app, 25000)));
    EXPECT_EQ(app.count("main_vexa WHERE yn='true'"), 16666);
    ASSERT_TRUE(undoLastChange(app.state, app.host));

    EXPECT_EQ(storedRows(app.db()), before);
    EXPECT_EQ(labels(app), std::vector<std::string>{"黑白名单（已撤销）"});
}

// The order report import only adds rows, and its record is those rows: about their own size on the disk,
// and written without the session extension reading each one back. Other commands record changesets.
TEST(UndoHistory, theOrderReportIsRecordedAsTheRowsItAddedAndABulkCommandAsAChangeset)
{
    SKIP_ON_SERVER("undo records in the file");
    TestApp app;
    fillWithOrders(app);
    const auto recorded = [&app](const char *table) {
        Statement count(app.db(), std::string("SELECT count(*) FROM kelvane_") + table);
        return count.step() == Statement::Step::Row ? count.integer(0) : -1;
    };
    EXPECT_EQ(recorded("undo_added_customer"), app.count("main_vexa") - 1);
    EXPECT_EQ(recorded("undo_added_order"), app.count("vexa_com"));
    EXPECT_EQ(recorded("undo_chunk"), 0);

    invertBlacklist(app.state, app.host, firstCustomers(app, 2));
    EXPECT_GT(recorded("undo_chunk"), 0);
}
