/*
 * Builds one shell command line for kelvane-cli, runs it and returns its exit code and both output
 * streams. The streams pass through files in a scratch folder of their own, so nothing is added to
 * the home under test. runCliArguments quotes its list and hands it to runCliCommand.
 */
#include "support/CliRun.h"

#include "store/disk/FileIo.h"
#include "support/TempFolder.h"
#include "support/TestServer.h"

#include <cstdlib>
#include <sys/wait.h>

namespace kelvane::test {

std::string shellQuoted(const std::string &text)
{
    std::string quoted = "'";
    // Nothing can be escaped inside single quotes, so a quote closes the word, adds an escaped
    // quote and opens it again: it's becomes 'it'\''s'.
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string shellQuoted(const std::filesystem::path &path)
{
    return shellQuoted(FileIo::pathToUtf8(path));
}

CliRun runCliCommand(const std::filesystem::path &home, const std::string &arguments, const std::string &shellPrefix)
{
    const TempFolder scratch;
    // A folder whose test database is on the server: the program is told so, as a seller tells it.
    const std::string server = serverOfHome(home);
    const std::string database = server.empty() ? "" : " --database " + shellQuoted(server);
    const std::string command = shellPrefix + shellQuoted(std::string(KELVANE_CLI_PATH)) + " --home " +
                                shellQuoted(home) + database + " " + arguments + " >" +
                                shellQuoted(scratch.path() / "out") + " 2>" + shellQuoted(scratch.path() / "err");
    const int status = std::system(command.c_str());
    CliRun run;
    // An exit status exists only after a normal exit; a shell ended by a signal gives -1.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = FileIo::readAll(scratch.path() / "out").value_or("");
    run.err = FileIo::readAll(scratch.path() / "err").value_or("");
    return run;
}

CliRun runCliArguments(const std::filesystem::path &home, const std::vector<std::string> &args)
{
    std::string arguments;
    for (const std::string &arg : args)
        arguments += (arguments.empty() ? "" : " ") + shellQuoted(arg);
    return runCliCommand(home, arguments);
}

} // namespace kelvane::test
