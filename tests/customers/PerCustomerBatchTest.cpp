#include "customers/PerCustomerBatch.h"
#include "store/ChangeRecord.h"
#include "store/Statement.h"
#include "support/DatabaseFaults.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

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

TEST(PerCustomerBatch, onceEveryWriteIsRefusedTheRestAreNotTriedAndWhatWasStoredIsTold)
{
    // Far enough into a selection of a large shop that some transactions were committed before.
    constexpr std::size_t kUnits = 10005, kRefusedAt = 10002;
    TestApp app;
    ASSERT_TRUE(app.db().execute("CREATE TABLE done_units (i INTEGER)"));
    ASSERT_TRUE(readyToRefuseWrites(app.db()));
    Statement add(app.db(), "INSERT INTO done_units VALUES (?)");
    ChangeRecord unrecorded;
    std::size_t triedAfterRefusal = 0;

    const PerCustomerResults results = runPerCustomer(app.db(), unrecorded, kUnits, [&](std::size_t i) {
        if (i == kRefusedAt)
            refuseWrites(app.db(), true);
        if (i > kRefusedAt)
            ++triedAfterRefusal;
        return add.run({static_cast<std::int64_t>(i)});
    });
    ASSERT_TRUE(refuseWrites(app.db(), false));

    EXPECT_EQ(results.stoppedBy, refusedWritesFault());
    EXPECT_EQ(triedAfterRefusal, 0u);
    EXPECT_GT(results.stoppedAt, 0u); // the transactions committed before the refusal stay
    EXPECT_LE(results.stoppedAt, kRefusedAt);
    const auto stored = storedUnits(app.db());
    ASSERT_EQ(stored.size(), results.stoppedAt);
    for (std::size_t i = 0; i < kUnits; ++i) {
        ASSERT_EQ(results.done[i], i < results.stoppedAt) << i;
        if (i < stored.size()) {
            ASSERT_EQ(stored[i], static_cast<std::int64_t>(i));
        }
    }
}
