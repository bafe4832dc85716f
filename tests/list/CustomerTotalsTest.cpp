// Each customer's totals as the list shows them (订单数, 消费总额, 首次下单, 最近下单) agree, after every kind of
// change any program makes, with the customer's orders counted directly.
#include "ListTestData.h"
#include "customers/BulkCommands.h"
#include "customers/BuyerErasure.h"
#include "customers/CustomerEditor.h"
#include "customers/CustomerOrders.h"
#include "customers/UndoHistory.h"
#include "import/ImportKind.h"
#include "import/RunImport.h"
#include "list/ListFill.h"
#include "list/ListQuery.h"
#include "list/ListSearch.h"
#include "state/AppState.h"
#include "store/Statement.h"
#include "store/disk/FileIo.h"
#include "store/sqlite/FileSchema.h"
#include "support/DatabaseFaults.h"
#include "support/OtherProgram.h"
#include "text/AmountText.h"
#include "text/GbkCodec.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>

namespace kelvane::test {
namespace {

// A trade time that starts with a day in the register's form.
bool startsWithDay(const std::string &time)
{
    if (time.size() < 10 || time[4] != '-' || time[7] != '-')
        return false;
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (time[i] < '0' || time[i] > '9')
            return false;
    }
    return true;
}

struct Counted {
    std::int64_t orders = 0;
    double spend = 0;
    std::optional<std::string> first, last;
};

// Every customer (by id) as "account|订单数|消费总额|首次下单|最近下单", from its orders read one by one.
std::vector<std::string> countedTotals(TestApp &app)
{
    std::map<std::string, Counted> byAccount;
    Statement orders(app.db(), "SELECT ww, qqqq, addtime FROM vexa_com WHERE ww IS NOT NULL ORDER BY id");
    while (orders.step() == Statement::Step::Row) {
        Counted &counted = byAccount[orders.text(0)];
        ++counted.orders;
        counted.spend += orders.real(1);
        const std::string time = orders.text(2);
        if (startsWithDay(time)) {
            if (!counted.first || time < *counted.first)
                counted.first = time;
            if (!counted.last || time > *counted.last)
                counted.last = time;
        }
    }
    std::vector<std::string> rows;
    Statement customers(app.db(), "SELECT ww, ww IS NULL FROM main_vexa ORDER BY id");
    while (customers.step() == Statement::Step::Row) {
        const auto found = customers.integer(1) ? byAccount.end() : byAccount.find(customers.text(0));
        const Counted counted = found == byAccount.end() ? Counted{} : found->second;
        rows.push_back(customers.text(0) + "|" + std::to_string(counted.orders) + "|" + formatAmount(counted.spend) +
                       "|" + counted.first.value_or("") + "|" + counted.last.value_or(""));
    }
    return rows;
}

// The same as the list reads every customer's row.
std::vector<std::string> shownTotals(TestApp &app)
{
    std::vector<std::int64_t> ids;
    Statement query(app.db(), "SELECT id FROM main_vexa ORDER BY id");
    while (query.step() == Statement::Step::Row)
        ids.push_back(query.integer(0));
    std::vector<CustomerRow> read;
    EXPECT_TRUE(readCustomersById(app.db(), ids, read));
    std::vector<std::string> rows;
    for (const CustomerRow &row : read) {
        const auto cells = row.totalsCells();
        rows.push_back(row.ww + "|" + cells[0] + "|" + cells[1] + "|" + cells[2] + "|" + cells[3]);
    }
    return rows;
}

std::filesystem::path writeGbk(TestApp &app, const std::string &name, const std::string &utf8)
{
    const auto file = app.folder.path() / FileIo::pathFromUtf8(name);
    EXPECT_TRUE(FileIo::writeAll(file, utf8ToGbk(utf8)));
    return file;
}

void import(TestApp &app, ImportKind kind, const std::filesystem::path &file)
{
    app.host.chooseNext(file);
    EXPECT_EQ(runImport(app.state, app.host, kind).result, ImportOutcome::Result::Finished);
}

// alice: three orders, one unpaid and one whose trade time is no day; bob: one order without an amount;
// carol: no order; dave: two orders of which one is stored again under its number below.
void addBuyers(TestApp &app)
{
    for (const char *ww : {"alice", "bob", "carol", "dave"})
        app.addCustomer(ww);
    app.addOrder("alice", "A1", 12.5, "2024-03-05 09:07:01");
    app.addOrder("alice", "A2", 0.1, "");
    app.addOrder("alice", "A3", 0.2, "2024/3/6 10:00");
    ASSERT_TRUE(
        app.db().execute("INSERT INTO vexa_com (ww, ddh, addtime) VALUES ('bob', 'B1', '2025-01-02 03:04:05')"));
    app.addOrder("dave", "D1", 100, "2024-12-31 23:59:59");
    app.addOrder("dave", "D2", 30.25, "2024-01-01 00:00:00");
    // Orders without an account belong to nobody.
    ASSERT_TRUE(app.db().execute("INSERT INTO vexa_com (ddh, qqqq, addtime) VALUES ('N1', 7, '2024-05-05')"));
}

const std::string kReportHeader =
    "\"订单编号\",\"买家会员名\",\"买家支付宝账号\",\"总金额\",\"收货人姓名\",\"收货地址\","
    "\"联系手机\",\"订单付款时间\",\"物流单号\",\"物流公司\",\"店铺名称\"\r\n";

std::string reportLine(const std::string &ddh, const std::string &ww, const std::string &amount,
                       const std::string &time)
{
    return "=\"" + ddh + "\",\"" + ww + "\",\"p@q.r\",\"" + amount +
           "\",\"张三\",\"浙江省 杭州市 西湖区 路\",\"139\",\"" + time + "\",\"No:1\",\"韵达\",\"小铺\"\r\n";
}

void importOrders(TestApp &app)
{
    import(app, ImportKind::OrderReport,
           writeGbk(app, "orders.csv",
                    kReportHeader + reportLine("A4", "alice", "20.00", "2025-06-01 08:00:00") +
                        reportLine("E1", "erin", "99.90", "2025-02-02 02:02:02") +
                        reportLine("E2", "erin", "0.10", "") + reportLine("C1", "carol", "5.00", "2023-12-31")));
}

void importCustomerTable(TestApp &app)
{
    const std::string header =
        "编号,QQ号,淘宝账号,支付宝,手机,姓名,微信,是否黑名单,备注,购买店铺,订单编号,收货地址,所在城市,"
        "金额,交易时间,商品属性,默认物流,快递单号\r\n";
    // D1 changes its amount and trade time; frank comes with an order; carol stays without one.
    import(app, ImportKind::CustomerTable,
           writeGbk(app, "table.csv",
                    header + "1,,dave,,,,,-,,店,D1,地址,,1.5,2023-01-01 01:01:01,,,\r\n" +
                        "2,,frank,,,,,-,,店,F1,地址,,8,2024-08-08 08:08:08,,,\r\n" + "3,,carol,,,,,-,,,,,,,,,,\r\n"));
}

std::int64_t idOf(TestApp &app, const std::string &ww)
{
    Statement query(app.db(), "SELECT id FROM main_vexa WHERE ww = ?");
    return query.bind({ww}) && query.step() == Statement::Step::Row ? query.integer(0) : 0;
}

void deleteCustomer(TestApp &app)
{
    EXPECT_TRUE(deleteCustomers(app.state, app.host, std::vector<std::int64_t>{idOf(app, "alice")}));
}

void deleteOneOrder(TestApp &app)
{
    SelectedCustomer dave;
    dave.id = idOf(app, "dave");
    dave.ww = "dave";
    CustomerOrders orders(app.state, app.host, dave);
    ASSERT_TRUE(orders.refill());
    EXPECT_TRUE(orders.deleteOrder(0));
}

// D1 stored a second time, for another buyer: the fill keeps the newer row.
void fillRemovesADuplicateOrder(TestApp &app)
{
    ListFill(app.state, app.host);
    app.addOrder("bob", "D1", 40, "2025-03-03 03:03:03");
    ListFill(app.state, app.host);
    EXPECT_EQ(app.count("vexa_com"), 7);
}

void undoAndRedoAnImport(TestApp &app)
{
    importOrders(app);
    EXPECT_TRUE(undoLastChange(app.state, app.host));
    EXPECT_EQ(shownTotals(app), countedTotals(app)) << "after the undo";
    EXPECT_TRUE(redoLastUndo(app.state, app.host));
}

void undoADelete(TestApp &app)
{
    deleteCustomer(app);
    EXPECT_TRUE(undoLastChange(app.state, app.host));
    EXPECT_EQ(idOf(app, "alice") != 0, true);
}

void renameInTheEditor(TestApp &app)
{
    EditorStart start = startEditor(app.db(), kEditorModeModify,
                                    SelectedCustomer{idOf(app, "alice"), "", "alice", "", "", "", "", "", "-"});
    start.form.ww = "alice2";
    EXPECT_TRUE(saveCustomer(app.db(), app.host, start.session, start.form));
}

void anotherProgramWrites(TestApp &app)
{
    OtherProgram other(app);
    ASSERT_TRUE(other.opened());
    CustomerDatabase &db = other.db();
    EXPECT_TRUE(db.execute("INSERT INTO vexa_com (ww, ddh, qqqq, addtime) VALUES ('carol', 'C9', 3, '2026-01-01')"));
    EXPECT_TRUE(db.execute("UPDATE vexa_com SET qqqq = 2.5, addtime = '2022-02-02' WHERE ddh = 'A1'"));
    EXPECT_TRUE(db.execute("UPDATE vexa_com SET ww = 'dave' WHERE ddh = 'B1'"));
    EXPECT_TRUE(db.execute("DELETE FROM vexa_com WHERE ddh = 'D2'"));
    EXPECT_TRUE(db.execute("UPDATE main_vexa SET ww = 'bobby' WHERE ww = 'bob'"));
    // A second customer of an account on the file; a server, whose keys hold each account once, refuses
    // that, and takes a new account instead.
    EXPECT_TRUE(db.execute("INSERT INTO main_vexa (ww) VALUES (?)", {std::string(app.server ? "erin" : "dave")}));
}

void everyOrderOfAnAccountGoes(TestApp &app)
{
    EXPECT_TRUE(app.db().execute("DELETE FROM vexa_com WHERE ww = 'alice'"));
}

// 彻底删除该客户 on dave, who bought twice.
void eraseABuyer(TestApp &app)
{
    EXPECT_TRUE(eraseCustomer(app.state, app.host, Buyer{"dave", 0}));
}

struct ChangeCase {
    const char *name;
    std::function<void(TestApp &)> change;
};

void PrintTo(const ChangeCase &c, std::ostream *out)
{
    *out << c.name;
}

class TotalsAfterAChange : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(TotalsAfterAChange, agreeWithTheOrdersCountedDirectly)
{
    TestApp app;
    addBuyers(app);
    ASSERT_EQ(shownTotals(app),
              (std::vector<std::string>{"alice|3|12.8|2024-03-05 09:07:01|2024-03-05 09:07:01",
                                        "bob|1|0|2025-01-02 03:04:05|2025-01-02 03:04:05", "carol|0|0||",
                                        "dave|2|130.25|2024-01-01 00:00:00|2024-12-31 23:59:59"}));
    ASSERT_EQ(shownTotals(app), countedTotals(app));

