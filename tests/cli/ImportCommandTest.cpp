#include "store/FileIo.h"
#include "store/GbkCodec.h"
#include "store/RecordSet.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/wait.h>

using namespace kelvane;
using namespace kelvane::test;

namespace {

struct ImportRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

std::string quoted(const std::filesystem::path &path)
{
    return "'" + FileIo::pathToUtf8(path) + "'";
}

// `shellPrefix` runs before the program in the same shell, e.g. to set a limit it inherits.
ImportRun runCli(const std::filesystem::path &home, const std::string &arguments, const std::string &shellPrefix = {})
{
    const TempFolder scratch;
    const std::string command = shellPrefix + std::string(KELVANE_CLI_PATH) + " --home " + quoted(home) + " " +
                                arguments + " >" + quoted(scratch.path() / "out") + " 2>" +
                                quoted(scratch.path() / "err");
    const int status = std::system(command.c_str());
    ImportRun run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = FileIo::readAll(scratch.path() / "out").value_or("");
    run.err = FileIo::readAll(scratch.path() / "err").value_or("");
    return run;
}

std::string fixture(const std::string &name)
{
    return quoted(std::filesystem::path(KELVANE_TEST_DATA) / "import" / name);
}

} // namespace

TEST(ImportCommand, printsTheFinalStatusTextsOfEachImport)
{
    TestApp app;
    app.addCustomer("甲", "", "13900000001");
    app.db().close();
    const auto home = app.folder.path();

    const ImportRun orders = runCli(home, "import-orders " + fixture("orders.csv"));
    const ImportRun items = runCli(home, "import-items " + fixture("items.csv"));
    const ImportRun qq = runCli(home, "import-qq " + fixture("qq.txt"));

    EXPECT_EQ(orders.exitCode, 0);
    EXPECT_EQ(orders.out, "【客户基本信息】共成功导入：3个，失败：0个，跳过重复的：1个。 导入完成！\n"
                          "【客户详细订单】共成功导入：4个，失败：0个，跳过重复的：0个。 导入完成！\n");
    EXPECT_EQ(orders.err, "");
    EXPECT_EQ(items.exitCode, 0);
    EXPECT_EQ(items.out, "【宝贝属性】共成功导入：4个，失败：0个，不存在的订单及重复：2个。 导入完成！\n");
    EXPECT_EQ(qq.exitCode, 0);
    EXPECT_EQ(qq.out, "【QQ号】已成功导入：2个，失败：0个，不存在的手机及重复：5个。\n");
}

TEST(ImportCommand, refusalsAndUsageErrorsGiveTheirExitCodes)
{
    TestApp app;
    app.db().close();
    const auto home = app.folder.path();

    const ImportRun wrongKind = runCli(home, "import-orders " + fixture("items.csv"));
    const ImportRun usage = runCli(home, "import-items");

    EXPECT_EQ(wrongKind.exitCode, 1);
    EXPECT_EQ(wrongKind.out, "");
    EXPECT_EQ(wrongKind.err, "请打开订单报表进行导入！\n");
    EXPECT_EQ(usage.exitCode, 2);
}

TEST(ImportCommand, fullDiskStopsWithTheCauseAndExitOneAndALaterImportCompletes)
{
    TestApp app;
    app.db().close();
    const auto home = app.folder.path();
    std::string report = "\"订单编号\",\"买家会员名\",\"买家支付宝账号\",\"联系手机\",\"收货人姓名\"\r\n";
    for (int i = 0; i < 4000; ++i)
        report +=
            "=\"" + std::to_string(700000 + i) + "\",\"顾客" + std::to_string(i) + "\",\"z@z\",\"139\",\"王\"\r\n";
    const auto file = home / "big.csv";
    ASSERT_TRUE(FileIo::writeAll(file, utf8ToGbk(report)));

    // No file may grow past 64 blocks of 512 bytes: a write beyond fails, as on a full disk (SQLite tells a
    // file too large from a full disk only as an I/O error).
    const ImportRun full = runCli(home, "import-orders " + quoted(file), "trap '' XFSZ; ulimit -f 64; ");
    const ImportRun again = runCli(home, "import-orders " + quoted(file));
    const ImportRun info = runCli(home, "info");

    EXPECT_EQ(full.exitCode, 1);
    EXPECT_TRUE(full.err.starts_with("读写数据库文件时出错")) << full.err;
    EXPECT_NE(full.err.find("导入失败的客户.txt"), std::string::npos) << full.err;
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(info.out, "客户：4000\n订单：4000\n");
    CustomerDatabase db;
    ASSERT_TRUE(db.open(app.state.paths.databaseFile()));
    auto check = db.openRecordSet("PRAGMA integrity_check");
    ASSERT_TRUE(check && check->next());
    EXPECT_EQ(check->text(1), "ok");
}

TEST(ImportCommand, infoListAndImportSayTheDatabaseIsBusyUnderAnotherProgramsLock)
{
    TestApp app;
    app.addCustomer("甲");
    CustomerDatabase other;
    ASSERT_TRUE(other.open(app.state.paths.databaseFile()));
    ASSERT_TRUE(other.execute("BEGIN EXCLUSIVE"));
    ASSERT_TRUE(other.execute("DELETE FROM main_vexa"));
    app.db().close();
    const auto home = app.folder.path();

    for (const std::string &command :
         std::vector<std::string>{"info", "list", "import-orders " + fixture("orders.csv")}) {
        const ImportRun run = runCli(home, command);

        EXPECT_EQ(run.exitCode, 1) << command;
        EXPECT_EQ(run.err, "数据库正被其他程序使用，请关闭其他程序后重试！\n") << command;
    }
}
