/*
 * Drives a second connection to a test's database: a server session when the app has a server, the
 * file otherwise. Both hold methods open a transaction through begin, and its locks last until
 * commit or rollback.
 */
#include "support/OtherProgram.h"

namespace kelvane::test {

OtherProgram::OtherProgram(TestApp &app) : onServer_(app.server != nullptr)
{
    if (onServer_)
        db_.openServer(app.server->address());
    else
        db_.open(app.state.paths.databaseFile());
}

bool OtherProgram::begin(const char *fileStatement, const char *serverMode)
{
    if (!onServer_)
        return db_.execute(fileStatement);
    // PostgreSQL allows LOCK TABLE only inside a transaction, so BEGIN comes first.
    return db_.execute("BEGIN") && db_.execute(std::string("LOCK TABLE main_vexa, vexa_com IN ") + serverMode);
}

bool OtherProgram::holdWrites()
{
    return begin("BEGIN IMMEDIATE", "EXCLUSIVE MODE");
}

bool OtherProgram::holdEverything()
{
    return begin("BEGIN EXCLUSIVE", "ACCESS EXCLUSIVE MODE");
}

bool OtherProgram::commit()
{
    return db_.execute("COMMIT");
}

bool OtherProgram::rollback()
{
    return db_.execute("ROLLBACK");
}

} // namespace kelvane::test
