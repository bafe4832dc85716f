#include "list/ListFill.h"
#include "ListTestData.h"
#include "list/ListQuery.h"
#include "list/ListSearch.h"
#include "store/RecordSet.h"
#include "support/OtherProgram.h"
#include "support/StatementWork.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <thread>

namespace kelvane::test {
namespace {

// Four customers (ids 1..4) and four orders; carol has no orders.
void addShopData(TestApp &app)
{
    // Insertion order gives the ids, so a list with the newest first runs carol, o'neil, bob,
    // alice. Many expected lists and counts below rest on these rows; adding or reordering one
    // changes them.
    Transaction transaction(app.db());
    addFullCustomer(app, {"alice", "12345", "alice@pay.cn", "13800000001", "张三", "wx_alice", "false", "老客户"});
    addFullCustomer(app, {"bob", "67890", "bob@pay.cn", "13900000002", "李四", "wxbob", "true", "差评"});
    // The quotes in the account and the note, and the percent sign in the seventh value's
    // neighbour "we%chat", serve the search cases: a quote must be matched as plain text, and "%"
    // shows where wildcards count and where they do not.
    addFullCustomer(app, {"o'neil", "11111", "x", "15000000003", "王五", "we%chat", "", "说'好'"});
    addFullCustomer(app, {"carol", "22222", "", "18600000004", "赵六", "", "", "100%好评"});
    // Both of alice's orders name the same shop, so a search for that shop matches her twice. This
    // is what lets the search cases notice a customer listed once per order.
    addFullOrder(app,
                 {"alice", "T1001", "星光旗舰店", "浙江省杭州市西湖区", "中通快递", "ZT001", "2024-03-01 10:00:00"});
    addFullOrder(app,
                 {"alice", "T1002", "星光旗舰店", "浙江省杭州市滨江区", "中通快递", "ZT002", "2024-03-02 11:00:00"});
    addFullOrder(app, {"bob", "T2001", "月亮小铺", "广东省深圳市南山区", "顺丰速运", "SF001", "2024-04-01 09:00:00"});
    addFullOrder(app, {"o'neil", "T3001", "月亮小铺", "江苏省南京市鼓楼区", "圆通速递", "YT001", ""});
    transaction.commit();
}

// Changes only the mode and the keyword; a sort set earlier stays in force, which
// advancedSearchFollowsTheSortInForce relies on. Leaving out the keyword empties it. The inner
// block ends before ListFill is called, so this thread does not hold sharedMutex during the fill.
ListFillResult fillWith(TestApp &app, const std::string &mode, const std::string &keyword = {})
{
    {
        std::lock_guard guard(app.state.sharedMutex);
        app.state.listQuery.searchMode = mode;
        app.state.listQuery.searchKeyword = keyword;
    }
    return ListFill(app.state, app.host);
}

TEST(ListFill, startStateListsAllCustomersNewestFirst)
{
    TestApp app;
    addShopData(app);
    const ListFillResult result = ListFill(app.state, app.host);

    ASSERT_TRUE(result.ok);
    EXPECT_EQ(accounts(app, result), accounts({"carol", "o'neil", "bob", "alice"}));
    // carol has no orders; bob's one order has no amount.
    const std::vector<std::string> firstRow = {"4", "1",        "22222", "carol", "", "18600000004", "赵六", "",
                                               "-", "100%好评", "0",     "0",     ""};
    const std::vector<std::string> thirdRow = {
        "2",     "3",  "67890", "bob", "bob@pay.cn", "13900000002",        "李四",
        "wxbob", "是", "差评",  "1",   "0",          "2024-04-01 09:00:00"};
    const auto rows = rowsOf(app, result);
    for (int column = 0; column < kCustomerListColumnCount; ++column) {
        EXPECT_EQ(rows[0].cell(column, 0), firstRow[static_cast<std::size_t>(column)]);
        EXPECT_EQ(rows[2].cell(column, 2), thirdRow[static_cast<std::size_t>(column)]);
    }
    for (int column = 0; column < kCustomerListColumnCount; ++column)
        EXPECT_EQ(result.titles[static_cast<std::size_t>(column)],
                  kCustomerListTitles[static_cast<std::size_t>(column)]);
    EXPECT_EQ(app.host.lastStatus(1), "当前共有：4 个客户");
    EXPECT_TRUE(app.host.messages().empty());
}

TEST(ListFill, aNewQuerySaysItIsSearchingUntilItsCountAndARefillDoesNot)
{
    TestApp app;
    addShopData(app);
    ASSERT_TRUE(ListFill(app.state, app.host).newQuery); // the first fill: no old count to clear
    // Wraps an edit of the query so that it runs later, under sharedMutex. The edit is captured by
    // copy because the returned closure outlives the argument it was made from.
    auto change = [&app](const std::function<void(ListQueryState &)> &edit) {
        return [&app, edit] {
            std::lock_guard guard(app.state.sharedMutex);
            edit(app.state.listQuery);
        };
    };
    struct Step {
        const char *name;
        std::function<void()> change;
        bool newQuery;
        const char *waitText; // part 1 before the count; empty when none
    };
    // The steps build on each other. The sort keeps the address search of the second step, so it
    // waits with the same text; the last step changes only the mode, and its view shows the
    // general reading text although the old keyword is still set.
    const Step steps[] = {
        {"refill", [] {}, false, ""},
        {"field search", change([](ListQueryState &q) { q.searchMode = "收货地址", q.searchKeyword = "浙江"; }), true,
         "正在逐条查看全部订单的收货地址，请稍候……"},
        {"refill of the search", [] {}, false, ""},
        {"sort", change([](ListQueryState &q) { setSort(q, 3, true); }), true,
         "正在逐条查看全部订单的收货地址，请稍候……"},
        {"view", change([](ListQueryState &q) { q.searchMode = "黑名单"; }), true, kReadingListText},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        // The host keeps every text since the app started. Remembering the count here limits the
        // comparison to what this one fill adds.
        const std::size_t before = app.host.statusTexts().size();
        const ListFillResult result = ListFill(app.state, app.host);
        EXPECT_EQ(result.newQuery, step.newQuery);
        std::vector<std::string> part1;
        const auto texts = app.host.statusTexts();
        for (std::size_t i = before; i < texts.size(); ++i) {
            if (texts[i].part == 1)
                part1.push_back(texts[i].text);
        }
        const std::string count = "当前共有：" + std::to_string(result.size()) + " 个客户";
        // Tests the first character: an empty waitText means the count must be the only text in
        // part 1. Otherwise the wait text has to come first and the count second, with nothing
        // between them.
        if (*step.waitText)
            EXPECT_EQ(part1, (std::vector<std::string>{step.waitText, count}));
        else
            EXPECT_EQ(part1, std::vector<std::string>{count});
    }
}

TEST(ListFill, aRefillAskedToKeepTheStatusLeavesBothPartsAloneOnce)
{
    TestApp app;
    addShopData(app);
    fillWith(app, "收货地址", "浙江");
    app.host.setStatusText(0, "result left");
    app.host.setStatusText(1, "result right");
    requestRefillKeepingStatus(app.state, app.host);
    // The call only asks the host for a fill and does not run one, so the test calls ListFill
    // itself.
    EXPECT_EQ(app.host.listFillRequests(), 1);
    ListFill(app.state, app.host);
    EXPECT_EQ(app.host.lastStatus(0), "result left");
    EXPECT_EQ(app.host.lastStatus(1), "result right");
    // The wish to keep the status is used up by one fill. This plain refill writes the count
    // again, 1 because only alice has an order sent to 浙江.
    ListFill(app.state, app.host);
    EXPECT_EQ(app.host.lastStatus(1), "当前共有：1 个客户");

    // A new query asked for meanwhile shows its own texts all the same.
    requestRefillKeepingStatus(app.state, app.host);
    // The keep request is still pending here, but the query is now a different one, and its texts
    // win. The name search finds 李四 alone, hence the count of 1.
    fillWith(app, "姓名", "李");
    EXPECT_EQ(app.host.lastStatus(0), "根据姓名，搜索：李 的结果");
    EXPECT_EQ(app.host.lastStatus(1), "当前共有：1 个客户");
}

TEST(ListFill, aRefillAfterAnotherCommandsTextSaysAgainWhatTheListShows)
{
    struct Case {
        const char *searchMode;
        const char *shown;
    };
    const Case cases[] = {
        {"", "所有的客户"},
        {"黑名单", "所有黑名单客户"},
        {"白名单", "所有白名单客户"},
    };
    for (const Case &c : cases) {
        TestApp app;
        addShopData(app);
        {
            std::lock_guard guard(app.state.sharedMutex);
            app.state.listQuery.searchMode = c.searchMode;
        }
        // This fill makes the view the current query. The one after the import text is therefore a
        // refill, and it has to replace that text although the query has not changed.
        ListFill(app.state, app.host);
        // An import's result, then a delete or a sort refills the same view.
        app.host.setStatusText(0, "【客户基本信息】共成功导入：3个，失败：0个，跳过重复的：0个。 导入完成！");
        ListFill(app.state, app.host);
        EXPECT_EQ(app.host.lastStatus(0), c.shown);
    }
}

TEST(ListFill, emptyDatabaseCountsNoCustomers)
{
    TestApp app;
    const ListFillResult result = ListFill(app.state, app.host);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.size(), 0u);
    EXPECT_EQ(app.host.lastStatus(1), "当前共有：0 个客户");
}

// One keyword search over the shop data. An empty expected list means that the search succeeds and
// finds nobody, which is not a failed fill.
struct SearchCase {
    std::string mode;
    std::string keyword;
    std::vector<std::string> expected; // accounts in list order
};

class ListFillSearch : public ::testing::TestWithParam<SearchCase> {};

TEST_P(ListFillSearch, listsTheMatchingCustomersOnceNewestFirst)
{
    TestApp app;
    addShopData(app);
    const SearchCase &c = GetParam();
    const ListFillResult result = fillWith(app, c.mode, c.keyword);
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(accounts(app, result), c.expected);
    // The count is taken from the expected list, so the status bar and the rows must agree: a
    // customer repeated for a second matching order would break both checks.
    EXPECT_EQ(app.host.lastStatus(1), "当前共有：" + std::to_string(c.expected.size()) + " 个客户");
    EXPECT_TRUE(app.host.messages().empty());
}

// Expected accounts stand by falling id. For example, "江" is found in 江苏 (o'neil) and in both 浙江
// addresses (alice), which gives o'neil and then alice once. "we_chat" finds "we%chat" because the
// underscore stands for one character, and "yt" finds YT001 whatever the case.
INSTANTIATE_TEST_SUITE_P(
    Modes, ListFillSearch,
    ::testing::Values(
        SearchCase{"", "", accounts({"carol", "o'neil", "bob", "alice"})}, SearchCase{"黑名单", "", accounts({"bob"})},
        // NULL counts as not blacklisted.
        SearchCase{"白名单", "", accounts({"carol", "o'neil", "alice"})},
        SearchCase{"QQ号", "111", accounts({"o'neil"})},
        // ASCII letters match without regard to case.
        SearchCase{"淘宝账号", "ALI", accounts({"alice"})}, SearchCase{"支付宝", "@pay", accounts({"bob", "alice"})},
        SearchCase{"手机", "139", accounts({"bob"})}, SearchCase{"姓名", "王", accounts({"o'neil"})},
        SearchCase{"微信", "wx", accounts({"bob", "alice"})}, SearchCase{"备注", "'", accounts({"o'neil"})},
        SearchCase{"淘宝账号", "o'n", accounts({"o'neil"})},
        // "%" and "_" typed in the keyword are wildcards.
        SearchCase{"淘宝账号", "a%e", accounts({"alice"})}, SearchCase{"微信", "we_chat", accounts({"o'neil"})},
        SearchCase{"备注", "100%", accounts({"carol"})},
        // Two matching orders still list the customer once.
        SearchCase{"购买的店铺", "星光", accounts({"alice"})},
        SearchCase{"购买的店铺", "月亮", accounts({"o'neil", "bob"})}, SearchCase{"订单编号", "T2", accounts({"bob"})},
        SearchCase{"收货地址", "江", accounts({"o'neil", "alice"})},
        // A customer without orders never matches an order field.
        SearchCase{"收货地址", "%", accounts({"o'neil", "bob", "alice"})}, SearchCase{"收货地址", "'", {}},
        SearchCase{"默认物流", "顺丰", accounts({"bob"})}, SearchCase{"快递单号", "yt", accounts({"o'neil"})},
        // A mode that is none of the known texts filters nothing.
        SearchCase{"会员等级", "x", accounts({"carol", "o'neil", "bob", "alice"})}));

TEST(ListFill, statusPartZeroNamesTheSearchAndViewsLeaveItAlone)
{
    TestApp app;
    addShopData(app);
    app.host.setStatusText(0, "所有黑名单客户");
    fillWith(app, "黑名单");
    EXPECT_EQ(app.host.lastStatus(0), "所有黑名单客户");

    // The quotes and the space must appear in the status text exactly as typed. No address
    // contains this text, so the count is 0 while the search is still named.
    fillWith(app, "收货地址", "江苏 '省'");
    EXPECT_EQ(app.host.lastStatus(0), "根据收货地址，搜索：江苏 '省' 的结果");
    EXPECT_EQ(app.host.lastStatus(1), "当前共有：0 个客户");

    // Line breaks are shown as " | ", and the blank line between the two values leaves no empty
    // entry.
    fillWith(app, "高级搜索", "bob\r\n\r\n13800000001\r\n");
    EXPECT_EQ(app.host.lastStatus(0), "根据高级搜索，搜索：bob | 13800000001 的结果");
}

TEST(ListFill, longAdvancedSearchShowsTheFirstLinesAndTheLineCount)
{
    TestApp app;
    std::string text;
    // Twelve values go past the ten that are shown. The text ends in a line break, yet the total
    // must read 12 and not 13.
    for (int i = 1; i <= 12; ++i)
        text += "v" + std::to_string(i) + "\r\n";
    fillWith(app, "高级搜索", text);
    EXPECT_EQ(app.host.lastStatus(0),
              "根据高级搜索，搜索：v1 | v2 | v3 | v4 | v5 | v6 | v7 | v8 | v9 | v10 | …（共12行） 的结果");
}

// On the file, and on a server's register of an earlier version (a server's own keys refuse a second row,
// see ServerDatabase.eachAccountAndOrderNumberIsHeldOnce).
TEST(ListFill, duplicateAccountsAndOrderNumbersKeepTheNewestRow)
{
    TestApp app;
    if (app.server)
        app.server->dropUniqueKeys();
    app.addCustomer("alice", "1");
    app.addCustomer("bob", "2");
    app.addCustomer("alice", "3");
    app.addCustomer("", "4");
    app.addCustomer("", "5");
    app.db().execute("INSERT INTO main_vexa (qq) VALUES ('6')");
    app.db().execute("INSERT INTO main_vexa (qq) VALUES ('7')");
    app.addOrder("alice", "T1", 1);
    app.addOrder("bob", "T1", 2);
    app.addOrder("bob", "T2", 3);
    app.db().execute("INSERT INTO vexa_com (ww, qqqq) VALUES ('bob', 4)");
    app.db().execute("INSERT INTO vexa_com (ww, qqqq) VALUES ('bob', 5)");

    const ListFillResult result = ListFill(app.state, app.host);

    // Rows without an account collapse into the newest of them; an empty account is a value of its own.
    std::vector<std::string> qqs;
    for (const auto &row : rowsOf(app, result))
        qqs.push_back(row.qq);
    EXPECT_EQ(qqs, (std::vector<std::string>{"7", "5", "3", "2"}));
    EXPECT_EQ(app.count("main_vexa"), 4);
    auto orders = app.db().openRecordSet("SELECT qqqq FROM vexa_com ORDER BY id");
    ASSERT_TRUE(orders);
    std::string amounts;
    while (orders->next())
        amounts += (amounts.empty() ? "" : ",") + orders->text(1);
    EXPECT_EQ(amounts, "2.0,3.0,5.0");
}

// Another program (on a server, another agent) stores a customer again after a fill, and again after the
// next: each following fill shows the newer row alone.
TEST(ListFill, duplicatesAnotherProgramStoresAfterEachFillAreRemovedByTheNext)
{
    TestApp app;
    if (app.server)
        app.server->dropUniqueKeys();
    app.addCustomer("alice", "1");
    app.addCustomer("bob", "2");
    OtherProgram other(app);
    ASSERT_TRUE(other.opened());
    ASSERT_EQ(ListFill(app.state, app.host).size(), 2u);

    for (const char *qq : {"3", "4"}) {
        ASSERT_TRUE(other.db().execute("INSERT INTO main_vexa (ww, qq) VALUES ('alice', ?)", {std::string(qq)}));
        std::vector<std::string> qqs;
        for (const auto &row : rowsOf(app, ListFill(app.state, app.host)))
            qqs.push_back(row.qq);
        EXPECT_EQ(qqs, (std::vector<std::string>{qq, "2"}));
        EXPECT_EQ(app.count("main_vexa"), 2);
    }
}

// Each way a duplicate can arrive after a fill: through this connection, through another
// program's connection, and while the database was closed and opened again.
TEST(ListFill, duplicatesStoredAfterAFillAreRemovedByTheNext)
{
    SKIP_ON_SERVER("another SQLite connection to the database file");
    for (const char *arrival : {"this connection", "another program", "while closed"}) {
        TestApp app;
        const std::string file = app.state.paths.databaseFile().string();
        const std::string way = arrival;
        sqlite3 *other = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
        // The first rows too are stored while the database is closed, so that the reopened
        // connection starts exactly as the first one did.
        if (way == "while closed") {
            app.db().close();
        }
        sqlite3_exec(other, "INSERT INTO main_vexa (ww, qq) VALUES ('alice', '1'), ('bob', '2')", nullptr, nullptr,
                     nullptr);
        if (way == "while closed") {
            ASSERT_TRUE(app.db().open(file));
        }
        // By now the tables have been checked once and hold no duplicate, so whatever the next
        // fill removes must have arrived by the way under test.
        ASSERT_EQ(ListFill(app.state, app.host).size(), 2u) << arrival;

        if (way == "this connection") {
            app.addCustomer("alice", "3");
        } else if (way == "another program") {
            sqlite3_exec(other, "INSERT INTO main_vexa (ww, qq) VALUES ('alice', '3')", nullptr, nullptr, nullptr);
        } else {
            // The duplicate is written while this program has no connection at all. Whatever the
            // fill remembered through the old connection must not vouch for the new one, or alice
            // would be listed twice.
            app.db().close();
            sqlite3_exec(other, "INSERT INTO main_vexa (ww, qq) VALUES ('alice', '3')", nullptr, nullptr, nullptr);
            ASSERT_TRUE(app.db().open(file));
        }
        sqlite3_close(other);

        std::vector<std::string> qqs;
        for (const auto &row : rowsOf(app, ListFill(app.state, app.host)))
            qqs.push_back(row.qq);
        EXPECT_EQ(qqs, (std::vector<std::string>{"3", "2"})) << arrival;
        EXPECT_EQ(app.count("main_vexa"), 2) << arrival;
    }
}

// The first fill meets a duplicate that it cannot delete. It must not record the tables as checked
// then, or the next fill would skip them and still list two rows.
TEST(ListFill, aDeleteRefusedWhileAnotherProgramReadsIsTriedAgainByTheNextFill)
{
    SKIP_ON_SERVER("SQLite's shared lock of a reader");
    TestApp app;
    app.addCustomer("alice", "1");
    app.addCustomer("alice", "2");
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(app.state.paths.databaseFile().string().c_str(), &other), SQLITE_OK);
    sqlite3_stmt *reading = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(other, "SELECT * FROM main_vexa", -1, &reading, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(reading), SQLITE_ROW); // holds a shared lock until reset

