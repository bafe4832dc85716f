// The views of who bought lately and the RFM segments: which customers each lists, in which order, with
// which status text, as of a given day.
#include "ListTestData.h"
#include "list/CustomerSegments.h"
#include "list/ListFill.h"
#include "list/ListQuery.h"
#include "list/ListSearch.h"
#include "state/ValueDays.h"
#include "text/AmountText.h"

#include <gtest/gtest.h>

namespace kelvane::test {
namespace {

// As of 2024-06-30 with R = 90 days, the first recent day is 2024-04-01. One buyer per segment, in the
// order of kSegments; the four big spenders bring the average to (4 × 1000 + 4 × 10) / 8 = 505.
void addSegmentBuyers(TestApp &app)
{
    for (const char *ww : {"none1", "value", "develop", "keep", "win", "gvalue", "gdevelop", "gkeep", "gwin", "none2"})
        app.addCustomer(ww);
    app.addOrder("value", "V1", 500, "2024-01-01 10:00:00");
    app.addOrder("value", "V2", 500, "2024-05-01 10:00:00");
    app.addOrder("develop", "D1", 1000, "2024-04-01 00:00:00"); // on the first recent day
    app.addOrder("keep", "K1", 600, "2023-12-01 10:00:00");
    app.addOrder("keep", "K2", 400, "2024-03-31 23:59:59"); // the last moment before it
    app.addOrder("win", "W1", 1000, "");                    // no trade time: not recent
    app.addOrder("gvalue", "GV1", 5, "2024-06-30 23:00:00");
    app.addOrder("gvalue", "GV2", 5, "2024-02-01 10:00:00");
    app.addOrder("gdevelop", "GD1", 10, "2024-06-01 10:00:00");
    app.addOrder("gkeep", "GK1", 5, "2024-01-02 10:00:00");
    app.addOrder("gkeep", "GK2", 5, "2024-01-03 10:00:00");
    app.addOrder("gwin", "GW1", 10, "2023-05-05 10:00:00");
}

const RecentDays kAsOfJune{"2024-06-30", 90};

TEST(CustomerSegments, eachBuyerFallsIntoTheSegmentOfItsRecencyFrequencyAndSpend)
{
    TestApp app;
    addSegmentBuyers(app);

    const auto report = countSegments(app.db(), "2024-04-01");

    ASSERT_TRUE(report);
    EXPECT_EQ(report->allCustomers, 10);
    EXPECT_EQ(report->averageSpend, 505);
    std::vector<std::string> lines;
    for (const SegmentLine &line : report->lines)
        lines.push_back(line.name + " " + std::to_string(line.customers) + " " +
                        customerShareText(line.customers, report->allCustomers) + " " + formatAmount(line.spend));
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "重要价值客户 1 10.00% 1000", "重要发展客户 1 10.00% 1000", "重要保持客户 1 10.00% 1000",
                         "重要挽留客户 1 10.00% 1000", "一般价值客户 1 10.00% 10", "一般发展客户 1 10.00% 10",
                         "一般保持客户 1 10.00% 10", "一般挽留客户 1 10.00% 10", "无订单客户 2 20.00% 0"}));
    for (std::size_t i = 0; i < kSegments.size(); ++i) {
        ASSERT_TRUE(chooseSegment(app.state, app.host, kSegments[i].name, kAsOfJune));
        const ListFillResult listed = ListFill(app.state, app.host);
        EXPECT_EQ(accounts(app, listed).size(), 1u) << kSegments[i].name;
        EXPECT_EQ(app.host.lastStatus(0),
                  std::string(kSegments[i].name) + "（2024-04-01 以来有交易为近期）：共 1 个，占全部客户的 10.0%");
    }
}

// A spend equal to the average is a high one.
TEST(CustomerSegments, aSpendOfExactlyTheAverageIsHigh)
{
    TestApp app;
    for (const char *ww : {"low", "middle", "high"})
        app.addCustomer(ww);
    app.addOrder("low", "L1", 50, "2024-06-01");
    app.addOrder("middle", "M1", 100, "2024-06-01");
    app.addOrder("high", "H1", 150, "2024-06-01");

    ASSERT_TRUE(chooseSegment(app.state, app.host, "重要发展客户", kAsOfJune));
    EXPECT_EQ(accounts(app, ListFill(app.state, app.host)), accounts({"high", "middle"}));
    ASSERT_TRUE(chooseSegment(app.state, app.host, "一般发展客户", kAsOfJune));
    EXPECT_EQ(accounts(app, ListFill(app.state, app.host)), accounts({"low"}));
}

