#include "store/RecordSet.h"
#include "store/disk/FileIo.h"
#include "support/CliRun.h"
#include "support/TestDatabase.h"
#include "text/GbkCodec.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kelvane;
using namespace kelvane::test;

namespace {

// The path comes back quoted for the shell, so it may only be joined into a command line for
// runCliCommand, not passed as a plain argument.
std::string fixture(const std::string &name)
{
    return shellQuoted(std::filesystem::path(KELVANE_TEST_DATA) / "import" / name);
}

} // namespace

TEST(ImportCommand, printsTheFinalStatusTextsOfEachImport)
{
    TestApp app;
    app.addCustomer("甲", "", "13900000001");
    app.db().close();
    const auto home = app.folder.path();

    // The order of the three runs matters: the item import counts items whose order is not in the
    // database among the skipped ones, so the orders have to be there first.
    const CliRun orders = runCliCommand(home, "import-orders " + fixture("orders.csv"));
    const CliRun items = runCliCommand(home, "import-items " + fixture("items.csv"));
    const CliRun qq = runCliCommand(home, "import-qq " + fixture("qq.txt"));

    EXPECT_EQ(orders.exitCode, 0);
    EXPECT_EQ(orders.out, "【客户基本信息】共成功导入：3个，失败：0个，跳过重复的：1个。 导入完成！\n"
                          "【客户详细订单】共成功导入：4个，失败：0个，跳过重复的：0个。 导入完成！\n");
    EXPECT_EQ(orders.err, "");
    EXPECT_EQ(items.exitCode, 0);
    EXPECT_EQ(items.out, "【宝贝属性】共成功导入：4个，失败：0个，不存在的订单及重复：2个。 导入完成！\n");
    EXPECT_EQ(qq.exitCode, 0);
    EXPECT_EQ(qq.out, "【QQ号】已成功导入：2个，失败：0个，不存在的手机及重复：5个。\n");
}

// A pipe, a device or a file beyond any real report is refused at once: no wait, no memory filled, exit 1
// with the reason. The timeout stops a program that waits all the same.
TEST(ImportCommand, aPipeADeviceOrAFileBeyondAnyReportExitsOneWithItsReason)
{
    TestApp app;
    app.addCustomer("留着");
    app.db().close();
    const auto pipe = app.folder.path() / "pipe.csv";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const auto huge = app.folder.path() / "huge.csv";
    ASSERT_TRUE(FileIo::writeAll(huge, utf8ToGbk("\"订单编号\",\"买家会员名\",\"买家支付宝账号\"\r\n")));
    std::filesystem::resize_file(huge, (std::uint64_t{2} << 30) + 1); // sparse
    const std::string notAFile = "所选的不是普通文件（而是文件夹、管道或设备），无法导入！\n";
    const std::pair<std::string, std::string> cases[] = {
        {"import-orders " + shellQuoted(pipe), notAFile},
        {"import-items /dev/zero", notAFile},
        {"import-qq /dev/urandom", notAFile},
        {"import-table " + shellQuoted(pipe), notAFile},
        {"import-orders " + shellQuoted(huge), "文件超过了 2 GB，不像是订单报表，无法导入！\n"},
    };
    for (const auto &[arguments, message] : cases) {
        const CliRun run = runCliCommand(app.folder.path(), arguments, "timeout 30 ");
        EXPECT_EQ(run.exitCode, 1) << arguments;
        EXPECT_EQ(run.out, "") << arguments;
        EXPECT_EQ(run.err, message) << arguments;
    }
    TestApp after;
    after.openDatabaseOf(app);
    EXPECT_EQ(after.count("main_vexa"), 1);
}