    // The result of this fill is left unchecked on purpose of scope: the test is about what the
    // next one does.
    ListFill(app.state, app.host);
    // The statement has to be finalized before the close: sqlite3_close refuses a connection with
    // an open statement, and the shared lock would stay.
    sqlite3_finalize(reading);
    sqlite3_close(other);
    const ListFillResult after = ListFill(app.state, app.host);

    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(rowsOf(app, after)[0].qq, "2");
    EXPECT_EQ(app.count("main_vexa"), 1);
}

TEST(ListFill, tableWithoutDuplicatesIsLeftUntouched)
{
    TestApp app;
    addShopData(app);
    // The count of changes on the connection also notices a row that was deleted and stored again,
    // which the row counts below would miss.
    const auto before = app.db().totalChanges();
    ListFill(app.state, app.host);
    EXPECT_EQ(app.db().totalChanges(), before);
    EXPECT_EQ(app.count("main_vexa"), 4);
    EXPECT_EQ(app.count("vexa_com"), 4);
}

// Both days count as part of the range. The days are given as year-month-day with leading zeros.
struct TradeCase {
    std::string firstDay, lastDay;
    std::vector<std::string> expected;
};

class ListFillTradeTime : public ::testing::TestWithParam<TradeCase> {};

// One customer per trade time, so the list shows which trade times fall in the days searched.
TEST_P(ListFillTradeTime, bothDaysAreIncludedWithAnyTimeOfDay)
{
    TestApp app;
    // Covers both edges of March, days without a time, another way of writing the date, and no
    // date. "2024/03/15" is expected in none of the ranges: as text, "/" sorts after "-", which
    // puts it behind every day written "2024-".
    const std::pair<const char *, const char *> trades[] = {
        {"feb-end", "2024-02-29 23:59:59"},   {"mar-first", "2024-03-01 00:00:00"},
        {"mar-bare", "2024-03-15"},           {"mar-last", "2024-03-31 23:59:59"},
        {"apr-first", "2024-04-01 00:00:00"}, {"apr-bare", "2024-04-01"},
        {"slashes", "2024/03/15 10:00:00"},   {"empty", ""},
    };
    for (const auto &[ww, addtime] : trades) {
        app.addCustomer(ww);
        // The prefix gives each order its own number. With a shared number the fill would treat
        // the orders as duplicates and keep just the newest.
        app.addOrder(ww, std::string("D-") + ww, 1, addtime);
    }
    app.addCustomer("no-orders");
    const TradeCase &c = GetParam();
    {
        std::lock_guard guard(app.state.sharedMutex);
        app.state.listQuery.searchMode = "交易时间";
        app.state.listQuery.tradeFirstDay = c.firstDay;
        app.state.listQuery.tradeLastDay = c.lastDay;
    }
    const ListFillResult result = ListFill(app.state, app.host);
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(accounts(app, result), c.expected);
}

