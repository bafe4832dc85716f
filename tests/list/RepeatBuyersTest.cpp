
/*
 * Checks that the repeat-buyers list follows the data whatever changes it: an import, an edit, a
 * deletion, or another program writing to the same database. Each parameterised case fills the
 * list twice on unchanged data, makes one change through a ChangeCase function and fills again,
 * comparing rows and both status texts. The helpers that make the changes go through the program's
 * own commands where it has one, and several of them choose a view or refill on the way. The
 * remaining tests fix the order of the rows, the adding of spends and the orders that count for
 * nobody.
 */
#include "ListTestData.h"
#include "customers/BulkCommands.h"
#include "customers/CustomerEditor.h"
#include "customers/CustomerOrders.h"
#include "import/ImportKind.h"
#include "import/RunImport.h"
#include "list/ListFill.h"
#include "list/ListSearch.h"
#include "store/disk/FileIo.h"
#include "support/OtherProgram.h"
#include "text/GbkCodec.h"

#include <gtest/gtest.h>

#include <functional>

namespace kelvane::test {
namespace {

// alice spends 30 over two orders, bob 70 over three, carol 500 in one, dave 30 over two (newer than
// alice); erin has no orders, and frank's two orders belong to no customer.
void addBuyers(TestApp &app)
{
    // erin and frank are a pair: she has an account without orders, he has orders without a
    // customer, so a change of account alone can make a repeat buyer.
    for (const char *ww : {"alice", "bob", "carol", "dave", "erin"})
        app.addCustomer(ww);
    app.addOrder("alice", "A1", 10);
    app.addOrder("alice", "A2", 20);
    app.addOrder("bob", "B1", 10);
    app.addOrder("bob", "B2", 20);
    app.addOrder("bob", "B3", 40);
    app.addOrder("carol", "C1", 500);
    app.addOrder("dave", "D1", 15);
    app.addOrder("dave", "D2", 15);
    app.addOrder("frank", "F1", 5);
    app.addOrder("frank", "F2", 5);
}

// What the list shows of each row: the account and the blacklist cell.
std::vector<std::string> shownRows(TestApp &app, const ListFillResult &result)
{
    std::vector<std::string> shown;
    const auto rows = rowsOf(app, result);
    // Column 8 reads "-" for a customer who is not blacklisted and "是" for one who is, so "dave 是"
    // is a blacklisted dave.
    for (std::size_t i = 0; i < rows.size(); ++i)
        shown.push_back(rows[i].cell(3, i) + " " + rows[i].cell(8, i));
    return shown;
}

ListFillResult fillRepeatBuyers(TestApp &app)
{
    // Choosing the view first makes the result independent of whatever view or search a change
    // left behind. It does not reset the sort.
    chooseListView(app.state, app.host, ListView::RepeatBuyers);
    return ListFill(app.state, app.host);
}

CustomerRow listedRow(TestApp &app, const std::string &ww)
{
    // Fills the list anew, so calling it also puts the repeat-buyers view in force. If the account
    // is missing, the test is marked failed but goes on with an empty row.
    for (const CustomerRow &row : rowsOf(app, fillRepeatBuyers(app))) {
        if (row.ww == ww)
            return row;
    }
    ADD_FAILURE() << ww << " is not listed";
    return {};
}

void importOrderOfCarol(TestApp &app)
{
    // A second order for carol, worth 10.00, which lifts her to 510 and to the top of the list.
    // The columns are matched by the header line, so header and values must keep the same order.
    const std::string report = "\"订单编号\",\"买家会员名\",\"买家支付宝账号\",\"总金额\",\"收货人姓名\",\"收货地址\","
                               "\"联系手机\",\"订单付款时间\",\"物流单号\",\"物流公司\",\"店铺名称\"\r\n"
                               "=\"C2\",\"carol\",\"c@d.e\",\"10.00\",\"张三\",\"浙江省 杭州市 西湖区 路\",\"139\","
                               "\"2024-01-02 03:04:05\",\"No:1\",\"韵达\",\"小铺\"\r\n";
    const auto file = app.folder.path() / "orders.csv";
    FileIo::writeAll(file, utf8ToGbk(report));
    // The file must be handed to the host before the import starts, since runImport gets no path.
    app.host.chooseNext(file);
    EXPECT_EQ(runImport(app.state, app.host, ImportKind::OrderReport).result, ImportOutcome::Result::Finished);
    // The refill the import asks for, which leaves its result in the status bar.
    ListFill(app.state, app.host);
}

void renameErinToFrank(TestApp &app)
{
    const CustomerRow erin = [&app] {
        // erin has no orders and would be missing from the repeat buyers, so the full list is
        // needed to find her id.
        chooseListView(app.state, app.host, ListView::All);
        for (const CustomerRow &row : rowsOf(app, ListFill(app.state, app.host))) {
            if (row.ww == "erin")
                return row;
        }
        return CustomerRow{};
    }();
    // The session from startEditor goes back into saveCustomer with the changed form. Under the
    // new account she gets F1 and F2, 10 in total, which puts her last.
    EditorStart start =
        startEditor(app.db(), kEditorModeModify, SelectedCustomer{erin.id, "", "erin", "", "", "", "", "", "-"});
    start.form.ww = "frank";
    EXPECT_TRUE(saveCustomer(app.db(), app.host, start.session, start.form));
}

void deleteOrderOfDave(TestApp &app)
{
    // Both of dave's orders are worth 15, so whichever row is first, one order remains and he
    // drops out of the list.
    SelectedCustomer dave;
    dave.id = listedRow(app, "dave").id;
    dave.ww = "dave";
    CustomerOrders orders(app.state, app.host, dave);
    // The rows must be read before deleteOrder can name one by its position. A failed assertion
    // here leaves just this helper, not the test that called it.
    ASSERT_TRUE(orders.refill());
    EXPECT_TRUE(orders.deleteOrder(0));
}

void addOrderOfCarolWith(TestApp &app)
{
    // Writes over a connection of its own, so the program's connection does not make this change
    // itself and has to notice it. The connection goes away when the helper returns.
    OtherProgram other(app);
    ASSERT_TRUE(other.opened());
    EXPECT_TRUE(other.db().execute("INSERT INTO vexa_com (ww, ddh, qqqq) VALUES ('carol', 'C2', 10)"));
}

void addOrderOfCarolElsewhere(TestApp &app)
{
    // The program's own connection stays open throughout, unlike in the next helper.
    addOrderOfCarolWith(app);
}

// The program's connection closed while another program adds an order, then opened again: a new
// connection starts its own change counts from the beginning.
void addOrderOfCarolWhileClosed(TestApp &app)
{
    // Closing has to come first and opening last: the order must arrive while the program has no
    // connection to see it with.
    ASSERT_TRUE(app.db().close());
    addOrderOfCarolWith(app);
    app.openDatabaseOf(app);
}

// A search whose lines go through temporary tables, then the import.
void importAfterAnAdvancedSearch(TestApp &app)
{
    // One line matches and one does not, so the search has both found and unmatched lines to deal
    // with before the import runs.
    ASSERT_TRUE(startAdvancedSearch(app.state, app.host, "bob\nnobody"));
    const ListFillResult found = ListFill(app.state, app.host);
    EXPECT_EQ(accounts(app, found), accounts({"bob"}));
    EXPECT_EQ(found.unmatched, std::vector<std::string>{"nobody"});
    importOrderOfCarol(app);
}

// name becomes part of the test's name, so it must be unique and hold letters and digits only.
// shown and status are what the list must give after change has run.
struct ChangeCase {
    const char *name;
    std::function<void(TestApp &)> change;
    std::vector<std::string> shown;
    std::string status;
};

// GoogleTest finds this function by its name and uses it to print a failed case by name.
void PrintTo(const ChangeCase &c, std::ostream *out)
{
    *out << c.name;
}

class RepeatBuyersAfterAChange : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(RepeatBuyersAfterAChange, showTheChangedData)
{
    const ChangeCase &c = GetParam();
    TestApp app;
    addBuyers(app);
    const std::vector<std::string> before = {"bob -", "dave -", "alice -"};
    ASSERT_EQ(shownRows(app, fillRepeatBuyers(app)), before);
    // Nothing has changed since the first fill, so the second must agree with it; the fill after
    // the change must then differ wherever the data does.
    ASSERT_EQ(shownRows(app, fillRepeatBuyers(app)), before);

