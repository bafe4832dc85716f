/*
 * Runs the exports of the customer table against a scripted host and compares the file's bytes,
 * the messages and the status texts. Several tests go through exportCurrent; others call
 * runSelectedExport with chosen ids, or writeCustomerTable with the ids a ListFill returns. A
 * dialog answer has to be queued before the export that asks for it. The expected files hold
 * kHeaderLine and then one numbered line per customer, with the columns of that customer's newest
 * order or empty ones. Failed exports must leave the previous file untouched.
 */
#include "export/CustomerTableExport.h"
#include "ExportTestSupport.h"
#include "list/ListQuery.h"
#include "list/ListSearch.h"
#include "store/Statement.h"
#include "store/disk/IniFile.h"
#include "support/FileMode.h"
#include "support/FileSizeLimit.h"
#include "support/StatementWork.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace kelvane;
using namespace kelvane::test;

namespace {

// Returns the queued path whether or not the export succeeded, because the result of
// runCurrentTableExport is dropped here. A failure shows when the caller compares the content:
// gbkFileText then yields "(missing)" or the old text. The name is UTF-8 and may contain a
// subfolder, which must exist already.
std::filesystem::path exportCurrent(TestApp &app, const std::string &name = "out.csv")
{
    const auto file = app.folder.path() / FileIo::pathFromUtf8(name);
    app.host.chooseNext(file);
    runCurrentTableExport(app.state, app.host);
    return file;
}

} // namespace

TEST(CustomerTableExport, currentTableWritesTheListWithEachNewestOrder)
{
    TestApp app;
    app.addCustomer("老客", "10001", "13900000001", "true", "常客");
    app.addOrder("老客", "111", 58.5, "2024-01-02 10:00:00", "北京市朝阳区", "甲店");
    app.addOrder("老客", "222", 999, "2024-05-06 08:00:00", "上海市浦东新区", "乙店");
    // Stored last but traded first: choosing the order by its id would put 333 in the file instead
    // of 222.
    app.addOrder("老客", "333", 10, "2023-12-31 23:59:59", "旧地址", "甲店");
    app.addCustomer("新客", "", "", "false");

    const auto file = exportCurrent(app);

    // Newest customers first, as the list shows them; "新客" has no order.
    EXPECT_EQ(gbkFileText(file), std::string(kHeaderLine) +
                                     "1,,新客,,,,,-,,,,,,,,,,\r\n"
                                     "2,10001,老客,,13900000001,,,是,常客,乙店,222,上海市浦东新区,,999,"
                                     "2024-05-06 08:00:00,,,\r\n");
    EXPECT_EQ(app.host.messages().back().text, "导出文档成功！");
    EXPECT_EQ(app.host.messages().back().caption, "恭喜：");
    EXPECT_EQ(app.host.lastStatus(1), "当前共有：2 个客户");
}

TEST(CustomerTableExport, currentTableFollowsTheSearchInForce)
{
    TestApp app;
    app.addCustomer("张三", "", "13900000001");
    app.addCustomer("李四", "", "13800000002");
    app.addCustomer("张五", "", "13700000003");
    startKeywordSearch(app.state, app.host, "淘宝账号", "张");

    const auto file = exportCurrent(app);

    EXPECT_EQ(gbkFileText(file), std::string(kHeaderLine) + "1,,张五,,13700000003,,,-,,,,,,,,,,\r\n" +
                                     "2,,张三,,13900000001,,,-,,,,,,,,,,\r\n");
    EXPECT_EQ(app.host.lastStatus(0), "根据淘宝账号，搜索：张 的结果");
    EXPECT_EQ(app.host.lastStatus(1), "当前共有：2 个客户");
}

TEST(CustomerTableExport, saveDialogStartsInTheRememberedFolderAndRemembersTheFile)
{
    TestApp app;
    const auto folder = app.folder.path() / "exports";
    std::filesystem::create_directories(folder);
    // The setting holds a whole file path, of which the dialog uses the folder; old.csv itself is
    // never created.
    IniFile::write(app.state.paths.settingsFile(), "客户管理", "最后导入", FileIo::pathToUtf8(folder / "old.csv"));

    const auto file = exportCurrent(app, "exports/new.csv");

    ASSERT_EQ(app.host.dialogRequests().size(), 1u);
    const FileDialogRequest request = app.host.dialogRequests()[0];
    EXPECT_EQ(request.title, "选择导出的文件名");
    EXPECT_EQ(request.filter, "*.csv|*.csv");
    EXPECT_EQ(request.defaultExtension, ".csv");
    EXPECT_EQ(request.initialFolder, folder);
    // The dialog offered no name (the backup's does): "客户表_" and the day.
    ASSERT_EQ(request.initialName.size(), std::string("客户表_").size() + 10);
    EXPECT_TRUE(request.initialName.starts_with("客户表_"));
    EXPECT_TRUE(isDayText(std::string_view(request.initialName).substr(std::string("客户表_").size())))
        << request.initialName;
    EXPECT_EQ(IniFile::read(app.state.paths.settingsFile(), "客户管理", "最后导入"), FileIo::pathToUtf8(file));
}

