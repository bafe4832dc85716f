/*
 * Checks the export of a single buyer: the row and orders written as CSV, the refusal for a buyer
 * who is not found, and the file name offered in the dialog. The first two tests hand
 * writeBuyerData a path directly; the last goes through runBuyerDataExport and reads the recorded
 * dialog request. A Buyer names its customer by account, or by id when the account is empty, and
 * both ways are used here.
 */
#include "export/BuyerDataExport.h"

#include "ExportTestSupport.h"
#include "import/RunImport.h"
#include "store/Statement.h"
#include "support/FileMode.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

namespace kelvane::test {
namespace {

TEST(BuyerDataExport, writesTheBuyersRowWithEveryOrderNewestFirstForTheOwnerAlone)
{
    TestApp app;
    app.addCustomer("老客", "10001", "13900000001", "true", "常客");
    app.addOrder("老客", "111", 58.5, "2024-01-02 10:00:00", "北京市朝阳区", "甲店");
    app.addOrder("老客", "222", 999, "2024-05-06 08:00:00", "上海市浦东新区", "乙店");
    // The other buyer's order is the latest of the three, so it would lead the file if the orders
    // were not limited to the account.
    app.addCustomer("别人", "20002", "13900000002");
    app.addOrder("别人", "333", 10, "2024-05-07 08:00:00", "别人的地址", "甲店");
    const auto file = app.folder.path() / "buyer.csv";

    ASSERT_TRUE(writeBuyerData(app.db(), app.host, Buyer{"老客", 0}, file));

    // The customer columns repeat on each order's line and the first column counts lines; order
    // 222 of May precedes 111 of January.
    EXPECT_EQ(gbkFileText(file), std::string(kHeaderLine) +
                                     "1,10001,老客,,13900000001,,,是,常客,乙店,222,上海市浦东新区,,999,"
                                     "2024-05-06 08:00:00,,,\r\n"
                                     "2,10001,老客,,13900000001,,,是,常客,甲店,111,北京市朝阳区,,58.5,"
                                     "2024-01-02 10:00:00,,,\r\n");
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_EQ(app.host.messages().back().text, "导出文档成功！");

    // The file reads back as a customer table: the buyer and both orders.
    TestApp other;
    other.host.chooseNext(file);
    runImport(other.state, other.host, ImportKind::CustomerTable);
    // Both lines carry the same account, so the import must merge them into one customer.
    EXPECT_EQ(other.count("main_vexa"), 1);
    EXPECT_EQ(other.count("vexa_com"), 2);
}

TEST(BuyerDataExport, aBuyerWithoutOrdersHasOneLineAndAnUnknownOneNoFile)
{
    TestApp app;
    const std::int64_t nameless = app.addCustomer("", "555", "13900000005");
    app.addOrder("", "444", 1); // an order without an account belongs to nobody
    const auto file = app.folder.path() / "buyer.csv";
    ASSERT_TRUE(writeBuyerData(app.db(), app.host, Buyer{{}, nameless}, file));
    EXPECT_EQ(gbkFileText(file), std::string(kHeaderLine) + "1,555,,,13900000005,,,-,,,,,,,,,,\r\n");

    const auto none = app.folder.path() / "none.csv";
    EXPECT_FALSE(writeBuyerData(app.db(), app.host, Buyer{"nobody", 0}, none));
    EXPECT_EQ(app.host.messageTexts().back(), "没有找到客户「nobody」。");
    EXPECT_FALSE(std::filesystem::exists(none));
}

// The account comes from the marketplace's reports: the name the dialog offers never leaves its folder.
TEST(BuyerDataExport, theOfferedFileNameHoldsNoPathOfTheAccount)
{
    // Separators, reserved characters and the tab each become one underscore, while dots inside
    // the name stay. Dots and spaces at the end are dropped, so ".." leaves nothing after the
    // prefix.
    const std::pair<std::string, std::string> cases[] = {
        {"小明0101", "客户资料_小明0101.csv"},
        {"..\\..\\Windows\\x", "客户资料_.._.._Windows_x.csv"},
        {"a/b:c*d?e\"f<g>h|i\tj", "客户资料_a_b_c_d_e_f_g_h_i_j.csv"},
        {"..", "客户资料_.csv"},
        {"tail. ", "客户资料_tail.csv"},
    };
    for (const auto &[account, name] : cases)
        EXPECT_EQ(buyerDataFileName(Buyer{account, 0}), name) << account;
    EXPECT_EQ(buyerDataFileName(Buyer{{}, 12}), "客户资料_编号 12.csv");

    TestApp app;
    app.addCustomer("../x");
    runBuyerDataExport(app.state, app.host, Buyer{"../x", 0});
    ASSERT_EQ(app.host.dialogRequests().size(), 1u);
    EXPECT_EQ(app.host.dialogRequests()[0].initialName, "客户资料_.._x.csv");
    EXPECT_EQ(app.host.dialogRequests()[0].title, "导出该客户的资料");
}

} // namespace
} // namespace kelvane::test
