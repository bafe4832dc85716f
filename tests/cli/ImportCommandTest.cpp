#include "store/FileIo.h"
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

ImportRun runCli(const std::filesystem::path &home, const std::string &arguments)
{
    const TempFolder scratch;
    const std::string command = std::string(KELVANE_CLI_PATH) + " --home " + quoted(home) + " " + arguments + " >" +
                                quoted(scratch.path() / "out") + " 2>" + quoted(scratch.path() / "err");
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

TEST(ImportCommand, newOrdersOfBlacklistedBuyersAreToldOnStandardError)
{
    TestApp app;
    app.addCustomer("o'brien", "", "", "true");
    app.db().close();
    const ImportRun orders = runCli(app.folder.path(), "import-orders " + fixture("orders.csv"));
    EXPECT_EQ(orders.exitCode, 0);
    EXPECT_EQ(orders.err, "本次导入的订单中有 1 笔属于黑名单客户（1 个）：o'brien，发货前请留意！\n");
}

TEST(ImportCommand, undoImportPutsTheDatabaseBackAsBeforeTheLastImport)
{
    TestApp app;
    app.addCustomer("甲");
    app.db().close();
    const auto home = app.folder.path();
    const ImportRun nothing = runCli(home, "undo-import");
    EXPECT_EQ(nothing.exitCode, 1);
    EXPECT_EQ(nothing.err, "没有可以撤销的导入：还没有自动保存的数据库快照。\n");

    runCli(home, "import-orders " + fixture("orders.csv"));
    EXPECT_EQ(runCli(home, "info").out, "客户：4\n订单：4\n");
    const ImportRun undo = runCli(home, "undo-import");
    EXPECT_EQ(undo.exitCode, 0);
    EXPECT_NE(undo.err.find("\n已撤销「导入订单报表」（"), std::string::npos) << undo.err;
    EXPECT_EQ(runCli(home, "info").out, "客户：1\n订单：0\n");
    // The undo kept the imported data as a snapshot of its own: undoing again brings it back.
    EXPECT_EQ(runCli(home, "undo-import").exitCode, 0);
    EXPECT_EQ(runCli(home, "info").out, "客户：4\n订单：4\n");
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