TEST(CustomerTableExport, cancelledDialogWritesAndShowsNothing)
{
    TestApp app;
    app.addCustomer("张三");
    app.host.chooseNext(std::nullopt);

    const CurrentTableExport result = runCurrentTableExport(app.state, app.host);

    EXPECT_FALSE(result.written);
    EXPECT_TRUE(app.host.messages().empty());
    // No target was ever named, so the whole folder is searched for a stray export instead of one
    // path.
    for (const auto &entry : std::filesystem::directory_iterator(app.folder.path()))
        EXPECT_NE(entry.path().extension(), ".csv");
}

TEST(CustomerTableExport, selectedRowsAreWrittenInTheirOrderWithRunningNumbers)
{
    TestApp app;
    const auto first = app.addCustomer("甲");
    app.addOrder("甲", "1", 5, "2024-01-01");
    app.addOrder("甲", "2", 6, "2024-02-01");
    const auto second = app.addCustomer("乙");
    // The file follows this vector: 乙 comes first and gets number 1 although its id is the later
    // one. The numbers count lines and are not ids.
    const std::vector<std::int64_t> selected = {second, first};
    const auto file = app.folder.path() / "sel.csv";
    app.host.chooseNext(file);

    EXPECT_TRUE(runSelectedExport(app.state, app.host, selected));

    EXPECT_EQ(gbkFileText(file),
              std::string(kHeaderLine) + "1,,乙,,,,,-,,,,,,,,,,\r\n" + "2,,甲,,,,,-,,,2,,,6,2024-02-01,,,\r\n");
}

TEST(CustomerTableExport, selectedExportWithoutRowsAsksForNothing)
{
    TestApp app;

    EXPECT_FALSE(runSelectedExport(app.state, app.host, {}));

    EXPECT_EQ(app.host.messageTexts(), std::vector<std::string>{"最少选择一个记录才能操作！"});
    EXPECT_EQ(app.host.messages()[0].caption, "lumora提醒您：");
    EXPECT_TRUE(app.host.dialogRequests().empty());
}

TEST(CustomerTableExport, fileIsWrittenInGbkWithCrLf)
{
    TestApp app;
    app.addCustomer("张三", "", "", "", "第一行\n第二行");

    const auto file = exportCurrent(app);

    // Read raw, without gbkFileText, since the encoding is what is being checked here.
    const std::string bytes = FileIo::readAll(file).value();
    EXPECT_TRUE(bytes.starts_with(utf8ToGbk("编号,QQ号,淘宝账号,")));
    EXPECT_TRUE(bytes.ends_with("\r\n"));
    // The line feed inside the remark stays a bare one within the quotes; only the ends of the
    // table's lines are CR LF.
    EXPECT_NE(bytes.find(utf8ToGbk("\"第一行\n第二行\"")), std::string::npos);
}

// A file that cannot be written is said so, with the reason, and an existing file keeps its bytes.
TEST(CustomerTableExport, unwritableTargetShowsWhyAndKeepsTheOldFile)
{
    TestApp app;
    app.addCustomer("张三");
    // A plain file standing where the first case needs a folder, so the path below it cannot
    // exist.
    const auto blocker = app.folder.path() / "a-file";
    FileIo::writeAll(blocker, "x");
    const auto existing = app.folder.path() / "kept.csv";
    FileIo::writeAll(existing, "old bytes");
    std::filesystem::create_directory(app.folder.path() / "kept.csv.part"); // the temporary file cannot be made
    const auto folder = app.folder.path() / "folder.csv";
    std::filesystem::create_directory(folder);

    // The second message is about the directory kept.csv.part and not about kept.csv, which is a
    // regular file. In the third case the chosen target itself is the directory.
    const std::pair<std::filesystem::path, std::string> cases[] = {
        {blocker / "out.csv", "导出文档失败：文件夹不存在。"},
        {existing, "导出文档失败：目标是一个文件夹。"},
        {folder, "导出文档失败：目标是一个文件夹。"},
    };
    for (const auto &[target, message] : cases) {
        app.host.chooseNext(target);
        EXPECT_FALSE(runCurrentTableExport(app.state, app.host).written);
        EXPECT_EQ(app.host.messages().back().text, message) << target;
        EXPECT_EQ(app.host.messages().back().caption, "lumora提醒您：");
    }
    EXPECT_EQ(FileIo::readAll(existing), "old bytes");
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(app.host.messageTexts().size(), 3u);
}

