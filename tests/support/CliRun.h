// Runs kelvane-cli in a shell and collects what it printed, for the command line's tests.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kelvane::test {

struct CliRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// The text as one shell word, whatever it holds.
std::string shellQuoted(const std::string &text);
std::string shellQuoted(const std::filesystem::path &path);

// Runs `kelvane-cli --home HOME ARGUMENTS`; ARGUMENTS is shell text (quote values with shellQuoted).
// `shellPrefix` runs before the program in the same shell, e.g. to set a limit it inherits.
CliRun runCliCommand(const std::filesystem::path &home, const std::string &arguments,
                     const std::string &shellPrefix = {});
// The same with each argument quoted.
CliRun runCliArguments(const std::filesystem::path &home, const std::vector<std::string> &args);

} // namespace kelvane::test
