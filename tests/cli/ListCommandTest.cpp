/*
 * Checks what the list command prints and how it ends, by filling a register through TestApp in a
 * temporary folder and then running the command line on that same folder. Standard output carries
 * the rows, or with --unmatched the search lines that found nobody; standard error carries the
 * status texts, so the two are compared apart. The expected rows are constants that mirror the
 * data of addShop, and numbered sets their running number for the order a test expects, so the two
 * must change together. Exit code 1 stands for a search file that cannot be used, 2 for refused
 * options.
 */
#include "store/disk/FileIo.h"
#include "support/CliRun.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace kelvane::test {
namespace {

CliRun runCli(const TempFolder &home, std::vector<std::string> args)
{
    args.insert(args.begin(), "list");
    return runCliArguments(home.path(), args);
}

// Four customers, one order each except dave; the remark of carol holds characters the output escapes.
void addShop(TestApp &app)
{
    // The blacklist mark comes in three forms here, "true", "false" and empty. The last two print
    // alike as "-" but do not sort alike, which the sort by column 8 below depends on.
    app.addCustomer("alice", "1001", "13800000001", "true", "老客户");
    app.addCustomer("bob", "1002", "13900000002", "", "");
    app.addCustomer("carol", "1003", "13800000003", "false", "a\tb\\c\r\nd");
    app.addCustomer("dave", "1004", "15000000004", "", "");
    // The times of T2 and T3 lie on both sides of the end of March: a range up to 2024-03-31 must
    // still take in 23:10 of that day and must leave out midnight of April 1.
    app.addOrder("alice", "T1", 10, "2024-03-01 08:00:00", "浙江省杭州市");
    app.addOrder("bob", "T2", 20, "2024-03-31 23:10:00", "广东省深圳市");
    app.addOrder("carol", "T3", 30, "2024-04-01 00:00:00", "浙江省宁波市");
}

// Cells in order: customer id, running number, QQ number, account, Alipay, phone, name, WeChat,
// blacklist mark, remark. Counted from 0, these positions are the numbers --sort takes. The
// running numbers written here are those of the unfiltered list, newest first.
const std::string kAlice = "1\t4\t1001\talice\t\t13800000001\t\t\t是\t老客户\n";
const std::string kBob = "2\t3\t1002\tbob\t\t13900000002\t\t\t-\t\n";
const std::string kCarol = "3\t2\t1003\tcarol\t\t13800000003\t\t\t-\ta\\tb\\\\c\\r\\nd\n";
const std::string kDave = "4\t1\t1004\tdave\t\t15000000004\t\t\t-\t\n";

// Rows with their running numbers as listed: the second column counts from 1 in list order.
std::string numbered(const std::vector<std::string> &rows)
{
    std::string out;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        std::string row = rows[i];
        // Replaces what stands between the first two tabs. In numbered({kCarol, kAlice}) the row
        // of carol starts "3\t2\t1003", so first is 1 and second is 3: "3\t" stays, the 2 becomes
        // 1, and the rest follows from the second tab on.
        const std::size_t first = row.find('\t');
        const std::size_t second = row.find('\t', first + 1);
        out += row.substr(0, first + 1) + std::to_string(i + 1) + row.substr(second);
    }
    return out;
}

// One run of list: status0 is the first line expected on standard error, and the second, with the
// number of customers, is worked out from rows.
struct ListCase {
    std::vector<std::string> args;
    std::vector<std::string> rows;
    std::string status0;
};

class ListCommand : public ::testing::TestWithParam<ListCase> {};

TEST_P(ListCommand, printsTheRowsThenTheStatusTexts)
{
    TestApp app;
    addShop(app);
    const ListCase &c = GetParam();
    const CliRun run = runCli(app.folder, c.args);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, numbered(c.rows));
    EXPECT_EQ(run.err, c.status0 + "\n当前共有：" + std::to_string(c.rows.size()) + " 个客户\n");
}

