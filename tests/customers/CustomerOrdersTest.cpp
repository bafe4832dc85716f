/*
 * Runs the order list of a single customer against a seeded test database and compares the cells,
 * totals and messages it produces. A case stores its orders through TestApp, builds CustomerOrders
 * from the fixed customer made by buyer(), and calls refill() before it reads rows or searches,
 * deletes or opens an order. Searching and deleting then work on the loaded list, and row numbers,
 * totals and trade dates must follow what is shown. Message boxes and opened addresses end up in
 * app.host, where answers to questions are also queued before the call that asks them.
 */
#include "customers/CustomerOrders.h"
#include "customers/LinkSettings.h"
#include "support/DatabaseFaults.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace kelvane;
using namespace kelvane::test;

namespace {

// Only ww varies, because it decides which orders belong to the customer: orders stored under
// "other" must not show up for "buyer". The fixed fields are the ones the information text is
// checked against.
SelectedCustomer buyer(const std::string &ww)
{
    SelectedCustomer customer;
    customer.id = 1;
    customer.ww = ww;
    customer.xm = "张三";
    customer.tel = "13800000000";
    customer.zfb = "pay@example.com";
    customer.qq = "10001";
    customer.blacklistCell = "是";
    return customer;
}

// Reads one column of the shown rows from top to bottom. The position i is handed to cell() as
// well, since column 1 shows a running number derived from it: position 0 gives "1".
std::vector<std::string> column(const CustomerOrders &orders, int index)
{
    std::vector<std::string> cells;
    for (std::size_t i = 0; i < orders.rows().size(); ++i)
        cells.push_back(orders.rows()[i].cell(index, i));
    return cells;
}

} // namespace

