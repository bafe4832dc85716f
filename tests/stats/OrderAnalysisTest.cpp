/*
 * Runs the keyword analysis against a test database and checks the counts, shares, messages and
 * status texts. A request holds the keyword text, the field to search, the count mode and the
 * trade filters; analyseOrders turns it into one result row per distinct keyword, and runAnalysis
 * wraps that with progress and error reports to the host. The shown and counts helpers reduce a
 * result to the parts a test compares. The remaining tests cover the steps around a run: cleaning
 * the keyword list, refusing an empty one, and building a statement that contains no user text.
 */
#include "stats/OrderAnalysis.h"
#include "store/Statement.h"
#include "support/OtherProgram.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

using namespace kelvane;
using namespace kelvane::test;
using namespace std::chrono;

namespace {

// A result row without its running number, so that expected rows can be written as short literals.
// EXPECT_EQ needs the equality operator.
struct Shown {
    std::string keyword;
    std::int64_t count;
    std::string share;
    bool operator==(const Shown &) const = default;
};

// GoogleTest finds this by argument-dependent lookup and prints readable rows when a comparison
// fails.
std::ostream &operator<<(std::ostream &out, const Shown &row)
{
    return out << row.keyword << ' ' << row.count << ' ' << row.share;
}

std::vector<Shown> shown(const AnalysisResult &result)
{
    std::vector<Shown> rows;
    for (const AnalysisResultRow &row : result.rows)
        rows.push_back({row.keyword, row.count, row.share});
    return rows;
}

// The trade boxes keep their defaults here. The dates are always filled in, but they narrow the
// result only once tradeSucceeded is set, as the TradeStatus cases show.
AnalysisRequest request(const std::string &keywords, CountMode mode = CountMode::Orders,
                        AnalysisField field = AnalysisField::Address)
{
    AnalysisRequest r;
    r.keywords = keywords;
    r.countMode = mode;
    r.field = field;
    r.fromDate = 2024y / 3 / 1;
    r.toDate = 2024y / 3 / 31;
    return r;
}

std::vector<std::int64_t> counts(const AnalysisResult &result)
{
    std::vector<std::int64_t> values;
    for (const AnalysisResultRow &row : result.rows)
        values.push_back(row.count);
    return values;
}

} // namespace

TEST(OrderAnalysis, countsEachKeywordWithItsShareAndSaysSoInTheStatusBar)
{
    TestApp app;
    app.addOrder("a", "1", 0, "", "广东省深圳市南山区");
    app.addOrder("b", "2", 0, "", "河北省石家庄市");
    app.addOrder("c", "3", 0, "", "广东省广州市");
    app.addOrder("d", "4", 0, "", "浙江省杭州市");

    const AnalysisResult result = runAnalysis(app.db(), app.host, request("河北\r\n广东"));

    ASSERT_TRUE(result.ok);
    // The order from 浙江 matches no keyword and stays out of the total, so the shares are 1/3 and
    // 2/3, not 1/4 and 2/4.
    EXPECT_EQ(shown(result), (std::vector<Shown>{{"河北", 1, "33.33%"}, {"广东", 2, "66.67%"}}));
    // The first cell is the row's running number as text, starting at 1 in keyword order.
    EXPECT_EQ(result.rows[0].cell(0), "1");
    EXPECT_EQ(result.rows[1].cell(0), "2");
    EXPECT_EQ(result.total, 3);
    // The order matters: the busy text comes first, then the completion text replaces it in part
    // 0, and the totals go to part 1.
    const auto status = app.host.statusTexts();
    ASSERT_EQ(status.size(), 3u);
    EXPECT_EQ(status[0].part, 0);
    EXPECT_EQ(status[0].text, "正在分析中，请稍等……");
    EXPECT_EQ(status[1].part, 0);
    EXPECT_EQ(status[1].text, "已完成分析！");
    EXPECT_EQ(status[2].part, 1);
    EXPECT_EQ(status[2].text, "共分析：2 个项目，总数量为：3 个");
    EXPECT_TRUE(app.host.messages().empty());
}

TEST(OrderAnalysis, anOrderCountsForEveryKeywordItContainsOnce)
{
    TestApp app;
    // 广东 and 深圳 each occur twice in this address, yet each counts the order once.
    app.addOrder("a", "1", 0, "", "广东省深圳市 深圳湾 广东");
    const AnalysisResult result = analyseOrders(app.db(), request("广东\n深圳\n北京"));
    EXPECT_EQ(shown(result), (std::vector<Shown>{{"广东", 1, "50.00%"}, {"深圳", 1, "50.00%"}, {"北京", 0, "0.00%"}}));
    // The total is the sum of the rows, 1 + 1 + 0 = 2, although there is only one order. Shares
    // are taken from that sum, which is why they are 50 percent.
    EXPECT_EQ(result.total, 2);
}