// In the first range, 23:59:59 on the last day is in and midnight of April 1 is out. In the
// second, "2024-04-01" without a time is in as well. A range whose first day comes after its last
// lists nobody and still counts as a successful fill.
INSTANTIATE_TEST_SUITE_P(
    Days, ListFillTradeTime,
    ::testing::Values(TradeCase{"2024-03-01", "2024-03-31", accounts({"mar-last", "mar-bare", "mar-first"})},
                      TradeCase{"2024-03-31", "2024-04-01", accounts({"apr-bare", "apr-first", "mar-last"})},
                      TradeCase{"2024-02-29", "2024-02-29", accounts({"feb-end"})},
                      TradeCase{"2024-04-01", "2024-03-01", {}}));

// Month and day lose their leading zero in the text, so 03-05 becomes 3月5日, while 12 and 31 stay
// as they are. The text comes from the query alone, so no customers are needed.
TEST(ListFill, tradeTimeSearchNamesItsDaysInTheStatusBar)
{
    TestApp app;
    {
        std::lock_guard guard(app.state.sharedMutex);
        app.state.listQuery.searchMode = "交易时间";
        app.state.listQuery.tradeFirstDay = "2024-03-05";
        app.state.listQuery.tradeLastDay = "2024-12-31";
    }
    ListFill(app.state, app.host);
    EXPECT_EQ(app.host.lastStatus(0), "从2024年3月5日到2024年12月31日的客户");
}

