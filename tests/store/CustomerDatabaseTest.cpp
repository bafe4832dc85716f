#include "store/CustomerDatabase.h"
#include "store/RecordSet.h"
#include "store/Statement.h"
#include "store/TemplateDatabase.h"
#include "store/disk/FileIo.h"
#include "store/sqlite/FileSchema.h"
#include "support/TestDatabase.h"

#include <sqlite3.h>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <thread>

using namespace kelvane;
using namespace kelvane::test;

namespace {

std::string firstText(CustomerDatabase &db, const std::string &sql, const SqlParams &params = {})
{
    auto records = db.openRecordSet(sql, params);
    return records && records->next() ? records->text(1) : "<none>";
}

} // namespace

TEST(CustomerDatabase, firstStartCreatesFolderAndEmptyTemplate)
{
    TempFolder folder;
    AppState state;
    state.paths = AppPaths{folder.path() / "prog"};
    ScriptedHost host;
    ASSERT_TRUE(openDatabaseAtStart(state, host));
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "prog" / "data" / "data.vorn"));
    EXPECT_EQ(firstText(state.database, "PRAGMA page_size"), "1024");
    EXPECT_EQ(firstText(state.database, "PRAGMA encoding"), "UTF-8");
    EXPECT_EQ(firstText(state.database, "PRAGMA journal_mode"), "delete");
    EXPECT_EQ(firstText(state.database, "SELECT sql FROM sqlite_master WHERE name='main_vexa'"),
              "CREATE TABLE main_vexa (id INTEGER PRIMARY KEY UNIQUE, qq VARCHAR (25), ww VARCHAR (50), zfb VARCHAR "
              "(35), tel VARCHAR (20), xm VARCHAR (20), yn VARCHAR (5), bs TEXT, wx VARCHAR (20), jsyx VARCHAR (5))");
    EXPECT_EQ(firstText(state.database, "SELECT sql FROM sqlite_master WHERE name='vexa_com'"),
              "CREATE TABLE vexa_com (id INTEGER PRIMARY KEY UNIQUE, dm VARCHAR (50), ddh VARCHAR (45), dz TEXT, cz "
              "VARCHAR (15), qqqq DOUBLE, addtime DATETIME, spsx TEXT, wl VARCHAR (30), kddh VARCHAR (35), ww VARCHAR "
              "(50))");
    EXPECT_EQ(firstText(state.database, "SELECT count(*) FROM main_vexa"), "0");
    EXPECT_EQ(firstText(state.database, "SELECT count(*) FROM vexa_com"), "0");
    EXPECT_TRUE(host.messages().empty());
}

// A register made before the customers had the mark "拒收营销" gets it when first opened, and with it the same
// table as a new register's, its rows kept.
TEST(CustomerDatabase, aRegisterOfAnEarlierVersionGetsTheSameCustomersTableAsANewOne)
{
    SKIP_ON_SERVER("register file of an earlier version");
    TempFolder folder;
    std::filesystem::create_directories(folder.path() / "data");
    {
        CustomerDatabase old;
        ASSERT_TRUE(old.open(folder.path() / "data" / "data.vorn", true));
        for (const char *statement :
             {"PRAGMA page_size=1024",
              "CREATE TABLE vexa_com (id INTEGER PRIMARY KEY UNIQUE, dm VARCHAR (50), ddh VARCHAR (45), dz TEXT, cz "
              "VARCHAR (15), qqqq DOUBLE, addtime DATETIME, spsx TEXT, wl VARCHAR (30), kddh VARCHAR (35), ww VARCHAR "
              "(50))",
              "CREATE TABLE main_vexa (id INTEGER PRIMARY KEY UNIQUE, qq VARCHAR (25), ww VARCHAR (50), zfb VARCHAR "
              "(35), tel VARCHAR (20), xm VARCHAR (20), yn VARCHAR (5), bs TEXT, wx VARCHAR (20))",
              "INSERT INTO main_vexa (ww, tel) VALUES ('old', '13800000000')"})
            ASSERT_TRUE(old.execute(statement)) << statement;
    }
    AppState state;
    state.paths = AppPaths{folder.path()};
    ScriptedHost host;

    ASSERT_TRUE(openDatabaseAtStart(state, host));

    EXPECT_EQ(firstText(state.database, "SELECT sql FROM sqlite_master WHERE name='main_vexa'"),
              FileSchema::kCustomersTable);
    EXPECT_EQ(firstText(state.database, "SELECT ww || '|' || tel || '|' || coalesce(jsyx, 'NULL') FROM main_vexa"),
              "old|13800000000|NULL");
    EXPECT_TRUE(host.messages().empty());
}

