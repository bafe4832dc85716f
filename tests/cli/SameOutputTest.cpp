// The same files imported into a register in a file and into one on the server: every command that reads
// the register prints the same bytes from both.
#include "store/disk/FileIo.h"
#include "support/CliRun.h"
#include "support/TestDatabase.h"
#include "text/GbkCodec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kelvane::test {
namespace {

// One roll picks the same position in both lists, so they must stay equally long; a shorter
// kCities would be read past its end.
const std::vector<std::string> kProvinces = {"浙江省", "广东省", "江苏省", "北京", "上海", "四川省", "湖北省"};
const std::vector<std::string> kCities = {"杭州市", "深圳市", "南京市", "北京市", "上海市", "成都市", "武汉市"};

// Numbers that look random and are the same in every run.
class Dice {
public:
    // Returns a number from 0 to below - 1, so below must not be 0. Each call moves the state on,
    // which means that adding, dropping or moving a roll changes all the data made after it.
    std::uint32_t next(std::uint32_t below)
    {
        // The unsigned multiplication wraps at 64 bits, which the generator relies on. The result
        // is taken from the top 31 bits because the low bits of such a generator repeat after
        // short periods.
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>(state_ >> 33) % below;
    }

private:
    std::uint64_t state_ = 20261216;
};

// The same buyer number gives the same account wherever it is used, so the reports, the customer
// table and the search lines meet in the same customers: 7 gives "buyer7", 10 gives "buyer10_x"
// and 30 gives "Buyer30_x".
std::string account(std::uint32_t buyer)
{
    // Upper and lower case, so that the case rule of the search and the sort shows.
    return (buyer % 3 == 0 ? "Buyer" : "buyer") + std::to_string(buyer) + (buyer % 5 == 0 ? "_x" : "");
}

std::string amount(Dice &dice)
{
    // Starting the second part at 10 keeps it at two digits without padding; amounts run from 0.10
    // to 2999.99.
    return std::to_string(dice.next(3000)) + "." + std::to_string(10 + dice.next(90));
}

// An order report of `rows` orders from `first` on, of buyers 0..`buyers`-1.
std::string orderReport(Dice &dice, int first, int rows, std::uint32_t buyers)
{
    std::string text =
        "\"订单编号\",\"买家会员名\",\"买家支付宝账号\",\"总金额\",\"收货人姓名\",\"收货地址\",\"联系手机\","
        "\"订单付款时间\",\"物流单号\",\"物流公司\",\"店铺名称\"\r\n";
    for (int i = first; i < first + rows; ++i) {
        const std::uint32_t buyer = dice.next(buyers);
        const std::uint32_t place = dice.next(static_cast<std::uint32_t>(kProvinces.size()));
        // Days stop at 28 so that the date exists in every month. About one order in ten gets no
        // payment time, which gives the views and counts some orders without a trade.
        const std::uint32_t month = 1 + dice.next(12), day = 1 + dice.next(28);
        const std::string paid = dice.next(10) == 0
                                     ? ""
                                     : "2024-" + std::string(month < 10 ? "0" : "") + std::to_string(month) + "-" +
                                           (day < 10 ? "0" : "") + std::to_string(day) + " 10:20:30";
        // The order number is written as ="880000", the form that makes a spreadsheet keep digits
        // as text, so the import has to strip it. It depends on i alone: two reports with
        // overlapping ranges share order numbers, whatever the dice give for the rest.
        text += "=\"" + std::to_string(880000 + i) + "\",\"" + account(buyer) + "\",\"pay" + std::to_string(buyer) +
                "@example.com\",\"" + amount(dice) + "\",\"收货人" + std::to_string(buyer) + "\",\"" +
                kProvinces[place] + " " + kCities[place] + " 某区 路" + std::to_string(dice.next(100)) +
                "号\",\"1390000" + std::to_string(1000 + buyer) + "\",\"" + paid + "\",\"SF" + std::to_string(i) +
                "\",\"顺丰\",\"" + (dice.next(2) ? "星光小店" : "阿狸家居") + "\"\r\n";
    }
    return text;
}

// A customer table of some of the same buyers and others, with QQ numbers, blacklist marks and remarks.
std::string customerTable(Dice &dice, std::uint32_t buyers)
{
    std::string text = "编号,QQ号,淘宝账号,支付宝,手机,姓名,微信,是否黑名单,备注,购买店铺,订单编号,收货地址,所在城市,"
                       "金额,交易时间,商品属性,默认物流,快递单号\r\n";
    // Steps of 1 to 3 leave gaps but never repeat a buyer, and buyer 0 is always in the table.
    for (std::uint32_t buyer = 0; buyer < buyers; buyer += 1 + dice.next(3)) {
        const std::string remark = dice.next(3) == 0 ? "" : (dice.next(2) ? "老客户" : "Vip ") + std::to_string(buyer);
        // The nine commas at the end leave the nine order columns empty, so a row describes a
        // customer and no order. The QQ number follows from the buyer: 7 gives 10000 + 49 = 10049,
        // one of the lines searched for later.
        text += std::to_string(buyer) + "," + std::to_string(10000 + buyer * 7) + "," + account(buyer) + ",,1390000" +
                std::to_string(1000 + buyer) + ",名" + std::to_string(buyer) + ",wx" + std::to_string(buyer) + "," +
                (dice.next(6) == 0 ? "是" : "-") + "," + remark + ",,,,,,,,,\r\n";
    }
    return text;
}

void writeGbk(const std::filesystem::path &file, const std::string &utf8)
{
    // The assertion macros that stop a function need one that returns void, and they leave this
    // helper only, not the test that called it.
    ASSERT_TRUE(FileIo::writeAll(file, utf8ToGbk(utf8)));
}

std::string described(const std::vector<std::string> &args)
{
    std::string text;
    for (const std::string &arg : args)
        text += arg + " ";
    return text;
}

TEST(SameOutput, listAndStatsPrintTheSameBytesFromTheFileAndFromTheServer)
{
    SKIP_WITHOUT_SERVER();
    TestApp server;
    // From here on the register on the server is used through the command line alone, like the one
    // in the file, which starts as an empty folder.
    server.db().close();
    TempFolder file;
    TempFolder inputs;
    Dice dice;
    const auto first = inputs.path() / "orders-1.csv", second = inputs.path() / "orders-2.csv",
               table = inputs.path() / "customers.csv", keywords = inputs.path() / "provinces.txt",
               lines = inputs.path() / "lines.txt";
    // The three inputs draw from one dice in this order, so swapping the calls would change their
    // contents.
    writeGbk(first, orderReport(dice, 0, 600, 180));
    writeGbk(table, customerTable(dice, 220));
    // The second report repeats a part of the first one's orders.
    writeGbk(second, orderReport(dice, 450, 400, 240));
    std::string provinces;
    for (const std::string &province : kProvinces)
        provinces += province + "\n";
    // 某区 is part of each address made above and 不存在 of none, so the counts include both extremes.
    ASSERT_TRUE(FileIo::writeAll(keywords, provinces + "某区\n不存在\n"));
    ASSERT_TRUE(FileIo::writeAll(lines, account(7) + "\n1390001010\n" + account(30) + "\n没有这个人\n10049\n"));

    // The three imports must come first, since the commands after them read what they stored.
    // Where a result depends on the current day, --as-of fixes it. The keyword "BUYER1%_x" finds
    // accounts such as "buyer10_x" only if case is ignored and % stands for any characters, a rule
    // both kinds of register have to share.
    const std::vector<std::vector<std::string>> commands = {
        {"import-orders", first.string()},
        {"import-table", table.string()},
        {"import-orders", second.string()},
        {"info"},
        {"list"},
        {"list", "--view", "black"},
        {"list", "--view", "white"},
        {"list", "--view", "repeat"},
        {"list", "--view", "repeat", "--sort", "9", "--asc"},
        {"list", "--sort", "3", "--asc"},
        {"list", "--sort", "9", "--desc"},
        {"list", "--sort", "2", "--desc"},
        {"list", "--field", "淘宝账号", "--keyword", "BUYER1%_x"},
        {"list", "--field", "收货地址", "--keyword", "浙江"},
        {"list", "--field", "备注", "--keyword", "vip"},
        {"list", "--view", "white", "--trade-time", "2024-03-01", "2024-06-30"},
        {"list", "--advanced", lines.string()},
        {"list", "--advanced", lines.string(), "--unmatched"},
        {"list", "--with-totals"},
        {"list", "--with-totals", "--sort", "11", "--desc"},
        {"list", "--sort", "12", "--asc"},
        {"list", "--view", "repeat", "--with-totals"},
        {"list", "--view", "dormant", "--as-of", "2024-12-31", "--days", "120", "--with-totals"},
        {"list", "--view", "new", "--as-of", "2024-12-31", "--days", "300"},
        {"list", "--view", "no-orders"},
        {"segments", "--as-of", "2024-12-31", "--days", "90"},
        {"segments", "--as-of", "2024-06-30", "--days", "60"},
        {"list", "--segment", "重要价值客户", "--as-of", "2024-12-31", "--days", "90", "--with-totals"},
        {"list", "--segment", "一般挽留客户", "--as-of", "2024-12-31", "--days", "90", "--sort", "10", "--asc"},
        {"stats", "--field", "dz", "--count", "orders", keywords.string()},
        {"stats", "--field", "dz", "--count", "customers", keywords.string()},
        {"stats", "--field", "dz", "--count", "orders", "--succeeded", "2024-02-01", "2024-08-31", "--failed",
         keywords.string()},
        {"stats", "--field", "dm", "--count", "customers", keywords.string()},
    };
    for (const auto &args : commands) {
        const CliRun onFile = runCliArguments(file.path(), args);
        const CliRun onServer = runCliArguments(server.folder.path(), args);
        EXPECT_EQ(onFile.exitCode, 0) << described(args) << onFile.err;
        EXPECT_EQ(onServer.exitCode, onFile.exitCode) << described(args) << onServer.err;
        EXPECT_EQ(onServer.out, onFile.out) << described(args);
        EXPECT_EQ(onServer.err, onFile.err) << described(args);
        // Two empty outputs would be equal too, so each command has to print something for the
        // comparison to mean anything.
        EXPECT_GT(onFile.out.size(), 0u) << described(args);
    }
}

} // namespace
} // namespace kelvane::test
