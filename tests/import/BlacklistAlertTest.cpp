#include "import/BlacklistAlert.h"
#include "ImportTestSupport.h"
#include "import/RunImport.h"
#include "list/ListFill.h"
#include "store/CustomerDatabase.h"
#include "support/StatementWork.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace kelvane;
using namespace kelvane::test;

namespace {

ImportOutcome importOrders(TestApp &app)
{
    app.host.chooseNext(importFixture("orders.csv"));
    return runImport(app.state, app.host, ImportKind::OrderReport);
}

// Gets the accounts through the ids of a fresh ListFill, so it sees the filter left in app.state.
// The ListFill is a temporary that lives to the end of the expression, so its ids are used within
// the same call.
std::vector<std::string> listedAccounts(TestApp &app)
{
    std::vector<std::string> listed;
    std::vector<CustomerRow> rows;
    EXPECT_TRUE(readCustomersById(app.db(), *ListFill(app.state, app.host).ids, rows));
    for (const auto &row : rows)
        listed.push_back(row.ww);
    return listed;
}

// o'brien and 小明0101 are blacklisted buyers of the report; carol is blacklisted with an old order only;
// dave's phone is o'brien's account, which an advanced search would have found too.
void addRegister(TestApp &app)
{
    // The apostrophe would break a query built by pasting the account into its text.
    app.addCustomer("o'brien", "", "", "true");
    app.addCustomer("小明0101", "", "", "true");
    app.addCustomer("carol", "", "", "true");
    app.addCustomer("dave", "", "o'brien");
    app.addOrder("carol", "OLD1", 5);
    app.addOrder("o'brien", "OLD2", 5);
}

} // namespace

TEST(BlacklistAlert, countsTheNewOrdersOfBlacklistedBuyersInTheOrderOfTheReport)
{
    TestApp app;
    addRegister(app);

    const ImportOutcome outcome = importOrders(app);

    EXPECT_EQ(outcome.blacklisted.orders, 3);
    // addRegister adds o'brien before 小明0101, so this order cannot come from the customers'
    // ascending ids.
    EXPECT_EQ(outcome.blacklisted.accounts, (std::vector<std::string>{"小明0101", "o'brien"}));
    EXPECT_EQ(blacklistAlertText(outcome.blacklisted),
              "本次导入的订单中有 3 笔属于黑名单客户（2 个）：小明0101、o'brien，发货前请留意！");
    // The import's own texts are as always.
    EXPECT_EQ(outcome.finalTexts.size(), 2u);
}

TEST(BlacklistAlert, aReimportBringsNoNewOrdersAndNoAlert)
{
    TestApp app;
    addRegister(app);
    importOrders(app);

    const ImportOutcome again = importOrders(app);

    EXPECT_EQ(again.blacklisted.orders, 0);
    EXPECT_EQ(blacklistAlertText(again.blacklisted), "");
    // Without new orders there is no question: the offer returns false and no message is shown,
    // and the two imports have shown none either.
    EXPECT_FALSE(offerBlacklistedBuyers(app.state, app.host, again.blacklisted));
    EXPECT_TRUE(app.host.messages().empty());
}

// Stores an order of a blacklisted buyer in the middle of the import, as another program storing orders at
// the same time does: its id falls among the import's own.
class OtherOrderMidImportHost : public ScriptedHost {
public:
    explicit OtherOrderMidImportHost(TestApp &app) : app_(app) {}

    void setProgress(std::int64_t done, std::int64_t total) override
    {
        ScriptedHost::setProgress(done, total);
        if (done == 1 && !added_) {
            added_ = true;
            app_.addOrder("carol", "OTHER1", 9);
        }
    }

private:
    TestApp &app_;
    bool added_ = false;
};

// The alert counts the orders this import stored, not every order stored since it began: an import that
// stored nothing (the other program had stored the same report) says nothing.
TEST(BlacklistAlert, countsOnlyTheOrdersThisImportStored)
{
    struct Case {
        const char *name;
        bool reportStoredBefore;
        const char *alert;
    };
    const Case cases[] = {
        {"the report stored before", true, ""},
        {"new orders", false, "本次导入的订单中有 3 笔属于黑名单客户（2 个）：小明0101、o'brien，发货前请留意！"},
    };
    for (const auto &[name, reportStoredBefore, alert] : cases) {
        TestApp app;
        addRegister(app);
        if (reportStoredBefore)
            importOrders(app);
        OtherOrderMidImportHost host(app);
        host.chooseNext(importFixture("orders.csv"));

        const ImportOutcome outcome = runImport(app.state, host, ImportKind::OrderReport);

        EXPECT_EQ(storedRows(app.db(), "SELECT ww FROM vexa_com WHERE ddh = 'OTHER1'"),
                  std::vector<std::string>{"carol"})
            << name;
        EXPECT_EQ(blacklistAlertText(outcome.blacklisted), alert) << name;
    }
}

