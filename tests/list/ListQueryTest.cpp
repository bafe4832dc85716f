/*
 * Checks how a search state becomes a query. buildListQuery must bind keywords and days as
 * parameters, ListFill must survive a keyword shaped like SQL on real tables, and runningQueryText
 * must name what a search reads. The first and last tests work on a bare ListQueryState, the
 * middle one on the state shared inside a TestApp.
 */
#include "list/ListQuery.h"

#include "ListTestData.h"
#include "list/ListFill.h"

#include <gtest/gtest.h>

namespace kelvane::test {
namespace {

// Pasted into SQL text, the quote and bracket would end a literal early and the rest would drop
// the customer table.
const std::string kHostile = "x'); DROP TABLE main_vexa; --";

// Every search mode carries the typed text as a bound value, never as SQL text.
TEST(ListQuery, typedTextsTravelAsValuesOnly)
{
    std::vector<std::string> modes(kSearchFields.begin(), kSearchFields.end());
    modes.push_back("高级搜索");
    for (const auto &mode : modes) {
        ListQueryState state;
        state.searchMode = mode;
        state.searchKeyword = kHostile;
        const ListQuery query = buildListQuery(state, 32766);
        EXPECT_EQ(query.sql.find("DROP"), std::string::npos) << mode;
        // Advanced search binds the keyword as typed; the field searches put a percent sign on
        // both ends.
        const std::string expected = mode == "高级搜索" ? kHostile : "%" + kHostile + "%";
        // With no parameters the loop below would pass without checking anything.
        ASSERT_FALSE(query.params.empty()) << mode;
        for (const auto &value : query.params)
            EXPECT_EQ(std::get<std::string>(value), expected) << mode;
    }
    ListQueryState trade;
    trade.searchMode = "交易时间";
    trade.tradeFirstDay = "2024-01-01";
    trade.tradeLastDay = "2024-01-31";
    const ListQuery query = buildListQuery(trade, 32766);
    // The days too are values; which trade times they take in is what ListFillTradeTime shows.
    EXPECT_EQ(query.sql.find("2024"), std::string::npos);
    EXPECT_FALSE(query.params.empty());
}

TEST(ListQuery, hostileKeywordFindsItselfAndChangesNothing)
{
    TestApp app;
    // Only alice's own fields hold the keyword and no order does, so the address search must list
    // nobody.
    app.addCustomer("alice", kHostile, "", "", kHostile);
    app.addCustomer("bob", "2");
    app.addOrder("bob", "T1");
    for (const char *mode : {"备注", "收货地址", "高级搜索"}) {
        {
            // The inner block gives the mutex back before ListFill gets the same state.
            std::lock_guard guard(app.state.sharedMutex);
            app.state.listQuery.searchMode = mode;
            app.state.listQuery.searchKeyword = kHostile;
        }
        const ListFillResult result = ListFill(app.state, app.host);
        EXPECT_TRUE(result.ok) << mode;
        EXPECT_EQ(accounts(app, result),
                  std::string(mode) == "收货地址" ? std::vector<std::string>{} : accounts({"alice"}))
            << mode;
    }
    // Two customers and one order went in above, and the same number must remain after the three
    // searches.
    EXPECT_EQ(app.count("main_vexa"), 2);
    EXPECT_EQ(app.count("vexa_com"), 1);
    EXPECT_TRUE(app.host.messages().empty());
}

// While a new query runs, the status bar says whether it reads every customer or every order.
TEST(ListQuery, aSearchThatReadsEveryRowSaysSo)
{
    const std::pair<const char *, const char *> cases[] = {
        {"", "正在读取客户，请稍候……"},
        {"黑名单", "正在读取客户，请稍候……"},
        {"回头客", "正在读取客户，请稍候……"},
        {"手机", "正在逐条查看全部客户的手机，请稍候……"},
        {"备注", "正在逐条查看全部客户的备注，请稍候……"},
        {"收货地址", "正在逐条查看全部订单的收货地址，请稍候……"},
        {"快递单号", "正在逐条查看全部订单的快递单号，请稍候……"},
        {"交易时间", "正在逐条查看全部订单的交易时间，请稍候……"},
        {"高级搜索", "正在逐条查看全部客户和订单，请稍候……"},
    };
    for (const auto &[mode, text] : cases) {
        ListQueryState query;
        query.searchMode = mode;
        query.searchKeyword = "x";
        EXPECT_EQ(runningQueryText(query), text) << mode;
    }
}

} // namespace
} // namespace kelvane::test
