#include "cli/CliCommand.h"

#include "customers/UndoHistory.h"

namespace kelvane {

// "撤销上次导入" without its question (the command is the answer); the messages go to standard error.
int runUndoImportCommand(CliContext &context)
{
    if (!context.args.empty())
        return kExitUsage;
    context.host.setQuestionAnswer(true);
    return undoLastImport(context.state, context.host) ? kExitOk : kExitFailed;
}

} // namespace kelvane
