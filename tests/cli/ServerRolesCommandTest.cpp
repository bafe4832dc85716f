/*
 * Checks the SQL that server-roles prints, that it leaves no data folder behind, and that an extra
 * argument is a usage error.
 */
#include "support/CliRun.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

using namespace kelvane::test;

TEST(ServerRolesCommand, printsTheOwnersAndTheAgentsRolesWithoutOpeningAnyDatabase)
{
    TempFolder home; // holds no register: the command needs none
    const CliRun run = runCliArguments(home.path(), {"server-roles"});

    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    // The line breaks around the two GRANT lines matter: they show that the first stands as a live
    // statement and that the right to delete is printed only as an SQL comment.
    for (const char *line : {"CREATE ROLE kelvane_owner LOGIN;", "CREATE DATABASE kelvane OWNER kelvane_owner",
                             "CREATE ROLE kelvane_agent NOLOGIN;", "CREATE ROLE agent1 LOGIN IN ROLE kelvane_agent;",
                             "\nGRANT SELECT, INSERT, UPDATE ON main_vexa, vexa_com TO kelvane_agent;\n",
                             "\n-- GRANT DELETE ON main_vexa, vexa_com TO kelvane_agent;\n"})
        EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
    EXPECT_FALSE(std::filesystem::exists(home.path() / "data"));

    EXPECT_EQ(runCliArguments(home.path(), {"server-roles", "extra"}).exitCode, 2);
}