TEST(CustomerDatabase, existingFileIsNeverOverwritten)
{
    TestApp app;
    app.addCustomer("kept");
    app.db().close();
    ASSERT_TRUE(openDatabaseAtStart(app.state, app.host));
    EXPECT_EQ(app.count("main_vexa"), 1);
}

TEST(CustomerDatabase, notADatabaseShowsOpenFailureAndKeepsFile)
{
    TempFolder folder;
    std::filesystem::create_directories(folder.path() / "data");
    const auto file = folder.path() / "data" / "data.vorn";
    ASSERT_TRUE(FileIo::writeAll(file, "this is not a database, just text"));
    AppState state;
    state.paths = AppPaths{folder.path()};
    ScriptedHost host;
    EXPECT_FALSE(openDatabaseAtStart(state, host));
    ASSERT_EQ(host.messages().size(), 1u);
    EXPECT_EQ(host.messages()[0].text, "数据库打开失败！");
    EXPECT_EQ(*FileIo::readAll(file), "this is not a database, just text");
    EXPECT_FALSE(state.database.isOpen());
}

TEST(CustomerDatabase, dataFolderThatCannotBeCreatedShowsOpenFailure)
{
    TempFolder folder;
    ASSERT_TRUE(FileIo::writeAll(folder.path() / "data", "a file where the folder should be"));
    AppState state;
    state.paths = AppPaths{folder.path()};
    ScriptedHost host;
    EXPECT_FALSE(openDatabaseAtStart(state, host));
    EXPECT_EQ(host.messageTexts(), std::vector<std::string>{"数据库打开失败！"});
}

TEST(CustomerDatabase, openWithoutCreateNeedsExistingFile)
{
    TempFolder folder;
    CustomerDatabase db;
    EXPECT_FALSE(db.open(folder.path() / "missing.vorn"));
    EXPECT_FALSE(db.isOpen());
    EXPECT_TRUE(db.close());
    EXPECT_TRUE(db.close());
}

TEST(CustomerDatabase, deduplicationKeepsHighestIdPerAccountAndOrderNumber)
{
    TestApp app;
    // On a server, as a register of an earlier version holds it: its own keys refuse a second row.
    if (app.server)
        app.server->dropUniqueKeys();
    app.addCustomer("a", "1");
    app.addCustomer("b", "2");
    const auto newestA = app.addCustomer("a", "3");
    app.addOrder("a", "D1", 1);
    const auto newestD1 = app.addOrder("a", "D1", 2);
    app.addOrder("b", "D2", 3);
    ASSERT_TRUE(app.db().execute("DELETE FROM main_vexa WHERE id NOT IN(SELECT MAX(id) FROM main_vexa GROUP BY ww)"));
    ASSERT_TRUE(app.db().execute("DELETE FROM vexa_com WHERE id NOT IN(SELECT MAX(id) FROM vexa_com GROUP BY ddh)"));
    EXPECT_EQ(app.count("main_vexa"), 2);
    EXPECT_EQ(firstText(app.db(), "SELECT id FROM main_vexa WHERE ww='a'"), std::to_string(newestA));
    EXPECT_EQ(app.count("vexa_com"), 2);
    EXPECT_EQ(firstText(app.db(), "SELECT id FROM vexa_com WHERE ddh='D1'"), std::to_string(newestD1));
}

