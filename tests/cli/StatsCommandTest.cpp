/*
 * Checks the stats command, which counts for each keyword of a file the orders or customers whose
 * address (dz) or shop name (dm) contains it. The fixture stores four orders and a keyword file,
 * and the tests then run the command on that folder with different options. Rows go to standard
 * output and status texts to standard error. Exit code 1 means a file that could not be read, used
 * or written, 2 wrong arguments.
 */
#include "store/disk/FileIo.h"
#include "support/CliRun.h"
#include "support/TestDatabase.h"
#include "text/GbkCodec.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace kelvane::test {
namespace {

CliRun runStats(const TempFolder &home, std::vector<std::string> args)
{
    args.insert(args.begin(), "stats");
    return runCliArguments(home.path(), args);
}

class StatsCommand : public testing::Test {
protected:
    TestApp app;
    std::string keywords;

    void SetUp() override
    {
        // The expected counts follow from these orders: alice has two in 河北, bob and carol one
        // each in 广东, and the shop 一号店 has three of the four. T4 has no trade time, which makes it
        // the one order that --failed counts.
        app.addOrder("alice", "T1", 10, "2024-03-01 08:00:00", "河北省保定市", "一号店");
        app.addOrder("alice", "T2", 10, "2024-03-05 08:00:00", "河北省保定市", "一号店");
        app.addOrder("bob", "T3", 20, "2024-04-01 10:00:00", "广东省深圳市", "二号店");
        app.addOrder("carol", "T4", 30, "", "广东省广州市", "一号店");
        // The keyword file as the window keeps it: GBK, CR LF.
        keywords = (app.folder.path() / "data" / "a.qz").string();
        // The last keyword has no line ending after it and must be counted all the same.
        ASSERT_TRUE(FileIo::writeAll(keywords, utf8ToGbk("河北\r\n广东\r\n一号店")));
    }
};

TEST_F(StatsCommand, printsTheFourCellsOfEachRowThenTheStatusTexts)
{
    const auto run = runStats(app.folder, {"--field", "dz", "--count", "orders", keywords});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "1\t河北\t2\t50.00%\n2\t广东\t2\t50.00%\n3\t一号店\t0\t0.00%\n");
    EXPECT_EQ(run.err, "已完成分析！\n共分析：3 个项目，总数量为：4 个\n");
}

TEST_F(StatsCommand, countsCustomersAndLooksInShopNames)
{
    // Both orders of alice count as one customer, so the counts are 1 and 2, and the shares are
    // 1/3 and 2/3.
    EXPECT_EQ(runStats(app.folder, {"--field", "dz", "--count", "customers", keywords}).out,
              "1\t河北\t1\t33.33%\n2\t广东\t2\t66.67%\n3\t一号店\t0\t0.00%\n");
    // A share is taken of the sum of the counts listed, not of all orders: the three orders of 一号店
    // make 100% although the register holds four. The options may come in either order.
    EXPECT_EQ(runStats(app.folder, {"--count", "orders", "--field", "dm", keywords}).out,
              "1\t河北\t0\t0.00%\n2\t广东\t0\t0.00%\n3\t一号店\t3\t100.00%\n");
}

TEST_F(StatsCommand, restrictsByTradeStatusAndDays)
{
    // T1 and T2 fall in March; T3, traded on April 1, is outside the range, so 广东 drops to 0.
    EXPECT_EQ(runStats(app.folder,
                       {"--field", "dz", "--count", "orders", "--succeeded", "2024-03-01", "2024-03-31", keywords})
                  .out,
              "1\t河北\t2\t100.00%\n2\t广东\t0\t0.00%\n3\t一号店\t0\t0.00%\n");
    EXPECT_EQ(runStats(app.folder, {"--field", "dz", "--count", "orders", "--failed", keywords}).out,
              "1\t河北\t0\t0.00%\n2\t广东\t1\t100.00%\n3\t一号店\t0\t0.00%\n");
}

TEST_F(StatsCommand, exportsEveryRowToTheFile)
{
    const auto file = app.folder.path() / "结果.xls";
    const auto run = runStats(app.folder, {"--field", "dz", "--count", "orders", "--export", file.string(), keywords});
    EXPECT_EQ(run.exitCode, 0);
    // The exported file is tab-separated text in GBK with CR LF line ends, whatever its .xls name
    // suggests, and has a header line but no running number.
    EXPECT_EQ(FileIo::readAll(file),
              utf8ToGbk("项目名称\t数量\t比例\r\n河北\t2\t50.00%\r\n广东\t2\t50.00%\r\n一号店\t0\t0.00%\r\n"));
}

TEST_F(StatsCommand, anExportThatCannotBeWrittenFails)
{
    // The path leads through a.qz, which SetUp wrote as a regular file. Nothing can be created
    // below a file, not even by root, so the failure does not hinge on permissions.
    const auto file = app.folder.path() / "data" / "a.qz" / "结果.xls";
    const auto run = runStats(app.folder, {"--field", "dz", "--count", "orders", "--export", file.string(), keywords});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("导出表格失败！无法写入文件："), std::string::npos);
}