// The export holds every listed customer's phone and address: a file nobody else could read stays so, a new
// one is the owner's alone, and a link the seller keeps (into a synced folder, say) stays a link.
TEST(CustomerTableExport, theFileKeepsItsModeANewOneIsPrivateAndALinkIsWrittenThrough)
{
    TestApp app;
    app.addCustomer("张三");
    const auto existing = app.folder.path() / "existing.csv";
    ASSERT_TRUE(FileIo::writeAll(existing, "old"));
    // 0640 differs from the 0600 a new export gets, so a file that was replaced without taking
    // over the old mode would be noticed.
    ASSERT_EQ(::chmod(existing.c_str(), 0640), 0);
    std::filesystem::create_directory(app.folder.path() / "synced");
    const auto linked = app.folder.path() / "synced" / "table.csv";
    ASSERT_TRUE(FileIo::writeAll(linked, "old"));
    ASSERT_EQ(::chmod(linked.c_str(), 0600), 0);
    std::filesystem::create_symlink(linked, app.folder.path() / "link.csv");

    const auto fresh = exportCurrent(app, "new.csv");
    exportCurrent(app, "existing.csv");
    exportCurrent(app, "link.csv");

    const std::string table = std::string(kHeaderLine) + "1,,张三,,,,,-,,,,,,,,,,\r\n";
    EXPECT_EQ(gbkFileText(fresh), table);
    EXPECT_EQ(modeOf(fresh), 0600u);
    EXPECT_EQ(gbkFileText(existing), table);
    EXPECT_EQ(modeOf(existing), 0640u);
    // Read through the real path: had the export replaced the link with a file of its own, this
    // one would still say "old".
    EXPECT_EQ(gbkFileText(linked), table);
    EXPECT_EQ(modeOf(linked), 0600u);
    EXPECT_TRUE(std::filesystem::is_symlink(app.folder.path() / "link.csv"));
    EXPECT_EQ(app.host.messageTexts(), std::vector<std::string>(3, "导出文档成功！"));
}

// A full disk met while the lines are written is said with its reason, and the file that was there keeps
// its bytes: nothing of a half-written export takes its place.
TEST(CustomerTableExport, aDiskThatFillsUpWhileWritingShowsWhyAndKeepsTheOldFile)
{
    TestApp app;
    {
        Transaction transaction(app.db());
        for (int i = 0; i < 200; ++i)
            app.addCustomer("客户" + std::to_string(i), "", "1390000" + std::to_string(1000 + i));
        ASSERT_TRUE(transaction.commit());
    }
    const auto file = app.folder.path() / "kept.csv";
    ASSERT_TRUE(FileIo::writeAll(file, "old bytes"));
    app.host.chooseNext(file);

    bool written = true;
    {
        // A line takes at least 37 bytes in GBK, so 200 customers need 7,400 bytes or more and the
        // limit is met partway through the lines. It is lifted at the end of the block, before the
        // checks run.
        const FileSizeLimit limit(2048);
        written = runCurrentTableExport(app.state, app.host).written;
    }

    EXPECT_FALSE(written);
    EXPECT_EQ(app.host.messageTexts(), std::vector<std::string>{"导出文档失败：文件超过了磁盘允许的大小。"});
    EXPECT_EQ(FileIo::readAll(file), "old bytes");
    EXPECT_FALSE(std::filesystem::exists(app.folder.path() / "kept.csv.part"));
}

