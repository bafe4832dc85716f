/*
 * Checks that erasing one buyer removes their values from the customers, the orders and the undo
 * records, while changes recorded for other customers can still be undone. A typical test fills a
 * fresh TestApp, runs real commands so that undo points exist, and then calls eraseCustomer.
 * valuesLeft searches the storage for the buyer's values, and rowsText gives a readable copy of
 * both tables to compare. The host plays the user: files and answers are queued before a command,
 * and its messages are read afterwards.
 */
#include "customers/BuyerErasure.h"

#include "customers/BulkCommands.h"
#include "customers/UndoHistory.h"
#include "import/RunImport.h"
#include "store/Statement.h"
#include "store/TablePrivileges.h"
#include "store/disk/FileIo.h"
#include "support/TestDatabase.h"
#include "text/GbkCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace kelvane::test {
namespace {

// The buyer who asks to be erased, with values found nowhere else; the phone is changed once, so the
// records hold an earlier one too.
const std::string kAccount = "zq9xbuyer";
const std::string kAlipay = "zq9x@alipay.example";
const std::string kFirstPhone = "19987654321";
const std::string kPhone = "19911112222";
const std::string kName = "冼默然";
const std::string kAddress = "甘肃省嘉峪关市雄关区测试路88号";
// Copies the strings above at start-up, so it has to stay below them: constants of one source file
// are initialised from top to bottom.
const std::vector<std::string> kBuyersValues = {kAccount, kAlipay, kFirstPhone, kPhone, kName, kAddress};

// Takes UTF-8 and stores GBK. The buyer's values in an import file do not disturb the search for
// leftovers, because valuesIn is given the database file and not this one.
std::filesystem::path writeFile(TestApp &app, const std::string &name, const std::string &utf8)
{
    const auto file = app.folder.path() / name;
    FileIo::writeAll(file, utf8ToGbk(utf8));
    return file;
}

// The import gets its file from the host, so the choice is queued before runImport starts.
ImportOutcome import(TestApp &app, ImportKind kind, const std::filesystem::path &file)
{
    app.host.chooseNext(file);
    return runImport(app.state, app.host, kind);
}

// Gives 0 when no customer has the account, which lets a test compare with 0 to see that the
// customer is gone.
std::int64_t idOf(TestApp &app, const std::string &ww)
{
    Statement query(app.db(), "SELECT id FROM main_vexa WHERE ww=?");
    return query.bind({ww}) && query.step() == Statement::Step::Row ? query.integer(0) : 0;
}

// One line per row with "|" after each column, customers first and then orders: a customer without
// flag and remark reads "zq9xbuyer|19911112222|||", an order "900000|zq9xbuyer|". The order by id
// keeps two copies comparable.
std::string rowsText(TestApp &app)
{
    std::string text;
    for (const char *sql :
         {"SELECT ww, tel, yn, bs FROM main_vexa ORDER BY id", "SELECT ddh, ww FROM vexa_com ORDER BY id"}) {
        Statement query(app.db(), sql);
        while (query.step() == Statement::Step::Row) {
            for (int column = 0; column < query.columnCount(); ++column)
                text += query.text(column) + "|";
            text += "\n";
        }
    }
    return text;
}

// Three changes hold the buyer beside other customers: an order report import that added them, a customer
// table that changed their phone, and "黑白名单" over them.
void recordTheBuyer(TestApp &app)
{
    // Five customers with one order each, 800001 to 800005, and the buyer with 900001 and 900002,
    // which makes six customers and seven orders. The buyer starts with kFirstPhone here.
    std::string report = "\"订单编号\",\"买家会员名\",\"买家支付宝账号\",\"总金额\",\"收货人姓名\",\"收货地址\","
                         "\"联系手机\",\"订单付款时间\",\"店铺名称\"\r\n";
    for (int i = 1; i <= 5; ++i)
        report += "=\"80000" + std::to_string(i) + "\",\"顾客" + std::to_string(i) + "\",\"k" + std::to_string(i) +
                  "@qq.com\",\"10.00\",\"王" + std::to_string(i) + "\",\"浙江省杭州市\",\"1390000000" +
                  std::to_string(i) + "\",\"2024-03-05 09:00:00\",\"星辰小铺\"\r\n";
    report += "=\"900001\",\"" + kAccount + "\",\"" + kAlipay + "\",\"20.00\",\"" + kName + "\",\"" + kAddress +
              "\",\"" + kFirstPhone + "\",\"2024-03-06 09:00:00\",\"星辰小铺\"\r\n";
    report += "=\"900002\",\"" + kAccount + "\",\"" + kAlipay + "\",\"30.00\",\"" + kName + "\",\"" + kAddress +
              "\",\"" + kFirstPhone + "\",\"2024-03-07 09:00:00\",\"星辰小铺\"\r\n";
    ASSERT_EQ(import(app, ImportKind::OrderReport, writeFile(app, "orders.csv", report)).result,
              ImportOutcome::Result::Finished);
    // Row 1 gives 顾客1 a remark and row 2 replaces the buyer's kFirstPhone with kPhone, so this one
    // change holds both customers and the earlier phone is kept for undoing it.
    const std::string table = "编号,QQ号,淘宝账号,支付宝,手机,姓名,微信,是否黑名单,备注,购买店铺,订单编号,收货地址,"
                              "所在城市,金额,交易时间,商品属性,默认物流,快递单号\r\n"
                              "1,,顾客1,k1@qq.com,13900000001,王1,,-,回头客,,,,,,,,,\r\n"
                              "2,," +
                              kAccount + "," + kAlipay + "," + kPhone + "," + kName + ",,-,,,,,,,,,,\r\n";
    ASSERT_EQ(import(app, ImportKind::CustomerTable, writeFile(app, "table.csv", table)).result,
              ImportOutcome::Result::Finished);
    ASSERT_TRUE(invertBlacklist(app.state, app.host, {idOf(app, "顾客2"), idOf(app, kAccount)}));
    // One point for each of the three commands. A missing one would make the later undo take back
    // a different change from the one the test reads.
    ASSERT_EQ(listUndoPoints(app.db()).size(), 3u);
}

// Which of the buyer's values a file still holds, anywhere in its bytes.
std::vector<std::string> valuesIn(const std::filesystem::path &file)
{
    // An unreadable file becomes an empty string, in which nothing is found. The expectation below
    // keeps that from passing as a complete erasure.
    const std::string bytes = FileIo::readAll(file).value_or("");
    EXPECT_FALSE(bytes.empty()) << file;
    std::vector<std::string> found;
    for (const std::string &value : kBuyersValues) {
        // A plain byte search, so a value left behind in an unused part of the file counts as much
        // as one in a live row.
        if (bytes.find(value) != std::string::npos)
            found.push_back(value);
    }
    return found;
}

// Which of the buyer's values a row of the server's tables still holds.
std::vector<std::string> valuesOnServer(TestApp &app)
{
    std::vector<std::string> found;
    for (const std::string &value : kBuyersValues) {
        // Casting the whole row to text searches every column at once, without naming them. The
        // placeholder ?1 is repeated, so one bound value serves all four counts, and a sum above 0
        // means that at least one table still holds it.
        Statement query(app.db(), "SELECT (SELECT count(*) FROM main_vexa t WHERE strpos(t::text, ?1) > 0) + "
                                  "(SELECT count(*) FROM vexa_com t WHERE strpos(t::text, ?1) > 0) + "
                                  "(SELECT count(*) FROM kelvane_undo_customer t WHERE strpos(t::text, ?1) > 0) + "
                                  "(SELECT count(*) FROM kelvane_undo_order t WHERE strpos(t::text, ?1) > 0)");
        EXPECT_TRUE(query.bind({value}) && query.step() == Statement::Step::Row);
        if (query.integer(0) > 0)
            found.push_back(value);
    }
    return found;
}

// Looks where the data really is: in the tables when the app runs against a server, otherwise in
// the bytes of the local database file.
std::vector<std::string> valuesLeft(TestApp &app)
{
    if (app.server)
        return valuesOnServer(app);
    // The undo records are in the same file.
    return valuesIn(app.state.paths.databaseFile());
}

TEST(BuyerErasure, noByteOfTheBuyerIsLeftAndEveryOtherChangeCanStillBeTakenBack)
{
    TestApp app;
    // The buyer's row is stored after 300 others, with phones from 13700001000 to 13700001299 that
    // share nothing with the buyer's.
    for (int i = 0; i < 300; ++i)
        app.addCustomer("其他" + std::to_string(i), "", "1370000" + std::to_string(1000 + i));
    recordTheBuyer(app);
    // The undo records hold the phone the buyer had before too; the customer's row holds the new one.
    const std::vector<std::string> held = valuesLeft(app);
    // Proves that the search can find an old value before the erasure. Without this, an empty
    // result afterwards would say nothing.
    ASSERT_NE(std::find(held.begin(), held.end(), kFirstPhone), held.end());
    const std::string before = rowsText(app);

    ASSERT_TRUE(eraseCustomer(app.state, app.host, Buyer{kAccount, 0}));

    EXPECT_EQ(valuesLeft(app), std::vector<std::string>{});
    const auto messages = app.host.messages();
    ASSERT_GE(messages.size(), 2u);
    // The erasure shows the question and then the result, so the question is the last message but
    // one.
    const ShownMessage &question = messages[messages.size() - 2];
    EXPECT_EQ(question.text, eraseQuestionText(Buyer{kAccount, 0}, 1, 2));
    EXPECT_NE(question.text.find("不能撤销"), std::string::npos);
    EXPECT_NE(question.text.find("备份中仍然保留着该客户的资料"), std::string::npos);
    // The second button is preselected, so a bare Enter does not pick the first.
    EXPECT_TRUE(question.style & MessageStyle::DefaultButton2);
    // rfind with position 0 matches only at the start of the text. The count that follows in the
    // message is left open here.
    EXPECT_EQ(messages.back().text.rfind("已彻底删除客户「zq9xbuyer」和他的 2 笔订单，以及撤销记录中保存的他的 ", 0),
              0u)
        << messages.back().text;
    EXPECT_EQ(idOf(app, kAccount), 0);
    EXPECT_EQ(app.count("vexa_com"), 5);
    EXPECT_EQ(listUndoPoints(app.db()).size(), 3u); // every point still holds another customer's change

    // The newest change is taken back for everyone else, without a conflict.
    ASSERT_TRUE(undoLastChange(app.state, app.host)) << app.host.messageTexts().back();
    // The newest change was the blacklist inversion, so undoing it has to bring 顾客2 back to NULL
    // and not merely to "false".
    Statement flag(app.db(), "SELECT yn FROM main_vexa WHERE ww='顾客2'");
    ASSERT_EQ(flag.step(), Statement::Step::Row);
    EXPECT_TRUE(flag.isNull(0)); // as the import added them
    EXPECT_EQ(valuesLeft(app), std::vector<std::string>{});
    EXPECT_NE(before, rowsText(app));
}

// Each kind of change, recorded over the buyer and another customer and then the buyer erased, is taken
// back for the other one as it would have been without the buyer.
struct RecordedChangeCase {
    // The name goes into the failure messages. The change has to record exactly one undo point, as
    // the test that runs it asserts.
    const char *name;
    std::function<void(TestApp &)> change;
};

// The cases start from a database that holds 乙 and the buyer, and each records one change that
// touches the buyer and someone else. The results of the commands are not checked here; the count
// of undo points afterwards shows whether the change was recorded.
const RecordedChangeCase kRecordedChanges[] = {
    {"导入订单报表",
     [](TestApp &app) {
         // Adds order 900001 for the buyer and a new customer 丙 with order 900002. Undoing it has
         // to remove 丙 and that order again.
         const std::string report =
             "\"订单编号\",\"买家会员名\",\"买家支付宝账号\",\"收货人姓名\",\"收货地址\",\"联系手机\"\r\n"
             "=\"900001\",\"" +
             kAccount + "\",\"" + kAlipay + "\",\"" + kName + "\",\"" + kAddress + "\",\"" + kPhone +
             "\"\r\n=\"900002\",\"丙\",\"b@qq.com\",\"丙\",\"上海市\",\"13900000003\"\r\n";
         import(app, ImportKind::OrderReport, writeFile(app, "orders.csv", report));
     }},
    {"导入客户表",
     [](TestApp &app) {
         // 乙 keeps the stored phone and gets a remark, while the buyer gets another phone and the
         // new order 900003.
         const std::string table =
             "编号,QQ号,淘宝账号,支付宝,手机,姓名,微信,是否黑名单,备注,购买店铺,订单编号,收货地址,"
             "所在城市,金额,交易时间,商品属性,默认物流,快递单号\r\n1,,乙,,13900000009,,,-,新备注,,,,,,,,,\r\n"
             "2,," +
             kAccount + "," + kAlipay + "," + kFirstPhone + "," + kName + ",,-,,店,900003," + kAddress + ",,5,,,,\r\n";
         import(app, ImportKind::CustomerTable, writeFile(app, "table.csv", table));
     }},
    {"黑白名单",
     [](TestApp &app) {
         invertBlacklist(app.state, app.host, {idOf(app, "乙"), idOf(app, kAccount)});
     }},
    {"批量备注",
     [](TestApp &app) {
         writeBatchRemark(app.state, app.host, {idOf(app, "乙"), idOf(app, kAccount)}, "要退款");
     }},
    {"删除客户",
     [](TestApp &app) {
         deleteCustomers(app.state, app.host, {idOf(app, "乙"), idOf(app, kAccount)});
     }},
};

TEST(BuyerErasure, everyKindOfChangeIsTakenBackForTheOthersAfterTheErasure)
{
    for (const RecordedChangeCase &c : kRecordedChanges) {
        TestApp app;
        app.addCustomer("乙", "", "13900000009");
        const std::int64_t buyer = app.addCustomer(kAccount, "", kPhone);
        // Puts the payment account and name into the row too, so that the undo records of a change
        // can contain them as well.
        app.db().execute("UPDATE main_vexa SET zfb=?, xm=? WHERE id=?", {kAlipay, kName, buyer});
        app.addOrder(kAccount, "900000", 20, "2024-03-06 09:00:00", kAddress);
        // Taken before the change and still with the buyer's lines, which are cut out below to get
        // the expected result.
        const std::string others = rowsText(app);
        c.change(app);
        // Adding the rows directly records no undo point, so the single one is the change under
        // test and undoLastChange can only reach that.
        ASSERT_EQ(listUndoPoints(app.db()).size(), 1u) << c.name;

        ASSERT_TRUE(eraseCustomer(app.state, app.host, Buyer{kAccount, 0})) << c.name;
        EXPECT_EQ(valuesLeft(app), std::vector<std::string>{}) << c.name;
        ASSERT_TRUE(undoLastChange(app.state, app.host)) << c.name << " " << app.host.messageTexts().back();
        // As before the change, without the buyer.
        std::string expected = others;
        for (const std::string &line : {kAccount + "|" + kPhone + "|||\n", "900000|" + kAccount + "|\n"}) {
            // Both lines have to be present, since erase throws when it is given npos as a
            // position.
            const std::size_t at = expected.find(line);
            ASSERT_NE(at, std::string::npos) << line;
            expected.erase(at, line.size());
        }
        EXPECT_EQ(rowsText(app), expected) << c.name;
    }
}

// An erasure that is declined changes nothing, and the same call then succeeds when the answer is
// left to the host's default. The only undo point covers the buyer alone, so nothing remains in it
// to undo and the point itself has to go.
TEST(BuyerErasure, aNoLeavesEverythingAndAPointHoldingOnlyTheBuyerGoes)
{
    TestApp app;
    app.addCustomer("乙", "", "13900000009");
    const std::int64_t buyer = app.addCustomer(kAccount, "", kPhone);
    app.addOrder(kAccount, "900001", 20, "2024-03-06 09:00:00", kAddress);
    ASSERT_TRUE(invertBlacklist(app.state, app.host, {buyer}));

    app.host.answerNext(MessageResult::No);
    EXPECT_FALSE(eraseCustomer(app.state, app.host, Buyer{kAccount, 0}));
    EXPECT_EQ(idOf(app, kAccount), buyer);
    EXPECT_EQ(listUndoPoints(app.db()).size(), 1u);

    ASSERT_TRUE(eraseCustomer(app.state, app.host, Buyer{kAccount, 0}));
    EXPECT_EQ(app.host.messageTexts().back(),
              "已彻底删除客户「zq9xbuyer」和他的 1 笔订单，以及撤销记录中保存的他的 1 处资料。");
    EXPECT_TRUE(listUndoPoints(app.db()).empty());
    EXPECT_EQ(app.count("main_vexa"), 1);
    EXPECT_EQ(app.count("vexa_com"), 0);
}

// A buyer deleted with "删除客户" is no longer listed, but the undo records keep them until they are erased.
TEST(BuyerErasure, aBuyerDeletedBeforeIsErasedFromTheUndoRecords)
{
    TestApp app;
    app.addCustomer("乙", "", "13900000009");
    app.addCustomer(kAccount, "", kPhone);
    app.addOrder(kAccount, "900001", 20, "2024-03-06 09:00:00", kAddress);
    ASSERT_TRUE(deleteCustomers(app.state, app.host, {idOf(app, kAccount)}));
    ASSERT_FALSE(valuesLeft(app).empty());

    ASSERT_TRUE(eraseCustomer(app.state, app.host, Buyer{kAccount, 0}));
    EXPECT_EQ(app.host.messageTexts().back().rfind("客户表中已没有客户「zq9xbuyer」，已删除撤销记录中保存的他的 ", 0),
              0u)
        << app.host.messageTexts().back();
    EXPECT_EQ(valuesLeft(app), std::vector<std::string>{});
    EXPECT_TRUE(listUndoPoints(app.db()).empty());

    EXPECT_FALSE(eraseCustomer(app.state, app.host, Buyer{kAccount, 0}));
    EXPECT_EQ(app.host.messageTexts().back(), "没有找到客户「zq9xbuyer」的任何资料。");
}

// Without an account the id identifies the customer and stands in the message instead. Order
// 900001 has an empty account too, yet it must stay: matching on the empty text would delete
// orders that belong to nobody in particular.
TEST(BuyerErasure, aCustomerWithoutAnAccountIsErasedAloneWithoutAnyOrder)
{
    TestApp app;
    const std::int64_t nameless = app.addCustomer("", "", kPhone);
    app.addCustomer("甲", "", "13900000001");
    app.addOrder("", "900001", 20);
    ASSERT_TRUE(eraseCustomer(app.state, app.host, Buyer{{}, nameless}));
    EXPECT_EQ(app.host.messageTexts().back(),
              "已彻底删除客户「编号 " + std::to_string(nameless) + "」和他的 0 笔订单。");
    EXPECT_EQ(app.count("main_vexa"), 1);
    EXPECT_EQ(app.count("vexa_com"), 1);
}

} // namespace
} // namespace kelvane::test
