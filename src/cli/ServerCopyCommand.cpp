#include "cli/CliCommand.h"

#include "customers/DatabaseBackup.h"
#include "store/RegisterCopy.h"
#include "store/disk/FileIo.h"

namespace kelvane {

// copy-to-server CONN: the local register (data/data.vorn) copied into an empty database on the server.
int runCopyToServerCommand(CliContext &context)
{
    if (context.args.size() != 1)
        return kExitUsage;
    const ServerCopyResult copied = copyRegisterToServer(context.state.database, context.args[0]);
    context.host.notice(copied.message);
    return copied.ok ? kExitOk : kExitFailed;
}

// copy-from-server FILE: the server's register written to FILE as a local database file, as `backup` does.
int runCopyFromServerCommand(CliContext &context)
{
    if (context.args.size() != 1)
        return kExitUsage;
    if (context.state.databaseServer.empty()) {
        context.host.notice("没有指定数据库服务器：请用 --database、环境变量 KELVANE_DATABASE 或 set.ini 的 [数据库] "
                            "指定要复制的服务器。");
        return kExitFailed;
    }
    context.host.setDialogAnswer(FileIo::pathFromUtf8(context.args[0]));
    return backupDatabase(context.state, context.host, todayText()) ? kExitOk : kExitFailed;
}

} // namespace kelvane