// 客户分析 hands over the average it counted: each segment then lists what the count gave it, and keeps that
// average while the spends change, until a segment is chosen without one.
TEST(CustomerSegments, aSegmentListedWithTheCountedAverageKeepsItWhileTheSpendsChange)
{
    TestApp app;
    addSegmentBuyers(app);
    const auto report = countSegments(app.db(), "2024-04-01");
    ASSERT_TRUE(report);
    for (std::size_t i = 0; i < kSegments.size(); ++i) {
        ASSERT_TRUE(chooseSegment(app.state, app.host, kSegments[i].name, kAsOfJune));
        const auto counting = accounts(app, ListFill(app.state, app.host));
        ASSERT_TRUE(chooseSegment(app.state, app.host, kSegments[i].name, kAsOfJune, report->averageSpend));
        EXPECT_EQ(accounts(app, ListFill(app.state, app.host)), counting) << kSegments[i].name;
    }

    TestApp shop;
    for (const char *ww : {"low", "middle", "high"})
        shop.addCustomer(ww);
    shop.addOrder("low", "L1", 50, "2024-06-01");
    shop.addOrder("middle", "M1", 100, "2024-06-01");
    shop.addOrder("high", "H1", 150, "2024-06-01");
    ASSERT_TRUE(chooseSegment(shop.state, shop.host, "重要发展客户", kAsOfJune, 100.0));
    EXPECT_EQ(accounts(shop, ListFill(shop.state, shop.host)), accounts({"high", "middle"}));
    // The average is now (50 + 100 + 150 + 1000) / 4 = 325, but the list keeps the one it was given.
    shop.addCustomer("whale");
    shop.addOrder("whale", "W1", 1000, "2024-06-02");
    EXPECT_EQ(accounts(shop, ListFill(shop.state, shop.host)), accounts({"whale", "high", "middle"}));
    ASSERT_TRUE(chooseSegment(shop.state, shop.host, "重要发展客户", kAsOfJune));
    EXPECT_EQ(accounts(shop, ListFill(shop.state, shop.host)), accounts({"whale"}));
}

// alice has spent most, over three orders; bob twice as much as carol; dave bought once, long ago; erin has
// no orders; frank's first trade is recent.
void addLifecycle(TestApp &app)
{
    for (const char *ww : {"alice", "bob", "carol", "dave", "erin", "frank"})
        app.addCustomer(ww);
    app.addOrder("alice", "A1", 100, "2023-01-01 10:00:00");
    app.addOrder("alice", "A2", 100, "2024-06-20 10:00:00");
    app.addOrder("alice", "A3", 100, "");
    app.addOrder("bob", "B1", 40, "2024-01-05 10:00:00");
    app.addOrder("bob", "B2", 40, "2024-02-05 10:00:00");
    app.addOrder("carol", "C1", 20, "2024-01-10 10:00:00");
    app.addOrder("carol", "C2", 20, "2024-01-11 10:00:00");
    app.addOrder("dave", "D1", 5, "2022-12-31 10:00:00");
    app.addOrder("frank", "F1", 80, "2024-06-01 10:00:00");
}

struct ViewCase {
    ListView view;
    const char *asOf; // "" for today
    int days;         // 0 for the settings'
    std::vector<std::string> accounts;
    const char *status;
};

class LifecycleView : public ::testing::TestWithParam<ViewCase> {};

TEST_P(LifecycleView, listsItsCustomersTheBiggestSpendersFirst)
{
    TestApp app;
    addLifecycle(app);
    const ViewCase &c = GetParam();

    RecentDays recent{c.asOf};
    if (c.days > 0)
        recent.days = c.days;
    ASSERT_TRUE(chooseListView(app.state, app.host, c.view, recent));
    const ListFillResult listed = ListFill(app.state, app.host);

    EXPECT_EQ(accounts(app, listed), c.accounts);
    EXPECT_EQ(app.host.lastStatus(0), c.status);
    EXPECT_EQ(app.host.lastStatus(1), "当前共有：" + std::to_string(c.accounts.size()) + " 个客户");
}

