/*
 * Gives each test a PostgreSQL database of its own and lets it disturb that database: end
 * sessions, refuse connections, undo parts of the schema, count statements. Every statement goes
 * through runOnServer, which opens a connection for it and closes it again, so no session state
 * carries over from one to the next. Most work runs on the maintenance database, while run
 * connects to the test's own. A separate table, guarded by a mutex, maps data folders to server
 * addresses.
 */
#include "support/TestServer.h"

#include <libpq-fe.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>
#include <stdexcept>

#include <unistd.h>

namespace kelvane::test {

namespace {

// Runs one statement on a database of the test server (its maintenance database unless told) and gives the
// first value of its result; throws when it fails, which fails the test.
std::string runOnServer(const std::string &sql, const std::string &address = testServer())
{
    PGconn *conn = PQconnectdb(address.c_str());
    // Drops notices, such as the one for DROP DATABASE IF EXISTS when there is no such database.
    PQsetNoticeProcessor(
        conn, [](void *, const char *) {}, nullptr);
    if (PQstatus(conn) != CONNECTION_OK) {
        // The message belongs to the connection, so it is copied before PQfinish frees it; a
        // failed connection must be finished too.
        const std::string reason = PQerrorMessage(conn);
        PQfinish(conn);
        throw std::runtime_error("the test server cannot be reached (run the tests through scripts/test or "
                                 "ctest, which start it): " +
                                 reason);
    }
    PGresult *result = PQexec(conn, sql.c_str());
    const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK || PQresultStatus(result) == PGRES_TUPLES_OK;
    const std::string reason = ok ? "" : PQresultErrorMessage(result);
    // Copied before PQclear frees the result. An SQL null comes back as an empty string, just like
    // a result without rows.
    const std::string value =
        ok && PQntuples(result) > 0 && PQnfields(result) > 0 ? PQgetvalue(result, 0, 0) : std::string();
    PQclear(result);
    PQfinish(conn);
    if (!ok)
        throw std::runtime_error(sql + ": " + reason);
    return value;
}

std::mutex homesMutex;
// Callers hold homesMutex for as long as they use the table.
std::map<std::filesystem::path, std::string> &homes()
{
    static std::map<std::filesystem::path, std::string> table;
    return table;
}

} // namespace

std::string testServer()
{
    const char *value = std::getenv("KELVANE_TEST_SERVER");
    return value ? value : "";
}

TestServerDatabase::TestServerDatabase()
{
    static std::atomic<int> counter{0};
    // The process id keeps test processes running side by side apart, the counter the databases
    // within one: process 4711 makes kelvane_test_4711_0, then kelvane_test_4711_1.
    name_ = "kelvane_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
    // A process id can come round again, so a database left under this name goes first. DROP and
    // CREATE are sent separately because neither may run in a transaction block, which one PQexec
    // of both would form.
    runOnServer("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
    runOnServer("CREATE DATABASE " + name_ + " ENCODING 'UTF8' STRATEGY FILE_COPY");
    // Appended as one more keyword=value pair, so the server's string must have that form; libpq
    // takes the last dbname given.
    address_ = testServer() + " dbname=" + name_;
}

TestServerDatabase::~TestServerDatabase()
{
    try {
        // FORCE ends sessions still connected, which would otherwise make the drop fail.
        runOnServer("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
    } catch (const std::exception &) {
        // The cluster goes at the end of the run in any case.
    }
}

void TestServerDatabase::endSessions() const
{
    // Each session is waited for until it has gone, so that its program has been told.
    runOnServer("SELECT pg_terminate_backend(pid, 10000) FROM pg_stat_activity WHERE datname = '" + name_ +
                "' AND pid <> pg_backend_pid()");
}

// Sessions already open live on. While connections are refused, run fails as well, since it
// connects to this very database; this statement goes through the maintenance database and can
// still lift the ban.
void TestServerDatabase::refuseConnections(bool refuse) const
{
    runOnServer("ALTER DATABASE " + name_ + " ALLOW_CONNECTIONS " + (refuse ? "false" : "true"));
}

void TestServerDatabase::run(const std::string &sql) const
{
    runOnServer(sql, address_);
}

void TestServerDatabase::dropUniqueKeys() const
{
    run("DROP INDEX kelvane_main_vexa_ww_key");
    run("DROP INDEX kelvane_vexa_com_ddh_key");
}

void TestServerDatabase::makeEarlierUndoLayout(bool pointsNameLogins) const
{
    for (const std::string table : {"kelvane_undo_point", "kelvane_undo_customer", "kelvane_undo_order"}) {
        run("DROP POLICY kelvane_own_rows ON " + table);
        run("ALTER TABLE " + table + " DISABLE ROW LEVEL SECURITY");
    }
    run("ALTER TABLE kelvane_undo_customer DROP COLUMN login");
    run("ALTER TABLE kelvane_undo_order DROP COLUMN login");
    // A primary key column cannot be nullable, so the old key goes in the same statement that
    // frees or drops login, and id alone becomes the key.
    run(std::string("ALTER TABLE kelvane_undo_point DROP CONSTRAINT kelvane_undo_point_pkey, ") +
        (pointsNameLogins ? "ALTER COLUMN login DROP NOT NULL" : "DROP COLUMN login") + ", ADD PRIMARY KEY (id)");
}

long long TestServerDatabase::statementsExecuted() const
{
    // Without coalesce, a sum over no rows would be null, arrive as an empty string and make stoll
    // throw.
    return std::stoll(runOnServer("SELECT coalesce(sum(calls), 0) FROM pg_stat_statements WHERE dbid = (SELECT oid "
                                  "FROM pg_database WHERE datname = '" +
                                  name_ + "')"));
}

// The \m and \M marks match whole words, and an underscore is part of a word: vexa_com is not
// found inside kelvane_vexa_com_ddh_key.
long long TestServerDatabase::statementsOn(const std::string &table) const
{
    // The table's name is the test's own, a plain word.
    return std::stoll(runOnServer("SELECT coalesce(sum(calls), 0) FROM pg_stat_statements WHERE dbid = (SELECT oid "
                                  "FROM pg_database WHERE datname = '" +
                                  name_ + "') AND query ~ '\\m" + table + "\\M'"));
}

void TestServerDatabase::forgetStatements() const
{
    // The zeros stand for every user and every query, so just this database's counts are cleared.
    runOnServer("SELECT pg_stat_statements_reset(0, (SELECT oid FROM pg_database WHERE datname = '" + name_ + "'), 0)");
}

void rememberServerHome(const std::filesystem::path &home, const std::string &address)
{
    std::lock_guard guard(homesMutex);
    // Paths are compared as written, so the folder must be spelled the same way when it is looked
    // up or forgotten.
    homes()[home] = address;
}

void forgetServerHome(const std::filesystem::path &home)
{
    std::lock_guard guard(homesMutex);
    homes().erase(home);
}

std::string serverOfHome(const std::filesystem::path &home)
{
    std::lock_guard guard(homesMutex);
    const auto found = homes().find(home);
    return found == homes().end() ? std::string() : found->second;
}

} // namespace kelvane::test
