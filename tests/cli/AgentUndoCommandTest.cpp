// `undo-import` with colleagues on a shared register: the command line takes back the login's own last
// change alone, as the window does, and says why it cannot while the register cannot tell whose each
// change is.
#include "import/OrderReportImport.h"
#include "store/disk/FileIo.h"
#include "support/AgentLogin.h"
#include "support/CliRun.h"
#include "text/GbkCodec.h"

#include <gtest/gtest.h>

using namespace kelvane;
using namespace kelvane::test;

namespace {

// An order report of `rows` new buyers, 顾客<first> on.
std::filesystem::path report(const TempFolder &folder, int first, int rows)
{
    std::string text = "\"订单编号\",\"买家会员名\",\"买家支付宝账号\",\"联系手机\",\"收货人姓名\"\r\n";
    for (int i = first; i < first + rows; ++i)
        text += "=\"" + std::to_string(900000 + i) + "\",\"顾客" + std::to_string(i) + "\",\"z@z\",\"139\",\"王\"\r\n";
    const auto file = folder.path() / ("orders" + std::to_string(first) + ".csv");
    FileIo::writeAll(file, utf8ToGbk(text));
    return file;
}

} // namespace

TEST(AgentUndoCommand, undoImportTakesBackTheLoginsOwnChangeAloneOnceTheRegisterTellsWhose)
{
    SKIP_WITHOUT_SERVER();
    TestApp owner;
    // As a register set up by the program before its undo records named their login.
    owner.server->makeEarlierUndoLayout(false);
    AgentLogin login(owner);
    owner.server->run("GRANT DELETE ON main_vexa, vexa_com TO " + login.group());
    const std::string database = "--database " + shellQuoted(login.connect().state.databaseServer) + " ";
    const TempFolder home;
    auto asAgent = [&](const std::string &arguments) { return runCliCommand(home.path(), database + arguments); };

    EXPECT_EQ(asAgent("import-orders " + shellQuoted(report(home, 0, 2))).exitCode, 0);
    const CliRun refused = asAgent("undo-import");
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err, "撤销记录还不能区分各个客服的操作：要先由数据库的所有者用本程序连接一次，"
                           "之后每个客服才能撤销自己的操作。\n");
    EXPECT_EQ(owner.count("main_vexa"), 2);

    // The owner connects: from then on the agent takes back its own change, and the owner's newer one stays.
    owner.state.database.close();
    ASSERT_TRUE(openDatabaseAtStart(owner.state, owner.host));
    EXPECT_EQ(asAgent("import-orders " + shellQuoted(report(home, 10, 3))).exitCode, 0);
    ASSERT_EQ(importOrderReport(owner.state, owner.host, report(home, 20, 4)).result, ImportOutcome::Result::Finished);
    const CliRun undo = asAgent("undo-import");
    EXPECT_EQ(undo.exitCode, 0) << undo.err;
    EXPECT_NE(undo.err.find("\n（命令行自动回答：是）\n已撤销「导入订单报表」（"), std::string::npos) << undo.err;
    EXPECT_EQ(owner.count("main_vexa"), 2 + 4);
    EXPECT_EQ(asAgent("info").out, "客户：6\n订单：6\n");
}
