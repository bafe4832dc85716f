// What every command of kelvane-cli gets, and the exit codes they give.
#pragma once

#include "cli/CliHost.h"
#include "store/AppState.h"

#include <string>
#include <vector>

namespace kelvane {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

struct CliContext {
    AppState &state;
    CliHost &host;
    std::vector<std::string> args; // the command's arguments, after its name
};

int runInfoCommand(CliContext &context);
int runBackupCommand(CliContext &context);
int runImportOrdersCommand(CliContext &context);
int runImportItemsCommand(CliContext &context);
int runImportQqCommand(CliContext &context);
int runListCommand(CliContext &context);
int runUndoImportCommand(CliContext &context);

} // namespace kelvane