    c.change(app);
    const ListFillResult result = fillRepeatBuyers(app);

    EXPECT_EQ(shownRows(app, result), c.shown);
    EXPECT_EQ(app.host.lastStatus(0), c.status);
    EXPECT_EQ(app.host.lastStatus(1), "当前共有：" + std::to_string(c.shown.size()) + " 个客户");
}

// The share is taken of the customers present after the change. A second order for carol gives 4 /
// 5 = 80.0%, the loss of one of dave's gives 2 / 5 = 40.0%. An edit of the account leaves the
// number of customers at five.
INSTANTIATE_TEST_SUITE_P(
    Changes, RepeatBuyersAfterAChange,
    ::testing::Values(
        ChangeCase{"importedOrder",
                   importOrderOfCarol,
                   {"carol -", "bob -", "dave -", "alice -"},
                   "所有回头客：共 4 个，占全部客户的 80.0%"},
        ChangeCase{"importedOrderAfterAnAdvancedSearch",
                   importAfterAnAdvancedSearch,
                   {"carol -", "bob -", "dave -", "alice -"},
                   "所有回头客：共 4 个，占全部客户的 80.0%"},
        ChangeCase{"deletedCustomer",
                   [](TestApp &app) {
                       // Deleting bob lowers both sides of the share: two repeat buyers out of
                       // four customers, 50.0%.
                       EXPECT_TRUE(
                           deleteCustomers(app.state, app.host, std::vector<std::int64_t>{listedRow(app, "bob").id}));
                   },
                   {"dave -", "alice -"},
                   "所有回头客：共 2 个，占全部客户的 50.0%"},
        ChangeCase{"blacklisted",
                   [](TestApp &app) {
                       // The blacklist mark does not take dave out of this view; only his cell
                       // changes, so the order and the share stay.
                       EXPECT_TRUE(
                           invertBlacklist(app.state, app.host, std::vector<std::int64_t>{listedRow(app, "dave").id}));
                   },
                   {"bob -", "dave 是", "alice -"},
                   "所有回头客：共 3 个，占全部客户的 60.0%"},
        ChangeCase{"editedAccount",
                   renameErinToFrank,
                   {"bob -", "dave -", "alice -", "frank -"},
                   "所有回头客：共 4 个，占全部客户的 80.0%"},
        ChangeCase{"deletedOrder", deleteOrderOfDave, {"bob -", "alice -"}, "所有回头客：共 2 个，占全部客户的 40.0%"},
        ChangeCase{"orderAddedByAnotherProgram",
                   addOrderOfCarolElsewhere,
                   {"carol -", "bob -", "dave -", "alice -"},
                   "所有回头客：共 4 个，占全部客户的 80.0%"},
        ChangeCase{"orderAddedWhileClosed",
                   addOrderOfCarolWhileClosed,
                   {"carol -", "bob -", "dave -", "alice -"},
                   "所有回头客：共 4 个，占全部客户的 80.0%"}),
    [](const ::testing::TestParamInfo<ChangeCase> &info) { return std::string(info.param.name); });

TEST(RepeatBuyers, laterFillsAndSortsShowWhatTheFirstFillShowed)
{
    TestApp app;
    addBuyers(app);
    const ListFillResult first = fillRepeatBuyers(app);
    const std::string status = app.host.lastStatus(0);

    // By account; by remark, all empty, so newest first.
    const std::pair<int, std::vector<std::string>> sorts[] = {{3, accounts({"alice", "bob", "dave"})},
                                                              {9, accounts({"dave", "bob", "alice"})}};
    for (const auto &[column, expected] : sorts) {
        sortByColumn(app.state, app.host, column);
        EXPECT_EQ(accounts(app, ListFill(app.state, app.host)), expected) << column;
        EXPECT_EQ(app.host.lastStatus(0), status) << column;
        EXPECT_EQ(app.host.lastStatus(1), "当前共有：3 个客户") << column;
    }
    // A sort stays through the views: "编号" ends it.
    ASSERT_TRUE(sortByColumn(app.state, app.host, kListOrderColumn));
    // With the sort ended, the order by spend has to come back, equal to the first fill.
    const ListFillResult again = fillRepeatBuyers(app);

    // Read after three later fills: the first result must still hold its own ids in its own order.
    EXPECT_EQ(accounts(app, first), accounts({"bob", "dave", "alice"}));
    const auto firstRows = rowsOf(app, first), againRows = rowsOf(app, again);
    ASSERT_EQ(againRows.size(), firstRows.size());
    // Compares each cell, given the same row index on both sides, so cells that depend on the
    // position are covered too.
    for (std::size_t i = 0; i < firstRows.size(); ++i) {
        for (int column = 0; column < kCustomerListColumnCount; ++column)
            EXPECT_EQ(againRows[i].cell(column, i), firstRows[i].cell(column, i)) << i << " " << column;
    }
    EXPECT_EQ(app.host.lastStatus(0), status);
}

// A customer's orders are those with its account; orders stored without any account belong to nobody.
// 0.1 + 0.2 + 0.3 is a little more than 0.6 when added in that order and exactly 0.6 in another; an update
// that moves an order's row (as a server does) must not change which of two such spends comes first.
TEST(RepeatBuyers, spendsAreAddedInTheOrderTheOrdersWereStored)
{
    TestApp app;
    app.addCustomer("sum");
    app.addCustomer("whole");
    app.addOrder("sum", "S1", 0.1);
    app.addOrder("sum", "S2", 0.2);
    app.addOrder("sum", "S3", 0.3);
    app.addOrder("whole", "W1", 0.6);
    // An order worth 0 gives this customer the second order it needs to be listed and leaves its
    // spend at exactly 0.6.
    app.addOrder("whole", "W2", 0);
    ASSERT_TRUE(app.db().execute("UPDATE vexa_com SET qqqq = 0.1 WHERE ddh = 'S1'"));

    // If both sums came out as 0.6, the newer customer, whole, would come first. sum leads only
    // when its orders are added as 0.1, 0.2, 0.3.
    EXPECT_EQ(shownRows(app, fillRepeatBuyers(app)), (std::vector<std::string>{"sum -", "whole -"}));
}

TEST(RepeatBuyers, ordersWithoutAnAccountMakeNobodyARepeatBuyer)
{
    TestApp app;
    // This customer's account is empty text, while N1 and N2 are stored without naming an account.
    // Were the two matched, a spend of 200 would put it above alice.
    app.addCustomer("");
    app.addCustomer("alice");
    app.addOrder("alice", "A1", 10);
    app.addOrder("alice", "A2", 20);
    ASSERT_TRUE(app.db().execute("INSERT INTO vexa_com (ddh, qqqq) VALUES ('N1', 100), ('N2', 100)"));

    EXPECT_EQ(accounts(app, fillRepeatBuyers(app)), accounts({"alice"}));
    // The customer without an account still counts in the total: 1 / 2 = 50.0%.
    EXPECT_EQ(app.host.lastStatus(0), "所有回头客：共 1 个，占全部客户的 50.0%");
}

} // namespace
} // namespace kelvane::test