TEST(OrderAnalysis, customersCountOncePerKeywordAndOrdersWithoutAccountNotAtAll)
{
    TestApp app;
    // A customer's orders stored between other customers' orders; "Buyer" is another account than "buyer".
    app.addOrder("buyer", "1", 0, "", "河北省保定市");
    app.addOrder("other", "2", 0, "", "河北省邯郸市");
    app.addOrder("buyer", "3", 0, "", "河北省保定市");
    app.addOrder("", "4", 0, "", "河北省唐山市");
    app.addOrder("buyer", "5", 0, "", "广东省东莞市");
    app.addOrder("Buyer", "6", 0, "", "广东省广州市");
    app.addOrder("other", "7", 0, "", "浙江省杭州市");
    app.addOrder("buyer", "8", 0, "", "河北省保定市");

    // 河北 has buyer and other, 广东 has buyer and Buyer, and 浙江 has only other. Order 4 has no
    // account and adds no customer.
    EXPECT_EQ(counts(analyseOrders(app.db(), request("河北\n广东\n浙江", CountMode::Customers))),
              (std::vector<std::int64_t>{2, 2, 1}));
    // Counted as orders, 河北 has numbers 1, 2, 3, 4 and 8, so the order without an account is
    // included.
    EXPECT_EQ(counts(analyseOrders(app.db(), request("河北\n广东\n浙江", CountMode::Orders))),
              (std::vector<std::int64_t>{5, 2, 1}));
}

TEST(OrderAnalysis, countModeTextMeansOrdersOnlyWhenItIsExactlyTheOrdersEntry)
{
    EXPECT_EQ(countModeFromText("订单数量"), CountMode::Orders);
    EXPECT_EQ(countModeFromText("客户人数"), CountMode::Customers);
    // Any text other than the orders entry, even an empty one, falls back to customers.
    EXPECT_EQ(countModeFromText(""), CountMode::Customers);
}

TEST(OrderAnalysis, looksInTheShopNameWhenAskedTo)
{
    TestApp app;
    app.addOrder("a", "1", 0, "", "北京市", "北京小店");
    app.addOrder("b", "2", 0, "", "上海市", "杭州旗舰店");
    EXPECT_EQ(counts(analyseOrders(app.db(), request("北京\n旗舰店", CountMode::Orders, AnalysisField::ShopName))),
              (std::vector<std::int64_t>{1, 1}));
    // The same keywords on the default address field find 北京市 but no 旗舰店, which occurs only in a
    // shop name.
    EXPECT_EQ(counts(analyseOrders(app.db(), request("北京\n旗舰店"))), (std::vector<std::int64_t>{1, 0}));
}

// Which orders the trade status boxes let through, with the dates 2024-03-01 to 2024-03-31.
struct TradeCase {
    // Lets through orders whose trade time falls within the dates, both end days included.
    bool succeeded;
    // Lets through orders without a trade time, whatever the dates. With both boxes ticked the two
    // groups are joined; with neither ticked nothing is filtered.
    bool failed;
    std::vector<std::int64_t> expected; // per order kind, in the order of the fixture's keywords
};

class TradeStatus : public testing::TestWithParam<TradeCase> {};

