/*
 * Drives the list the way its menu, search bar and column headers do: an action changes the shared
 * query and asks the host for a fill, then the test calls ListFill itself and looks at rows,
 * titles and status texts. The actions only count up listFillRequests here, so a test that skips
 * ListFill sees the query but no rows. Views, searches and the sort share one ListQueryState, and
 * much of what is checked is which part of it survives the next action. Without a sort, rows come
 * newest first, except that repeat buyers are ordered by spend.
 */
#include "list/ListSearch.h"

#include "ListTestData.h"
#include "list/ListFill.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kelvane::test {
namespace {

// Returns a copy made under the mutex, so the checks can read it after the lock is gone.
ListQueryState queryOf(const TestApp &app)
{
    std::lock_guard guard(app.state.sharedMutex);
    return app.state.listQuery;
}

// The seventh value is the blacklist mark: "true" for alice, NULL for bob (the empty text is
// stored so) and "false" for carol. Both forms of "not blacklisted" are therefore present in the
// whitelist cases. Two phones start with 138, one with 139.
void addCustomers(TestApp &app)
{
    addFullCustomer(app, {"alice", "1001", "", "13800000001", "张三", "", "true", ""});
    addFullCustomer(app, {"bob", "1002", "", "13900000002", "李四", "", "", ""});
    addFullCustomer(app, {"carol", "1003", "", "13800000003", "王五", "", "false", ""});
}

// One menu view with the search mode it must store, the status text it must show and the accounts
// it must list, sorted by account.
struct ViewCase {
    ListView view;
    std::string searchMode;
    std::string status;
    std::vector<std::string> expected;
};

class ListViewChoice : public ::testing::TestWithParam<ViewCase> {};

TEST_P(ListViewChoice, showsTheViewMarksItAndKeepsKeywordAndSort)
{
    TestApp app;
    addCustomers(app);
    const ViewCase &c = GetParam();
    // Alone, this search would list just alice and carol. The view chosen below keeps the keyword
    // in the state but must not filter by it, which is why All expects bob too.
    startKeywordSearch(app.state, app.host, "手机", "138");
    sortByColumn(app.state, app.host, 3);

    chooseListView(app.state, app.host, c.view);

    EXPECT_EQ(app.host.lastStatus(0), c.status);
    // One request each from the search, the sort and the view.
    EXPECT_EQ(app.host.listFillRequests(), 3);
    EXPECT_EQ(checkedListView(app.state), c.view);
    const ListQueryState query = queryOf(app);
    EXPECT_EQ(query.searchMode, c.searchMode);
    EXPECT_EQ(query.searchKeyword, "138");
    EXPECT_EQ(query.sortColumn, 3);
    EXPECT_TRUE(query.sortAscending);
    const ListFillResult result = ListFill(app.state, app.host);
    EXPECT_EQ(accounts(app, result), c.expected);
    // The fill must leave the view's text standing, not replace it with one of its own.
    EXPECT_EQ(app.host.lastStatus(0), c.status);
}

INSTANTIATE_TEST_SUITE_P(
    Items, ListViewChoice,
    ::testing::Values(ViewCase{ListView::All, "", "所有的客户", accounts({"alice", "bob", "carol"})},
                      ViewCase{ListView::Blacklist, "黑名单", "所有黑名单客户", accounts({"alice"})},
                      ViewCase{ListView::Whitelist, "白名单", "所有白名单客户", accounts({"bob", "carol"})}));

// alice spends 30 over two orders, bob 70 over three, carol 500 in one, dave 30 over two (newer than
// alice); erin has no orders.
void addRepeatBuyers(TestApp &app)
{
    // The order of insertion is the order of age: erin ends up the newest customer and alice the
    // oldest, which decides ties.
    for (const char *ww : {"alice", "bob", "carol", "dave", "erin"})
        app.addCustomer(ww);
    app.addOrder("alice", "A1", 10, "2024-01-01 08:00:00");
    app.addOrder("alice", "A2", 20, "2024-02-01 08:00:00");
    app.addOrder("bob", "B1", 10);
    app.addOrder("bob", "B2", 20);
    app.addOrder("bob", "B3", 40);
    app.addOrder("carol", "C1", 500);
    app.addOrder("dave", "D1", 15);
    app.addOrder("dave", "D2", 15);
}

TEST(ListSearch, repeatBuyersAreTheCustomersWithTwoOrdersOrMoreBiggestSpendersFirst)
{
    TestApp app;
    addRepeatBuyers(app);

    chooseListView(app.state, app.host, ListView::RepeatBuyers);

    EXPECT_EQ(checkedListView(app.state), ListView::RepeatBuyers);
    // Column 0 stands for no sort chosen by the seller; in that state the order by spend applies.
    EXPECT_EQ(queryOf(app).sortColumn, 0);
    const ListFillResult result = ListFill(app.state, app.host);
    ASSERT_TRUE(result.ok);
    // Equal spends keep the newest customer first, as every list does.
    EXPECT_EQ(accounts(app, result), accounts({"bob", "dave", "alice"}));
    // bob, dave and alice out of five customers: 3 / 5 = 60.0%. carol spent the most but has one
    // order, so she is not counted.
    EXPECT_EQ(app.host.lastStatus(0), "所有回头客：共 3 个，占全部客户的 60.0%");
    EXPECT_EQ(app.host.lastStatus(1), "当前共有：3 个客户");
    EXPECT_EQ(result.titles[3], "淘宝账号");
}

TEST(ListSearch, aColumnClickSortsTheRepeatBuyersByThatColumn)
{
    TestApp app;
    addRepeatBuyers(app);
    chooseListView(app.state, app.host, ListView::RepeatBuyers);
    // The account sort replaces the order by spend: bob's 70 no longer puts him ahead of alice's
    // 30. The view itself, and so its status text, stays.
    sortByColumn(app.state, app.host, 3);

    const ListFillResult result = ListFill(app.state, app.host);

    EXPECT_EQ(accounts(app, result), accounts({"alice", "bob", "dave"}));
    EXPECT_EQ(app.host.lastStatus(0), "所有回头客：共 3 个，占全部客户的 60.0%");
}

// 回头客 dropped the seller's sort, and 所有客户 after it was unsorted: every view, those added later too,
// keeps the sort in force, its arrow and its order.
TEST(ListSearch, aSortStaysThroughEveryViewUntilTheSellerChangesIt)
{
    TestApp app;
    addRepeatBuyers(app);
    // The numbers give bob 1, dave 2, alice 3, erin 4, carol 5, an order that matches neither age
    // nor account. The second CASE has no ELSE, so the others get NULL: the blacklist holds bob
    // and erin, the whitelist the other three, and every view has at least two rows whose order
    // can be wrong.
    app.db().execute("UPDATE main_vexa SET qq=CASE ww WHEN 'alice' THEN '3' WHEN 'bob' THEN '1' WHEN 'carol' THEN '5' "
                     "WHEN 'dave' THEN '2' ELSE '4' END, yn=CASE WHEN ww IN ('bob','erin') THEN 'true' END");
    sortByColumn(app.state, app.host, 2); // QQ号 ↑

    // Each view in turn, then each again after the repeat buyers.
    std::vector<ListView> views;
    // The index is cast straight to ListView, so the entries of kListViewItems must stand in the
    // order of the enum values. A view added to both is tested here without further work.
    for (std::size_t i = 0; i < kListViewItems.size(); ++i)
        views.push_back(static_cast<ListView>(i));
    views.push_back(ListView::RepeatBuyers);
    for (std::size_t i = 0; i < kListViewItems.size(); ++i)
        views.push_back(static_cast<ListView>(i));
    for (const ListView view : views) {
        chooseListView(app.state, app.host, view);
        const ListFillResult result = ListFill(app.state, app.host);
        ASSERT_TRUE(result.ok);
        EXPECT_EQ(result.titles[2], "QQ号 ↑") << kListViewItems[static_cast<std::size_t>(view)];
        std::vector<std::string> qqs;
        for (const CustomerRow &row : rowsOf(app, result))
            qqs.push_back(row.qq);
        // Compared as text, which equals the order by number here because each value has a single
        // digit.
        EXPECT_TRUE(std::is_sorted(qqs.begin(), qqs.end())) << kListViewItems[static_cast<std::size_t>(view)];
    }
    chooseListView(app.state, app.host, ListView::RepeatBuyers);
    // The numbers 1, 2, 3 decide, not the spends: alice and dave change places against the order
    // by spend.
    EXPECT_EQ(accounts(app, ListFill(app.state, app.host)), accounts({"bob", "dave", "alice"}));
    // A click on the sorted column turns it round, in the view in force.
    sortByColumn(app.state, app.host, 2);
    EXPECT_EQ(accounts(app, ListFill(app.state, app.host)), accounts({"alice", "dave", "bob"}));
    chooseListView(app.state, app.host, ListView::All);
    // The turned sort also carries over into the next view: 5, 4, 3, 2, 1.
    EXPECT_EQ(accounts(app, ListFill(app.state, app.host)), accounts({"carol", "erin", "alice", "dave", "bob"}));
}

// A view chosen again shows its top like a view first chosen; a refill of the same view keeps the place.
TEST(ListSearch, aViewChosenShowsTheTopOfTheListEvenWhenItIsInForce)
{
    TestApp app;
    addCustomers(app);
    for (std::size_t i = 0; i < kListViewItems.size(); ++i) {
        const auto view = static_cast<ListView>(i);
        chooseListView(app.state, app.host, view);
        // The first fill after the choice reports fromTop and uses it up, so the second fill, with
        // no choice between them, must report false. The order of these two calls matters.
        EXPECT_TRUE(ListFill(app.state, app.host).fromTop) << kListViewItems[i];
        EXPECT_FALSE(ListFill(app.state, app.host).fromTop) << kListViewItems[i];
        chooseListView(app.state, app.host, view);
        const ListFillResult again = ListFill(app.state, app.host);
        EXPECT_TRUE(again.fromTop) << kListViewItems[i];
        // Choosing the view in force scrolls to the top but does not count as a new query, so the
        // two flags must stay independent.
        EXPECT_FALSE(again.newQuery) << kListViewItems[i];
    }
}

TEST(ListSearch, repeatBuyersOfAnEmptyRegisterAreNone)
{
    TestApp app;
    chooseListView(app.state, app.host, ListView::RepeatBuyers);
    const ListFillResult result = ListFill(app.state, app.host);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.size(), 0u);
    // With no customers the share would be 0 / 0; it must read 0.0%.
    EXPECT_EQ(app.host.lastStatus(0), "所有回头客：共 0 个，占全部客户的 0.0%");
}

