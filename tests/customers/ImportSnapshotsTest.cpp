/*
 * Tests the automatic copies that make imports and bulk deletes reversible. Such an operation
 * first saves the database file into the backup folder under a label. undoLastImport asks, saves
 * the present state as a further snapshot, puts the newest earlier one back and drops it from the
 * list, so undoing twice returns to the start. listSnapshots gives the oldest first, and no more
 * than three are kept.
 */
#include "customers/ImportSnapshots.h"
#include "customers/BulkCommands.h"
#include "import/RunImport.h"
#include "store/FileIo.h"
#include "store/Statement.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace kelvane;
using namespace kelvane::test;

namespace {

std::filesystem::path backupFolderOf(TestApp &app)
{
    return app.folder.path() / FileIo::pathFromUtf8("数据库备份");
}

std::vector<std::string> accounts(TestApp &app)
{
    std::vector<std::string> list;
    // Sorted by id, the order of storing, so results compare as plain lists; Statement columns
    // count from 0.
    Statement query(app.db(), "SELECT ww FROM main_vexa ORDER BY id");
    while (query.step() == Statement::Step::Row)
        list.push_back(query.text(0));
    return list;
}

std::vector<std::string> labels(TestApp &app)
{
    std::vector<std::string> list;
    for (const Snapshot &snapshot : listSnapshots(app.state))
        list.push_back(snapshot.label);
    return list;
}

ImportOutcome importOrders(TestApp &app)
{
    app.host.chooseNext(std::filesystem::path(KELVANE_TEST_DATA) / "import" / "orders.csv");
    return runImport(app.state, app.host, ImportKind::OrderReport);
}

// Expected after the import when "alice" was stored beforehand: that account appears once, first
// by id. The quotes in two of the names would break SQL put together from text.
const std::vector<std::string> kImported = {"alice", "小明0101", "o'brien", "say \"hi\""};

} // namespace

TEST(ImportSnapshots, anImportIsPrecededByASnapshotOfTheDatabaseAsItWas)
{
    TestApp app;
    app.addCustomer("alice");
    // Read before the import, since the snapshot has to match these bytes exactly.
    const auto before = FileIo::readAll(app.state.paths.databaseFile());

    ASSERT_EQ(importOrders(app).result, ImportOutcome::Result::Finished);

    const auto snapshots = listSnapshots(app.state);
    ASSERT_EQ(snapshots.size(), 1u);
    EXPECT_EQ(snapshots[0].label, "导入订单报表");
    EXPECT_EQ(snapshots[0].file.parent_path(), backupFolderOf(app));
    EXPECT_EQ(snapshots[0].time.size(), 19u); // "2026-12-16 06:34:15"
    EXPECT_EQ(FileIo::readAll(snapshots[0].file), before);
    EXPECT_EQ(accounts(app), kImported);
}

TEST(ImportSnapshots, undoAsksNamingTheImportRestoresAndCanItselfBeUndone)
{
    TestApp app;
    app.addCustomer("alice");
    importOrders(app);
    // Fetched before the undo, which uses the snapshot up; its time is needed for both messages.
    const Snapshot taken = listSnapshots(app.state).back();
    const int fills = app.host.listFillRequests();

    ASSERT_TRUE(undoLastImport(app.state, app.host));

    ASSERT_GE(app.host.messages().size(), 2u);
    EXPECT_EQ(app.host.messages()[0].text, "确定要撤销「导入订单报表」（" + taken.time +
                                               "）吗？\r\n\r\n数据库将回到这次操作之前的样子；现在的数据会先另存为"
                                               "一个快照，撤销之后还可以再撤销回来。");
    EXPECT_EQ(app.host.messages()[1].text, "已撤销「导入订单报表」（" + taken.time + "）。");
    EXPECT_TRUE(app.state.database.isOpen());
    EXPECT_EQ(accounts(app), std::vector<std::string>{"alice"});
    // The restored snapshot is gone and one of the state before the undo takes its place, which
    // lets the second undo bring the import back.
    EXPECT_EQ(labels(app), std::vector<std::string>{"撤销上次导入"});
    EXPECT_EQ(app.host.listFillRequests(), fills + 1);

    ASSERT_TRUE(undoLastImport(app.state, app.host));
    EXPECT_EQ(accounts(app), kImported);
    EXPECT_EQ(labels(app), std::vector<std::string>{"撤销上次导入"});
}