INSTANTIATE_TEST_SUITE_P(Views, LifecycleView,
                         ::testing::Values(ViewCase{ListView::RepeatBuyers, "", 0, accounts({"alice", "bob", "carol"}),
                                                    "所有回头客：共 3 个，占全部客户的 50.0%"},
                                           // 180 days before 2024-06-30: none of these traded on or after 2024-01-02.
                                           ViewCase{ListView::Dormant, "2024-06-30", 180, accounts({"dave"}),
                                                    "沉睡客户（2024-01-02 以来没有交易）：共 1 个，占全部客户的 16.7%"},
                                           ViewCase{ListView::Dormant, "2024-06-30", 150, accounts({"carol", "dave"}),
                                                    "沉睡客户（2024-02-01 以来没有交易）：共 2 个，占全部客户的 33.3%"},
                                           ViewCase{ListView::NewCustomers, "2024-06-30", 30, accounts({"frank"}),
                                                    "新客户（2024-05-31 以来第一次交易）：共 1 个，占全部客户的 16.7%"},
                                           ViewCase{ListView::NewCustomers,
                                                    "2024-06-30",
                                                    10,
                                                    {},
                                                    "新客户（2024-06-20 以来第一次交易）：共 0 个，占全部客户的 0.0%"},
                                           ViewCase{ListView::NoOrders, "", 0, accounts({"erin"}),
                                                    "无订单客户：共 1 个，占全部客户的 16.7%"}));

// The days come from the settings unless given: 沉睡客户 counts 180 days back and 新客户 30 by default.
TEST(LifecycleViews, theDaysAreSettingsInSetIni)
{
    TestApp app;
    addLifecycle(app);
    EXPECT_EQ(loadValueDays(app.state.paths).dormant, 180);
    ASSERT_TRUE(saveValueDays(app.state.paths, ValueDays{150, 30, 90}));
    EXPECT_EQ(loadValueDays(app.state.paths).dormant, 150);

    ASSERT_TRUE(chooseListView(app.state, app.host, ListView::Dormant, RecentDays{"2024-06-30", std::nullopt}));
    EXPECT_EQ(accounts(app, ListFill(app.state, app.host)), accounts({"carol", "dave"}));
    EXPECT_FALSE(chooseListView(app.state, app.host, ListView::NewCustomers, RecentDays{"0001-01-10", 30}));
}

// Every view keeps the seller's sort, the columns of the totals included; 编号 goes back to spend order.
TEST(LifecycleViews, aSortByTheTotalsWorksInEveryViewAndForAllCustomers)
{
    TestApp app;
    addLifecycle(app);
    const std::pair<int, std::vector<std::string>> sorts[] = {
        {kOrdersColumn, accounts({"erin", "frank", "dave", "carol", "bob", "alice"})},
        {kSpendColumn, accounts({"erin", "dave", "carol", "frank", "bob", "alice"})},
        {kLastTradeColumn, accounts({"erin", "dave", "carol", "bob", "frank", "alice"})},
    };
    for (const auto &[column, expected] : sorts) {
        sortByColumn(app.state, app.host, column);
        EXPECT_EQ(accounts(app, ListFill(app.state, app.host)), expected) << column;
        EXPECT_EQ(ListFill(app.state, app.host).titles[static_cast<std::size_t>(column)],
                  std::string(kCustomerListTitles[static_cast<std::size_t>(column)]) + " ↑");
    }
    ASSERT_TRUE(chooseListView(app.state, app.host, ListView::RepeatBuyers));
    EXPECT_EQ(accounts(app, ListFill(app.state, app.host)), accounts({"carol", "bob", "alice"}));
    sortByColumn(app.state, app.host, kSpendColumn);
    EXPECT_EQ(accounts(app, ListFill(app.state, app.host)), accounts({"carol", "bob", "alice"}));
    sortByColumn(app.state, app.host, 1);
    EXPECT_EQ(accounts(app, ListFill(app.state, app.host)), accounts({"alice", "bob", "carol"}));
}

} // namespace
} // namespace kelvane::test