TEST(ListSearch, checkMarkStartsOnAllAndLeavesTheViewsWhileASearchIsInForce)
{
    TestApp app;
    EXPECT_EQ(checkedListView(app.state), ListView::All);
    chooseListView(app.state, app.host, ListView::Whitelist);
    EXPECT_EQ(checkedListView(app.state), ListView::Whitelist);
    startKeywordSearch(app.state, app.host, "姓名", "张");
    // A field search belongs to no view, so no menu item may carry the mark.
    EXPECT_EQ(checkedListView(app.state), std::nullopt);
    chooseListView(app.state, app.host, ListView::All);
    EXPECT_EQ(checkedListView(app.state), ListView::All);
}

TEST(ListSearch, keywordSearchAfterTheBlacklistViewSearchesAllCustomers)
{
    TestApp app;
    addCustomers(app);
    chooseListView(app.state, app.host, ListView::Blacklist);
    // Spaces and tabs around the keyword are cut off before it is stored, so "  138\t" searches
    // for 138 and the status text shows it that way.
    ASSERT_TRUE(startKeywordSearch(app.state, app.host, "手机", "  138\t"));

    const ListFillResult result = ListFill(app.state, app.host);

    // alice is blacklisted and carol is not, so finding both shows that the earlier view no longer
    // narrows the search. carol is newer and comes first.
    EXPECT_EQ(accounts(app, result), accounts({"carol", "alice"}));
    EXPECT_EQ(app.host.lastStatus(0), "根据手机，搜索：138 的结果");
    EXPECT_EQ(queryOf(app).searchKeyword, "138");
}

