// The program's one shared state: created at start, released at the end.
#pragma once

#include "state/AppPaths.h"
#include "state/ImportRunningState.h"
#include "state/ListFillState.h"
#include "state/ListQueryState.h"
#include "store/CustomerDatabase.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace kelvane {

class Host;

struct AppState {
    AppPaths paths;
    // The server the register is on (a libpq connection string or service name); empty for the file
    // data/data.vorn. See chosenDatabaseServer.
    std::string databaseServer;
    CustomerDatabase database;
    ImportRunningState importRunning;

    // The list's query is read by worker threads too: take sharedMutex to read or change it.
    mutable std::mutex sharedMutex;
    ListQueryState listQuery;

    ListFillState listFill;

    // The bytes free on the disk that holds the data folder; when left empty the file system is asked.
    // Tests put a nearly full disk here.
    std::function<std::optional<std::uintmax_t>()> freeDiskBytes;
};

// Writes the template database when data.vorn is missing and opens it, with the undo log beside it;
// or connects to the server, setting up an empty database there. Shows "数据库打开失败！" (for the
// server "无法连接数据库服务器：" and the reason) and gives false when that cannot be done.
bool openDatabaseAtStart(AppState &state, Host &host);

// The quick part of openDatabaseAtStart: the file is opened and checked, the lookup indexes are left
// to optimizeDatabase, which may take long and belongs off the UI thread.
bool openDatabaseFile(AppState &state, Host &host);

// What the status bar says while the indexes of a database new to this program (or to this version of it)
// are built; the progress bar beside it shows how far that has come.
inline constexpr const char *kOptimizingDatabaseText = "正在优化数据库（建立查找索引，只在第一次打开时进行），请稍候……";

// What it says while the totals of each customer are counted in a register made by an earlier version; the
// progress bar shows the share done.
inline constexpr const char *kCountingTotalsText =
    "正在统计每个客户的订单数和消费总额（只在第一次打开时进行），请稍候……";

// Gives a register of an earlier version what this one keeps in it (see DatabaseBackend::upgradeLayout),
// `progress` told the share of the totals done. Says why and closes the database when that cannot be done:
// the list needs them.
bool prepareRegister(AppState &state, Host &host, const std::function<void(int percent)> &progress);

// Adds the lookup indexes and the customers' totals the database lacks; while it builds them, part 1 of the
// status bar says what runs and the progress bar shows the share done. True when it did (part 1 then still
// says so).
bool optimizeDatabase(AppState &state, Host &host);

// Closes the database and forgets the shared texts; safe to run more than once.
void releaseAppState(AppState &state);

} // namespace kelvane
