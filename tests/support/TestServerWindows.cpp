// The Windows build has no shared register on a server, so its tests run against the file alone.
#include "support/TestServer.h"

#include <stdexcept>

namespace kelvane::test {

std::string testServer()
{
    return {};
}

TestServerDatabase::TestServerDatabase()
{
    throw std::logic_error("the Windows build has no test server");
}

TestServerDatabase::~TestServerDatabase() = default;

void TestServerDatabase::endSessions() const {}

void TestServerDatabase::refuseConnections(bool) const {}

void TestServerDatabase::run(const std::string &) const {}

void rememberServerHome(const std::filesystem::path &, const std::string &) {}

void forgetServerHome(const std::filesystem::path &) {}

std::string serverOfHome(const std::filesystem::path &)
{
    return {};
}

} // namespace kelvane::test