TEST(CustomerOrders, showsTitleInfoAndEveryOrderNewestStoredFirst)
{
    TestApp app;
    // D2 is stored after D1 but has the earlier trade date, so D2 on top shows that the order of
    // storing decides, not the date. X1 belongs to another buyer, and its 99 must stay out of the
    // total: 12.5 + 100 = 112.5.
    app.addOrder("buyer", "D1", 12.5, "2024-01-02 10:00:00", "北京市 朝阳区", "店一");
    app.addOrder("other", "X1", 99);
    app.addOrder("buyer", "D2", 100, "2023-05-06", "", "店二");
    CustomerOrders orders(app.state, app.host, buyer("buyer"));

    ASSERT_TRUE(orders.refill());

    EXPECT_EQ(orders.title(), "buyer 的详细交易情况");
    EXPECT_EQ(orders.infoText(), "姓名：张三\r\n电话：13800000000\r\n淘宝：buyer\r\n支付宝：pay@example.com\r\n"
                                 "ＱＱ：10001\r\n黑名单：是");
    ASSERT_EQ(orders.rows().size(), 2u);
    const auto &newest = orders.rows()[0];
    std::vector<std::string> cells;
    // Column 0 is left out. The ten expected cells therefore also pin kOrderColumnCount to 11, and
    // a new column makes this comparison fail.
    for (int c = 1; c < kOrderColumnCount; ++c)
        cells.push_back(newest.cell(c, 0));
    EXPECT_EQ(cells, (std::vector<std::string>{"1", "店二", "D2", "", "", "100", "2023-05-06", "", "", ""}));
    EXPECT_EQ(column(orders, 1), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(column(orders, 3), (std::vector<std::string>{"D2", "D1"}));
    EXPECT_EQ(column(orders, kOrderAmountColumn), (std::vector<std::string>{"100", "12.5"}));
    EXPECT_EQ(orders.statusText(), "总交易金额为： 112.5 元，共产生了：2 笔交易。");
}

TEST(CustomerOrders, tradeDatesAreTheFirstAndLastDayOfTheOrdersShown)
{
    TestApp app;
    app.addOrder("buyer", "D1", 1, "2024-05-06 10:00:00");
    app.addOrder("buyer", "D2", 1); // unpaid: no trade time
    app.addOrder("buyer", "D3", 1, "2023-11-30 23:59:59");
    app.addOrder("buyer", "D4", 1, "2025-01-02 08:00:00");
    // Older than the buyer's own orders, so it would become the first trade date if another
    // customer's orders were counted.
    app.addOrder("other", "X1", 1, "2020-01-01 08:00:00");
    CustomerOrders orders(app.state, app.host, buyer("buyer"));
    ASSERT_TRUE(orders.refill());
    // The first date comes from D3, although D1 was stored before it, so the dates are compared
    // rather than taken from the ends of the list. The time of day is cut off, and D2 without a
    // trade time is passed over.
    EXPECT_EQ(orders.tradeDatesText(), "首次交易：2023-11-30，最近交易：2025-01-02");
    // The totals' text stays as it was.
    EXPECT_EQ(orders.statusText(), "总交易金额为： 4 元，共产生了：4 笔交易。");

    orders.search("订单编号", "D1");
    EXPECT_EQ(orders.tradeDatesText(), "首次交易：2024-05-06，最近交易：2024-05-06");
    // The one order left by this search has no trade time, so the text is empty instead of showing
    // labels without dates.
    orders.search("订单编号", "D2");
    EXPECT_EQ(orders.tradeDatesText(), "");
}

TEST(CustomerOrders, totalIsSummedThenWrittenLikeEveryAmount)
{
    struct Case {
        std::vector<double> amounts;
        const char *status;
    };
    // The sum is taken over the plain numbers and rounded when it is written. 0.1 + 0.2 is
    // slightly more than 0.3 as a double, yet shows as 0.3, and 1234567.89 - 0.89 shows without
    // decimals or an exponent. No orders at all still give a total of 0.
    const std::vector<Case> cases = {
        {{12.5, 0.1, 0.2}, "总交易金额为： 12.8 元，共产生了：3 笔交易。"},
        {{100}, "总交易金额为： 100 元，共产生了：1 笔交易。"},
        {{}, "总交易金额为： 0 元，共产生了：0 笔交易。"},
        {{0.1, 0.2}, "总交易金额为： 0.3 元，共产生了：2 笔交易。"},
        {{1234567.89, -0.89}, "总交易金额为： 1234567 元，共产生了：2 笔交易。"},
    };
    for (const Case &c : cases) {
        // A new database per case, or the orders of earlier cases would be added to the sum.
        TestApp app;
        for (std::size_t i = 0; i < c.amounts.size(); ++i)
            app.addOrder("buyer", "D" + std::to_string(i), c.amounts[i]);
        CustomerOrders orders(app.state, app.host, buyer("buyer"));
        ASSERT_TRUE(orders.refill());
        EXPECT_EQ(orders.statusText(), c.status);
    }
}

TEST(CustomerOrders, amountsUseThirteenSignificantDigits)
{
    struct Case {
        double amount;
        const char *text;
    };
    // Trailing zeros are dropped, so 100 stays "100". 1e15 would need sixteen digits, more than
    // the thirteen allowed, and so turns to the exponent form.
    const Case cases[] = {{100, "100"}, {0.1, "0.1"}, {12.345, "12.345"}, {1e15, "1e+15"}, {0, "0"}, {-3.5, "-3.5"}};
    for (const Case &c : cases)
        EXPECT_EQ(formatAmount(c.amount), c.text);
}

TEST(CustomerOrders, searchShowsTheMatchingOrdersAndClearShowsAllAgain)
{
    TestApp app;
    // The amounts 1, 2 and 4 give a different sum for any choice of orders, so a total tells which
    // ones were counted: 5 can only be 2001 and 3001.
    app.db().execute("INSERT INTO vexa_com (ww, ddh, kddh, qqqq) VALUES ('buyer','2001','SF100',1),"
                     "('buyer','2002','yt200',2),('buyer','3001','SF300',4)");
    CustomerOrders orders(app.state, app.host, buyer("buyer"));
    ASSERT_TRUE(orders.refill());

    struct Case {
        const char *field;
        const char *text;
        std::vector<std::string> orderNumbers;
        const char *status;
    };
    // Under a search the totals say they are the search's, beside those of every order.
    const std::vector<Case> cases = {
        {"订单编号",
         "200",
         {"2002", "2001"},
         "搜索结果：总交易金额为： 3 元，共产生了：2 笔交易。全部订单共 3 笔，7 元。"},
        {"快递单号",
         "sf",
         {"3001", "2001"},
         "搜索结果：总交易金额为： 5 元，共产生了：2 笔交易。全部订单共 3 笔，7 元。"},
        {"快递单号", "YT2", {"2002"}, "搜索结果：总交易金额为： 2 元，共产生了：1 笔交易。全部订单共 3 笔，7 元。"},
        {"订单编号", "9", {}, "搜索结果：总交易金额为： 0 元，共产生了：0 笔交易。全部订单共 3 笔，7 元。"},
        {"订单编号", "", {"3001", "2002", "2001"}, "总交易金额为： 7 元，共产生了：3 笔交易。"},
    };
    // The searches run one after another on the same object, so a new one must start from the full
    // list: "sf" finds 3001, which the search for "200" had just left out. Text matches anywhere
    // in the field and regardless of case, and an empty text ends the search, which also removes
    // the prefix from the totals.
    for (const Case &c : cases) {
        orders.search(c.field, c.text);
        EXPECT_EQ(column(orders, 3), c.orderNumbers) << c.field << " " << c.text;
        EXPECT_EQ(orders.statusText(), c.status);
    }
    // 2001 is third in the full list but gets number 1 here, because numbers count the rows shown.
    // The search also gives clearSearch() something to undo.
    orders.search("订单编号", "2001");
    EXPECT_EQ(column(orders, 1), std::vector<std::string>{"1"});
    orders.clearSearch();
    EXPECT_EQ(column(orders, 3), (std::vector<std::string>{"3001", "2002", "2001"}));
    EXPECT_EQ(orders.statusText(), "总交易金额为： 7 元，共产生了：3 笔交易。");
}

TEST(CustomerOrders, deleteAsksRemovesTheCurrentOrderAndRenumbers)
{
    TestApp app;
    app.addOrder("buyer", "D1", 1);
    app.addOrder("buyer", "D2", 2);
    app.addOrder("buyer", "D3", 4);
    // Stored so that the last check can show that deleting an order leaves the customer's own
    // record in place.
    app.addCustomer("buyer");
    CustomerOrders orders(app.state, app.host, buyer("buyer"));
    ASSERT_TRUE(orders.refill());

    // The index counts from zero down the shown list D3, D2, D1. No answer was queued, and the
    // host's reply to the question lets the delete go ahead.
    EXPECT_TRUE(orders.deleteOrder(1)); // D2

    EXPECT_EQ(app.host.messageTexts(), (std::vector<std::string>{"您确定要删除吗？", "删除成功！"}));
    EXPECT_EQ(column(orders, 3), (std::vector<std::string>{"D3", "D1"}));
    EXPECT_EQ(column(orders, 1), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(orders.statusText(), "总交易金额为： 5 元，共产生了：2 笔交易。");
    EXPECT_EQ(app.count("vexa_com"), 2);
    EXPECT_EQ(app.count("main_vexa"), 1);
}

TEST(CustomerOrders, deleteKeepsTheSearchAndActsOnTheShownRow)
{
    TestApp app;
    app.addOrder("buyer", "A1", 1);
    app.addOrder("buyer", "B1", 2);
    app.addOrder("buyer", "A2", 4);
    CustomerOrders orders(app.state, app.host, buyer("buyer"));
    ASSERT_TRUE(orders.refill());
    // Leaves A2 and A1 on screen. In the full list A2, B1, A1 the index 1 would mean B1, so using
    // the wrong list would delete the wrong order.
    orders.search("订单编号", "a");

    EXPECT_TRUE(orders.deleteOrder(1)); // A1, the second row shown

    EXPECT_EQ(column(orders, 3), std::vector<std::string>{"A2"});
    EXPECT_EQ(orders.statusText(), "搜索结果：总交易金额为： 4 元，共产生了：1 笔交易。全部订单共 2 笔，6 元。");
    // B1 was hidden during the delete, and clearing the search shows that it survived.
    orders.clearSearch();
    EXPECT_EQ(column(orders, 3), (std::vector<std::string>{"A2", "B1"}));
}

TEST(CustomerOrders, withoutCurrentRowOrWhenDeclinedNothingHappens)
{
    TestApp app;
    app.addOrder("buyer", "D1", 1);
    CustomerOrders orders(app.state, app.host, buyer("buyer"));
    ASSERT_TRUE(orders.refill());

    // A missing row and a row past the end are handled alike: the user is told to choose an order,
    // and the delete question is not asked. That is why three such messages come before the single
    // question below.
    EXPECT_FALSE(orders.deleteOrder(std::nullopt));
    EXPECT_FALSE(orders.viewOnline(defaultLinkSettings(), std::nullopt));
    EXPECT_FALSE(orders.deleteOrder(5));
    app.host.answerNext(MessageResult::No);
    EXPECT_FALSE(orders.deleteOrder(0));

    EXPECT_EQ(app.host.messageTexts(), (std::vector<std::string>{"请先选择一个订单！", "请先选择一个订单！",
                                                                 "请先选择一个订单！", "您确定要删除吗？"}));
    for (const auto &shown : app.host.messages())
        EXPECT_EQ(shown.caption, "lumora提醒您：");
    EXPECT_EQ(app.count("vexa_com"), 1);
    EXPECT_TRUE(app.host.openedTargets().empty());
}

TEST(CustomerOrders, failedDeleteSaysSoAndKeepsTheList)
{
    TestApp app;
    app.addOrder("buyer", "D1", 1);
    CustomerOrders orders(app.state, app.host, buyer("buyer"));
    ASSERT_TRUE(orders.refill());
    // Comes after refill(), so the list is already loaded and the write that fails is the delete
    // itself.
    ASSERT_TRUE(refuseWrites(app.db(), true));

    EXPECT_FALSE(orders.deleteOrder(0));

    EXPECT_EQ(app.host.messageTexts(), (std::vector<std::string>{"您确定要删除吗？", "操作失败！"}));
    EXPECT_EQ(column(orders, 3), std::vector<std::string>{"D1"});
}

TEST(CustomerOrders, viewOnlineOpensTheOrderPageOfTheCurrentRow)
{
    TestApp app;
    app.addOrder("buyer", "1001", 1);
    app.addOrder("buyer", "1002", 1);
    CustomerOrders orders(app.state, app.host, buyer("buyer"));
    ASSERT_TRUE(orders.refill());

    // The newest order, 1002, is row 0, so row 1 must open 1001.
    EXPECT_TRUE(orders.viewOnline(defaultLinkSettings(), 1));

    EXPECT_EQ(app.host.openedTargets(),
              std::vector<std::string>{"https://trade.taobao.com/trade/detail/trade_item_detail.htm?bizOrderId=1001"});
}

TEST(CustomerOrders, failedQueryIsReportedAndLeavesTheListEmpty)
{
    TestApp app;
    app.addOrder("buyer", "D1", 1);
    // The stored order goes with the table, so the query itself fails, which must be told apart
    // from a customer who has no orders.
    ASSERT_TRUE(dropTable(app.db(), "vexa_com"));
    CustomerOrders orders(app.state, app.host, buyer("buyer"));

    EXPECT_FALSE(orders.refill());

    ASSERT_EQ(app.host.messages().size(), 1u);
    EXPECT_EQ(app.host.messages()[0].text, "记录集没打开！");
    EXPECT_EQ(app.host.messages()[0].caption, "提示");
    EXPECT_TRUE(orders.rows().empty());
}

TEST(CustomerOrders, aBuyerWithFiveThousandOrdersLoadsAtOnce)
{
    TestApp app;
    {
        // One transaction for all the inserts spares a commit per order. The block ends it before
        // the clock starts, so that the time measured is that of refill().
        Transaction batch(app.db());
        for (int i = 0; i < 5000; ++i)
            app.addOrder("buyer", "D" + std::to_string(i), 1.5);
        ASSERT_TRUE(batch.commit());
    }
    CustomerOrders orders(app.state, app.host, buyer("buyer"));
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(orders.refill());
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(orders.rows().size(), 5000u);
    EXPECT_EQ(orders.statusText(), "总交易金额为： 7500 元，共产生了：5000 笔交易。");
    EXPECT_LT(elapsed, std::chrono::milliseconds(500));
}