// One column with a direction, and the accounts in the order the list must then show.
struct SortCase {
    int column;
    bool ascending;
    std::vector<std::string> expected;
};

class ListFillSort : public ::testing::TestWithParam<SortCase> {};

TEST_P(ListFillSort, rowsFollowTheSortAndOnlyItsTitleCarriesTheArrow)
{
    TestApp app;
    addShopData(app);
    // dave shares alice's QQ number and leaves most other fields empty, which creates ties. As the
    // fifth customer he must come before alice in a tie.
    addFullCustomer(app, {"dave", "12345", "", "", "", "", "false", ""});
    const SortCase &c = GetParam();
    {
        std::lock_guard guard(app.state.sharedMutex);
        setSort(app.state.listQuery, c.column, c.ascending);
    }
    const ListFillResult result = ListFill(app.state, app.host);
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(accounts(app, result), c.expected);
    // Goes through all titles and not just the sorted one, so an arrow on a second column would be
    // noticed.
    for (int column = 0; column < kCustomerListColumnCount; ++column) {
        std::string title = kCustomerListTitles[static_cast<std::size_t>(column)];
        if (column == c.column)
            title += c.ascending ? " ↑" : " ↓";
        EXPECT_EQ(result.titles[static_cast<std::size_t>(column)], title);
    }
    EXPECT_EQ(app.host.lastStatus(1), "当前共有：5 个客户");
}