TEST(BlacklistAlert, yesListsExactlyTheBlacklistedBuyersOfTheNewOrders)
{
    TestApp app;
    addRegister(app);
    const ImportOutcome outcome = importOrders(app);
    // Read after the import, so that the difference counts the offer's own request alone.
    const int fills = app.host.listFillRequests();

    app.host.answerNext(MessageResult::Yes);
    EXPECT_TRUE(offerBlacklistedBuyers(app.state, app.host, outcome.blacklisted));

    ASSERT_EQ(app.host.messages().size(), 1u);
    EXPECT_EQ(app.host.messages()[0].text,
              "本次导入的订单中有 3 笔属于黑名单客户（2 个）：小明0101、o'brien，发货前请留意！\r\n\r\n"
              "要在列表中只显示这些客户吗？");
    EXPECT_EQ(app.host.messages()[0].caption, "lumora提醒您：");
    EXPECT_EQ(app.host.listFillRequests(), fills + 1);
    EXPECT_EQ(listedAccounts(app), (std::vector<std::string>{"小明0101", "o'brien"}));
    EXPECT_EQ(app.host.lastStatus(0), "本次导入中有新订单的黑名单客户");
}

TEST(BlacklistAlert, noLeavesTheListAsItWas)
{
    TestApp app;
    addRegister(app);
    const ImportOutcome outcome = importOrders(app);
    const int fills = app.host.listFillRequests();

    app.host.answerNext(MessageResult::No);
    EXPECT_FALSE(offerBlacklistedBuyers(app.state, app.host, outcome.blacklisted));

    EXPECT_EQ(app.host.listFillRequests(), fills);
    // The four customers of addRegister and one buyer whom the import added.
    EXPECT_EQ(listedAccounts(app).size(), 5u);
}

// Up to five accounts are named in full; with a sixth the text stops at e and adds 等, while the
// count still says 6. The number of orders is set independently of the accounts and is printed as
// it is.
TEST(BlacklistAlert, theTextNamesTheFirstFiveAccounts)
{
    const std::pair<std::vector<std::string>, const char *> cases[] = {
        {{"a"}, "本次导入的订单中有 7 笔属于黑名单客户（1 个）：a，发货前请留意！"},
        {{"a", "b", "c", "d", "e"}, "本次导入的订单中有 7 笔属于黑名单客户（5 个）：a、b、c、d、e，发货前请留意！"},
        {{"a", "b", "c", "d", "e", "f"},
         "本次导入的订单中有 7 笔属于黑名单客户（6 个）：a、b、c、d、e 等，发货前请留意！"},
    };
    for (const auto &[accounts, text] : cases) {
        BlacklistedOrders found;
        found.orders = 7;
        found.accounts = accounts;
        EXPECT_EQ(blacklistAlertText(found), text);
    }
}

// The alert is for buyers the seller had blacklisted before the import: a buyer the import added is passed
// over, even one a colleague has blacklisted since.
TEST(BlacklistAlert, namesOnlyBuyersStoredBeforeTheImport)
{
    TestApp app;
    app.addCustomer("老客户", "", "", "true");
    const std::int64_t firstNewCustomer = nextCustomerId(app.db());
    app.addCustomer("新客户", "", "", "true");
    StoredOrderIds stored;
    stored.add(app.addOrder("新客户", "NEW1"));
    stored.add(app.addOrder("老客户", "NEW2"));
    stored.add(app.addOrder("新客户", "NEW3"));

    const BlacklistedOrders found = findBlacklistedOrders(app.db(), stored, firstNewCustomer);

    EXPECT_EQ(blacklistAlertText(found), "本次导入的订单中有 1 笔属于黑名单客户（1 个）：老客户，发货前请留意！");
}

// The new orders are read from the first new id on: the work follows the orders of the import, not the
// years of orders before them.
TEST(BlacklistAlert, readsTheNewOrdersAloneNotTheWholeTable)
{
    SKIP_ON_SERVER("count of the steps SQLite's statements take");
    TestApp app;
    app.addCustomer("老客户", "", "", "true");
    {
        Transaction transaction(app.db());
        for (int i = 0; i < 20000; ++i)
            app.addOrder("买家" + std::to_string(i % 5000), "OLD" + std::to_string(i));
        ASSERT_TRUE(transaction.commit());
    }
    const std::int64_t firstNewCustomer = nextCustomerId(app.db());
    StoredOrderIds stored;
    stored.add(app.addOrder("老客户", "NEW1"));
    stored.add(app.addOrder("新客户", "NEW2"));
    std::int64_t alertWork = 0, scanWork = 0;

    BlacklistedOrders found;
    {
        StatementWork work(app.db());
        found = findBlacklistedOrders(app.db(), stored, firstNewCustomer);
        alertWork = work.thousands();
    }
    {
        StatementWork work(app.db());
        Statement scan(app.db(), "SELECT count(*) FROM vexa_com NOT INDEXED WHERE ww <> ''");
        ASSERT_EQ(scan.step(), Statement::Step::Row);
        EXPECT_EQ(scan.integer(0), 20002);
        scanWork = work.thousands();
    }

    EXPECT_EQ(found.orders, 1);
    EXPECT_EQ(found.accounts, (std::vector<std::string>{"老客户"}));
    EXPECT_LT(alertWork * 10, scanWork);
}

