#include "state/AppState.h"

#include "state/Host.h"
#include "store/Indexes.h"
#include "store/TemplateDatabase.h"
#include "store/UndoLog.h"

#include <filesystem>

namespace kelvane {

namespace {

bool openServerDatabase(AppState &state, Host &host)
{
    if (!state.database.openServer(state.databaseServer)) {
        host.notice("无法连接数据库服务器：" + state.database.connectError() + "\n（连接：" +
                    shownServerAddress(state.databaseServer) + "）");
        return false;
    }
    if (const std::string refused = state.database.prepareLayout(); !refused.empty()) {
        state.database.close();
        host.notice(refused);
        return false;
    }
    // The register is on the server; the seller's own files (keywords, failure lists) stay in the data
    // folder on this machine, made here as the database file's copy makes it for the local register.
    std::error_code ignored;
    std::filesystem::create_directories(state.paths.dataFolder(), ignored);
    return true;
}

} // namespace

bool openDatabaseFile(AppState &state, Host &host)
{
    if (!state.databaseServer.empty())
        return openServerDatabase(state, host);
    const auto file = state.paths.databaseFile();
    // A file that is not a database, or one locked by another program, fails the first read;
    // finding that out here gives the user the one clear message instead of later failures.
    const bool opened = TemplateDatabase::writeIfMissing(file) && state.database.open(file) &&
                        state.database.execute("SELECT count(*) FROM sqlite_master");
    if (!opened) {
        // Under another program's exclusive lock the file is sound: saying so spares the user a needless repair.
        const bool busy = state.database.isOpen() && state.database.fault() == DatabaseFault::Busy;
        state.database.close();
        host.notice(busy ? faultMessage(DatabaseFault::Busy) : "数据库打开失败！");
        return false;
    }
    // The undo records are ready before any command changes a row. When they cannot be (a file that refuses
    // writes, say), the data stays usable and the first change says why.
    if (const UndoRecordStatus undo = openUndoLog(state.database); !undo.setAside.empty())
        host.notice(setAsideRecordText(undo.setAside));
    return true;
}

bool openDatabaseAtStart(AppState &state, Host &host)
{
    if (!openDatabaseFile(state, host))
        return false;
    ensureIndexes(state.database);
    return prepareRegister(state, host, {});
}

bool prepareRegister(AppState &state, Host &host, const std::function<void(int percent)> &progress)
{
    const std::string refused = state.database.upgradeLayout(progress);
    if (refused.empty())
        return true;
    state.database.close();
    host.notice(refused);
    return false;
}

bool optimizeDatabase(AppState &state, Host &host)
{
    const bool indexes = indexesMissing(state.database);
    const bool totals = state.database.upgradeDue();
    if (!indexes) {
        // An index an earlier version made in place of one now there.
        ensureIndexes(state.database);
    } else {
        // The share done is the progress bar's: the text said it too, and the seller read it twice.
        host.setStatusText(1, kOptimizingDatabaseText);
        ensureIndexes(state.database, [&host](int percent) { host.setProgress(percent, 100); });
    }
    std::function<void(int)> counting;
    if (totals) {
        host.setStatusText(1, kCountingTotalsText);
        host.setProgress(0, 100);
        counting = [&host](int percent) { host.setProgress(percent, 100); };
    }
    prepareRegister(state, host, counting);
    if (indexes || totals)
        host.setProgress(0, 0);
    return indexes || totals;
}

void releaseAppState(AppState &state)
{
    state.database.close();
}

} // namespace kelvane