// A pipe or a device in the register's place is no register: the command says the database cannot be
// opened at once instead of waiting for the pipe's writer. The timeout stops a program that waits all the same.
TEST(ImportCommand, aPipeOrADeviceInTheRegistersPlaceFailsToOpenAtOnce)
{
    SKIP_ON_SERVER("the register's file");
    for (const bool device : {false, true}) {
        TempFolder folder;
        const auto file = folder.path() / "data" / "data.vorn";
        std::filesystem::create_directories(file.parent_path());
        if (device)
            std::filesystem::create_symlink("/dev/zero", file);
        else
            ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
        const CliRun run = runCliCommand(folder.path(), "info", "timeout 30 ");
        EXPECT_EQ(run.exitCode, 1) << device;
        EXPECT_EQ(run.out, "") << device;
        EXPECT_EQ(run.err, "数据库打开失败！\n") << device;
    }
}

TEST(ImportCommand, newOrdersOfBlacklistedBuyersAreToldOnStandardError)
{
    TestApp app;
    // The fourth argument puts the buyer on the blacklist, and the quote in the name also has to
    // survive the lookup. The warning goes to standard error, apart from the import's own counts.
    app.addCustomer("o'brien", "", "", "true");
    app.db().close();
    const CliRun orders = runCliCommand(app.folder.path(), "import-orders " + fixture("orders.csv"));
    EXPECT_EQ(orders.exitCode, 0);
    EXPECT_EQ(orders.err, "本次导入的订单中有 1 笔属于黑名单客户（1 个）：o'brien，发货前请留意！\n");
}

TEST(ImportCommand, undoImportPutsTheDatabaseBackAsBeforeTheLastImportAndRedoPutsTheImportBack)
{
    TestApp app;
    app.addCustomer("甲");
    app.db().close();
    const auto home = app.folder.path();
    const CliRun nothing = runCliCommand(home, "undo-import");
    EXPECT_EQ(nothing.exitCode, 1);
    const std::string onServer = testServer().empty() ? "" : "每个客服只能撤销自己的操作。";
    EXPECT_EQ(nothing.err, "没有可以撤销的操作：导入或批量修改之后才能撤销。" + onServer + "\n");

    runCliCommand(home, "import-orders " + fixture("orders.csv"));
    EXPECT_EQ(runCliCommand(home, "info").out, "客户：4\n订单：4\n");
    const CliRun undo = runCliCommand(home, "undo-import");
    EXPECT_EQ(undo.exitCode, 0);
    // The question, the answer the command gives it, and what was done.
    EXPECT_TRUE(undo.err.starts_with("确定要撤销「导入订单报表」（")) << undo.err;
    EXPECT_NE(undo.err.find("\n（命令行自动回答：是）\n已撤销「导入订单报表」（"), std::string::npos) << undo.err;
    EXPECT_EQ(runCliCommand(home, "info").out, "客户：1\n订单：0\n");
    // Nothing older to take back; the redo puts the import back, once.
    EXPECT_EQ(runCliCommand(home, "undo-import").exitCode, 1);
    const CliRun redo = runCliCommand(home, "redo");
    EXPECT_EQ(redo.exitCode, 0);
    EXPECT_TRUE(redo.err.starts_with("确定要重做「导入订单报表」（")) << redo.err;
    EXPECT_NE(redo.err.find("\n（命令行自动回答：是）\n已重做「导入订单报表」（"), std::string::npos) << redo.err;
    EXPECT_EQ(runCliCommand(home, "info").out, "客户：4\n订单：4\n");
    const CliRun again = runCliCommand(home, "redo");
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_EQ(again.err, "没有可以重做的操作：撤销之后才能重做；撤销之后又做了新的改动，就不能再重做了。" +
                             std::string(testServer().empty() ? "" : "每个客服只能重做自己撤销的操作。") + "\n");
    EXPECT_EQ(runCliCommand(home, "redo extra").exitCode, 2);
}