// Ties stay newest first when the direction is down too: in column 4 downwards, dave (5) and carol
// (4) both have an empty value and end as dave, carol. Names in column 6 follow their character
// codes, 张, 李, 王, 赵, and not their pronunciation.
INSTANTIATE_TEST_SUITE_P(Columns, ListFillSort,
                         ::testing::Values(
                             // Equal values keep newest first: dave (5) before alice (1).
                             SortCase{2, true, accounts({"o'neil", "dave", "alice", "carol", "bob"})},
                             SortCase{2, false, accounts({"bob", "carol", "dave", "alice", "o'neil"})},
                             SortCase{3, true, accounts({"alice", "bob", "carol", "dave", "o'neil"})},
                             SortCase{4, false, accounts({"o'neil", "bob", "alice", "dave", "carol"})},
                             SortCase{5, true, accounts({"dave", "alice", "bob", "o'neil", "carol"})},
                             SortCase{6, true, accounts({"dave", "alice", "bob", "o'neil", "carol"})},
                             SortCase{7, true, accounts({"dave", "carol", "o'neil", "alice", "bob"})},
                             // NULL first, then "false", then "true".
                             SortCase{8, true, accounts({"carol", "o'neil", "dave", "alice", "bob"})},
                             SortCase{8, false, accounts({"bob", "dave", "alice", "carol", "o'neil"})},
                             SortCase{9, false, accounts({"o'neil", "alice", "bob", "carol", "dave"})}));

// One advanced search over the shop data; each line is one value, matched exactly.
struct AdvancedCase {
    std::string text;
    std::vector<std::string> expected;
};

class ListFillAdvanced : public ::testing::TestWithParam<AdvancedCase> {};

TEST_P(ListFillAdvanced, listsEveryCustomerMatchingAnyLine)
{
    TestApp app;
    addShopData(app);
    const ListFillResult result = fillWith(app, "高级搜索", GetParam().text);
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(accounts(app, result), GetParam().expected);
}

// "\r\n", "\n" and "\r" each end a line, even mixed in one text. Unlike the keyword searches,
// "bo%" finds nobody here, and "1234" does not find 12345, because a line must equal the whole
// field.
INSTANTIATE_TEST_SUITE_P(
    Lines, ListFillAdvanced,
    ::testing::Values(AdvancedCase{"13900000002\r\nalice", accounts({"bob", "alice"})},
                      AdvancedCase{"12345\nwe%chat\r王五", accounts({"o'neil", "alice"})},
                      AdvancedCase{"alice@pay.cn\r\n赵六", accounts({"carol", "alice"})},
                      // Order number, tracking number and shop name find the order's owner.
                      AdvancedCase{"T2001", accounts({"bob"})}, AdvancedCase{"ZT002", accounts({"alice"})},
                      AdvancedCase{"月亮小铺", accounts({"o'neil", "bob"})},
                      // Blank lines are ignored; a trailing line break adds no empty value.
                      AdvancedCase{"\r\n\r\nbob\r\n   \r\n\r\n", accounts({"bob"})},
                      // Whole lines, exactly as typed: no wildcard, no trimming, no case folding.
                      AdvancedCase{"bob \r\nALICE\r\nbo%\r\n1234", {}}, AdvancedCase{"o'neil", accounts({"o'neil"})},
                      // A customer matched by several lines and orders is listed once.
                      AdvancedCase{"alice\r\nT1001\r\nT1002\r\n12345\r\nalice", accounts({"alice"})}));

TEST(ListFill, advancedSearchFollowsTheSortInForce)
{
    TestApp app;
    addShopData(app);
    {
        std::lock_guard guard(app.state.sharedMutex);
        setSort(app.state.listQuery, 3, true);
    }
    // The pasted order is o'neil, the shop, alice, yet the list follows the account column
    // upwards. bob comes in through the shop, which o'neil matches as well, and o'neil is still
    // listed once.
    const ListFillResult result = fillWith(app, "高级搜索", "o'neil\r\n月亮小铺\r\nalice");
    EXPECT_EQ(accounts(app, result), accounts({"alice", "bob", "o'neil"}));
    EXPECT_EQ(result.titles[3], "淘宝账号 ↑");
}

