/*
 * Sets up the state a test works on: paths in a fresh folder, a server database if a test server
 * is named, then the program's own opening routine. The add helpers insert rows through that
 * connection and return their ids.
 */
#include "support/TestDatabase.h"

#include "store/RecordSet.h"

#include <stdexcept>

namespace kelvane::test {

TestApp::TestApp()
{
    state.paths = AppPaths{folder.path()};
    if (!testServer().empty()) {
        server = std::make_unique<TestServerDatabase>();
        state.databaseServer = server->address();
        rememberServerHome(folder.path(), server->address());
    }
    if (!openDatabaseAtStart(state, host))
        throw std::runtime_error("test database did not open");
}

TestApp::~TestApp()
{
    forgetServerHome(folder.path());
    // Closed while the host, server database and folder still exist, as members are destroyed
    // after this body.
    state.database.close();
}

void TestApp::openDatabaseOf(TestApp &other)
{
    state.database.close();
    // Only the state is redirected; this app keeps its own folder and server database until it is
    // destroyed.
    state.paths = other.state.paths;
    state.databaseServer = other.state.databaseServer;
    if (!openDatabaseAtStart(state, host))
        throw std::runtime_error("the other test database did not open");
}

std::int64_t TestApp::addCustomer(const std::string &ww, const std::string &qq, const std::string &tel,
                                  const std::string &yn, const std::string &bs)
{
    // An empty yn is stored as NULL, while the other fields keep empty text.
    SqlValue ynValue = yn.empty() ? SqlValue(nullptr) : SqlValue(yn);
    db().execute("INSERT INTO main_vexa (ww, qq, tel, yn, bs) VALUES (?, ?, ?, ?, ?)", {ww, qq, tel, ynValue, bs});
    return db().lastInsertRowId();
}

std::int64_t TestApp::addOrder(const std::string &ww, const std::string &ddh, double amount, const std::string &addtime,
                               const std::string &dz, const std::string &dm)
{
    db().execute("INSERT INTO vexa_com (ww, ddh, qqqq, addtime, dz, dm) VALUES (?, ?, ?, ?, ?, ?)",
                 {ww, ddh, amount, addtime, dz, dm});
    return db().lastInsertRowId();
}

std::int64_t TestApp::count(const std::string &table)
{
    auto records = db().openRecordSet("SELECT count(*) FROM " + table);
    // -1 marks a failed query, so it differs from the 0 of an empty table.
    return records && records->next() ? records->integer(1) : -1;
}

} // namespace kelvane::test