// A list saved by another editor counts the same keywords as the window's own GBK file.
TEST_F(StatsCommand, keywordFilesInUtf8AndUtf16AreReadAsWhatTheyAre)
{
    // Little-endian UTF-16 with its byte order mark: each unit is written low byte first, so 河
    // (U+6CB3) becomes B3 6C.
    std::string utf16le = "\xFF\xFE";
    for (char16_t unit : std::u16string(u"河北\r\n广东\r\n一号店"))
        utf16le += std::string{static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
    const std::string text = "河北\r\n广东\r\n一号店";
    const auto file = app.folder.path() / "other.qz";
    for (const std::string &bytes : {text, "\xEF\xBB\xBF" + text, utf16le}) {
        ASSERT_TRUE(FileIo::writeAll(file, bytes));
        const auto run = runStats(app.folder, {"--field", "dz", "--count", "orders", file.string()});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, "1\t河北\t2\t50.00%\n2\t广东\t2\t50.00%\n3\t一号店\t0\t0.00%\n");
    }

    // The length is given because the bytes include a NUL. 0x81 cannot start a character in UTF-8,
    // and 0x20 cannot be the second byte of one in GBK, so neither reading fits.
    ASSERT_TRUE(FileIo::writeAll(file, std::string("\x81\x20\x00\x7F", 4)));
    const auto unknown = runStats(app.folder, {"--field", "dz", "--count", "orders", file.string()});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_EQ(unknown.out, "");
    EXPECT_EQ(unknown.err, "关键字文件的编码无法识别\n");
}

TEST_F(StatsCommand, refusesAnEmptyOrMissingKeywordFile)
{
    const auto empty = app.folder.path() / "empty.qz";
    ASSERT_TRUE(FileIo::writeAll(empty, "\r\n \r\n"));
    auto run = runStats(app.folder, {"--field", "dz", "--count", "orders", empty.string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "分析的关键字不能为空！\n");

    run = runStats(app.folder, {"--field", "dz", "--count", "orders", "/nonexistent/a.qz"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "无法读取文件：/nonexistent/a.qz\n");
}

// Only a regular file of at most 64 MB is read as a keyword list: a pipe or a device would make the command
// wait or fill the memory. The timeout stops a program that waits all the same.
TEST_F(StatsCommand, aPipeADeviceOrAHugeFileIsNoKeywordList)
{
    const auto pipe = app.folder.path() / "pipe.qz";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const auto huge = app.folder.path() / "huge.qz";
    ASSERT_TRUE(FileIo::writeAll(huge, utf8ToGbk("河北\r\n")));
    // One byte over the limit: 64 × 1048576 + 1 = 67108865. The file starts with a valid keyword,
    // so its size is the one reason to refuse it.
    std::filesystem::resize_file(huge, (std::uint64_t{64} << 20) + 1); // sparse
    const std::pair<std::string, std::string> cases[] = {
        {pipe.string(), "不是普通文件（而是文件夹、管道或设备）"},
        {"/dev/zero", "不是普通文件（而是文件夹、管道或设备）"},
        {app.folder.path().string(), "不是普通文件（而是文件夹、管道或设备）"},
        {huge.string(), "超过了 64 MB"},
    };
    for (const auto &[file, reason] : cases) {
        const CliRun run =
            runCliCommand(app.folder.path(), "stats --field dz --count orders " + shellQuoted(file), "timeout 30 ");
        EXPECT_EQ(run.exitCode, 1) << file;
        EXPECT_EQ(run.out, "") << file;
        EXPECT_EQ(run.err, "无法读取文件：" + file + "：" + reason + "\n") << file;
    }
}

TEST_F(StatsCommand, wrongArgumentsAreUsageErrors)
{
    // The keyword file exists and is valid in these cases, so the exit code 2 comes from the
    // arguments: a missing or unknown --field or --count, a day that does not exist, no keyword
    // file, or two of them.
    const std::vector<std::vector<std::string>> wrong = {
        {"--count", "orders", keywords},
        {"--field", "dz", keywords},
        {"--field", "xx", "--count", "orders", keywords},
        {"--field", "dz", "--count", "all", keywords},
        {"--field", "dz", "--count", "orders", "--succeeded", "2024-02-30", "2024-03-01", keywords},
        {"--field", "dz", "--count", "orders"},
        {"--field", "dz", "--count", "orders", keywords, keywords},
    };
    for (const auto &args : wrong) {
        const auto run = runStats(app.folder, args);
        EXPECT_EQ(run.exitCode, 2) << args.size();
        EXPECT_NE(run.err.find("stats --field dz|dm"), std::string::npos);
    }
}

} // namespace
} // namespace kelvane::test
