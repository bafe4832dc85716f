// The command line's view of what buyers are worth: `list --with-totals`, the lifecycle views and the
// segments, `segments` and `export-phones`, as the bytes they print and write.
#include "store/disk/FileIo.h"
#include "support/CliRun.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

namespace kelvane::test {
namespace {

// alice: three orders, one without a trade time; bob: one order long ago; carol: none; dave: two recent.
void addShop(TestApp &app)
{
    app.addCustomer("alice", "1001", "138 0000 0001");
    // The fourth argument is the blacklist flag: bob's row prints 是 in that cell and the others
    // print "-". The export test relies on it to keep his number out.
    app.addCustomer("bob", "1002", "+86 139-0000-0002", "true");
    app.addCustomer("carol", "1003", "13800000003");
    app.addCustomer("dave", "1004", "138****0004");
    app.addOrder("alice", "A1", 12.5, "2024-03-01 08:00:00");
    // An order without a trade time still counts and still adds its 0.1 to alice's spend, but
    // gives her no first or last date.
    app.addOrder("alice", "A2", 0.1, "");
    app.addOrder("alice", "A3", 0.2, "2024-06-20 09:00:00");
    app.addOrder("bob", "B1", 40, "2023-01-05 10:00:00");
    app.addOrder("dave", "D1", 7, "2024-06-01 10:00:00");
    app.addOrder("dave", "D2", 8, "2024-06-02 10:00:00");
}

CliRun run(TestApp &app, const std::vector<std::string> &args)
{
    return runCliArguments(app.folder.path(), args);
}

TEST(ValueCommands, listWithTotalsAppendsTheFourTotalsToEachRow)
{
    TestApp app;
    addShop(app);

    const CliRun listed = run(app, {"list", "--with-totals"});

    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    // The four added cells are order count, spend, first trade and last trade. For alice that is 3
    // orders, 12.5 + 0.1 + 0.2 = 12.8, and the dates of A1 and A3. Carol, without orders, gets 0,
    // 0 and two empty cells, so the number of cells per row stays the same.
    EXPECT_EQ(listed.out, "4\t1\t1004\tdave\t\t138****0004\t\t\t-\t\t2\t15\t2024-06-01 10:00:00\t2024-06-02 10:00:00\n"
                          "3\t2\t1003\tcarol\t\t13800000003\t\t\t-\t\t0\t0\t\t\n"
                          "2\t3\t1002\tbob\t\t+86 139-0000-0002\t\t\t是\t\t1\t40\t2023-01-05 10:00:00\t2023-01-05 "
                          "10:00:00\n"
                          "1\t4\t1001\talice\t\t138 0000 0001\t\t\t-\t\t3\t12.8\t2024-03-01 08:00:00\t2024-06-20 "
                          "09:00:00\n");
    // Without the option the rows are the list's ten cells, as always.
    const CliRun plain = run(app, {"list", "--sort", "11", "--desc"});
    // Sort key 11 puts the rows in order of spend although no totals are printed: bob 40, dave 15,
    // alice 12.8, carol 0. The second cell is the row's place in this output, so it is numbered
    // anew while the id before it stays.
    EXPECT_EQ(plain.out, "2\t1\t1002\tbob\t\t+86 139-0000-0002\t\t\t是\t\n"
                         "4\t2\t1004\tdave\t\t138****0004\t\t\t-\t\n"
                         "1\t3\t1001\talice\t\t138 0000 0001\t\t\t-\t\n"
                         "3\t4\t1003\tcarol\t\t13800000003\t\t\t-\t\n");
    EXPECT_EQ(plain.err, "所有的客户\n当前共有：4 个客户\n");
}

TEST(ValueCommands, theLifecycleViewsCountTheirDaysBackFromTheDayGiven)
{
    TestApp app;
    addShop(app);
    // The cutoff is the given day minus the days: 2024-06-30 less 30 is 2024-05-31, less 5 is
    // 2024-06-25. Dormant looks at the last trade, so dave (06-02) and alice (06-20) join bob only
    // with the shorter span. New looks at the first trade, which leaves alice (03-01) out. Carol
    // never counts as dormant, yet she is in the 4 customers the percentages divide by.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--view", "dormant", "--as-of", "2024-06-30", "--days", "30"},
         "bob\n沉睡客户（2024-05-31 以来没有交易）：共 1 个，占全部客户的 25.0%\n"},
        {{"--view", "dormant", "--as-of", "2024-06-30", "--days", "5"},
         "bob\ndave\nalice\n沉睡客户（2024-06-25 以来没有交易）：共 3 个，占全部客户的 75.0%\n"},
        {{"--view", "new", "--as-of", "2024-06-30", "--days", "30"},
         "dave\n新客户（2024-05-31 以来第一次交易）：共 1 个，占全部客户的 25.0%\n"},
        {{"--view", "no-orders"}, "carol\n无订单客户：共 1 个，占全部客户的 25.0%\n"},
        {{"--view", "repeat"}, "dave\nalice\n所有回头客：共 2 个，占全部客户的 50.0%\n"},
    };
    for (const auto &[options, expected] : cases) {
        std::vector<std::string> args = {"list"};
        args.insert(args.end(), options.begin(), options.end());
        const CliRun listed = run(app, args);
        EXPECT_EQ(listed.exitCode, 0) << listed.err;
        std::string shown;
        std::size_t start = 0;
        while (start < listed.out.size()) {
            const std::size_t end = listed.out.find('\n', start);
            const std::string row = listed.out.substr(start, end - start);
            // The account is the fourth cell.
            std::size_t cell = 0;
            // Each pass moves past one tab. In "3\t2\t1003\tcarol" the start goes 0, 2, 4, 9, and
            // 9 is where the account begins.
            for (int i = 0; i < 3; ++i)
                cell = row.find('\t', cell) + 1;
            shown += row.substr(cell, row.find('\t', cell) - cell) + "\n";
            start = end + 1;
        }
        // Only the first status line is compared; the plain count of customers that follows it is
        // the same text for every list.
        const std::string status = listed.err.substr(0, listed.err.find('\n') + 1);
        EXPECT_EQ(shown + status, expected) << options[1];
    }
}

