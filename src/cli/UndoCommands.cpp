#include "cli/CliCommand.h"

#include "customers/UndoHistory.h"

namespace kelvane {

// "撤销" and "重做" without their questions (the command is the answer); the messages go to standard error.
// `undo-import` keeps the command line's name of the undo from when it took back imports alone.
int runUndoImportCommand(CliContext &context)
{
    if (!context.args.empty())
        return kExitUsage;
    context.host.setQuestionAnswer(true);
    return undoLastChange(context.state, context.host) ? kExitOk : kExitFailed;
}

int runRedoCommand(CliContext &context)
{
    if (!context.args.empty())
        return kExitUsage;
    context.host.setQuestionAnswer(true);
    return redoLastUndo(context.state, context.host) ? kExitOk : kExitFailed;
}

} // namespace kelvane
