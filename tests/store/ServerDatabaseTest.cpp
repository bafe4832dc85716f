// What the store hides of the two databases: values, matches, order and ids come out of the server as out
// of the file; and what only a server has: its address, its layout's version, its connection.
#include "state/DatabaseChoice.h"
#include "store/Statement.h"
#include "store/disk/FileIo.h"
#include "store/disk/IniFile.h"
#include "store/server/ServerAddress.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

using namespace kelvane;
using namespace kelvane::test;

namespace {

std::vector<std::string> column(CustomerDatabase &db, const std::string &sql, const SqlParams &params = {})
{
    std::vector<std::string> values;
    Statement query(db, sql);
    EXPECT_TRUE(query.ok()) << sql;
    EXPECT_TRUE(query.bind(params));
    Statement::Step step = query.step();
    for (; step == Statement::Step::Row; step = query.step())
        values.push_back(query.text(0));
    EXPECT_EQ(step, Statement::Step::Done) << sql;
    return values;
}

// The sslmode the connection is made with (the last one given wins), "" for libpq's own default.
std::string sslmodeOf(const ServerAddress &address)
{
    std::string mode;
    for (const auto &[keyword, value] : address.connectOptions()) {
        if (keyword == "sslmode")
            mode = value;
    }
    return mode;
}

// Sets an environment variable for the life of a test; the test's own thread is the only one then.
class EnvironmentValue {
public:
    EnvironmentValue(const char *name, const std::string &value) : name_(name)
    {
        if (const char *old = std::getenv(name))
            old_ = old;
        if (value.empty())
            ::unsetenv(name);
        else
            ::setenv(name, value.c_str(), 1);
    }
    ~EnvironmentValue()
    {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    EnvironmentValue(const EnvironmentValue &) = delete;
    EnvironmentValue &operator=(const EnvironmentValue &) = delete;

private:
    const char *name_;
    std::optional<std::string> old_;
};

} // namespace

TEST(ServerAddress, aPasswordIsNeverShownAndAnotherMachineIsReachedOverACheckedTls)
{
    TempFolder folder;
    const auto services = folder.path() / "pg_service.conf";
    ASSERT_TRUE(FileIo::writeAll(services, "[shop]\nhost=db.example.com\ndbname=kelvane\n\n[local]\nhost=/run/"
                                           "postgresql\n\n[plain]\nhost=db.example.com\nsslmode=disable\n"));
    const EnvironmentValue serviceFile("PGSERVICEFILE", services.string());
    const EnvironmentValue sslmode("PGSSLMODE", "");
    const EnvironmentValue host("PGHOST", "");
    const EnvironmentValue hostaddr("PGHOSTADDR", "");
    const EnvironmentValue service("PGSERVICE", "");
    struct Case {
        const char *text;
        const char *sslmode;
    };
    const Case cases[] = {
        {"host=db.example.com dbname=kelvane user=agent1 password=geheim", "verify-full"},
        {"postgresql://agent1:geheim@db.example.com/kelvane", "verify-full"},
        {"host=db.example.com dbname=kelvane sslmode=require password=geheim", "require"},
        {"host=localhost,db.example.com dbname=kelvane", "verify-full"},
        {"host=db hostaddr=10.1.2.3 password=geheim", "verify-full"},
        {"host=/run/postgresql dbname=kelvane password=geheim", ""},
        {"host=localhost dbname=kelvane", ""},
        {"host=127.0.0.1 password=geheim", ""},
        {"host=127.3.2.1,::1,LOCALHOST dbname=kelvane", ""},
        {"host=127.example.com dbname=kelvane", "verify-full"},
        {"host=127.0.0.1.example.com dbname=kelvane", "verify-full"},
        {"host=localhost.example.com dbname=kelvane", "verify-full"},
        {"host=::1x dbname=kelvane", "verify-full"},
        {"host=db.example.com hostaddr=127.0.0.1 dbname=kelvane", ""},
        {"dbname=kelvane", ""},
        {"shop", "verify-full"},
        {"service=local password=geheim", ""},
        {"plain", ""},
    };
    for (const Case &c : cases) {
        const ServerAddress address(c.text);
        ASSERT_TRUE(address.valid()) << c.text;
        EXPECT_EQ(sslmodeOf(address), c.sslmode) << c.text;
        EXPECT_EQ(address.shown().find("geheim"), std::string::npos) << address.shown();
        if (std::string(c.text).find("geheim") != std::string::npos) {
            EXPECT_NE(address.shown().find("password=********"), std::string::npos) << address.shown();
        }
    }
    const ServerAddress broken("host='unterminated");
    EXPECT_FALSE(broken.valid());
    EXPECT_FALSE(broken.error().empty());
}

// The server holds each account and each order number once, refusing a second row: NULL counts as one value
// (as the file's fill keeps one of the rows without an account) and the empty text as a value of its own. A
// register of an earlier version gets its keys when its owner connects, the second rows removed first as a
// fill removes them (the newest kept).
TEST(ServerDatabase, eachAccountAndOrderNumberIsHeldOnce)
{
    SKIP_WITHOUT_SERVER();
    TestApp app;
    struct Case {
        const char *sql;
        SqlValue key;
        bool stored;
    };
    const Case cases[] = {
        {"INSERT INTO main_vexa (ww) VALUES (?)", std::string("alice"), true},
        {"INSERT INTO main_vexa (ww) VALUES (?)", std::string("alice"), false},
        {"INSERT INTO main_vexa (ww) VALUES (?)", std::string(""), true},
        {"INSERT INTO main_vexa (ww) VALUES (?)", std::string(""), false},
        {"INSERT INTO main_vexa (ww) VALUES (?)", nullptr, true},
        {"INSERT INTO main_vexa (ww) VALUES (?)", nullptr, false},
        {"INSERT INTO vexa_com (ddh) VALUES (?)", std::string("T1"), true},
        {"INSERT INTO vexa_com (ddh) VALUES (?)", std::string("T1"), false},
        {"INSERT INTO vexa_com (ddh) VALUES (?)", std::string(""), true},
        {"INSERT INTO vexa_com (ddh) VALUES (?)", nullptr, true},
        {"INSERT INTO vexa_com (ddh) VALUES (?)", nullptr, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(app.db().execute(c.sql, {c.key}), c.stored) << c.sql << (c.stored ? " stored" : " refused");
    EXPECT_EQ(app.count("main_vexa"), 3);
    EXPECT_EQ(app.count("vexa_com"), 3);

    app.server->dropUniqueKeys();
    app.addCustomer("alice", "newer");
    app.addOrder("alice", "T1", 2);
    app.state.database.close();
    ASSERT_TRUE(openDatabaseAtStart(app.state, app.host));
    EXPECT_EQ(column(app.db(), "SELECT qq FROM main_vexa WHERE ww = 'alice'"), std::vector<std::string>{"newer"});
    EXPECT_EQ(column(app.db(), "SELECT qqqq FROM vexa_com WHERE ddh = 'T1'"), std::vector<std::string>{"2.0"});
    EXPECT_FALSE(app.db().execute("INSERT INTO main_vexa (ww) VALUES ('alice')"));
}

TEST(ServerDatabase, anUnreachableServerIsNamedWithTheReasonAndWithoutThePassword)
{
    TempFolder folder;
    AppState state;
    state.paths = AppPaths{folder.path()};
    state.databaseServer = "host=/nonexistent-kelvane-server dbname=kelvane password=geheim";
    ScriptedHost host;

    EXPECT_FALSE(openDatabaseAtStart(state, host));

    ASSERT_EQ(host.messageTexts().size(), 1u);
    const std::string message = host.messageTexts()[0];
    EXPECT_EQ(message.rfind("无法连接数据库服务器：", 0), 0u) << message;
    EXPECT_NE(message.find("/nonexistent-kelvane-server"), std::string::npos) << message;
    EXPECT_EQ(message.find("geheim"), std::string::npos) << message;
    EXPECT_FALSE(state.database.isOpen());
    EXPECT_FALSE(std::filesystem::exists(state.paths.databaseFile()));
}

TEST(ServerDatabase, theServerNamedOnTheCommandLineWinsOverTheEnvironmentWhichWinsOverSetIni)
{
    TempFolder folder;
    const AppPaths paths{folder.path()};
    const EnvironmentValue unset(kDatabaseVariable, "");
    EXPECT_EQ(chosenDatabaseServer(paths), "");
    ASSERT_TRUE(IniFile::write(paths.settingsFile(), kDatabaseSection, kDatabaseServerKey, "服务=kelvane"));
    EXPECT_EQ(chosenDatabaseServer(paths), "服务=kelvane");
    const EnvironmentValue variable(kDatabaseVariable, "service=shop");
    EXPECT_EQ(chosenDatabaseServer(paths), "service=shop");
    EXPECT_EQ(chosenDatabaseServer(paths, "host=db.example.com"), "host=db.example.com");
}

// The same rows and texts from either database.
TEST(ServerDatabase, valuesReadBackAsTheFileGivesThem)
{
    TestApp app;
    int number = 0;
    for (const double amount : {100.0, 0.1, 12.5, 1e20, -3.0, 123456789012345.0})
        app.addOrder("a", "D" + std::to_string(++number), amount);
    ASSERT_TRUE(app.db().execute("INSERT INTO vexa_com (ddh) VALUES ('empty')"));

    EXPECT_EQ(column(app.db(), "SELECT qqqq FROM vexa_com ORDER BY id"),
              (std::vector<std::string>{"100.0", "0.1", "12.5", "1.0e+20", "-3.0", "123456789012345.0", ""}));
    Statement query(app.db(), "SELECT qqqq, qqqq IS NULL, ddh FROM vexa_com WHERE ddh=? OR id=? ORDER BY id");
    ASSERT_TRUE(query.bind({std::string("empty"), std::int64_t{3}}));
    ASSERT_EQ(query.step(), Statement::Step::Row);
    EXPECT_EQ(query.integer(0), 12);
    EXPECT_EQ(query.real(0), 12.5);
    EXPECT_EQ(query.integer(1), 0);
    EXPECT_EQ(query.text(1), "0");
    ASSERT_EQ(query.step(), Statement::Step::Row);
    EXPECT_TRUE(query.isNull(0));
    EXPECT_EQ(query.integer(1), 1);
    EXPECT_EQ(query.text(2), "empty");
    EXPECT_EQ(query.step(), Statement::Step::Done);
    // A "?" inside a quoted text is no value to bind, and SQLite's "IS ?" compares NULL too.
    EXPECT_EQ(column(app.db(), "SELECT 'a?b' || ? FROM vexa_com WHERE ddh IS ? AND qqqq IS ?",
                     {std::string("!"), std::string("empty"), nullptr}),
              (std::vector<std::string>{"a?b!"}));
}

TEST(ServerDatabase, likeMatchesAsTheFileMatches)
{
    TestApp app;
    const char *stored[] = {"Apple", "apple pie", "ÉCOLE", "école", "50%off", "a_b", "axb", "back\\slash", "张三"};
    for (const char *ww : stored)
        app.addCustomer(ww);
    struct Case {
        const char *pattern;
        std::vector<std::string> found;
    };
    const Case cases[] = {
        {"%APPLE%", {"Apple", "apple pie"}},
        {"%é%", {"école"}},
        {"%50\\%%", {}},
        {"%0%o%", {"50%off"}},
        {"a_b", {"a_b", "axb"}},
        {"%\\%", {"back\\slash"}},
        {"%张%", {"张三"}},
        {"%", {"Apple", "apple pie", "ÉCOLE", "école", "50%off", "a_b", "axb", "back\\slash", "张三"}},
    };
    const std::string sql = "SELECT ww FROM main_vexa WHERE ww LIKE ? ORDER BY id";
    for (const Case &c : cases)
        EXPECT_EQ(column(app.db(), sql, {std::string(c.pattern)}), c.found) << c.pattern;
}

TEST(ServerDatabase, nullComesFirstAndTextsCompareByTheirBytes)
{
    TestApp app;
    for (const char *bs : {"b", "", "B", "张", "a", "Z"})
        app.addCustomer(std::string("w") + bs, {}, {}, {}, bs);
    ASSERT_TRUE(app.db().execute("INSERT INTO main_vexa (ww, bs) VALUES ('null', NULL)"));
    EXPECT_EQ(column(app.db(), "SELECT ww FROM main_vexa ORDER BY bs asc, id DESC"),
              (std::vector<std::string>{"null", "w", "wB", "wZ", "wa", "wb", "w张"}));
    EXPECT_EQ(column(app.db(), "SELECT ww FROM main_vexa ORDER BY bs desc, id DESC"),
              (std::vector<std::string>{"w张", "wb", "wa", "wZ", "wB", "w", "null"}));
}

TEST(ServerDatabase, aNewRowTakesTheHighestIdPlusOne)
{
    TestApp app;
    EXPECT_EQ(app.addCustomer("a"), 1);
    EXPECT_EQ(app.addCustomer("b"), 2);
    EXPECT_EQ(app.addCustomer("c"), 3);
    ASSERT_TRUE(app.db().execute("DELETE FROM main_vexa WHERE id=3"));
    EXPECT_EQ(app.addCustomer("d"), 3);
    ASSERT_TRUE(app.db().execute("INSERT INTO main_vexa (id, ww) VALUES (10, 'e')"));
    EXPECT_EQ(app.addCustomer("f"), 11);
    EXPECT_EQ(app.addOrder("a", "D1"), 1);
    EXPECT_EQ(column(app.db(), "SELECT ww FROM main_vexa ORDER BY id"),
              (std::vector<std::string>{"a", "b", "d", "e", "f"}));
}

TEST(ServerDatabase, aDatabaseOfAnotherVersionOrOfAnotherProgramIsRefusedWithAMessage)
{
    SKIP_WITHOUT_SERVER();
    struct Case {
        const char *change;
        const char *message;
    };
    const Case cases[] = {
        {"UPDATE kelvane_schema SET version = 99", "由较新版本的 Kelvane 建立（格式版本 99"},
        {"UPDATE kelvane_schema SET version = 0", "由较旧版本的 Kelvane 建立（格式版本 0"},
        {"DROP TABLE kelvane_schema", "已有 main_vexa 或 vexa_com 表，但不是本程序建立的"},
    };
    for (const Case &c : cases) {
        TestApp app;
        app.addCustomer("kept");
        app.db().close();
        app.server->run(c.change);
        ScriptedHost host;
        EXPECT_FALSE(openDatabaseAtStart(app.state, host)) << c.change;
        ASSERT_EQ(host.messageTexts().size(), 1u);
        EXPECT_NE(host.messageTexts()[0].find(c.message), std::string::npos) << host.messageTexts()[0];
        EXPECT_FALSE(app.db().isOpen());
    }
}

// A server that ended the session (restarted, say) is noticed before the next statement goes to it.
TEST(ServerDatabase, aLostConnectionIsMadeAgainAndItsStatementsArePreparedAgain)
{
    SKIP_WITHOUT_SERVER();
    TestApp app;
    app.addCustomer("a");
    Statement count(app.db(), "SELECT count(*) FROM main_vexa WHERE ww<>?");
    ASSERT_TRUE(count.hasRow({std::string("x")}));

    app.server->endSessions();

    app.addCustomer("b");
    EXPECT_EQ(app.count("main_vexa"), 2);
    ASSERT_TRUE(count.bind({std::string("a")}));
    ASSERT_EQ(count.step(), Statement::Step::Row);
    EXPECT_EQ(count.integer(0), 1);
}

// A statement under way when the connection goes fails, saying so; the next one connects again.
TEST(ServerDatabase, aStatementCutOffByALostConnectionFailsAndTheNextOneWorks)
{
    SKIP_WITHOUT_SERVER();
    TestApp app;
    std::thread cut([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        app.server->endSessions();
    });
    EXPECT_FALSE(app.db().execute("SELECT pg_sleep(10)"));
    EXPECT_EQ(app.db().fault(), DatabaseFault::ConnectionLost);
    cut.join();
    app.addCustomer("after");
    EXPECT_EQ(app.count("main_vexa"), 1);
}

TEST(ServerDatabase, aConnectionLostInsideATransactionFailsItsCommitAndStoresNothing)
{
    SKIP_WITHOUT_SERVER();
    TestApp app;
    {
        Transaction transaction(app.db());
        ASSERT_TRUE(transaction.active());
        app.addCustomer("lost");
        app.server->endSessions();
        // Inside the transaction nothing connects again behind its back: the rest fails with it.
        EXPECT_FALSE(app.db().execute("INSERT INTO main_vexa (ww) VALUES ('after')"));
        EXPECT_FALSE(transaction.commit());
        EXPECT_EQ(transaction.fault(), DatabaseFault::ConnectionLost);
    }
    EXPECT_EQ(app.count("main_vexa"), 0);
    app.addCustomer("later");
    EXPECT_EQ(app.count("main_vexa"), 1);
}

// The server gives up a transaction at its first failed statement and answers the COMMIT after it as if it
// had worked, having rolled everything back: the commit fails, with the fault of the statement that failed.
TEST(ServerDatabase, aStatementThatFailsInsideATransactionFailsItsCommitWithItsFault)
{
    SKIP_WITHOUT_SERVER();
    TestApp app;
    app.server->run("CREATE FUNCTION no_room() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION "
                    "'could not extend file' USING ERRCODE = '53100'; END $$");
    app.server->run("CREATE TRIGGER no_room BEFORE INSERT ON main_vexa FOR EACH ROW WHEN (NEW.ww = 'full') "
                    "EXECUTE FUNCTION no_room()");
    {
        Transaction transaction(app.db());
        ASSERT_TRUE(transaction.active());
        app.addCustomer("first");
        EXPECT_FALSE(app.db().execute("INSERT INTO main_vexa (ww) VALUES ('full')"));
        EXPECT_EQ(app.db().fault(), DatabaseFault::ServerFull);
        // The statements after it fail for that alone.
        EXPECT_FALSE(app.db().execute("INSERT INTO main_vexa (ww) VALUES ('after')"));
        EXPECT_FALSE(app.db().inTransaction());

        EXPECT_FALSE(transaction.commit());
        EXPECT_EQ(transaction.fault(), DatabaseFault::ServerFull);
    }
    EXPECT_EQ(app.count("main_vexa"), 0);
    app.addCustomer("later");
    EXPECT_EQ(app.count("main_vexa"), 1);
}
