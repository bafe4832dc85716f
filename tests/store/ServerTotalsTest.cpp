// The customers' totals on a shared register: an agent reads them and its changes keep them right, but it
// can write none itself; a register of the layout before them is brought up to date by its owner alone.
#include "list/CustomerRow.h"
#include "store/Statement.h"
#include "support/AgentLogin.h"
#include "support/TestDatabase.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace kelvane;
using namespace kelvane::test;

namespace {

std::string totalsOf(TestApp &app, const std::string &ww)
{
    Statement query(app.db(), "SELECT id FROM main_vexa WHERE ww = ?");
    if (!query.bind({ww}) || query.step() != Statement::Step::Row)
        return "(no customer)";
    const std::int64_t id = query.integer(0);
    std::vector<CustomerRow> rows;
    if (!readCustomersById(app.db(), std::span(&id, 1), rows) || rows.empty())
        return "(unreadable)";
    const auto cells = rows[0].totalsCells();
    return cells[0] + "|" + cells[1] + "|" + cells[2] + "|" + cells[3];
}

// What the layout of version 1 lacked: the totals, their functions and triggers, and the mark "拒收营销".
void makeItVersion1(TestApp &owner)
{
    for (const char *statement :
         {"DROP TABLE kelvane_totals",
          "DROP FUNCTION kelvane_totals_orders_added, kelvane_totals_orders_removed, kelvane_totals_order_changed, "
          "kelvane_totals_customers_added, kelvane_totals_customer_removed, kelvane_totals_customer_changed, "
          "kelvane_totals_emptied CASCADE",
          "DROP FUNCTION kelvane_record_customers CASCADE", "ALTER TABLE main_vexa DROP COLUMN jsyx",
          "UPDATE kelvane_schema SET version = 1"})
        owner.server->run(statement);
}

} // namespace

TEST(ServerTotals, anAgentsChangesKeepTheTotalsButTheAgentCannotWriteThem)
{
    SKIP_WITHOUT_SERVER();
    TestApp owner;
    owner.addCustomer("buyer");
    owner.addOrder("buyer", "B1", 10, "2024-01-01 10:00:00");
    AgentLogin login(owner);
    TestApp &agent = login.connect();

    agent.addOrder("buyer", "B2", 2.5, "2024-02-01 10:00:00");

    EXPECT_EQ(totalsOf(agent, "buyer"), "2|12.5|2024-01-01 10:00:00|2024-02-01 10:00:00");
    EXPECT_FALSE(agent.db().execute("UPDATE kelvane_totals SET spend = 99999"));
    EXPECT_FALSE(agent.db().execute("INSERT INTO kelvane_totals (ww, orders, spend) VALUES ('someone', 9, 9)"));
    EXPECT_FALSE(agent.db().execute("DELETE FROM kelvane_totals"));
    EXPECT_EQ(totalsOf(owner, "buyer"), "2|12.5|2024-01-01 10:00:00|2024-02-01 10:00:00");
}

TEST(ServerTotals, aRegisterOfTheLayoutBeforeTheTotalsIsBroughtUpToDateByItsOwner)
{
    SKIP_WITHOUT_SERVER();
    TestApp owner;
    owner.addCustomer("alice");
    owner.addOrder("alice", "A1", 0.1, "2024-01-01 10:00:00");
    owner.addOrder("alice", "A2", 0.2, "");
    owner.addOrder("alice", "A3", 0.3, "2024-03-01 10:00:00");
    AgentLogin login(owner);
    makeItVersion1(owner);

    // An agent may not change the layout: it is told to let the owner connect first.
    EXPECT_NONFATAL_FAILURE(login.connect(), "openDatabaseAtStart");
    ASSERT_FALSE(login.agent.host.messageTexts().empty());
    EXPECT_NE(login.agent.host.messageTexts().back().find("要先由数据库的所有者用本程序连接一次"), std::string::npos)
        << login.agent.host.messageTexts().back();
    EXPECT_FALSE(login.agent.db().isOpen());

    owner.openDatabaseOf(owner);
    EXPECT_EQ(totalsOf(owner, "alice"), "3|0.6|2024-01-01 10:00:00|2024-03-01 10:00:00");
    EXPECT_TRUE(owner.db().execute("UPDATE main_vexa SET jsyx = 'true' WHERE ww = 'alice'"));

    // Then the agent works on it, the totals read and kept.
    TestApp &agent = login.connect();
    ASSERT_TRUE(agent.db().isOpen());
    agent.addOrder("alice", "A4", 1, "2024-04-01 10:00:00");
    EXPECT_EQ(totalsOf(agent, "alice"), "4|1.6|2024-01-01 10:00:00|2024-04-01 10:00:00");
}
