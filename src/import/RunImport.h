// An import from its menu command to its last status text, run on the calling thread (the GUI runs it on
// a worker, the command line and the tests directly).
#pragma once

#include "import/ImportKind.h"
#include "import/ImportOutcome.h"

namespace kelvane {

struct AppState;
class Host;

// Refuses at once while another import holds ImportRunningState, then shows the kind's file dialog and
// imports the chosen file.
ImportOutcome runImport(AppState &state, Host &host, ImportKind kind);

} // namespace kelvane
