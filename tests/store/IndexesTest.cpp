#include "store/Indexes.h"
#include "store/Statement.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kelvane::test {
namespace {

std::vector<std::string> indexNames(TestApp &app)
{
    std::vector<std::string> names;
    Statement query(app.db(), app.server ? "SELECT indexname FROM pg_indexes WHERE schemaname = current_schema() AND "
                                           "indexname LIKE 'idx_%' ORDER BY indexname"
                                         : "SELECT name FROM sqlite_master WHERE type='index' AND name LIKE 'idx_%' "
                                           "ORDER BY name");
    while (query.step() == Statement::Step::Row)
        names.push_back(query.text(0));
    return names;
}

// A database of an earlier version: its index by account alone, none by account and trade time.
TEST(Indexes, anEarlierVersionsIndexIsReplacedWhileTheShareDoneRisesToAHundred)
{
    TestApp app;
    const std::vector<std::string> current = indexNames(app);
    {
        Transaction batch(app.db());
        for (int i = 0; i < 5000; ++i)
            app.addOrder("buyer" + std::to_string(i % 700), "order" + std::to_string(i), 1, "2024-01-01");
        ASSERT_TRUE(batch.commit());
    }
    for (const std::string &index : current)
        ASSERT_TRUE(app.db().execute("DROP INDEX " + index));
    ASSERT_TRUE(app.db().execute("CREATE INDEX idx_vexa_com_ww ON vexa_com (ww)"));
    ASSERT_TRUE(indexesMissing(app.db()));

    std::vector<int> shares;
    ASSERT_TRUE(ensureIndexes(app.db(), [&shares](int percent) { shares.push_back(percent); }));

    EXPECT_EQ(indexNames(app), current);
    EXPECT_FALSE(indexesMissing(app.db()));
    ASSERT_GE(shares.size(), 3u);
    EXPECT_EQ(shares.front(), 0);
    EXPECT_EQ(shares.back(), 100);
    for (std::size_t i = 1; i < shares.size(); ++i)
        EXPECT_GT(shares[i], shares[i - 1]);
    // Within an index the share moves on as SQLite works through the rows; the server says nothing until an
    // index is built.
    if (!app.server) {
        EXPECT_TRUE(std::any_of(shares.begin(), shares.end(), [](int percent) { return percent % 25 != 0; }));
    }

    shares.clear();
    ASSERT_TRUE(ensureIndexes(app.db(), [&shares](int percent) { shares.push_back(percent); }));
    EXPECT_TRUE(shares.empty());
}

} // namespace
} // namespace kelvane::test