// The keyword " 138 " is trimmed before the search and in the status text. A trade time range that
// ends before it starts is no error but an empty list. Sort 8 descending puts "true" first, then
// the "false" of carol, then the two empty marks, where the tie between dave and bob stays newest
// first. Sort 5 goes by phone number.
INSTANTIATE_TEST_SUITE_P(
    Options, ListCommand,
    ::testing::Values(
        ListCase{{}, {kDave, kCarol, kBob, kAlice}, "所有的客户"},
        ListCase{{"--view", "black"}, {kAlice}, "所有黑名单客户"},
        ListCase{{"--view", "white"}, {kDave, kCarol, kBob}, "所有白名单客户"},
        ListCase{{"--field", "手机", "--keyword", " 138 "}, {kCarol, kAlice}, "根据手机，搜索：138 的结果"},
        // A search replaces the view.
        ListCase{{"--view", "black", "--field", "收货地址", "--keyword", "浙江"},
                 {kCarol, kAlice},
                 "根据收货地址，搜索：浙江 的结果"},
        ListCase{{"--trade-time", "2024-03-01", "2024-03-31"}, {kBob, kAlice}, "从2024年3月1日到2024年3月31日的客户"},
        ListCase{{"--trade-time", "2024-04-01", "2024-03-01"}, {}, "从2024年4月1日到2024年3月1日的客户"},
        ListCase{{"--sort", "8", "--desc"}, {kAlice, kCarol, kDave, kBob}, "所有的客户"},
        ListCase{{"--sort", "5", "--asc", "--view", "white"}, {kCarol, kBob, kDave}, "所有白名单客户"}));