TEST(ImportCommand, refusalsAndUsageErrorsGiveTheirExitCodes)
{
    TestApp app;
    app.db().close();
    const auto home = app.folder.path();

    // An item report is a readable file of the wrong kind, which is refused with exit code 1;
    // leaving the file name out is a usage error with exit code 2.
    const CliRun wrongKind = runCliCommand(home, "import-orders " + fixture("items.csv"));
    const CliRun usage = runCliCommand(home, "import-items");

    EXPECT_EQ(wrongKind.exitCode, 1);
    EXPECT_EQ(wrongKind.out, "");
    EXPECT_EQ(wrongKind.err, "请打开订单报表进行导入！\n");
    EXPECT_EQ(usage.exitCode, 2);
}

TEST(ImportCommand, fullDiskStopsWithTheCauseAndExitOneAndALaterImportCompletes)
{
    SKIP_ON_SERVER("disk of this machine to fill");
    TestApp app;
    app.db().close();
    const auto home = app.folder.path();
    std::string report = "\"订单编号\",\"买家会员名\",\"买家支付宝账号\",\"联系手机\",\"收货人姓名\"\r\n";
    // 4000 rows of more than 30 bytes each are far beyond the limit of 64 × 512 = 32768 bytes set
    // below, so the import cannot finish under it. The report itself is written by this process,
    // which the limit does not touch.
    for (int i = 0; i < 4000; ++i)
        report +=
            "=\"" + std::to_string(700000 + i) + "\",\"顾客" + std::to_string(i) + "\",\"z@z\",\"139\",\"王\"\r\n";
    const auto file = home / "big.csv";
    ASSERT_TRUE(FileIo::writeAll(file, utf8ToGbk(report)));

    // No file may grow past 64 blocks of 512 bytes: a write beyond fails, as on a full disk (SQLite tells a
    // file too large from a full disk only as an I/O error).
    const CliRun full = runCliCommand(home, "import-orders " + shellQuoted(file), "trap '' XFSZ; ulimit -f 64; ");
    // The limit and the ignored XFSZ signal lived only in the shell of the first run. With the
    // signal ignored, a write that is too large returns an error the program can report, instead
    // of ending the process.
    const CliRun again = runCliCommand(home, "import-orders " + shellQuoted(file));
    const CliRun info = runCliCommand(home, "info");

    EXPECT_EQ(full.exitCode, 1);
    EXPECT_TRUE(full.err.starts_with("读写数据库文件时出错")) << full.err;
    EXPECT_NE(full.err.find("导入失败的客户.txt"), std::string::npos) << full.err;
    EXPECT_EQ(again.exitCode, 0) << again.err;
    // The total must be 4000 whether the stopped run kept some rows or none: rows already there
    // may not be added twice, and none may be missing.
    EXPECT_EQ(info.out, "客户：4000\n订单：4000\n");
    CustomerDatabase db;
    ASSERT_TRUE(db.open(app.state.paths.databaseFile()));
    auto check = db.openRecordSet("PRAGMA integrity_check");
    ASSERT_TRUE(check && check->next());
    EXPECT_EQ(check->text(1), "ok");
}

TEST(ImportCommand, infoListAndImportSayTheDatabaseIsBusyUnderAnotherProgramsLock)
{
    SKIP_ON_SERVER("SQLite's lock of the database file");
    TestApp app;
    app.addCustomer("甲");
    CustomerDatabase other;
    ASSERT_TRUE(other.open(app.state.paths.databaseFile()));
    // The transaction is left open on purpose: `other` lives until the end of the test, so the
    // lock is held during every command below, and even `info` and `list`, which only read, have
    // to report it.
    ASSERT_TRUE(other.execute("BEGIN EXCLUSIVE"));
    ASSERT_TRUE(other.execute("DELETE FROM main_vexa"));
    app.db().close();
    const auto home = app.folder.path();

    for (const std::string &command :
         std::vector<std::string>{"info", "list", "import-orders " + fixture("orders.csv")}) {
        const CliRun run = runCliCommand(home, command);

        EXPECT_EQ(run.exitCode, 1) << command;
        EXPECT_EQ(run.err, "数据库正被其他程序使用，请关闭其他程序后重试！\n") << command;
    }
}

