// An agent's login on the test server's database of a program: a group role with the grants
// `kelvane-cli server-roles` prints and a login in it, both dropped at the end.
#pragma once

#include "support/TestDatabase.h"

#include <string>

namespace kelvane::test {

class AgentLogin {
public:
    // `name` tells two agents of one test apart.
    explicit AgentLogin(TestApp &owner, const std::string &name = "agent1");
    ~AgentLogin();
    AgentLogin(const AgentLogin &) = delete;
    AgentLogin &operator=(const AgentLogin &) = delete;

    // The agent's program, connected as the login.
    TestApp &connect();
    const std::string &group() const { return group_; }

    TestApp agent;

private:
    TestApp &owner_;
    std::string group_, login_;
};

} // namespace kelvane::test