// The newest order is the one SQLite puts first by trade time, then by id, also among equal, missing and
// numeric trade times; an order without an account belongs to nobody.
TEST(CustomerTableExport, eachCustomerGetsTheOrderItsTradeTimesPutFirst)
{
    TestApp app;
    app.addCustomer("同时");
    app.addOrder("同时", "A1", 1, "2024-01-01 10:00:00");
    app.addOrder("同时", "A2", 2, "2024-01-01 10:00:00"); // the same time: the later order wins
    app.addOrder("同时", "A0", 3, "2023-01-01");
    app.addCustomer("无时间");
    app.addOrder("无时间", "B1", 1);
    app.db().execute("UPDATE vexa_com SET addtime=NULL WHERE ddh='B1'");
    app.addOrder("无时间", "B2", 2); // '' after NULL
    // B3 has the highest id but no time. NULL sorts below the empty text, so B2 wins, and the id
    // decides only between equal times.
    app.addOrder("无时间", "B3", 3);
    app.db().execute("UPDATE vexa_com SET addtime=NULL WHERE ddh='B3'");
    app.addCustomer("数字");
    // Inserted by SQL to give the time as a number. As numbers the three rank 20240101, 9999.5,
    // 1999, so C1 is newest; as texts "9999.5" ranks first, so C2 is.
    app.db().execute("INSERT INTO vexa_com (ww, ddh, addtime) VALUES ('数字', 'C1', 20240101)");
    app.db().execute("INSERT INTO vexa_com (ww, ddh, addtime) VALUES ('数字', 'C2', 9999.5)");
    app.db().execute("INSERT INTO vexa_com (ww, ddh, addtime) VALUES ('数字', 'C3', '1999')"); // stored as 1999
    app.addCustomer("");
    app.addOrder("", "D1", 1, "2024-05-05");
    // D2 has the latest time of all, but a NULL account equals no customer's, not even the empty
    // one, whose line shows D1.
    app.db().execute("INSERT INTO vexa_com (ww, ddh, addtime) VALUES (NULL, 'D2', '2030-01-01')");
    app.addCustomer("没有订单");
    const ListFillResult fill = ListFill(app.state, app.host);
    const auto file = app.folder.path() / "newest.csv";

    // The ids come newest customer first, so the lines run from 没有订单, added last, back to 同时,
    // added first.
    ASSERT_TRUE(writeCustomerTable(app.db(), app.host, *fill.ids, file));

    // The file keeps a number as a number, newer than any text; the server's text column keeps the text
    // of the number, and "9999.5" comes after "20240101" (marked, as a text a spreadsheet reads as a number).
    const std::string numericTime =
        app.server ? "3,,数字,,,,,-,,,C2,,,,'9999.5,,,\r\n" : "3,,数字,,,,,-,,,C1,,,,20240101,,,\r\n";
    EXPECT_EQ(gbkFileText(file), std::string(kHeaderLine) + "1,,没有订单,,,,,-,,,,,,,,,,\r\n" +
                                     "2,,,,,,,-,,,D1,,,1,2024-05-05,,,\r\n" + numericTime +
                                     "4,,无时间,,,,,-,,,B2,,,2,,,,\r\n" +
                                     "5,,同时,,,,,-,,,A2,,,2,2024-01-01 10:00:00,,,\r\n");
}

// A customer's newest order is found through the index of its account, not by reading every order.
TEST(CustomerTableExport, aCustomersNewestOrderIsReadFromItsOwnOrders)
{
    SKIP_ON_SERVER("count of the steps SQLite's statements take");
    TestApp app;
    app.addCustomer("甲");
    app.addOrder("甲", "A1", 1, "2024-01-01 10:00:00");
    app.addOrder("甲", "A2", 2, "2024-02-01 10:00:00");
    {
        Transaction transaction(app.db());
        // 5,000 other accounts get four orders each, all later than those of 甲, so the newest
        // order of the whole table would be a wrong answer as well as a slow one.
        for (int i = 0; i < 20000; ++i)
            app.addOrder("别人" + std::to_string(i % 5000), "X" + std::to_string(i), 1, "2024-03-01 10:00:00");
        ASSERT_TRUE(transaction.commit());
    }
    const ListFillResult fill = ListFill(app.state, app.host);
    const auto file = app.folder.path() / "one.csv";
    std::int64_t exportWork = 0, scanWork = 0;

    {
        StatementWork work(app.db());
        EXPECT_TRUE(writeCustomerTable(app.db(), app.host, *fill.ids, file));
        exportWork = work.thousands();
    }
    {
        StatementWork work(app.db());
        // NOT INDEXED forces a read of the whole table, which gives the cost the export has to
        // stay far below. The result is checked so that both measurements answer the same
        // question.
        Statement scan(app.db(), "SELECT max(addtime) FROM vexa_com NOT INDEXED WHERE ww='甲'");
        ASSERT_EQ(scan.step(), Statement::Step::Row);
        EXPECT_EQ(scan.text(0), "2024-02-01 10:00:00");
        scanWork = work.thousands();
    }

    EXPECT_EQ(gbkFileText(file), std::string(kHeaderLine) + "1,,甲,,,,,-,,,A2,,,2,2024-02-01 10:00:00,,,\r\n");
    // Compared as a ratio on the same data, because a fixed number of steps would depend on the
    // SQLite version.
    EXPECT_LT(exportWork * 10, scanWork);
}
