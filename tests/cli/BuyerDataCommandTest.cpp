#include "store/disk/FileIo.h"
#include "support/CliRun.h"
#include "support/TestDatabase.h"
#include "text/GbkCodec.h"

#include <gtest/gtest.h>

namespace kelvane::test {
namespace {

TEST(BuyerDataCommand, exportCustomerWritesTheBuyersDataAndEraseCustomerDeletesIt)
{
    TestApp app;
    app.addCustomer("老客", "10001", "13900000001");
    app.addOrder("老客", "111", 58.5, "2024-01-02 10:00:00", "北京市朝阳区", "甲店");
    app.addCustomer("别人");
    const auto file = app.folder.path() / "buyer.csv";

    const CliRun exported = runCliArguments(app.folder.path(), {"export-customer", "老客", file.string()});
    EXPECT_EQ(exported.exitCode, 0) << exported.err;
    EXPECT_EQ(exported.err, "导出文档成功！\n");
    EXPECT_NE(gbkToUtf8(FileIo::readAll(file).value_or("")).find("\r\n1,10001,老客,,13900000001,"), std::string::npos);

    const CliRun erased = runCliArguments(app.folder.path(), {"erase-customer", "老客"});
    EXPECT_EQ(erased.exitCode, 0) << erased.err;
    EXPECT_NE(erased.err.find("确定要彻底删除客户「老客」吗？"), std::string::npos) << erased.err;
    EXPECT_NE(erased.err.find("（命令行自动回答：是）"), std::string::npos) << erased.err;
    EXPECT_NE(erased.err.find("已彻底删除客户「老客」和他的 1 笔订单。"), std::string::npos) << erased.err;
    EXPECT_EQ(app.count("main_vexa"), 1);
    EXPECT_EQ(app.count("vexa_com"), 0);

    const CliRun again = runCliArguments(app.folder.path(), {"erase-customer", "老客"});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_NE(again.err.find("没有找到客户「老客」的任何资料。"), std::string::npos) << again.err;
    const CliRun unknown = runCliArguments(app.folder.path(), {"export-customer", "老客", file.string()});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_EQ(unknown.err, "没有找到客户「老客」。\n");
}

TEST(BuyerDataCommand, anAccountAndAFileAreNeeded)
{
    TestApp app;
    for (const std::vector<std::string> &args :
         {std::vector<std::string>{"export-customer", "老客"}, std::vector<std::string>{"erase-customer"},
          std::vector<std::string>{"erase-customer", ""}, std::vector<std::string>{"erase-customer", "a", "b"}}) {
        const CliRun run = runCliArguments(app.folder.path(), args);
        EXPECT_EQ(run.exitCode, 2) << args.size();
        EXPECT_NE(run.err.find("export-customer ACCOUNT FILE | erase-customer ACCOUNT"), std::string::npos);
    }
}

} // namespace
} // namespace kelvane::test
