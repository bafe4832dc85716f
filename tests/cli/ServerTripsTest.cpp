// What the commands cost on a server in statements, each a trip to the server and back: a command over
// thousands of customers reads them a page at a time, not one by one (the server's own count of the
// statements it executed, pg_stat_statements).
#include "customers/BulkCommands.h"
#include "list/ListFill.h"
#include "store/disk/FileIo.h"
#include "support/CliRun.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kelvane::test {
namespace {

constexpr int kCustomers = 2500;
// A command's own statements (connecting, checking the layout, the list's query) and a page per thousand
// customers, with room to spare; a statement per customer is far beyond.
constexpr long long kStatementsAtMost = 60;

std::string account(int i)
{
    return "buyer" + std::to_string(i);
}

// Customers with one order each, delivered to 海淀 and traded in May 2024.
void addCustomers(TestApp &app)
{
    Transaction adding(app.db());
    for (int i = 0; i < kCustomers; ++i) {
        app.addCustomer(account(i), "", "1380000" + std::to_string(1000 + i), i % 7 == 0 ? "true" : "");
        app.addOrder(account(i), "D" + std::to_string(i), 10, "2024-05-01 10:00:00", "北京市海淀区中关村大街1号");
    }
    ASSERT_TRUE(adding.commit());
}

std::size_t lines(const std::string &text)
{
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST(ServerTrips, commandsOverThousandsOfCustomersReadThemAPageAtATime)
{
    SKIP_WITHOUT_SERVER();
    TestApp app;
    addCustomers(app);
    // A paste of every account and an account nobody has: one search line per customer.
    std::string paste;
    for (int i = 0; i < kCustomers; ++i)
        paste += account(i) + "\n";
    paste += "nobody\n";
    const auto pasted = app.folder.path() / "paste.txt";
    ASSERT_TRUE(FileIo::writeAll(pasted, paste));
    const auto exported = app.folder.path() / "customers.csv";

    struct Case {
        std::vector<std::string> args;
        std::size_t outputLines;
    };
    const std::size_t all = kCustomers;
    const Case cases[] = {
        {{"list"}, all},
        {{"list", "--view", "white"}, all - (kCustomers + 6) / 7},
        {{"list", "--view", "black"}, (kCustomers + 6) / 7},
        {{"list", "--sort", "3", "--asc"}, all},
        {{"list", "--field", "收货地址", "--keyword", "海淀"}, all},
        {{"list", "--trade-time", "2024-05-01", "2024-05-31"}, all},
        {{"list", "--advanced", pasted.string()}, all},
        {{"list", "--advanced", pasted.string(), "--unmatched"}, 1},
        {{"export", exported.string()}, 0},
    };
    for (const Case &c : cases) {
        std::string command;
        for (const std::string &arg : c.args)
            command += " " + arg;
        app.server->forgetStatements();
        const CliRun run = runCliArguments(app.folder.path(), c.args);
        const long long statements = app.server->statementsExecuted();
        EXPECT_EQ(run.exitCode, 0) << command << ": " << run.err;
        EXPECT_EQ(lines(run.out), c.outputLines) << command;
        EXPECT_LE(statements, kStatementsAtMost) << command;
    }
    // Header and customers, each on a line of its own.
    EXPECT_EQ(lines(FileIo::readAll(exported).value_or("")), all + 1);
}

TEST(ServerTrips, theCopyMenuReadsTheSelectedCustomersAPageAtATime)
{
    SKIP_WITHOUT_SERVER();
    TestApp app;
    addCustomers(app);
    const ListFillResult list = ListFill(app.state, app.host);
    ASSERT_EQ(list.size(), static_cast<std::size_t>(kCustomers));

    app.server->forgetStatements();
    ASSERT_TRUE(copyField(app.state, app.host, *list.ids, kCopyFieldItems[1]));
    EXPECT_LE(app.server->statementsExecuted(), kStatementsAtMost);

    const std::vector<std::string> clipboard = app.host.clipboard();
    ASSERT_EQ(clipboard.size(), 1u);
    const std::string &copied = clipboard[0];
    EXPECT_EQ(std::count(copied.begin(), copied.end(), '\n'), kCustomers - 1);
    EXPECT_EQ(copied.substr(0, copied.find('\r')), account(kCustomers - 1));
}

// The server's own keys hold each account and order number once: the list's fill, and so the window's start,
// need not read the orders to look for a second row, which on a large register took seconds.
TEST(ServerTrips, aFillOfTheCustomersReadsNoOrderWhereTheServerHoldsEachKeyOnce)
{
    SKIP_WITHOUT_SERVER();
    TestApp app;
    addCustomers(app);
    app.server->forgetStatements();
    ASSERT_EQ(ListFill(app.state, app.host).size(), static_cast<std::size_t>(kCustomers));
    ASSERT_EQ(ListFill(app.state, app.host).size(), static_cast<std::size_t>(kCustomers));
    EXPECT_EQ(app.server->statementsOn("vexa_com"), 0);
    EXPECT_LE(app.server->statementsExecuted(), kStatementsAtMost);
}

} // namespace
} // namespace kelvane::test
