/*
 * Puts together the SQL text for the logins and their rights; nothing here runs it, and the full
 * script embeds the agents' grants for one fixed group name.
 */
#include "store/server/ServerRoles.h"

namespace kelvane {

// The group name goes into the text unquoted, so it must already be a valid SQL identifier. The
// sequence grant covers only sequences that exist when it runs, hence the tables come first.
std::string agentGrantsSql(const std::string &group)
{
    // The undo tables take what the agent's changes record; their sequences number the records.
    return "GRANT SELECT, INSERT, UPDATE ON main_vexa, vexa_com TO " + group +
           ";\n"
           "GRANT SELECT ON kelvane_schema, kelvane_totals TO " +
           group +
           ";\n"
           "GRANT SELECT, INSERT, UPDATE, DELETE ON kelvane_undo_point, kelvane_undo_customer, "
           "kelvane_undo_order TO " +
           group +
           ";\n"
           "GRANT USAGE ON ALL SEQUENCES IN SCHEMA public TO " +
           group + ";\n";
}

std::string serverRolesScript()
{
    // The doubled backslashes come out as one, and the DELETE grant stays commented out, so
    // running the script doesn't give it.
    return "-- As the server's administrator (psql -d postgres):\n"
           "CREATE ROLE kelvane_owner LOGIN;        -- the shop owner; password: \\password kelvane_owner\n"
           "CREATE DATABASE kelvane OWNER kelvane_owner ENCODING 'UTF8';\n"
           "CREATE ROLE kelvane_agent NOLOGIN;      -- the rights of customer service\n"
           "CREATE ROLE agent1 LOGIN IN ROLE kelvane_agent;  -- one per agent; \\password agent1\n"
           "\n"
           "-- Once the owner's program has connected and set up the tables, in the database kelvane as its\n"
           "-- owner (psql -d kelvane -U kelvane_owner):\n" +
           agentGrantsSql("kelvane_agent") +
           "\n"
           "-- Agents may also delete customers after:\n"
           "-- GRANT DELETE ON main_vexa, vexa_com TO kelvane_agent;\n";
}

} // namespace kelvane