TEST(ValueCommands, segmentsPrintsEachSegmentThenTheCustomersWithoutOrders)
{
    TestApp app;
    addShop(app);

    // As of 2024-06-30 with R 30 days: alice and dave bought lately; the average spend is (12.8 + 40 + 15) / 3.
    const CliRun counted = run(app, {"segments", "--as-of", "2024-06-30", "--days", "30"});

    EXPECT_EQ(counted.exitCode, 0) << counted.err;
    // All nine rows are printed, empty ones included, with customers, share of all 4 and summed
    // spend. The average is 67.8 / 3 = 22.60: bob's 40 lies above it but his order is old, while
    // dave's 15 and alice's 12.8 lie below it and are recent, giving 2 customers and 27.8.
    EXPECT_EQ(counted.out, "重要价值客户\t0\t0.00%\t0\n"
                           "重要发展客户\t0\t0.00%\t0\n"
                           "重要保持客户\t0\t0.00%\t0\n"
                           "重要挽留客户\t1\t25.00%\t40\n"
                           "一般价值客户\t2\t50.00%\t27.8\n"
                           "一般发展客户\t0\t0.00%\t0\n"
                           "一般保持客户\t0\t0.00%\t0\n"
                           "一般挽留客户\t0\t0.00%\t0\n"
                           "无订单客户\t1\t25.00%\t0\n");
    EXPECT_EQ(counted.err, "截至 2024-06-30（最近下单在 2024-05-31 及以后为近期），共 4 个客户，有订单的客户平均消费 "
                           "22.60 元\n");

    // A segment is chosen by the name that `segments` prints. With the same day and span the list
    // must show the very two customers counted above.
    const CliRun segment = run(app, {"list", "--segment", "一般价值客户", "--as-of", "2024-06-30", "--days", "30"});
    EXPECT_EQ(segment.exitCode, 0) << segment.err;
    EXPECT_EQ(segment.out, "4\t1\t1004\tdave\t\t138****0004\t\t\t-\t\n1\t2\t1001\talice\t\t138 0000 0001\t\t\t-\t\n");
    EXPECT_EQ(segment.err,
              "一般价值客户（2024-05-31 以来有交易为近期）：共 2 个，占全部客户的 50.0%\n当前共有：2 个客户\n");

    // Exit code 2 is for values refused as options, such as zero days or month 13. The last date
    // is valid, but 30 days before it lies ahead of year 1, so that command fails with 1.
    EXPECT_EQ(run(app, {"segments", "--days", "0"}).exitCode, 2);
    EXPECT_EQ(run(app, {"segments", "--as-of", "2024-13-01"}).exitCode, 2);
    EXPECT_EQ(run(app, {"segments", "--as-of", "0001-01-05", "--days", "30"}).exitCode, 1);
}

TEST(ValueCommands, exportPhonesWritesEachUsableNumberOnceLeavingOutTheBlacklistedAndThoseWhoRefuse)
{
    TestApp app;
    addShop(app);
    app.addCustomer("erin", "1005", "8613800000001"); // alice's number again, written another way
    app.addCustomer("frank", "1006", "13800000006");
    // A landline with its area code does not fit the 11 digits beginning with 1, so gina is
    // counted as having no usable number.
    app.addCustomer("gina", "1007", "010-12345678");
    ASSERT_TRUE(app.db().execute("UPDATE main_vexa SET jsyx = 'true' WHERE ww = 'frank'"));
    const auto file = app.folder.path() / "phones.txt";

    const CliRun exported = run(app, {"export-phones", file.string(), "--sort", "3", "--asc"});

    EXPECT_EQ(exported.exitCode, 0) << exported.err;
    // Numbers are written as bare digits, one per line ending in CRLF: alice's spaces go, and
    // erin's leading 86 goes too, which makes hers a repeat of alice's.
    EXPECT_EQ(FileIo::readAll(file).value_or("(missing)"), "13800000001\r\n13800000003\r\n");
    // The seven customers add up: two numbers written, and one customer each for bob, frank, dave,
    // gina and erin under the five reasons.
    EXPECT_EQ(exported.err, "导出手机号成功：共 2 个手机号。\n1 个黑名单客户的手机号没有导出。\n"
                            "1 个拒收营销的客户的手机号没有导出。\n"
                            "1 个手机号中间是星号（如 138****1234），无法使用，没有导出。\n"
                            "1 个客户没有可用的手机号（11 位、以 1 开头）。\n"
                            "1 个客户的手机号与前面的客户相同，只导出了一次。\n");

    // The list options choose whose numbers: a view, a search, a segment.
    const CliRun repeat = run(app, {"export-phones", file.string(), "--view", "repeat"});
    EXPECT_EQ(repeat.exitCode, 0) << repeat.err;
    // The second export replaces the file's contents. Dave is a repeat buyer too, but his masked
    // number cannot be written.
    EXPECT_EQ(FileIo::readAll(file).value_or("(missing)"), "13800000001\r\n");
    EXPECT_EQ(run(app, {"export-phones"}).exitCode, 2);
    EXPECT_EQ(run(app, {"export-phones", (app.folder.path() / "no" / "such" / "folder.txt").string()}).exitCode, 1);
}

} // namespace
} // namespace kelvane::test