// Pastes `lineCount` distinct phone numbers of which only the last three belong to customers.
std::string pastedPhones(int lineCount)
{
    std::string text;
    // Counts up from 17010000000, so no two lines are equal and none matches a customer. The three
    // lines added at the end find alice by phone, bob by order number and o'neil by WeChat text.
    for (int i = 0; i < lineCount - 3; ++i)
        text += "170" + std::to_string(10000000 + i) + "\r\n";
    return text + "13800000001\r\nT2001\r\nwe%chat";
}

TEST(ListFill, advancedSearchOfManyLinesFindsTheSameCustomers)
{
    TestApp app;
    addShopData(app);
    // Each line is compared with nine fields: the larger paste needs more values than one statement binds.
    const int limit = app.db().maxParameters();
    // On the server a statement binds fewer values: there the two larger pastes go through the table.
    if (!app.server) {
        // 10000 lines compared with nine fields make 90000 values, so this holds for any limit
        // above 22500.
        ASSERT_LT(9 * 10000, limit * 4);
    }
    // With limit + 100 lines, even a single value per line is more than one statement can bind.
    // All sizes run in the same app, so each paste also has to cope with what the previous one
    // left.
    for (const int lines : {1000, 10000, limit + 100}) {
        const ListFillResult result = fillWith(app, "高级搜索", pastedPhones(lines));
        ASSERT_TRUE(result.ok) << lines;
        EXPECT_EQ(accounts(app, result), accounts({"o'neil", "bob", "alice"})) << lines;
        EXPECT_TRUE(app.host.messages().empty()) << lines;
    }
    // A later short search reads its own values only.
    EXPECT_EQ(accounts(app, fillWith(app, "高级搜索", "carol")), accounts({"carol"}));
}

// Two pastes in a row, each with more values than a statement binds: the second lists its own matches only.
TEST(ListFill, aSecondLongAdvancedSearchListsOnlyItsOwnMatches)
{
    TestApp app;
    addShopData(app);
    const int limit = app.db().maxParameters();
    // One phone for each value a statement can bind; the lines added below push both pastes over
    // the limit.
    std::string unknownPhones;
    for (int i = 0; i < limit; ++i)
        unknownPhones += "170" + std::to_string(10000000 + i) + "\r\n";

    const ListFillResult first = fillWith(app, "高级搜索", unknownPhones + "13800000001\r\nT2001");
    const ListFillResult second = fillWith(app, "高级搜索", unknownPhones + "22222");

    // The first result is read only after the second fill has run, so it must still hold its own
    // customers. If values of the first paste stayed behind, alice and bob would turn up in the
    // second list.
    EXPECT_EQ(accounts(app, first), accounts({"bob", "alice"}));
    EXPECT_EQ(accounts(app, second), accounts({"carol"}));
    // Every unknown phone is reported as unmatched, while 22222 belongs to carol and is not. That
    // leaves exactly limit entries.
    EXPECT_EQ(second.unmatched.size(), static_cast<std::size_t>(limit));
}

// A fill while the data stays as the last one left it does not look for duplicates again, not even after an
// advanced search wrote its values into temporary tables; a change of the data makes the next fill look.
TEST(ListFill, aRefillOfUnchangedDataSkipsTheDuplicateCheck)
{
    SKIP_ON_SERVER("count of the steps SQLite's statements take");
    TestApp app;
    addShopData(app);
    {
        Transaction transaction(app.db());
        for (int i = 0; i < 20000; ++i)
            app.addOrder("bob", "B" + std::to_string(i));
        ASSERT_TRUE(transaction.commit());
    }
    const auto workOfFill = [&app](const std::string &mode, const std::string &keyword = {}) {
        StatementWork work(app.db());
        EXPECT_TRUE(fillWith(app, mode, keyword).ok) << mode;
        return work.thousands();
    };
    const int limit = app.db().maxParameters();

    const std::int64_t first = workOfFill("");
    const std::int64_t again = workOfFill("");
    workOfFill("高级搜索", pastedPhones(limit + 100));
    const std::int64_t afterSearch = workOfFill("");
    // A customer this program stores is checked alone; one another program stored makes the next fill
    // look at the whole tables.
    app.addCustomer("dave");
    const std::int64_t afterOwnChange = workOfFill("");
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(app.state.paths.databaseFile().string().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "INSERT INTO main_vexa (ww) VALUES ('erin')", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    const std::int64_t afterOtherChange = workOfFill("");

    EXPECT_LT(again * 10, first);
    EXPECT_LT(afterSearch * 10, first);
    EXPECT_LT(afterOwnChange * 10, first);
    EXPECT_GT(afterOtherChange * 2, first);
}

TEST(ListFill, damagedDatabaseShowsRecordSetMessageAndKeepsTheQuery)
{
    SKIP_ON_SERVER("database file to damage");
    TestApp app;
    addShopData(app);
    const auto file = app.state.paths.databaseFile();
    // The file is overwritten while no connection of this program has it open, so the fill cannot
    // work from pages read earlier.
    app.db().close();
    std::string garbage(4096, '\x5a');
    {
        std::FILE *out = std::fopen(file.string().c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fwrite(garbage.data(), 1, garbage.size(), out);
        std::fclose(out);
    }
    // Opening still succeeds, because SQLite does not read the file's content until it is needed.
    // The damage therefore surfaces inside the fill, which is the path under test.
    ASSERT_TRUE(app.db().open(file));

    const ListFillResult result = fillWith(app, "手机", "138");

    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.size(), 0u);
    ASSERT_EQ(app.host.messages().size(), 1u);
    EXPECT_EQ(app.host.messages()[0].text, "记录集没打开！");
    EXPECT_EQ(app.host.messages()[0].caption, "提示");
    // The failed fill must leave the query as the user set it, so that a later fill can repeat the
    // same search.
    std::lock_guard guard(app.state.sharedMutex);
    EXPECT_EQ(app.state.listQuery.searchMode, "手机");
    EXPECT_EQ(app.state.listQuery.searchKeyword, "138");
}

TEST(ListFill, databaseLockedByAnotherProgramShowsRecordSetMessage)
{
    SKIP_ON_SERVER("SQLite's exclusive lock of the file");
    TestApp app;
    addShopData(app);
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(app.state.paths.databaseFile().string().c_str(), &other), SQLITE_OK);
    // An exclusive lock keeps out readers too, so the fill cannot even read the list. With the
    // shared lock used further up, only its delete was refused.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    const ListFillResult result = ListFill(app.state, app.host);

    // The lock is given up before the first check, so a failing ASSERT cannot leave the test with
    // the database still locked.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.size(), 0u);
    ASSERT_EQ(app.host.messageTexts(), std::vector<std::string>{"记录集没打开！"});

    // Once the other program lets go, the next fill works again.
    EXPECT_EQ(ListFill(app.state, app.host).size(), 4u);
}

