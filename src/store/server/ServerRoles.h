// The SQL a database administrator runs to give a shared register its logins: the shop owner's, which
// sets up the tables and may do everything, and a group role for customer-service agents, who may read,
// add and change customers and orders and import reports, but not delete customers.
#pragma once

#include <string>

namespace kelvane {

// The whole script with its comments, as `kelvane-cli server-roles` prints it (psql runs it as it is).
std::string serverRolesScript();

// The grants of the agents' group role `group`, run in the register's database once the owner's first
// connection has set it up.
std::string agentGrantsSql(const std::string &group);

} // namespace kelvane
