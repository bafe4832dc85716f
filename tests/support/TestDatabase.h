// A customer database in a fresh folder, opened as the program opens it at start: the file data/data.vorn,
// or, when the tests run against the test server, a new database there (see TestServer).
#pragma once

#include "state/AppState.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "support/TestServer.h"

#include <memory>
#include <string>

namespace kelvane::test {

struct TestApp {
    TempFolder folder;
    std::unique_ptr<TestServerDatabase> server; // outlives the connection state holds
    AppState state;
    ScriptedHost host;

    TestApp();
    ~TestApp();

    // Works from now on on the database of `other`, as a second program on it would.
    void openDatabaseOf(TestApp &other);
    CustomerDatabase &db() { return state.database; }

    // Inserts a customer and gives its id.
    std::int64_t addCustomer(const std::string &ww, const std::string &qq = {}, const std::string &tel = {},
                             const std::string &yn = {}, const std::string &bs = {});
    // Inserts an order of the buyer `ww` and gives its id.
    std::int64_t addOrder(const std::string &ww, const std::string &ddh, double amount = 0,
                          const std::string &addtime = {}, const std::string &dz = {}, const std::string &dm = {});
    std::int64_t count(const std::string &table);
};

} // namespace kelvane::test
