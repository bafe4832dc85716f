/*
 * Connects the menu items for the four imports and for undo and redo to routines that run on the
 * window's worker. Each command takes the state and the host on the UI thread and passes them on
 * by reference, so both have to outlive the worker.
 */
#include "app/ImportCommands.h"

#include "app/MainWindow.h"
#include "customers/UndoHistory.h"
#include "import/BlacklistAlert.h"
#include "import/RunImport.h"
#include "state/Host.h"

namespace {

using kelvane::ImportKind;

// The menu command returns at once; the dialog, reading and storing all run on the worker.
void startImport(MainWindow &window, ImportKind kind)
{
    kelvane::AppState &state = window.state();
    kelvane::Host &host = window.host();
    window.startWorker([&state, &host, kind] {
        const kelvane::ImportOutcome outcome = kelvane::runImport(state, host, kind);
        // Runs on the same worker once the import has returned, because it needs the blacklisted
        // buyers from its outcome.
        kelvane::offerBlacklistedBuyers(state, host, outcome.blacklisted);
    });
}

} // namespace

void connectImportCommands(MainWindow &window)
{
    const std::pair<const char *, ImportKind> items[] = {
        {"导入订单报表", ImportKind::OrderReport},
        {"导入宝贝报表", ImportKind::ItemReport},
        {"导入QQ号", ImportKind::QqList},
        {"导入客户表", ImportKind::CustomerTable},
    };
    for (const auto &[text, kind] : items) {
        // The command outlives this array, so it keeps its own copy of the kind.
        window.setMenuCommand(QString::fromUtf8(text), [&window, kind = kind] { startImport(window, kind); });
    }
    // Taking back a large change takes a moment: off the UI thread, like the imports.
    const std::pair<const char *, bool (*)(kelvane::AppState &, kelvane::Host &)> steps[] = {
        {kelvane::kUndoItem, kelvane::undoLastChange},
        {kelvane::kRedoItem, kelvane::redoLastUndo},
    };
    for (const auto &[item, step] : steps) {
        window.setMenuCommand(QString::fromUtf8(item), [&window, step = step] {
            // setMenuCommand, unlike setToolbarCommand, does not check for a running import, so
            // undo and redo ask here before any worker starts.
            if (window.refuseWhileImporting())
                return;
            kelvane::AppState &state = window.state();
            kelvane::Host &host = window.host();
            window.startWorker([&state, &host, step] { step(state, host); });
        });
    }
}
