#include "cli/CliCommand.h"
#include "store/server/ServerRoles.h"

#include <iostream>

namespace kelvane {

// server-roles: the SQL that creates the owner's and the agents' logins of a shared register.
int printServerRoles()
{
    std::cout << serverRolesScript();
    return kExitOk;
}

} // namespace kelvane
