// kelvane-cli export, import-table and template.
#include "store/disk/FileIo.h"
#include "support/CliRun.h"
#include "support/TestDatabase.h"
#include "text/GbkCodec.h"

#include <gtest/gtest.h>

using namespace kelvane;
using namespace kelvane::test;

namespace {

// The 18 columns of the customer table, nine for the customer and nine for an order. Export writes
// this line, and the customer template begins with it.
const std::string kHeader = "编号,QQ号,淘宝账号,支付宝,手机,姓名,微信,是否黑名单,备注,购买店铺,订单编号,收货地址,"
                            "所在城市,金额,交易时间,商品属性,默认物流,快递单号\r\n";

} // namespace

TEST(TableCommands, exportWritesTheListTheOptionsShow)
{
    TestApp app;
    app.addCustomer("张三", "", "13900000001");
    app.addCustomer("李四", "", "13800000002", "true");
    app.addCustomer("张五", "", "13700000003");
    app.addOrder("张三", "D1", 12.5, "2024-01-01");
    app.db().close();
    const auto file = app.folder.path() / "out.csv";

    // The keyword leaves out 李四, and the ascending sort by account puts 张三 first, where the
    // default order would start with 张五, the newest.
    const CliRun run = runCliCommand(app.folder.path(),
                                     "export " + shellQuoted(file) + " --field 淘宝账号 --keyword 张 --sort 3 --asc");

    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "导出文档成功！\n");
    // The first column holds the position in the exported list, not the customer's id: 张五 was
    // added third but is written as 2. A customer without orders gets empty order cells.
    EXPECT_EQ(gbkToUtf8(FileIo::readAll(file).value_or("")),
              kHeader + "1,,张三,,13900000001,,,-,,,D1,,,12.5,2024-01-01,,,\r\n" +
                  "2,,张五,,13700000003,,,-,,,,,,,,,,\r\n");
}

TEST(TableCommands, importTablePrintsTheCustomerAndOrderTexts)
{
    TestApp app;
    app.db().close();
    const auto file = app.folder.path() / "in.csv";
    // The second row ends after the remark. The missing order columns count as empty, so the file
    // brings two customers but one order.
    FileIo::writeAll(file, utf8ToGbk(kHeader + "1,,甲,,,,,-,,店,D1,,,5,,,,\r\n2,,乙,,,,,-,\r\n"));

    const CliRun first = runCliCommand(app.folder.path(), "import-table " + shellQuoted(file));
    // Importing the same file again finds the accounts and the order number already there, so the
    // additions of the first run turn into updates.
    const CliRun second = runCliCommand(app.folder.path(), "import-table " + shellQuoted(file));

    EXPECT_EQ(first.exitCode, 0);
    EXPECT_EQ(first.out, "【客户信息】添加成功：2个，失败：0个。更新成功：0个，失败：0个。\n"
                         "【订单信息】添加成功：1个，失败：0个。更新成功：0个，失败：0个。\n");
    EXPECT_EQ(second.out, "【客户信息】添加成功：0个，失败：0个。更新成功：2个，失败：0个。\n"
                          "【订单信息】添加成功：0个，失败：0个。更新成功：1个，失败：0个。\n");
}

TEST(TableCommands, templateWritesTheFileIntoTheFolder)
{
    TestApp app;
    app.db().close();
    const auto folder = app.folder.path() / "模板";
    std::filesystem::create_directory(folder);

    const CliRun customer = runCliCommand(app.folder.path(), "template customer " + shellQuoted(folder));
    const CliRun qq = runCliCommand(app.folder.path(), "template qq " + shellQuoted(folder));

    EXPECT_EQ(customer.exitCode, 0);
    EXPECT_EQ(qq.exitCode, 0);
    EXPECT_TRUE(
        FileIo::readAll(folder / FileIo::pathFromUtf8("导入客户表的模板.csv"))->starts_with(utf8ToGbk(kHeader)));
    // The QQ template has no line ending after its last line.
    EXPECT_EQ(FileIo::readAll(folder / FileIo::pathFromUtf8("导入QQ号的模板.txt")),
              utf8ToGbk("手机号----QQ号\r\n13900000000----123456\r\n13800000000----12345678"));
}

TEST(TableCommands, failuresAndUsageErrorsGiveTheirExitCodes)
{
    TestApp app;
    app.addCustomer("甲");
    app.db().close();
    const auto home = app.folder.path();
    // A regular file used where a folder is needed makes export and template fail, and its single
    // "x" is no customer table for import-table. These are failures of the work, exit code 1; the
    // cases with 2 are refused for their arguments.
    const auto blocker = home / "a-file";
    FileIo::writeAll(blocker, "x");

    const std::pair<std::string, int> cases[] = {
        {"export " + shellQuoted(blocker / "out.csv"), 1},
        {"template qq " + shellQuoted(blocker), 1},
        {"import-table " + shellQuoted(blocker), 1},
        {"export", 2},
        {"export " + shellQuoted(home / "x.csv") + " --view grey", 2},
        {"template", 2},
        {"template orders " + shellQuoted(home), 2},
        {"import-table", 2},
    };
    for (const auto &[arguments, exitCode] : cases) {
        EXPECT_EQ(runCliCommand(home, arguments).exitCode, exitCode) << arguments;
    }
    EXPECT_EQ(runCliCommand(home, "export " + shellQuoted(blocker / "out.csv")).err, "导出文档失败：文件夹不存在。\n");
    // The unknown view is refused before anything is written, so a usage error leaves no export
    // file behind.
    EXPECT_FALSE(std::filesystem::exists(home / "x.csv"));
}