namespace {

// Starts `kelvane-cli --home HOME import-orders FILE`, kills it without warning after `delay` and waits for
// it; true when it was still running when killed.
bool killImportAfter(const std::filesystem::path &home, const std::filesystem::path &file,
                     std::chrono::milliseconds delay)
{
    // Both texts are built before the fork, so the child only has to make plain system calls
    // before it becomes the program.
    const std::string homeText = FileIo::pathToUtf8(home);
    const std::string fileText = FileIo::pathToUtf8(file);
    const pid_t child = fork();
    if (child == 0) {
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        execl(KELVANE_CLI_PATH, KELVANE_CLI_PATH, "--home", homeText.c_str(), "import-orders", fileText.c_str(),
              static_cast<char *>(nullptr));
        // Reached only if execl fails. _exit ends the child without running the exit handlers or
        // flushing the buffers it inherited from the test process.
        _exit(127);
    }
    std::this_thread::sleep_for(delay);
    const bool running = kill(child, SIGKILL) == 0;
    int status = 0;
    waitpid(child, &status, 0);
    // kill also succeeds on a child that has ended but has not been waited for, so its result
    // alone does not prove the import was still running. Only a status that says "ended by a
    // signal" does.
    return running && WIFSIGNALED(status);
}

// Gives one text per row, its first four columns each followed by a bar; a one-column result such
// as `ok` becomes `ok||||`. A database that cannot be opened gives a single marker row, so a
// comparison fails with a readable text.
std::vector<std::string> tableText(const std::filesystem::path &database, const std::string &sql)
{
    CustomerDatabase db;
    std::vector<std::string> rows;
    if (!db.open(database))
        return {"(cannot open)"};
    auto records = db.openRecordSet(sql);
    while (records && records->next()) {
        std::string row;
        for (int column = 1; column <= 4; ++column)
            row += records->text(column) + "|";
        rows.push_back(row);
    }
    return rows;
}

} // namespace

TEST(ImportCommand, killedAtAnyMomentLeavesASoundFileAndAReimportReachesTheCleanState)
{
    SKIP_ON_SERVER("database file to leave half written");
    TempFolder reports;
    std::string report = "\"订单编号\",\"买家会员名\",\"买家支付宝账号\",\"联系手机\",\"收货人姓名\",\"收货地址\"\r\n";
    // 30000 orders share 20000 buyers: orders 800000 and 820000 both belong to 顾客0. A repeated
    // import therefore meets known buyers as well as known orders.
    for (int i = 0; i < 30000; ++i)
        report += "=\"" + std::to_string(800000 + i) + "\",\"顾客" + std::to_string(i % 20000) +
                  "\",\"z@z\",\"139\",\"王\",\"浙江省杭州市\"\r\n";
    const auto file = reports.path() / "big.csv";
    ASSERT_TRUE(FileIo::writeAll(file, utf8ToGbk(report)));
    TestApp clean;
    clean.db().close();
    ASSERT_EQ(runCliCommand(clean.folder.path(), "import-orders " + shellQuoted(file)).exitCode, 0);
    const auto cleanFile = clean.state.paths.databaseFile();
    // Sorted by buyer name and order number and without the row ids, so the comparison does not
    // depend on the order in which an interrupted and repeated import added the rows.
    const char *customers = "SELECT ww, zfb, tel, xm FROM main_vexa ORDER BY ww";
    const char *orders = "SELECT ddh, ww, dz, cz FROM vexa_com ORDER BY ddh";

    int killedWhileRunning = 0;
    for (const int delay : {30, 90, 200, 400, 700, 1100}) {
        SCOPED_TRACE(delay);
        TestApp app;
        app.db().close();
        killedWhileRunning += killImportAfter(app.folder.path(), file, std::chrono::milliseconds(delay)) ? 1 : 0;
        // Checked before the import runs again, so it judges the file as the kill left it, after
        // SQLite's own recovery on opening.
        EXPECT_EQ(tableText(app.state.paths.databaseFile(), "PRAGMA integrity_check").at(0), "ok||||");

        const CliRun again = runCliCommand(app.folder.path(), "import-orders " + shellQuoted(file));

        EXPECT_EQ(again.exitCode, 0) << again.err;
        EXPECT_EQ(tableText(app.state.paths.databaseFile(), customers), tableText(cleanFile, customers));
        EXPECT_EQ(tableText(app.state.paths.databaseFile(), orders), tableText(cleanFile, orders));
    }
    // If the import had always finished before its kill, the loop would have tested nothing; at
    // least one delay must have hit it at work.
    EXPECT_GT(killedWhileRunning, 0);
}