TEST(ImportSnapshots, declinedOrWithoutSnapshotNothingChanges)
{
    TestApp app;
    app.addCustomer("alice");
    EXPECT_FALSE(undoLastImport(app.state, app.host));
    EXPECT_EQ(app.host.messageTexts(), std::vector<std::string>{"没有可以撤销的导入：还没有自动保存的数据库快照。"});

    importOrders(app);
    app.host.answerNext(MessageResult::No);
    EXPECT_FALSE(undoLastImport(app.state, app.host));
    EXPECT_EQ(accounts(app), kImported);
    EXPECT_EQ(labels(app), std::vector<std::string>{"导入订单报表"});
}

TEST(ImportSnapshots, onlyTheNewestThreeAreKeptAndTheUsersOwnBackupsStay)
{
    TestApp app;
    std::filesystem::create_directories(backupFolderOf(app));
    // The second name starts with the words for "automatic snapshot", yet it is neither listed nor
    // deleted as one.
    const std::vector<std::string> own = {"客户信息管理_2026-12-15.vorn", "自动快照_mine.vorn"};
    for (const auto &name : own)
        ASSERT_TRUE(FileIo::writeAll(backupFolderOf(app) / FileIo::pathFromUtf8(name), "mine"));

    // Five in a row can fall within one second, the finest unit of the time shown, and must still
    // list in the order taken. takeSnapshot returns nullopt on success.
    for (const char *label : {"导入订单报表", "导入宝贝报表", "导入QQ号", "删除客户", "导入客户表"})
        ASSERT_EQ(takeSnapshot(app.state, label, std::chrono::system_clock::now()), std::nullopt);

    EXPECT_EQ(labels(app), (std::vector<std::string>{"导入QQ号", "删除客户", "导入客户表"}));
    for (const auto &name : own)
        EXPECT_EQ(FileIo::readAll(backupFolderOf(app) / FileIo::pathFromUtf8(name)), "mine") << name;
}

TEST(ImportSnapshots, aBulkDeleteCanBeUndone)
{
    TestApp app;
    const std::int64_t id = app.addCustomer("alice");
    app.addCustomer("bob");
    ASSERT_TRUE(deleteCustomers(app.state, app.host, std::vector<std::int64_t>{id}));
    EXPECT_EQ(labels(app), std::vector<std::string>{"删除客户"});
    EXPECT_EQ(accounts(app), std::vector<std::string>{"bob"});

    // The undo takes back the newest snapshot whatever operation made it, so a delete is restored
    // just like an import.
    ASSERT_TRUE(undoLastImport(app.state, app.host));
    EXPECT_EQ(accounts(app), (std::vector<std::string>{"alice", "bob"}));
}

TEST(ImportSnapshots, withoutRoomForASnapshotTheImportGoesOnOnlyAfterAQuestion)
{
    TestApp app;
    app.addCustomer("alice");
    // A file where the backup folder should be: no snapshot can be written there.
    ASSERT_TRUE(FileIo::writeAll(backupFolderOf(app), "not a folder"));

    // Answering No stops the import before it changes the accounts; the same failure answered with
    // Yes lets it run without a snapshot.
    app.host.answerNext(MessageResult::No);
    EXPECT_EQ(importOrders(app).result, ImportOutcome::Result::Refused);
    ASSERT_EQ(app.host.messages().size(), 1u);
    EXPECT_EQ(app.host.messages()[0].text, "无法在「导入订单报表」之前保存数据库快照：无法创建文件夹：" +
                                               FileIo::pathToUtf8(backupFolderOf(app)) +
                                               "。\r\n\r\n不保存快照继续吗？继续后将不能撤销这次操作。");
    EXPECT_EQ(accounts(app), std::vector<std::string>{"alice"});

    app.host.answerNext(MessageResult::Yes);
    EXPECT_EQ(importOrders(app).result, ImportOutcome::Result::Finished);
    EXPECT_EQ(accounts(app), kImported);
}

TEST(ImportSnapshots, aSnapshotNeedsTheDatabaseSizeAndRoomToSpare)
{
    // 64 MB must remain beyond the database size: 164 against 100 fits, 163 does not. The values
    // are unsigned, so 50 minus 100 would wrap to a huge number; the last case catches a check
    // written that way.
    constexpr std::uintmax_t MB = 1u << 20;
    EXPECT_TRUE(snapshotFits(1000 * MB, 100 * MB));
    EXPECT_TRUE(snapshotFits(164 * MB, 100 * MB));
    EXPECT_FALSE(snapshotFits(163 * MB, 100 * MB));
    EXPECT_FALSE(snapshotFits(50 * MB, 100 * MB));
}