// A buyer blacklisted for claiming refunds on parcels received comes back under new accounts with the same
// phone or Alipay account: the alert names them beside the blacklisted buyers.
TEST(BlacklistAlert, buyersSharingAPhoneOrAlipayWithTheBlacklistAreNamed)
{
    TestApp app;
    app.addCustomer("骗子", "", "13900000001", "true");
    app.db().execute("UPDATE main_vexa SET zfb='Refund@qq.com' WHERE ww='骗子'");
    app.addCustomer("老实人", "", "13900000009");
    app.addCustomer("回头的骗子", "", "139-0000-0001"); // known before, not blacklisted
    const std::string report = "\"订单编号\",\"买家会员名\",\"买家支付宝账号\",\"联系手机\"\r\n"
                               "=\"1\",\"老实人\",\"\",\"13900000009\"\r\n"
                               "=\"2\",\"新账号\",\"refund@qq.com \",\"13700000000\"\r\n"
                               "=\"3\",\"回头的骗子\",\"\",\"139-0000-0001\"\r\n"
                               "=\"4\",\"新账号\",\"refund@qq.com \",\"13700000000\"\r\n"
                               "=\"5\",\"骗子\",\"\",\"\"\r\n";
    app.host.chooseNext(writeGbkFile(app.folder.path(), "orders.csv", report));

    const ImportOutcome outcome = runImport(app.state, app.host, ImportKind::OrderReport);

    ASSERT_EQ(outcome.blacklisted.linked.size(), 2u);
    EXPECT_EQ(blacklistAlertText(outcome.blacklisted),
              "本次导入的订单中有 1 笔属于黑名单客户（1 个）：骗子，发货前请留意！\r\n\r\n"
              "以下买家与黑名单客户的手机号或支付宝相同：\r\n"
              "回头的骗子（与黑名单客户 骗子 的手机相同：13900000001）\r\n"
              "新账号（与黑名单客户 骗子 的支付宝相同：refund@qq.com）");

    // Without a blacklisted buyer of its own the alert is a notice: there is nobody to list.
    TestApp other;
    other.addCustomer("骗子", "", "13900000001", "true");
    other.host.chooseNext(writeGbkFile(other.folder.path(), "orders.csv",
                                       "\"订单编号\",\"买家会员名\",\"买家支付宝账号\",\"联系手机\"\r\n"
                                       "=\"9\",\"新账号\",\"\",\"+86 13900000001\"\r\n"));
    const ImportOutcome linkedOnly = runImport(other.state, other.host, ImportKind::OrderReport);
    EXPECT_EQ(linkedOnly.blacklisted.orders, 0);
    EXPECT_FALSE(offerBlacklistedBuyers(other.state, other.host, linkedOnly.blacklisted));
    ASSERT_FALSE(other.host.messages().empty());
    EXPECT_EQ(other.host.messages().back().text,
              "以下买家与黑名单客户的手机号或支付宝相同：\r\n新账号（与黑名单客户 骗子 的手机相同：13900000001）");
    EXPECT_EQ(other.host.messages().back().style & MessageStyle::ButtonMask, MessageStyle::Ok);
}

// The buyers of the new orders are looked up by their keys' indexes: reading every customer's key instead
// would cost the import a pass over the whole register.
TEST(BlacklistAlert, theLinkedBuyersAreFoundThroughTheKeysIndexes)
{
    SKIP_ON_SERVER("count of the steps SQLite's statements take");
    TestApp app;
    {
        Transaction transaction(app.db());
        for (int i = 0; i < 5000; ++i)
            app.addCustomer("买家" + std::to_string(i), "", "138" + std::to_string(10000000 + i), i % 50 ? "" : "true");
        ASSERT_TRUE(transaction.commit());
    }
    const std::int64_t firstNewCustomer = nextCustomerId(app.db());
    app.addCustomer("新客户", "", "13810000050");
    StoredOrderIds stored;
    stored.add(app.addOrder("新客户", "NEW1"));
    std::int64_t alertWork = 0, keysWork = 0;
    BlacklistedOrders found;
    {
        StatementWork work(app.db());
        found = findBlacklistedOrders(app.db(), stored, firstNewCustomer);
        alertWork = work.thousands();
    }
    {
        StatementWork work(app.db());
        Statement keys(app.db(), "SELECT count(*) FROM main_vexa NOT INDEXED WHERE " + linkedKeySql(LinkKind::Phone) +
                                     " IS NOT NULL");
        ASSERT_EQ(keys.step(), Statement::Step::Row);
        keysWork = work.thousands();
    }
    ASSERT_EQ(found.linked.size(), 1u);
    EXPECT_EQ(found.linked[0].blacklistedAccount, "买家50");
    EXPECT_LT(alertWork * 10, keysWork);
}
