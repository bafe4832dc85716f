// An import from its menu command to its last status text, run on the calling thread (the GUI runs it on
// a worker, the command line and the tests directly).
#pragma once

#include "import/ImportKind.h"
#include "import/ImportOutcome.h"
#include "state/ImportRunningState.h"

namespace kelvane {

struct AppState;
class Host;

// The menu item that starts the kind, e.g. "导入订单报表": names the snapshot taken before it.
const char *importMenuItem(ImportKind kind);

// What every import does once it has recognised its file, before its first write: it refuses when
// `running` could not be taken (another import holds ImportRunningState), then puts the database as it
// was in an automatic snapshot, so that "撤销上次导入" can put it back. False when the import ends without
// storing anything: refused, or no snapshot could be taken and the user would rather not go on.
bool readyToStore(AppState &state, Host &host, ImportKind kind, const ImportRunningState::Hold &running);

// Refuses at once while another import holds ImportRunningState, then shows the kind's file dialog and
// imports the chosen file.
ImportOutcome runImport(AppState &state, Host &host, ImportKind kind);

} // namespace kelvane
