/*
 * Creates a group role and a login in it on the owner's server, then points a second program at
 * the owner's database under that login. The group comes first because the login is created as its
 * member. connect() closes the agent's database before opening it, so it can be called again.
 */
#include "support/AgentLogin.h"

#include "store/server/ServerRoles.h"

#include <gtest/gtest.h>

namespace kelvane::test {

AgentLogin::AgentLogin(TestApp &owner, const std::string &name) : owner_(owner)
{
    group_ = owner.server->name() + "_" + name + "_group";
    login_ = owner.server->name() + "_" + name;
    owner.server->run("CREATE ROLE " + group_ + " NOLOGIN");
    owner.server->run("CREATE ROLE " + login_ + " LOGIN IN ROLE " + group_);
    owner.server->run(agentGrantsSql(group_));
}

AgentLogin::~AgentLogin()
{
    agent.state.database.close();
    // A role that owns objects or holds grants cannot be dropped, so those go first.
    owner_.server->run("DROP OWNED BY " + login_ + ", " + group_);
    owner_.server->run("DROP ROLE " + login_);
    owner_.server->run("DROP ROLE " + group_);
}

TestApp &AgentLogin::connect()
{
    agent.state.database.close();
    agent.state.paths = owner_.state.paths;
    agent.state.databaseServer = owner_.state.databaseServer + " user=" + login_;
    EXPECT_TRUE(openDatabaseAtStart(agent.state, agent.host));
    return agent;
}

} // namespace kelvane::test
