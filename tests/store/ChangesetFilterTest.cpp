#define SQLITE_ENABLE_SESSION
#define SQLITE_ENABLE_PREUPDATE_HOOK
#include "store/sqlite/ChangesetFilter.h"

#include "store/Statement.h"
#include "support/TestDatabase.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace kelvane::test {
namespace {

// Records the changes `change` makes to the two tables as the undo records do, and gives the changeset.
std::string recordedChangeset(TestApp &app, const std::function<void()> &change)
{
    sqlite3_session *session = nullptr;
    EXPECT_EQ(sqlite3session_create(app.db().sqliteHandleForTests(), "main", &session), SQLITE_OK);
    for (const char *table : {"main_vexa", "vexa_com"})
        EXPECT_EQ(sqlite3session_attach(session, table), SQLITE_OK);
    change();
    int size = 0;
    void *bytes = nullptr;
    EXPECT_EQ(sqlite3session_changeset(session, &size, &bytes), SQLITE_OK);
    std::string changeset(static_cast<const char *>(bytes), static_cast<std::size_t>(size));
    sqlite3_free(bytes);
    sqlite3session_delete(session);
    return changeset;
}

const std::vector<std::pair<std::string, int>> kAccounts = {{"main_vexa", 2}, {"vexa_com", 10}};

TEST(ChangesetFilter, aChangesetThatLosesNothingIsWrittenByteForByteAndOneBuyersChangesGo)
{
    TestApp app;
    if (app.server)
        GTEST_SKIP() << "the file's undo records";
    const std::int64_t kept = app.addCustomer("kept", "1", "13900000001");
    const std::int64_t gone = app.addCustomer("gone", "2", "13900000002");
    app.addOrder("gone", "D1", 1.5, "2024-01-01");
    const std::string changeset = recordedChangeset(app, [&] {
        app.addCustomer("new", "", std::string(300, '9'));
        app.addOrder("new", "D2", -0.1, "", std::string(20000, 'x'));
        app.addOrder("gone", "D3", 1e300);
        app.db().execute("UPDATE main_vexa SET yn='true', bs=NULL WHERE id IN (?, ?)", {kept, gone});
        app.db().execute("UPDATE vexa_com SET qqqq=? WHERE ddh='D1'", {2.25});
        app.db().execute("DELETE FROM main_vexa WHERE id=?", {std::int64_t{9999}});
        app.db().execute("INSERT INTO main_vexa (id, ww, qq) VALUES (?, ?, ?)", {std::int64_t{1} << 40, "big", 7});
    });

    const auto all = filterChangeset(changeset, kAccounts, [](const RecordedRow &) { return false; });
    ASSERT_TRUE(all);
    EXPECT_EQ(all->dropped, 0u);
    EXPECT_EQ(all->bytes, changeset);

    std::vector<std::string> seen;
    ASSERT_TRUE(readChangeset(changeset, kAccounts, [&](const RecordedRow &row) {
        std::string text = row.table + " " + std::to_string(row.id);
        for (const std::string &value : row.values)
            text += " " + value;
        seen.push_back(text);
    }));
    // An update of other columns holds no account.
    EXPECT_EQ(seen.size(), 7u);
    EXPECT_NE(std::find(seen.begin(), seen.end(), "main_vexa " + std::to_string(gone)), seen.end());

    const auto filtered = filterChangeset(changeset, kAccounts, [&](const RecordedRow &row) {
        return (row.table == "main_vexa" && row.id == gone) ||
               std::find(row.values.begin(), row.values.end(), "gone") != row.values.end();
    });
    ASSERT_TRUE(filtered);
    EXPECT_EQ(filtered->dropped, 2u); // the update of its flag, its new order
    std::vector<std::string> left;
    ASSERT_TRUE(readChangeset(filtered->bytes, kAccounts, [&](const RecordedRow &row) {
        left.push_back(row.table + " " + std::to_string(row.id));
    }));
    EXPECT_EQ(left.size(), 5u);
    EXPECT_EQ(filtered->bytes.find("gone"), std::string::npos);
    EXPECT_NE(filtered->bytes.find(std::string(20000, 'x')), std::string::npos);
}

} // namespace
} // namespace kelvane::test