TEST(ListCommandFile, repeatViewListsTheBuyersWithTwoOrdersBiggestSpendersFirst)
{
    TestApp app;
    addShop(app);
    // These bring alice to 10 + 5 = 15 and carol to 30 + 1 = 31, each with two orders. Two of the
    // four customers are repeat buyers, hence the 50.0% in the status text.
    app.addOrder("alice", "T4", 5);
    app.addOrder("carol", "T5", 1);
    const CliRun run = runCli(app.folder, {"--view", "repeat"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, numbered({kCarol, kAlice}));
    EXPECT_EQ(run.err, "所有回头客：共 2 个，占全部客户的 50.0%\n当前共有：2 个客户\n");
}

TEST(ListCommandFile, advancedSearchReadsTheLinesOfAFile)
{
    TestApp app;
    addShop(app);
    const auto file = app.folder.path() / "lines.txt";
    // The byte order mark must not become part of "T3", the blank line must not become a search
    // term, and both line endings must work in one file. T3 is an order number and 15000000004 a
    // phone number, so one search looks in both. Sorting by account puts carol before dave, the
    // reverse of the default order.
    ASSERT_TRUE(FileIo::writeAll(file, "\xEF\xBB\xBF"
                                       "T3\r\n\r\n15000000004\nnobody\n"));
    const CliRun run = runCli(app.folder, {"--advanced", file.string(), "--sort", "3", "--asc"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, numbered({kCarol, kDave}));
    EXPECT_EQ(run.err, "根据高级搜索，搜索：T3 | 15000000004 | nobody 的结果\n当前共有：2 个客户\n");
}

TEST(ListCommandFile, unmatchedPrintsTheLinesThatFoundNobody)
{
    TestApp app;
    addShop(app);
    const auto file = app.folder.path() / "lines.txt";
    // T9 stands in the file twice: the status text repeats it as typed, but it is printed once and
    // counted once, so the lines without a customer are 2, in the order of their first appearance.
    ASSERT_TRUE(FileIo::writeAll(file, "T3\r\nT9\r\n15000000004\nnobody\nT9\n"));
    const CliRun run = runCli(app.folder, {"--advanced", file.string(), "--unmatched"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "T9\nnobody\n");
    EXPECT_EQ(run.err, "根据高级搜索，搜索：T3 | T9 | 15000000004 | nobody | T9 的结果\n当前共有：2 个客户\n"
                       "有 2 行没有找到客户\n");
}

TEST(ListCommandFile, controlCharactersAreWrittenAsHexEscapes)
{
    SKIP_ON_SERVER("NUL character inside a text, which the server's texts cannot hold");
    TestApp app;
    // The length of 19 bytes is spelled out because the text holds a NUL, where a plain literal
    // would end. The control character C2 9B is escaped byte by byte, while the no-break space C2
    // A0 and 中 pass through unchanged.
    app.addCustomer("eve", "1", "", "", std::string("\x1B[2J\x07|\x7F|\0|\xC2\x9B|\xC2\xA0|中", 19));
    const CliRun run = runCli(app.folder, {});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "1\t1\t1\teve\t\t\t\t\t-\t\\x1B[2J\\x07|\\x7F|\\x00|\\xC2\\x9B|\xC2\xA0|中\n");
}

// What a search file or keyword holds reaches standard output and standard error escaped as the rows are:
// an escape sequence there could retitle or clear the terminal.
TEST(ListCommandFile, unmatchedLinesStatusTextsAndMessagesAreEscapedAsRowsAre)
{
    TestApp app;
    addShop(app);
    const auto file = app.folder.path() / "lines.txt";
    ASSERT_TRUE(FileIo::writeAll(file, "T3\r\n\x1B]0;owned\x07\r\nx\xC2\x9B\\y\tz\n"));

    const CliRun unmatched = runCli(app.folder, {"--advanced", file.string(), "--unmatched"});
    EXPECT_EQ(unmatched.exitCode, 0) << unmatched.err;
    EXPECT_EQ(unmatched.out, "\\x1B]0;owned\\x07\nx\\xC2\\x9B\\\\y\\tz\n");
    EXPECT_EQ(unmatched.err, "根据高级搜索，搜索：T3 | \\x1B]0;owned\\x07 | x\\xC2\\x9B\\\\y\\tz 的结果\n"
                             "当前共有：1 个客户\n有 2 行没有找到客户\n");

    const CliRun keyword = runCli(app.folder, {"--field", "备注", "--keyword", "\x1B[2J"});
    EXPECT_EQ(keyword.exitCode, 0) << keyword.err;
    EXPECT_EQ(keyword.err.find('\x1B'), std::string::npos) << keyword.err;
    EXPECT_NE(keyword.err.find("\\x1B[2J"), std::string::npos) << keyword.err;

    const std::string missing = (app.folder.path() / "\x1B[31mred.txt").string();
    const CliRun message = runCli(app.folder, {"--advanced", missing});
    EXPECT_EQ(message.exitCode, 1);
    // A backslash is an ordinary character in a POSIX file name, so the escaped name can be joined
    // to the folder like any other.
    EXPECT_EQ(message.err, "无法读取文件：" + (app.folder.path() / "\\x1B[31mred.txt").string() + "\n");
}

TEST(ListCommandFile, emptyOrMissingAdvancedFileIsRefused)
{
    TestApp app;
    addShop(app);
    const auto blank = app.folder.path() / "blank.txt";
    // A line of nothing but a space counts as blank, so no search term is left. The options
    // themselves are well formed, which is why the exit code is 1 and not 2.
    ASSERT_TRUE(FileIo::writeAll(blank, " \r\n\r\n"));
    const CliRun empty = runCli(app.folder, {"--advanced", blank.string()});
    EXPECT_EQ(empty.exitCode, 1);
    EXPECT_EQ(empty.out, "");
    EXPECT_EQ(empty.err, "请输入要搜索的关键词！\n");

    const std::string missingPath = (app.folder.path() / "missing.txt").string();
    const CliRun missing = runCli(app.folder, {"--advanced", missingPath});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err, "无法读取文件：" + missingPath + "\n");
}

// The advanced search reads only a regular file of at most 256 MB: a pipe or a device would make the command
// wait or fill the memory. The timeout stops a program that waits all the same.
TEST(ListCommandFile, aPipeOrADeviceIsNoAdvancedSearchFile)
{
    TestApp app;
    addShop(app);
    const auto pipe = app.folder.path() / "pipe.txt";
    // Nothing ever opens the writing end, so a plain open for reading would block. If the limit of
    // 30 seconds runs out, timeout exits with 124, which the check for 1 tells apart from a
    // refusal.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    for (const std::string &file : {pipe.string(), std::string("/dev/zero")}) {
        const CliRun run = runCliCommand(app.folder.path(), "list --advanced " + shellQuoted(file), "timeout 30 ");
        EXPECT_EQ(run.exitCode, 1) << file;
        EXPECT_EQ(run.out, "") << file;
        EXPECT_EQ(run.err, "无法读取文件：" + file + "：不是普通文件（而是文件夹、管道或设备）\n") << file;
    }
}