TEST(ListSearch, keywordSearchWithoutFieldOrKeywordDoesNothing)
{
    // An empty keyword, one of blanks only, no field, and a field name the search does not accept.
    // Each must leave the earlier search untouched and ask for no second fill.
    const std::pair<std::string, std::string> cases[] = {{"手机", ""}, {"手机", "  \t "}, {"", "138"}, {"地区", "138"}};
    for (const auto &[field, keyword] : cases) {
        TestApp app;
        startKeywordSearch(app.state, app.host, "姓名", "张");
        EXPECT_FALSE(startKeywordSearch(app.state, app.host, field, keyword)) << field << keyword;
        EXPECT_EQ(app.host.listFillRequests(), 1);
        EXPECT_EQ(queryOf(app).searchMode, "姓名");
        EXPECT_EQ(queryOf(app).searchKeyword, "张");
        EXPECT_TRUE(app.host.messages().empty());
    }
}

// "搜索" with an empty keyword silently kept the old result: it ends the search and shows every customer.
TEST(ListSearch, theSearchBarWithAnEmptyKeywordShowsEveryCustomer)
{
    // Unlike startKeywordSearch, which refuses an empty keyword, the search bar takes it as a
    // return to the view of all customers, and blanks count as empty.
    for (const char *keyword : {"", "  \t "}) {
        TestApp app;
        addCustomers(app);
        searchFromSearchBar(app.state, app.host, "姓名", "张");
        EXPECT_EQ(accounts(app, ListFill(app.state, app.host)), accounts({"alice"}));

        searchFromSearchBar(app.state, app.host, "姓名", keyword);

        // The first search and the return to all customers each ask for one fill.
        EXPECT_EQ(app.host.listFillRequests(), 2);
        EXPECT_EQ(checkedListView(app.state), ListView::All);
        EXPECT_EQ(app.host.lastStatus(0), "所有的客户");
        EXPECT_EQ(accounts(app, ListFill(app.state, app.host)), accounts({"carol", "bob", "alice"}));
        EXPECT_TRUE(app.host.messages().empty());
    }
    // Without a field nothing happens.
    TestApp app;
    searchFromSearchBar(app.state, app.host, "", "");
    EXPECT_EQ(app.host.listFillRequests(), 0);
}