// A host that holds the first fill inside its search status text until told to go on.
class PausingHost : public ScriptedHost {
public:
    void setStatusText(int part, const std::string &text) override
    {
        // The text is recorded before the pause, so a paused fill has already shown it. Texts for
        // part 1 pass straight through.
        ScriptedHost::setStatusText(part, text);
        if (part != 0)
            return;
        std::unique_lock lock(mutex_);
        // Only the first text for part 0 waits; the second fill's text finds the counter above
        // zero and goes on. The wait gives up mutex_, which lets release() get in, and the
        // condition covers stray wake-ups and a release that came early.
        if (paused_++ == 0) {
            reached_ = true;
            changed_.notify_all();
            changed_.wait(lock, [this] { return released_; });
        }
    }
    // Returns at once if the fill has already reached the pause, so it does not matter which
    // thread gets there first.
    void waitUntilPaused()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return reached_; });
    }
    void release()
    {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

private:
    // Guards the counter and both flags, which the fill threads and the test's thread share.
    std::mutex mutex_;
    std::condition_variable changed_;
    int paused_ = 0;
    bool reached_ = false;
    bool released_ = false;
};

TEST(ListFill, aFillAskedForDuringAnotherRunsAfterIt)
{
    TestApp app;
    addShopData(app);
    PausingHost host;
    {
        std::lock_guard guard(app.state.sharedMutex);
        app.state.listQuery.searchMode = "手机";
        app.state.listQuery.searchKeyword = "139";
    }
    ListFillResult first, second;
    std::thread firstFill([&] { first = ListFill(app.state, host); });
    // From here the first fill has named its search, so it must already hold its own copy of the
    // query. The change below may affect only the second fill.
    host.waitUntilPaused();
    {
        std::lock_guard guard(app.state.sharedMutex);
        app.state.listQuery.searchMode = "姓名";
        app.state.listQuery.searchKeyword = "张";
    }
    std::thread secondFill([&] { second = ListFill(app.state, host); });
    // Gives the second fill time to start and run into the first. The expected result does not
    // depend on the length: a shorter sleep only makes an overlap less likely to be noticed.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    host.release();
    firstFill.join();
    secondFill.join();

    EXPECT_EQ(accounts(app, first), accounts({"bob"}));
    EXPECT_EQ(accounts(app, second), accounts({"alice"}));
    std::vector<std::string> shown;
    // If the fills overlapped, the second search text would stand before the first count. The
    // order shown here is only possible when the first fill finishes before the second writes
    // anything.
    for (const auto &status : host.statusTexts())
        shown.push_back(status.text);
    // The program's first fill follows the window's own "being read" text.
    EXPECT_EQ(shown,
              (std::vector<std::string>{"根据手机，搜索：139 的结果", "当前共有：1 个客户", "根据姓名，搜索：张 的结果",
                                        "正在逐条查看全部客户的姓名，请稍候……", "当前共有：1 个客户"}));
}

TEST(ListFill, aNewQueryHandsOnItsFirstRowsBeforeTheRestAndARefillDoesNot)
{
    TestApp app;
    {
        Transaction batch(app.db());
        for (int i = 0; i < 250; ++i)
            app.addCustomer("buyer" + std::to_string(i));
        ASSERT_TRUE(batch.commit());
    }
    std::vector<ListFillResult> firsts;
    ListFillSteps steps;
    // Keeps a copy of each early result, so that the number of calls can be checked as well as the
    // rows.
    steps.firstRows = [&firsts](const ListFillResult &first) { firsts.push_back(first); };

    const ListFillResult result = ListFill(app.state, app.host, steps);

    ASSERT_EQ(result.size(), 250u);
    ASSERT_EQ(firsts.size(), 1u);
    ASSERT_EQ(firsts[0].size(), kFirstRowCount);
    ASSERT_EQ(firsts[0].firstRows.size(), kFirstRowCount);
    // The early rows must be the start of the final list, in the same order. The newest customer
    // is buyer249, so index i holds buyer 249 - i.
    for (std::size_t i = 0; i < kFirstRowCount; ++i) {
        EXPECT_EQ((*firsts[0].ids)[i], (*result.ids)[i]);
        EXPECT_EQ(firsts[0].firstRows[i].id, (*result.ids)[i]);
        EXPECT_EQ(firsts[0].firstRows[i].ww, "buyer" + std::to_string(249 - i));
    }

    firsts.clear();
    // Nothing about the query has changed, so this is a refill and the callback must stay silent.
    ListFill(app.state, app.host, steps);
    EXPECT_TRUE(firsts.empty());

    // A list shorter than the first rows is handed on whole.
    ASSERT_TRUE(startKeywordSearch(app.state, app.host, "淘宝账号", "buyer24"));
    // "buyer24" matches buyer24 itself and buyer240 to buyer249, 11 in all, which is fewer than
    // the first rows would hold.
    ListFill(app.state, app.host, steps);
    ASSERT_EQ(firsts.size(), 1u);
    EXPECT_EQ(firsts[0].size(), 11u);
    EXPECT_EQ(firsts[0].firstRows.size(), 11u);
}

