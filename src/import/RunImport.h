// An import from its menu command to its last status text, run on the calling thread (the GUI runs it on
// a worker, the command line and the tests directly).
#pragma once

#include "import/BatchLimits.h"
#include "import/FailedCustomers.h"
#include "import/ImportKind.h"
#include "import/ImportOutcome.h"
#include "import/RowWriter.h"
#include "state/ImportRunningState.h"
#include "store/ChangeRecord.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kelvane {

struct AppState;
class Host;
class ImportLock;

// The menu item that starts the kind, e.g. "导入订单报表": names the import's undo point.
const char *importMenuItem(ImportKind kind);

// What every import does once it has recognised its file, before its first write: it refuses when
// `running` could not be taken (another import holds ImportRunningState), takes `shared` (another program's
// import on the same server register: the user waits for its end or cancels), then makes ready the record of
// what it will store, so that "撤销" can take it back; the record of a file's rows takes about the
// file's size. Nothing when the import ends without storing anything: refused, the disk too full for the
// record, or no record can be kept and the user would rather not go on. The import releases `shared` with
// `running`.
std::optional<ChangeRecord> readyToStore(AppState &state, Host &host, ImportKind kind,
                                         const ImportRunningState::Hold &running, ImportLock &shared,
                                         const std::filesystem::path &file);

// One import's rows as storeImport stores them: what the kind stores row by row, and how its import ends.
class ImportRows : public RowStore {
public:
    // Just before the first row is stored, the undo record ready.
    virtual void beforeStoring() {}
    // After the last row, with the connection and the import lock free again.
    virtual void afterStoring(ImportOutcome &) {}
    // The final status texts, and where the status bar shows them when the import ends.
    virtual std::vector<std::string> finalTexts() const = 0;
    virtual void showFinalTexts(Host &, const std::vector<std::string> &) const {}
    virtual bool anyFailed() const = 0;
    // The customers whose records failed, for "导入失败的客户.txt"; nullptr for a kind that keeps no such list.
    virtual const std::vector<FailedCustomer> *failedCustomers() const { return nullptr; }
    // Whether the list is filled again at the end, from its top, where an import's new customers are.
    virtual bool refillsList() const { return true; }
};

// What every import does once it has read and recognised its file: readyToStore, then the rows `rowsOf`
// makes stored in batches (storeRows), ImportRunningState and the import lock released, the final texts,
// the database's fault if any, the failure list and the list's refill. Refused when readyToStore gives
// nothing.
ImportOutcome storeImport(AppState &state, Host &host, ImportKind kind, const std::filesystem::path &file,
                          const BatchLimits &limits, const std::function<std::unique_ptr<ImportRows>()> &rowsOf);

// Refuses at once while another import holds ImportRunningState, then shows the kind's file dialog and
// imports the chosen file.
ImportOutcome runImport(AppState &state, Host &host, ImportKind kind);

} // namespace kelvane
