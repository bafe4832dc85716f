#include "list/Deduplication.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace kelvane::test {
namespace {

// A check of the whole tables stopped halfway (a fill waits for it) leaves the tables to the next check.
TEST(Deduplication, aWholeCheckThatGivesWayLeavesItsWorkToTheNextCheck)
{
    TestApp app;
    // A server's register of an earlier version: its own keys would refuse the second row.
    if (app.server)
        app.server->dropUniqueKeys();
    {
        Transaction batch(app.db());
        char account[16];
        for (int i = 0; i < 70000; ++i) {
            std::snprintf(account, sizeof account, "buyer%05d", i);
            app.addCustomer(account);
        }
        // Its key comes after the keys where the check gives the connection away.
        app.addCustomer("zzz", "1");
        app.addCustomer("zzz", "2");
        ASSERT_TRUE(batch.commit());
    }
    DeduplicationMark mark;
    int asked = 0;
    EXPECT_FALSE(removeDuplicateRows(app.db(), mark, [&asked] { return ++asked > 0; }));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(app.count("main_vexa"), 70002);
    EXPECT_TRUE(wholeCheckDue(app.db(), mark));

    EXPECT_TRUE(removeDuplicateRows(app.db(), mark, [] { return false; }));
    EXPECT_EQ(app.count("main_vexa"), 70001);
    // The file tells of other programs' commits, so the next check reads only the keys written; the server
    // does not, and every check reads the whole tables.
    EXPECT_EQ(wholeCheckDue(app.db(), mark), app.server != nullptr);
}

} // namespace
} // namespace kelvane::test