// A column sort hands on its first page before the whole list is read: a customer another program stores
// while the first page is shown is in the whole list, in its place, with its row and in the count.
TEST(ListFill, aSortShowsItsFirstPageBeforeItReadsTheWholeList)
{
    TestApp app;
    {
        Transaction batch(app.db());
        // All numbers have three digits, so sorting q100 to q349 as text gives the same order as
        // sorting by number.
        for (int i = 100; i < 350; ++i)
            app.addCustomer("buyer" + std::to_string(i), "q" + std::to_string(i));
        ASSERT_TRUE(batch.commit());
    }
    // Gets the first fill out of the way, so that the next one differs from it by the sort alone.
    ListFill(app.state, app.host);
    ASSERT_TRUE(sortByColumn(app.state, app.host, 2));
    std::vector<std::string> firstPage;
    ListFillSteps steps;
    // Runs in the middle of the fill, after the first page and before the whole list is read.
    // 'a000' sorts before q100, so the new customer belongs at the very top, the place where a
    // stale first page would show.
    steps.firstRows = [&](const ListFillResult &first) {
        for (const CustomerRow &row : first.firstRows)
            firstPage.push_back(row.qq);
        OtherProgram other(app);
        EXPECT_TRUE(other.opened());
        EXPECT_TRUE(other.db().execute("INSERT INTO main_vexa (ww, qq) VALUES ('newcomer', 'a000')"));
    };

    const ListFillResult result = ListFill(app.state, app.host, steps);

    std::vector<std::string> expectedPage;
    for (int i = 100; i < 200; ++i)
        expectedPage.push_back("q" + std::to_string(i));
    EXPECT_EQ(firstPage, expectedPage);
    ASSERT_EQ(result.size(), 251u);
    // The final result must carry a first page read anew, not the one handed on earlier: newcomer
    // leads, q100 moves to second place, and each row's id matches the id list at the same index.
    ASSERT_EQ(result.firstRows.size(), kFirstRowCount);
    for (std::size_t i = 0; i < kFirstRowCount; ++i)
        EXPECT_EQ(result.firstRows[i].id, (*result.ids)[i]) << i;
    EXPECT_EQ(result.firstRows[0].ww, "newcomer");
    EXPECT_EQ(result.firstRows[1].qq, "q100");
    EXPECT_EQ(app.host.lastStatus(1), "当前共有：251 个客户");
}

// Duplicates this connection writes are checked before the list is read; the whole tables are checked
// after the list is shown, on the first fill and after another program wrote.
TEST(ListFill, theListShowsBeforeACheckOfTheWholeTablesOnlyWhenOneIsDue)
{
    SKIP_ON_SERVER("data version telling of another connection's commits (every check there reads the whole "
                   "tables)");
    TestApp app;
    addShopData(app);
    // Gets one entry for each whole check that is announced, holding the number of customers
    // listed at that moment. An unchanged vector therefore means that no such check ran.
    std::vector<std::size_t> shownBeforeCheck;
    ListFillSteps steps;
    steps.beforeWholeCheck = [&](const ListFillResult &all) { shownBeforeCheck.push_back(all.size()); };

    EXPECT_EQ(ListFill(app.state, app.host, steps).size(), 4u);
    EXPECT_EQ(shownBeforeCheck, std::vector<std::size_t>{4});

    // An account stored again and one changed into another's, as the editor may do.
    app.addCustomer("alice", "9");
    // After this, rows 2 and 4 both say carol, and alice has rows 1 and 5. The newest of each
    // stays, which leaves 5, 4 and 3: alice, carol, o'neil.
    ASSERT_TRUE(app.db().execute("UPDATE main_vexa SET ww='carol' WHERE ww='bob'"));
    const ListFillResult own = ListFill(app.state, app.host, steps);
    EXPECT_EQ(shownBeforeCheck, std::vector<std::size_t>{4});
    EXPECT_EQ(accounts(app, own), accounts({"alice", "carol", "o'neil"}));
    EXPECT_EQ(rowsOf(app, own)[0].qq, "9");

    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(app.state.paths.databaseFile().string().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "INSERT INTO main_vexa (ww, qq) VALUES ('carol', '10')", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(other);
    const ListFillResult afterOther = ListFill(app.state, app.host, steps);
    // The second 4 still includes the extra carol, since the list is shown before the check. The
    // returned result and the status count come after it and hold 3 customers.
    EXPECT_EQ(shownBeforeCheck, (std::vector<std::size_t>{4, 4}));
    EXPECT_EQ(accounts(app, afterOther), accounts({"carol", "alice", "o'neil"}));
    EXPECT_EQ(rowsOf(app, afterOther)[0].qq, "10");
    EXPECT_EQ(app.host.lastStatus(1), "当前共有：3 个客户");
}

// A statement the server cancels (over its time limit, statement_timeout, here while it waits for another
// program's lock) is told as such: it was told as a lost connection, or as "记录集没打开！".
TEST(ListFill, aQueryTheServerCancelsSaysSo)
{
    SKIP_WITHOUT_SERVER();
    TestApp app;
    addShopData(app);
    OtherProgram other(app);
    ASSERT_TRUE(other.holdEverything());
    ASSERT_TRUE(app.db().execute("SET statement_timeout = 300"));

    EXPECT_FALSE(ListFill(app.state, app.host).ok);

    ASSERT_FALSE(app.host.messageTexts().empty());
    EXPECT_EQ(app.host.messageTexts().back(), faultMessage(DatabaseFault::Cancelled));
    EXPECT_NE(app.host.messageTexts().back().find("statement_timeout"), std::string::npos);
    other.rollback();
}

} // namespace
} // namespace kelvane::test