TEST(RecordSet, requeryCountsRewindsAndReadsByNameOrNumber)
{
    TestApp app;
    app.addCustomer("first", "111");
    app.addCustomer("second", "222");
    auto records = app.db().openRecordSet("SELECT id, ww, qq FROM main_vexa ORDER BY id");
    ASSERT_TRUE(records);
    ASSERT_TRUE(records->requery());
    EXPECT_EQ(records->rowCount(), 2);
    EXPECT_FALSE(records->endOfData());
    ASSERT_TRUE(records->next());
    EXPECT_EQ(records->text("WW"), "first");
    EXPECT_EQ(records->text(3), "111");
    EXPECT_EQ(records->integer("Qq"), 111);
    ASSERT_TRUE(records->next());
    EXPECT_EQ(records->text("ww"), "second");
    EXPECT_FALSE(records->next());
    EXPECT_TRUE(records->endOfData());
    EXPECT_EQ(records->text("ww"), "");
    records->close();
    EXPECT_TRUE(records->endOfData());
}

TEST(RecordSet, emptyQueryIsAtEndAfterRequery)
{
    TestApp app;
    auto records = app.db().openRecordSet("SELECT * FROM main_vexa");
    ASSERT_TRUE(records && records->requery());
    EXPECT_EQ(records->rowCount(), 0);
    EXPECT_TRUE(records->endOfData());
    EXPECT_FALSE(app.db().openRecordSet("SELECT * FROM no_such_table"));
}

TEST(RecordSet, nullReadsAsEmptyOrZero)
{
    TestApp app;
    app.db().execute("INSERT INTO vexa_com (ddh) VALUES (NULL)");
    auto records = app.db().openRecordSet("SELECT ddh, qqqq, addtime FROM vexa_com");
    ASSERT_TRUE(records && records->next());
    EXPECT_EQ(records->text("ddh"), "");
    EXPECT_EQ(records->integer("qqqq"), 0);
    EXPECT_EQ(records->real("qqqq"), 0.0);
    EXPECT_EQ(records->text("nonexistent"), "");
}

TEST(CustomerDatabase, quotesChineseAndCharactersOutsideGbkRoundTrip)
{
    TestApp app;
    const std::vector<std::string> texts = {"O'Brien \"quoted\"", "张三",    "'; DROP TABLE main_vexa; --",
                                            "𠀀 beyond U+FFFF",   "€ and ḿ", "line\r\nbreak"};
    for (const auto &text : texts)
        app.addCustomer(text);
    for (const auto &text : texts)
        EXPECT_EQ(firstText(app.db(), "SELECT ww FROM main_vexa WHERE ww=?", {text}), text);
    EXPECT_EQ(app.count("main_vexa"), static_cast<std::int64_t>(texts.size()));
}

TEST(CustomerDatabase, twoThreadsShareTheConnection)
{
    TestApp app;
    auto writer = [&](const std::string &prefix) {
        for (int i = 0; i < 300; ++i) {
            app.db().execute("INSERT INTO main_vexa (ww) VALUES (?)", {prefix + std::to_string(i)});
            auto records = app.db().openRecordSet("SELECT count(*) FROM main_vexa WHERE ww LIKE ?", {prefix + "%"});
            ASSERT_TRUE(records && records->next());
            EXPECT_EQ(records->integer(1), i + 1);
        }
    };
    std::thread one(writer, "one-");
    std::thread two(writer, "two-");
    one.join();
    two.join();
    EXPECT_EQ(app.count("main_vexa"), 600);
}

TEST(Transaction, rollsBackUnlessCommitted)
{
    TestApp app;
    {
        Transaction transaction(app.db());
        ASSERT_TRUE(transaction.active());
        app.addCustomer("dropped");
    }
    EXPECT_EQ(app.count("main_vexa"), 0);
    {
        Transaction transaction(app.db());
        app.addCustomer("kept");
        EXPECT_TRUE(transaction.commit());
    }
    EXPECT_EQ(app.count("main_vexa"), 1);
}