TEST(ListSearch, tradeTimeSearchKeepsItsDaysForLaterFills)
{
    TestApp app;
    app.addCustomer("alice");
    // Paid in the evening of the last day: the search must take in that whole day, not stop at its
    // midnight.
    app.addOrder("alice", "T1", 1, "2024-05-31 20:15:00");
    ASSERT_TRUE(startTradeTimeSearch(app.state, app.host, "2024-05-01", "2024-05-31"));
    EXPECT_EQ(app.host.listFillRequests(), 1);
    EXPECT_EQ(accounts(app, ListFill(app.state, app.host)), accounts({"alice"}));

    // An import adds a customer and refills: the same days are searched again.
    app.addCustomer("bob");
    // This time has a day but no hour and still falls within the range, while carol's is one day
    // past its end.
    app.addOrder("bob", "T2", 1, "2024-05-02");
    app.addCustomer("carol");
    app.addOrder("carol", "T3", 1, "2024-06-01");
    EXPECT_EQ(accounts(app, ListFill(app.state, app.host)), accounts({"bob", "alice"}));
    EXPECT_EQ(app.host.lastStatus(0), "从2024年5月1日到2024年5月31日的客户");
}

TEST(ListSearch, tradeTimeSearchRefusesDaysThatAreNoDays)
{
    // A month without its leading zero, a 30th of February, an empty day and slashes for dashes.
    // One bad day is enough to refuse the pair, and the query must then stay as it was.
    const std::pair<const char *, const char *> cases[] = {
        {"2024-5-01", "2024-05-31"}, {"2024-05-01", "2024-02-30"}, {"", "2024-05-31"}, {"2024/05/01", "2024-05-31"}};
    for (const auto &[first, last] : cases) {
        TestApp app;
        EXPECT_FALSE(startTradeTimeSearch(app.state, app.host, first, last)) << first << " " << last;
        EXPECT_EQ(app.host.listFillRequests(), 0);
        EXPECT_EQ(queryOf(app).searchMode, "");
    }
}

