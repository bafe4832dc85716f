// The PostgreSQL server the tests run against when KELVANE_TEST_SERVER names one: the second fixture of
// the core's tests, which ctest registers twice (see tests/CMakeLists.txt and scripts/test-server). Each
// test then gets a database of its own on that server, dropped when the test ends.
#pragma once

#include <filesystem>
#include <string>

namespace kelvane::test {

// The maintenance connection string of the test server; empty when the tests run against the file.
std::string testServer();

// Skips the test when it runs against the server: for what only the file has (its bytes, its folder,
// SQLite's own faults).
#define SKIP_ON_SERVER(why)                                                                                            \
    if (!::kelvane::test::testServer().empty())                                                                        \
    GTEST_SKIP() << "the server has no " << why

// Skips the test unless it runs against the server: for what only a server has.
#define SKIP_WITHOUT_SERVER()                                                                                          \
    if (::kelvane::test::testServer().empty())                                                                         \
    GTEST_SKIP() << "runs against the test server"

// A new empty database on the test server, dropped when this goes.
class TestServerDatabase {
public:
    TestServerDatabase();
    ~TestServerDatabase();
    TestServerDatabase(const TestServerDatabase &) = delete;
    TestServerDatabase &operator=(const TestServerDatabase &) = delete;

    // The connection string of the database.
    const std::string &address() const { return address_; }
    const std::string &name() const { return name_; }

    // Ends every session on the database, as a server restart or a cut cable ends the program's.
    void endSessions() const;
    // Refuses (or allows again) every new connection to the database, as a server that is down does.
    void refuseConnections(bool refuse) const;
    // Runs one statement on the database as the test server's superuser; throws when it fails.
    void run(const std::string &sql) const;
    // Takes away the keys that hold each account and order number once, as in a register of an earlier
    // version whose owner has not connected since: a second row of a key can then be stored.
    void dropUniqueKeys() const;
    // Puts the undo tables as earlier versions left them: the server holding no login to its own records,
    // the records naming no login, and the points naming theirs only when `pointsNameLogins`.
    void makeEarlierUndoLayout(bool pointsNameLogins) const;

    // The statements the server has executed on the database since forgetStatements() (each statement of
    // the programs' sessions, as the server counts them in pg_stat_statements), and forgetting them.
    long long statementsExecuted() const;
    // Of them, those whose text names `table`.
    long long statementsOn(const std::string &table) const;
    void forgetStatements() const;

private:
    std::string name_;
    std::string address_;
};

// A data folder whose program works on a server database: kelvane-cli run on it is given that database.
void rememberServerHome(const std::filesystem::path &home, const std::string &address);
void forgetServerHome(const std::filesystem::path &home);
std::string serverOfHome(const std::filesystem::path &home);

} // namespace kelvane::test
