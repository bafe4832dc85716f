#include "cli/CliCommand.h"

#include "customers/DatabaseBackup.h"
#include "store/disk/FileIo.h"

namespace kelvane {

// backup FILE: the toolbar's backup with FILE as the answer of its save dialog.
int runBackupCommand(CliContext &context)
{
    if (context.args.size() != 1)
        return kExitUsage;
    context.host.setDialogAnswer(FileIo::pathFromUtf8(context.args[0]));
    return backupDatabase(context.state, context.host, todayText()) ? kExitOk : kExitFailed;
}

} // namespace kelvane