TEST(ListSearch, columnClicksSortAscendingFirstAndFlipOnTheSameColumn)
{
    TestApp app;
    addCustomers(app);
    struct Click {
        int column;
        bool sorts;
        const char *title; // the title of the sorted column after the click
        std::vector<std::string> expected;
    };
    // The steps build on each other, so their order matters. By phone, alice ends in 1 and carol
    // in 3, and bob's 139 comes last. By blacklist mark, bob's NULL comes before carol's "false"
    // and alice's "true", so carol does not lead although she is newer than bob.
    const Click clicks[] = {
        {5, true, "手机 ↑", accounts({"alice", "carol", "bob"})},
        {5, true, "手机 ↓", accounts({"bob", "carol", "alice"})},
        {5, true, "手机 ↑", accounts({"alice", "carol", "bob"})},
        {2, true, "QQ号 ↑", accounts({"alice", "bob", "carol"})},
        {2, true, "QQ号 ↓", accounts({"carol", "bob", "alice"})},
        {8, true, "黑名单 ↑", accounts({"bob", "carol", "alice"})},
        // Column 0 is hidden, 13 none: nothing changes.
        {0, false, "黑名单 ↑", accounts({"bob", "carol", "alice"})},
        {13, false, "黑名单 ↑", accounts({"bob", "carol", "alice"})},
        // "编号" ends the sort (the newest first again, every title plain), once: then it does nothing.
        {1, true, "编号", accounts({"carol", "bob", "alice"})},
        {1, false, "编号", accounts({"carol", "bob", "alice"})},
        {5, true, "手机 ↑", accounts({"alice", "carol", "bob"})},
    };
    // Counts the requests expected so far. A click that sorts nothing must not ask for a fill, so
    // the eleven clicks end at eight.
    int fills = 0;
    for (const Click &click : clicks) {
        EXPECT_EQ(sortByColumn(app.state, app.host, click.column), click.sorts) << click.column;
        fills += click.sorts ? 1 : 0;
        EXPECT_EQ(app.host.listFillRequests(), fills);
        const ListFillResult result = ListFill(app.state, app.host);
        EXPECT_EQ(accounts(app, result), click.expected) << click.title;
        // Without a sort the stored column is 0, which lies below kListOrderColumn; the maximum
        // then picks the plain "编号" title to compare.
        const int sorted = std::max(queryOf(app).sortColumn, kListOrderColumn);
        EXPECT_EQ(result.titles[static_cast<std::size_t>(sorted)], click.title);
        for (int column = 2; column < kCustomerListColumnCount; ++column) {
            if (column != sorted) {
                EXPECT_EQ(result.titles[static_cast<std::size_t>(column)].find("↑"), std::string::npos);
            }
        }
        EXPECT_EQ(app.host.lastStatus(1), "当前共有：3 个客户");
    }
}

TEST(ListSearch, advancedSearchRefusesAnEmptyBox)
{
    // Line breaks and blanks alone count as an empty box. The seller gets one message, and neither
    // the query nor the list changes.
    for (const char *text : {"", "  \r\n\t\r\n "}) {
        TestApp app;
        EXPECT_FALSE(startAdvancedSearch(app.state, app.host, text));
        ASSERT_EQ(app.host.messages().size(), 1u);
        EXPECT_EQ(app.host.messages()[0].text, "请输入要搜索的关键词！");
        EXPECT_EQ(app.host.messages()[0].caption, "lumora提醒您：");
        EXPECT_EQ(app.host.listFillRequests(), 0);
        EXPECT_EQ(queryOf(app).searchMode, "");
    }
}

TEST(ListSearch, advancedSearchBoxStartsWithTheAdvancedSearchInForce)
{
    TestApp app;
    addCustomers(app);
    EXPECT_EQ(advancedSearchStartText(app.state), "");
    // Blank lines at the start and end are dropped, the break between the two terms stays. One
    // line is a phone and the other an account, so each may match a different field, and the
    // result is the customers found by either line.
    ASSERT_TRUE(startAdvancedSearch(app.state, app.host, "\r\n13900000002\r\nalice\r\n\r\n"));
    EXPECT_EQ(app.host.listFillRequests(), 1);
    EXPECT_EQ(advancedSearchStartText(app.state), "13900000002\r\nalice");
    EXPECT_EQ(accounts(app, ListFill(app.state, app.host)), accounts({"bob", "alice"}));

    // Once a field search takes over, its keyword must not turn up in the advanced box.
    startKeywordSearch(app.state, app.host, "姓名", "王");
    EXPECT_EQ(advancedSearchStartText(app.state), "");
}

} // namespace
} // namespace kelvane::test