TEST_P(TradeStatus, selectsTheOrdersOfTheTickedStatuses)
{
    TestApp app;
    // One keyword per kind of order.
    app.addOrder("a", "1", 0, "2024-03-01 00:00:00", "首日");
    // The last second of the end day must still count, so the upper limit cannot be midnight at
    // the start of 31 March.
    app.addOrder("b", "2", 0, "2024-03-31 23:59:59", "末日");
    app.addOrder("c", "3", 0, "2024-02-29 23:59:59", "之前");
    app.addOrder("d", "4", 0, "2024-04-01 00:00:00", "之后");
    app.addOrder("e", "5", 0, "", "空的");
    // Inserted directly to give addtime a real NULL, beside the empty text of order 5. Both must
    // count as having no trade time.
    app.db().execute("INSERT INTO vexa_com (ww, ddh, dz, addtime) VALUES ('f', '6', '没有', NULL)");

    AnalysisRequest r = request("首日\n末日\n之前\n之后\n空的\n没有");
    r.tradeSucceeded = GetParam().succeeded;
    r.tradeFailed = GetParam().failed;
    EXPECT_EQ(counts(analyseOrders(app.db(), r)), GetParam().expected);
    // The dates given the other way round stand for the same days.
    std::swap(r.fromDate, r.toDate);
    EXPECT_EQ(counts(analyseOrders(app.db(), r)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(OrderAnalysis, TradeStatus,
                         testing::Values(TradeCase{false, false, {1, 1, 1, 1, 1, 1}},
                                         TradeCase{true, false, {1, 1, 0, 0, 0, 0}},
                                         TradeCase{false, true, {0, 0, 0, 0, 1, 1}},
                                         TradeCase{true, true, {1, 1, 0, 0, 1, 1}}));

TEST(OrderAnalysis, keywordsAreTakenLiterallyAndNeverEnterTheStatement)
{
    TestApp app;
    app.addOrder("a", "1", 0, "", "A栋100%满意_楼");
    app.addOrder("b", "2", 0, "", "O'Brien \"大厦\" 𠀾路");
    app.addOrder("c", "3", 0, "", "普通地址");
    // As LIKE wildcards, % and _ would match all three orders; taken literally, each matches only
    // the first. The last keyword, a栋, finds A栋 because ASCII case is ignored.
    const std::string keywords = "%\n_\n'\n\"大厦\"\n𠀾\n100%满意\na栋";
    const AnalysisResult result = analyseOrders(app.db(), request(keywords));
    EXPECT_EQ(counts(result), (std::vector<std::int64_t>{1, 1, 1, 1, 1, 1, 1}));

    AnalysisRequest dated = request(keywords);
    dated.tradeSucceeded = true;
    const AnalysisQuery query = buildAnalysisQuery(dated);
    // Neither a pattern nor a quoted literal may appear in the SQL text, which shows that the
    // keywords are passed as values.
    EXPECT_EQ(query.sql.find('%'), std::string::npos);
    EXPECT_EQ(query.sql.find('\''), std::string::npos);
    // The days too are values; which trade times they take in is what TradeStatus shows. None of these
    // orders has one.
    EXPECT_EQ(query.sql.find("2024"), std::string::npos);
    EXPECT_EQ(counts(analyseOrders(app.db(), dated)), (std::vector<std::int64_t>{0, 0, 0, 0, 0, 0, 0}));
}

TEST(OrderAnalysis, keywordListDropsBlankLinesRepeatsAndSurroundingBlanks)
{
    // Trimming also removes the full-width spaces around 上海. Repeats are found after trimming and
    // without regard to ASCII case, and the first spelling stays, so abc is dropped in favour of
    // ABC.
    EXPECT_EQ(analysisKeywords("  河北 \r\n\r\n广东\r\n河北\r\n　上海　\r\nABC\r\nabc\r\n \r\n"),
              (std::vector<std::string>{"河北", "广东", "上海", "ABC"}));
    EXPECT_TRUE(analysisKeywords(" \r\n\r\n\t\r\n").empty());
}

TEST(OrderAnalysis, aListOfBlankLinesIsRefusedAsEmpty)
{
    // The second text is not empty as a string, but no keyword is left after cleaning.
    for (const char *keywords : {"", "\r\n  \r\n"}) {
        ScriptedHost host;
        EXPECT_FALSE(canStartAnalysis(host, request(keywords)));
        ASSERT_EQ(host.messages().size(), 1u);
        EXPECT_EQ(host.messages()[0].text, "分析的关键字不能为空！");
        EXPECT_EQ(host.messages()[0].caption, "lumora提醒您：");
    }
    ScriptedHost host;
    EXPECT_TRUE(canStartAnalysis(host, request("河北")));
    EXPECT_TRUE(host.messages().empty());
}

TEST(OrderAnalysis, anEmptyDatabaseGivesZeroRowsAndZeroShares)
{
    TestApp app;
    app.addOrder("a", "1", 0, "", "");
    // One address is empty and this one is NULL; neither may match a keyword or make the analysis
    // fail.
    app.db().execute("INSERT INTO vexa_com (ww, ddh, dz) VALUES ('b', '2', NULL)");
    const AnalysisResult result = runAnalysis(app.db(), app.host, request("河北\n广东"));
    EXPECT_EQ(shown(result), (std::vector<Shown>{{"河北", 0, "0.00%"}, {"广东", 0, "0.00%"}}));
    EXPECT_EQ(app.host.lastStatus(1), "共分析：2 个项目，总数量为：0 个");
}

TEST(OrderAnalysis, sharesHaveTwoDecimals)
{
    EXPECT_EQ(shareText(1, 3), "33.33%");
    EXPECT_EQ(shareText(2, 3), "66.67%");
    EXPECT_EQ(shareText(1, 8), "12.50%");
    EXPECT_EQ(shareText(5, 5), "100.00%");
    // A zero total gives a zero share instead of a division by zero.
    EXPECT_EQ(shareText(0, 0), "0.00%");
}

TEST(OrderAnalysis, aDatabaseLockedByAnotherProgramIsReportedAndLeftUnchanged)
{
    TestApp app;
    app.addOrder("a", "1", 0, "", "河北");
    OtherProgram other(app);
    // The lock has to be held before the analysis starts and throughout its run.
    ASSERT_TRUE(other.holdEverything());

    const AnalysisResult result = runAnalysis(app.db(), app.host, request("河北"));

    // Released before the checks, because app.count below has to read the same database.
    other.rollback();
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(app.host.messageTexts(), (std::vector<std::string>{"记录集没打开！"}));
    // The busy text must not stay in the status bar after a failure.
    EXPECT_EQ(app.host.lastStatus(0), "分析失败！");
    EXPECT_EQ(app.count("vexa_com"), 1);
}

TEST(OrderAnalysis, neverChangesTheDatabase)
{
    TestApp app;
    app.addOrder("a", "1", 0, "2024-03-02 10:00:00", "河北");
    // Taken after the fixture's own insert, so any difference at the end would come from the
    // analysis.
    const std::int64_t before = app.db().totalChanges();
    for (CountMode mode : {CountMode::Orders, CountMode::Customers})
        ASSERT_TRUE(analyseOrders(app.db(), request("河北", mode)).ok);
    EXPECT_EQ(app.db().totalChanges(), before);
}
