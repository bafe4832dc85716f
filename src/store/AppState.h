// The program's one shared state: created at start, released at the end.
#pragma once

#include "store/AppPaths.h"
#include "store/CustomerDatabase.h"
#include "store/ImportRunningState.h"

namespace kelvane {

class Host;

struct AppState {
    AppPaths paths;
    CustomerDatabase database;
    ImportRunningState importRunning;
};

// Writes the template database when data.vorn is missing and opens it.
// Shows "数据库打开失败！" and gives false when that cannot be done.
bool openDatabaseAtStart(AppState& state, Host& host);

// Closes the database and forgets the shared texts; safe to run more than once.
void releaseAppState(AppState& state);

} // namespace kelvane
