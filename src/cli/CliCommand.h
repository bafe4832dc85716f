// What every command of kelvane-cli gets, and the exit codes they give.
#pragma once

#include "cli/CliHost.h"
#include "state/AppState.h"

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
int runExportCommand(CliContext &context);
int runImportTableCommand(CliContext &context);
int runWriteTemplateCommand(CliContext &context);

// Sets the list's view, sort and search from the options of `list`: kExitOk, or kExitUsage/kExitFailed.
int applyListArguments(CliContext &context, const std::vector<std::string> &args);
int runStatsCommand(CliContext &context);
int runSegmentsCommand(CliContext &context);
int runExportPhonesCommand(CliContext &context);
int runUndoImportCommand(CliContext &context);
int runLinkedCommand(CliContext &context);
int runExportCustomerCommand(CliContext &context);
int runEraseCustomerCommand(CliContext &context);
int runRedoCommand(CliContext &context);
int runCopyToServerCommand(CliContext &context);
int runCopyFromServerCommand(CliContext &context);
// Needs no database: runs before any is opened.
int printServerRoles();

} // namespace kelvane
