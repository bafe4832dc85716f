/*
 * Runs four kinds of import through one function, to which they differ in the ImportKind alone.
 * Standard output gets the import's final texts; the blacklist alert goes to standard error, so
 * that a script reading the output does not take it for one of them.
 */
#include "cli/CliCommand.h"
#include "cli/TerminalText.h"

#include "import/RunImport.h"
#include "store/disk/FileIo.h"

#include <iostream>

namespace kelvane {

namespace {

// FILE answers the import's file dialog; the final status texts go to standard output.
int runImportOf(CliContext &context, ImportKind kind)
{
    if (context.args.size() != 1 || context.args[0].empty())
        return kExitUsage;
    context.host.setDialogAnswer(FileIo::pathFromUtf8(context.args[0]));
    const ImportOutcome outcome = runImport(context.state, context.host, kind);
    for (const std::string &text : outcome.finalTexts)
        std::cout << terminalLine(text) << '\n';
    if (const std::string alert = blacklistAlertText(outcome.blacklisted); !alert.empty())
        std::cerr << terminalMessage(alert) << '\n';
    // An import that reached its end with something failed still exits with 1; its final texts are
    // printed either way.
    const bool clean = outcome.result == ImportOutcome::Result::Finished && !outcome.anyFailed;
    return clean ? kExitOk : kExitFailed;
}

} // namespace

int runImportOrdersCommand(CliContext &context)
{
    return runImportOf(context, ImportKind::OrderReport);
}

int runImportItemsCommand(CliContext &context)
{
    return runImportOf(context, ImportKind::ItemReport);
}

int runImportQqCommand(CliContext &context)
{
    return runImportOf(context, ImportKind::QqList);
}

int runImportTableCommand(CliContext &context)
{
    return runImportOf(context, ImportKind::CustomerTable);
}

} // namespace kelvane
