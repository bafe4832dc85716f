// An import from its menu command to its last status text, run on the calling thread (the GUI runs it on
// a worker, the command line and the tests directly).
#pragma once

#include "import/ImportKind.h"
#include "import/ImportOutcome.h"
#include "state/ImportRunningState.h"
#include "store/ChangeRecord.h"

#include <filesystem>
#include <optional>

namespace kelvane {

struct AppState;
class Host;
class ImportLock;

// The menu item that starts the kind, e.g. "导入订单报表": names the import's undo point.
const char *importMenuItem(ImportKind kind);

// What every import does once it has recognised its file, before its first write: it refuses when
// `running` could not be taken (another import holds ImportRunningState), takes `shared` (another program's
// import on the same server register: the user waits for its end or cancels), then makes ready the record of
// what it will store, so that "撤销上次导入" can take it back; the record of a file's rows takes about the
// file's size. Nothing when the import ends without storing anything: refused, the disk too full for the
// record, or no record can be kept and the user would rather not go on. The import releases `shared` with
// `running`.
std::optional<ChangeRecord> readyToStore(AppState &state, Host &host, ImportKind kind,
                                         const ImportRunningState::Hold &running, ImportLock &shared,
                                         const std::filesystem::path &file);

// Refuses at once while another import holds ImportRunningState, then shows the kind's file dialog and
// imports the chosen file.
ImportOutcome runImport(AppState &state, Host &host, ImportKind kind);

} // namespace kelvane