    GetParam().change(app);

    EXPECT_EQ(shownTotals(app), countedTotals(app));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, TotalsAfterAChange,
    ::testing::Values(ChangeCase{"orderImport", importOrders}, ChangeCase{"customerTableImport", importCustomerTable},
                      ChangeCase{"customerDeleted", deleteCustomer}, ChangeCase{"orderDeleted", deleteOneOrder},
                      ChangeCase{"duplicateOrderRemovedByTheFill", fillRemovesADuplicateOrder},
                      ChangeCase{"importUndoneAndRedone", undoAndRedoAnImport}, ChangeCase{"deleteUndone", undoADelete},
                      ChangeCase{"accountChangedInTheEditor", renameInTheEditor},
                      ChangeCase{"anotherProgramsWrites", anotherProgramWrites},
                      ChangeCase{"everyOrderOfAnAccountDeleted", everyOrderOfAnAccountGoes},
                      ChangeCase{"buyerErased", eraseABuyer}),
    [](const ::testing::TestParamInfo<ChangeCase> &info) { return std::string(info.param.name); });

// A customer's spend adds its amounts in the order they were stored, whatever moved their rows since: 0.1 +
// 0.2 + 0.3 is a little more than 0.6 when added in that order and exactly 0.6 in another, as in the order
// of their trade times after S1's changed.
TEST(CustomerTotals, spendsAreAddedInTheOrderTheOrdersWereStored)
{
    TestApp app;
    app.addCustomer("sum");
    app.addCustomer("whole");
    app.addOrder("sum", "S1", 0.1);
    app.addOrder("sum", "S2", 0.2);
    app.addOrder("sum", "S3", 0.3);
    app.addOrder("whole", "W1", 0.6);
    ASSERT_TRUE(app.db().execute("UPDATE vexa_com SET qqqq = 0.1, addtime = '2025-01-01' WHERE ddh = 'S1'"));
    {
        std::lock_guard guard(app.state.sharedMutex);
        setSort(app.state.listQuery, kSpendColumn, false);
    }

    EXPECT_EQ(accounts(app, ListFill(app.state, app.host)), accounts({"sum", "whole"}));
}

// A register made by an earlier version has no totals: its first opening counts them, saying how far it got.
TEST(CustomerTotals, aRegisterOfAnEarlierVersionGetsItsTotalsWhenFirstOpened)
{
    SKIP_ON_SERVER("register file of an earlier version");
    TestApp app;
    addBuyers(app);
    const std::vector<std::string> expected = countedTotals(app);
    for (const char *drop : {"DROP TRIGGER kelvane_totals_order_added", "DROP TRIGGER kelvane_totals_order_removed",
                             "DROP TRIGGER kelvane_totals_order_changed", "DROP TRIGGER kelvane_totals_customer_added",
                             "DROP TRIGGER kelvane_totals_customer_removed",
                             "DROP TRIGGER kelvane_totals_customer_changed", "DROP TABLE kelvane_totals"})
        ASSERT_TRUE(app.db().execute(drop)) << drop;
    app.addOrder("bob", "B2", 1, "2025-01-03");
    app.db().close();
    ASSERT_TRUE(openDatabaseFile(app.state, app.host));

    EXPECT_TRUE(optimizeDatabase(app.state, app.host));

    // Part 1 says what runs; the progress bar goes up to the whole, and then away.
    bool said = false;
    for (const StatusText &status : app.host.statusTexts())
        said = said || (status.part == 1 && status.text == kCountingTotalsText);
    EXPECT_TRUE(said);
    const auto steps = app.host.progressSteps();
    ASSERT_GE(steps.size(), 2u);
    EXPECT_EQ(steps[steps.size() - 2], (std::pair<std::int64_t, std::int64_t>{100, 100}));
    EXPECT_EQ(steps.back(), (std::pair<std::int64_t, std::int64_t>{0, 0}));
    for (std::size_t i = 1; i < steps.size() - 1; ++i)
        EXPECT_GE(steps[i].first, steps[i - 1].first) << "the share never goes back";
    EXPECT_EQ(shownTotals(app), countedTotals(app));
    EXPECT_NE(shownTotals(app), expected);
    // From now on the database keeps them.
    app.addOrder("carol", "C5", 2, "2025-05-05");
    EXPECT_EQ(shownTotals(app), countedTotals(app));
    EXPECT_FALSE(optimizeDatabase(app.state, app.host));
}

// Where the totals cannot be made (here a view stands where their table belongs), the register is not
// opened half-ready: the user is told why.
TEST(CustomerTotals, aRegisterThatCannotTakeItsTotalsIsNotOpened)
{
    SKIP_ON_SERVER("register file of an earlier version");
    TestApp app;
    for (const char *drop :
         {"DROP TRIGGER kelvane_totals_order_added", "DROP TRIGGER kelvane_totals_order_removed",
          "DROP TRIGGER kelvane_totals_order_changed", "DROP TRIGGER kelvane_totals_customer_added",
          "DROP TRIGGER kelvane_totals_customer_removed", "DROP TRIGGER kelvane_totals_customer_changed",
          "DROP TABLE kelvane_totals", "CREATE VIEW kelvane_totals AS SELECT 1"})
        ASSERT_TRUE(app.db().execute(drop)) << drop;
    app.db().close();

    EXPECT_FALSE(openDatabaseAtStart(app.state, app.host));

    EXPECT_FALSE(app.db().isOpen());
    ASSERT_FALSE(app.host.messageTexts().empty());
    EXPECT_TRUE(app.host.messageTexts().back().starts_with(FileSchema::kUpgradeFailedText))
        << app.host.messageTexts().back();
}

} // namespace
} // namespace kelvane::test
