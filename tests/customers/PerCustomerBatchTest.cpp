#include "customers/PerCustomerBatch.h"
#include "store/ChangeRecord.h"
#include "store/Statement.h"
#include "store/UndoLog.h"
#include "support/DatabaseFaults.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace kelvane;
using namespace kelvane::test;

namespace {

std::vector<std::int64_t> storedUnits(CustomerDatabase &db)
{
    std::vector<std::int64_t> units;
    Statement query(db, "SELECT i FROM done_units ORDER BY i");
    while (query.step() == Statement::Step::Row)
        units.push_back(query.integer(0));
    return units;
}

} // namespace

// A refusal far into a selection of a large shop, after a part of the undo record was written: the command
// is stored whole or not at all, so nothing is, and no undo point is left for it.
TEST(PerCustomerBatch, onceEveryWriteIsRefusedTheRestAreNotTriedAndNothingIsStored)
{
    constexpr std::size_t kUnits = 10005, kRefusedAt = 10002;
    TestApp app;
    ASSERT_TRUE(app.db().execute("CREATE TABLE done_units (i INTEGER)"));
    for (int i = 0; i < 3; ++i)
        app.addCustomer("买家" + std::to_string(i));
    ASSERT_TRUE(readyToRefuseWrites(app.db()));
    Statement add(app.db(), "INSERT INTO done_units VALUES (?)");
    Statement flip(app.db(), "UPDATE main_vexa SET yn='true' WHERE id=?");
    ChangeRecord record("黑白名单", "2026-12-16 08:00:00");
    std::size_t triedAfterRefusal = 0;

    const PerCustomerResults results = runPerCustomer(app.db(), record, kUnits, [&](std::size_t i) {
        if (i == kRefusedAt)
            refuseWrites(app.db(), true);
        if (i > kRefusedAt)
            ++triedAfterRefusal;
        return add.run({static_cast<std::int64_t>(i)}) && flip.run({static_cast<std::int64_t>(i % 3 + 1)});
    });
    ASSERT_TRUE(refuseWrites(app.db(), false));

    EXPECT_EQ(results.stoppedBy, refusedWritesFault());
    EXPECT_EQ(triedAfterRefusal, 0u);
    EXPECT_EQ(std::count(results.done.begin(), results.done.end(), true), 0);
    EXPECT_TRUE(storedUnits(app.db()).empty());
    EXPECT_EQ(app.count("main_vexa WHERE yn='true'"), 0);
    EXPECT_TRUE(listUndoPoints(app.db()).empty());
}