namespace {

// Starts `kelvane-cli --home HOME import-orders FILE` in a process of its own, its output dropped.
pid_t startImport(const std::filesystem::path &home, const std::filesystem::path &file)
{
    const std::string homeText = FileIo::pathToUtf8(home);
    const std::string fileText = FileIo::pathToUtf8(file);
    const pid_t child = fork();
    if (child == 0) {
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        execl(KELVANE_CLI_PATH, KELVANE_CLI_PATH, "--home", homeText.c_str(), "import-orders", fileText.c_str(),
              static_cast<char *>(nullptr));
        _exit(127);
    }
    // The caller has to end the child and wait for it.
    return child;
}

// True once the register's undo records hold a point: the import's first batch is committed.
bool pointCommitted(const std::filesystem::path &database)
{
    CustomerDatabase db;
    if (!db.open(database))
        return false;
    auto points = db.openRecordSet("SELECT count(*) FROM kelvane_undo_point");
    return points && points->next() && points->integer(1) > 0;
}

} // namespace

// The record of a change is committed with the change: whenever an import is killed, the undo brings back
// exactly the rows from before it, or finds nothing to undo when nothing was committed.
TEST(ImportCommand, anImportKilledAtAnyMomentIsUndoneToTheRowsBeforeIt)
{
    SKIP_ON_SERVER("database file to leave half written");
    TempFolder reports;
    std::string report = "\"订单编号\",\"买家会员名\",\"买家支付宝账号\",\"联系手机\",\"收货人姓名\"\r\n";
    for (int i = 0; i < 60000; ++i)
        report +=
            "=\"" + std::to_string(800000 + i) + "\",\"顾客" + std::to_string(i) + "\",\"z@z\",\"139\",\"王\"\r\n";
    const auto file = reports.path() / "big.csv";
    ASSERT_TRUE(FileIo::writeAll(file, utf8ToGbk(report)));
    const char *customers = "SELECT id, ww, tel, yn FROM main_vexa ORDER BY id";

    // Milliseconds after the first batch's commit; below zero: 60 ms after the start, before any commit.
    for (const int afterFirstCommit : {-1, 0, 40, 150, 400}) {
        SCOPED_TRACE(afterFirstCommit);
        TestApp app;
        app.addCustomer("甲", "", "13900000001", "true");
        app.db().close();
        const auto database = app.state.paths.databaseFile();
        const auto before = tableText(database, customers);

        const pid_t child = startImport(app.folder.path(), file);
        if (afterFirstCommit < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
        } else {
            int status = 0;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
            while (!pointCommitted(database) && waitpid(child, &status, WNOHANG) == 0 &&
                   std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            std::this_thread::sleep_for(std::chrono::milliseconds(afterFirstCommit));
        }
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);

        const CliRun undo = runCliCommand(app.folder.path(), "undo-import");

        if (afterFirstCommit >= 0) {
            EXPECT_EQ(undo.exitCode, 0) << undo.err;
        } else if (undo.exitCode != 0) {
            EXPECT_EQ(undo.err, "没有可以撤销的操作：导入或批量修改之后才能撤销。\n");
        }
        EXPECT_EQ(tableText(database, customers), before);
        EXPECT_EQ(runCliCommand(app.folder.path(), "info").out, "客户：1\n订单：0\n");
        EXPECT_EQ(tableText(database, "PRAGMA integrity_check").at(0), "ok||||");
    }
}