TEST(CustomerDatabase, theConnectionKnowsItsHolderAndABlockingHostCallFromItFailsLoudly)
{
    TestApp app;
    ::testing::TestPartResultArray failures;
    {
        const ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        Transaction transaction(app.db());
        EXPECT_TRUE(app.db().heldByThisThread());
        bool heldElsewhere = true;
        std::thread([&] { heldElsewhere = app.db().heldByThisThread(); }).join();
        EXPECT_FALSE(heldElsewhere);
        app.host.notice("请稍候");
    }
    ASSERT_EQ(failures.size(), 1);
    EXPECT_NE(std::string(failures.GetTestPartResult(0).message()).find("message while this thread holds"),
              std::string::npos);
    EXPECT_FALSE(app.db().heldByThisThread());
    app.host.notice("之后可以");
}

// SQLite's count of the memory it holds is off (each allocation took a mutex for it): a process that opens
// its first connection through the program counts nothing.
TEST(CustomerDatabase, sqliteCountsNoMemoryOnceAConnectionIsOpen)
{
    TempFolder folder;
    CustomerDatabase db;
    ASSERT_TRUE(db.open(folder.path() / "counted.vorn", true));
    ASSERT_TRUE(db.execute("CREATE TABLE t (x)"));
    ASSERT_TRUE(db.execute("INSERT INTO t VALUES (randomblob(100000))"));

    sqlite3_int64 used = -1, highest = -1;
    ASSERT_EQ(sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &used, &highest, 0), SQLITE_OK);
    EXPECT_EQ(used, 0);
    EXPECT_EQ(highest, 0);
}

// A connection that still has a statement on it cannot be closed: opening another file then fails and the
// connection stays open and working, instead of being dropped with its lock on the file.
TEST(CustomerDatabase, openingAnotherFileWhileAStatementIsLeftKeepsTheConnection)
{
    TempFolder folder;
    CustomerDatabase db;
    ASSERT_TRUE(db.open(folder.path() / "first.vorn", true));
    ASSERT_TRUE(db.execute("CREATE TABLE t (x)"));
    ASSERT_TRUE(db.execute("INSERT INTO t VALUES ('kept')"));
    {
        Statement reading(db, "SELECT x FROM t");
        ASSERT_EQ(reading.step(), Statement::Step::Row);

        EXPECT_FALSE(db.open(folder.path() / "second.vorn", true));
        EXPECT_EQ(reading.text(0), "kept");
        EXPECT_EQ(firstText(db, "SELECT x FROM t"), "kept");
    }
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "second.vorn"));
    EXPECT_TRUE(db.open(folder.path() / "second.vorn", true));
    EXPECT_TRUE(db.close());
}

// A text holding two statements is refused whole on either database: neither statement runs. One statement
// may end with a semicolon and a comment.
TEST(CustomerDatabase, aTextHoldingMoreThanOneStatementIsRefusedAndNothingOfItRuns)
{
    TestApp app;
    const std::string two = "INSERT INTO main_vexa (ww) VALUES ('a'); INSERT INTO main_vexa (ww) VALUES ('b')";
    EXPECT_FALSE(Statement(app.db(), two).ok());
    EXPECT_FALSE(app.db().execute(two));
    EXPECT_FALSE(app.db().execute("DELETE FROM main_vexa;DELETE FROM vexa_com"));
    EXPECT_EQ(app.db().openRecordSet("SELECT 1; SELECT 2"), nullptr);
    EXPECT_EQ(app.count("main_vexa"), 0);

    EXPECT_TRUE(app.db().execute("INSERT INTO main_vexa (ww) VALUES ('c');  -- the last one"));
    EXPECT_EQ(app.count("main_vexa"), 1);
}