TEST(ListCommandFile, wrongOptionsAreUsageErrors)
{
    TestApp app;
    // Each case breaks one rule: sort column 1 is the running number, which follows from the order
    // itself, and 13 is past the last column; days of 0 and 36501 are refused; --days and --as-of
    // need a view or segment that uses them; --field and --keyword come as a pair and not together
    // with --trade-time; --unmatched needs --advanced.
    const std::vector<std::vector<std::string>> cases = {
        {"--view", "pink"},
        {"--view"},
        {"--sort", "1", "--asc"},
        {"--sort", "13"},
        {"--sort", "012"},
        {"--segment", "重要客户"},
        {"--segment", "重要价值客户", "--view", "black"},
        {"--view", "dormant", "--days", "0"},
        {"--view", "new", "--days", "36501"},
        {"--view", "new", "--days", "三十"},
        {"--view", "dormant", "--as-of", "2024-02-30"},
        {"--days", "30"},
        {"--view", "repeat", "--as-of", "2024-02-01"},
        {"--field", "手机"},
        {"--keyword", "138"},
        {"--field", "地区", "--keyword", "138"},
        {"--field", "手机", "--keyword", "  "},
        {"--trade-time", "2024-02-30", "2024-03-01"},
        {"--trade-time", "2024-03-01"},
        {"--field", "手机", "--keyword", "1", "--trade-time", "2024-03-01", "2024-03-02"},
        {"--verbose"},
        {"--unmatched"},
        {"--view", "black", "--unmatched"},
    };
    for (const auto &args : cases) {
        const CliRun run = runCli(app.folder, args);
        EXPECT_EQ(run.exitCode, 2) << args[0];
        EXPECT_EQ(run.out, "") << args[0];
        EXPECT_NE(run.err.find("用法："), std::string::npos) << args[0];
    }
}

// The rows are read and printed a page at a time: every page holds the customers of its positions.
TEST(ListCommandPages, aListLongerThanAPagePrintsEveryCustomerOnceInListOrder)
{
    TestApp app;
    constexpr int kCustomers = 2345;
    {
        // The commit and the end of this block come before the command runs, since the command
        // reads the register over a connection of its own and would not see uncommitted customers.
        Transaction batch(app.db());
        for (int i = 0; i < kCustomers; ++i)
            app.addCustomer("buyer" + std::to_string(i), std::to_string(100000 + i));
        ASSERT_TRUE(batch.commit());
    }
    const CliRun run = runCli(app.folder, {});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::string expected;
    for (int row = 0; row < kCustomers; ++row) {
        // Ids count from 1 in the order of adding and the loop from 0. Row 0 is therefore customer
        // 2344 with id 2345 and running number 1, and the last row is customer 0 with id 1 and
        // running number 2345.
        const int customer = kCustomers - 1 - row; // newest first
        expected += std::to_string(customer + 1) + "\t" + std::to_string(row + 1) + "\t" +
                    std::to_string(100000 + customer) + "\tbuyer" + std::to_string(customer) + "\t\t\t\t\t-\t\n";
    }
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(run.err, "所有的客户\n当前共有：2345 个客户\n");
}

} // namespace
} // namespace kelvane::test
