// The customer database writes through a VFS that gathers small writes. These tests check what a seller
// relies on: large transactions commit whole, roll back whole, are seen by other connections once
// committed, and a crash in the middle of one leaves files that open with the old content.
#include "store/CustomerDatabase.h"
#include "store/Statement.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace kelvane;
using kelvane::test::TempFolder;

namespace {

// Several MB of rows, far beyond the page cache below, so pages spill to the file before the commit.
constexpr int kRows = 6000;

void prepare(CustomerDatabase &db, const std::filesystem::path &file)
{
    ASSERT_TRUE(db.open(file, true));
    ASSERT_TRUE(db.execute("CREATE TABLE t(id INTEGER PRIMARY KEY, body TEXT)"));
    ASSERT_TRUE(db.execute("CREATE INDEX t_body ON t(body)"));
    ASSERT_TRUE(db.execute("INSERT INTO t(body) VALUES ('old')"));
    ASSERT_TRUE(db.execute("PRAGMA cache_size=50"));
}

void writeManyRows(CustomerDatabase &db)
{
    for (int i = 0; i < kRows; ++i) {
        ASSERT_TRUE(db.execute("INSERT INTO t(body) VALUES (printf('%d-%.900c', ?, 'x'))", {std::int64_t{i}}));
    }
    ASSERT_TRUE(db.execute("UPDATE t SET body='changed' WHERE id=1"));
}

void commitManyRows(CustomerDatabase &db)
{
    ASSERT_TRUE(db.execute("BEGIN"));
    writeManyRows(db);
    ASSERT_TRUE(db.execute("COMMIT"));
}

std::string contentOf(CustomerDatabase &db)
{
    Statement content(db, "SELECT count(*), sum(length(body)), (SELECT body FROM t WHERE id=1), "
                          "(SELECT group_concat(integrity_check) FROM pragma_integrity_check) FROM t");
    if (content.step() != Statement::Step::Row)
        return "(unreadable)";
    return content.text(0) + "|" + content.text(1) + "|" + content.text(2) + "|" + content.text(3);
}

std::string bodyOfFirstRow(CustomerDatabase &db)
{
    Statement body(db, "SELECT body FROM t WHERE id=1");
    return body.step() == Statement::Step::Row ? body.text(0) : "(none)";
}

} // namespace

TEST(WriteCoalescingVfs, aLargeTransactionCommitsWholeAndAnotherConnectionSeesIt)
{
    TempFolder folder;
    const auto file = folder.path() / "data.vorn";
    CustomerDatabase db;
    prepare(db, file);

    commitManyRows(db);

    CustomerDatabase reader;
    ASSERT_TRUE(reader.open(file));
    const std::string expected = std::to_string(kRows + 1) + "|" + std::to_string(28897 + 900 * kRows) + "|changed|ok";
    EXPECT_EQ(contentOf(reader), expected);
    EXPECT_EQ(contentOf(db), expected);
}

TEST(WriteCoalescingVfs, aLargeTransactionRollsBackWhole)
{
    TempFolder folder;
    CustomerDatabase db;
    prepare(db, folder.path() / "data.vorn");

    ASSERT_TRUE(db.execute("BEGIN"));
    writeManyRows(db);
    ASSERT_TRUE(db.execute("ROLLBACK"));

    EXPECT_EQ(contentOf(db), "1|3|old|ok");
}

// The database file and its journal as a crash would leave them, after pages of the open transaction
// have replaced committed pages in the database file: the journal must already hold every page they
// replaced.
TEST(WriteCoalescingVfs, filesLeftByACrashMidTransactionOpenWithTheOldContent)
{
    TempFolder folder;
    const auto file = folder.path() / "data.vorn";
    CustomerDatabase db;
    prepare(db, file);
    commitManyRows(db);
    const std::string committed = contentOf(db);

    ASSERT_TRUE(db.execute("BEGIN"));
    ASSERT_TRUE(db.execute("UPDATE t SET body=upper(body)"));
    const auto crashed = folder.path() / "crashed";
    std::filesystem::create_directories(crashed);
    std::filesystem::copy_file(file, crashed / "data.vorn");
    std::filesystem::copy_file(folder.path() / "data.vorn-journal", crashed / "data.vorn-journal");
    ASSERT_TRUE(db.execute("ROLLBACK"));

    CustomerDatabase reopened;
    ASSERT_TRUE(reopened.open(crashed / "data.vorn"));
    EXPECT_EQ(contentOf(reopened), committed);
}

// Reads of the database file come from a window read ahead; another connection's commit must still be seen
// by a connection that read the file before it.
TEST(WriteCoalescingVfs, aConnectionThatReadBeforeAnotherCommitsSeesTheNewData)
{
    TempFolder folder;
    const auto file = folder.path() / "data.vorn";
    CustomerDatabase writer;
    prepare(writer, file);
    commitManyRows(writer);
    CustomerDatabase reader;
    ASSERT_TRUE(reader.open(file));
    ASSERT_EQ(contentOf(reader), contentOf(writer));
    // The reader's last read is at the start of the file, where the header that tells of changes lies.
    ASSERT_EQ(bodyOfFirstRow(reader), "changed");

    ASSERT_TRUE(writer.execute("UPDATE t SET body='again' WHERE id=1"));
    EXPECT_EQ(bodyOfFirstRow(reader), "again");
    ASSERT_TRUE(writer.execute("DELETE FROM t WHERE id % 3 = 0"));
    EXPECT_EQ(contentOf(reader), contentOf(writer));
    EXPECT_EQ(contentOf(reader).substr(0, 5), "4001|");
}
