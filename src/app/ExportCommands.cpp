#include "app/ExportCommands.h"

#include "app/MainWindow.h"
#include "export/CustomerTableExport.h"
#include "export/ImportTemplates.h"
#include "state/AppState.h"
#include "state/Host.h"

namespace {

using kelvane::ImportTemplate;

// The fill the export rode on ran on the worker; the list is then rebuilt from the same query.
void exportCurrentTable(MainWindow &window)
{
    kelvane::AppState &state = window.state();
    kelvane::Host &host = window.host();
    window.startWorker([&state, &host] {
        if (kelvane::runCurrentTableExport(state, host).fill.ok)
            host.requestListFill();
    });
}

// The selection is read on the UI thread; the dialog and the writing run on the worker.
void exportSelectedRows(MainWindow &window)
{
    std::vector<std::int64_t> ids = window.selectedIds();
    if (ids.empty()) {
        window.host().notice(kelvane::kNoRowSelectedMessage);
        return;
    }
    kelvane::AppState &state = window.state();
    kelvane::Host &host = window.host();
    window.startWorker([&state, &host, ids = std::move(ids)] { kelvane::runSelectedExport(state, host, ids); });
}

} // namespace

void connectExportCommands(MainWindow &window)
{
    window.setMenuCommand(QString::fromUtf8("导出当前的客户表"), [&window] { exportCurrentTable(window); });
    window.setMenuCommand(QString::fromUtf8("导出已选的客户表"), [&window] { exportSelectedRows(window); });
    const std::pair<const char *, ImportTemplate> templates[] = {
        {"客户表模板", ImportTemplate::CustomerTable},
        {"QQ号模板", ImportTemplate::QqList},
    };
    for (const auto &[text, which] : templates) {
        window.setMenuCommand(QString::fromUtf8(text), [&window, which = which] {
            kelvane::runTemplateCommand(window.state().paths, window.host(), which);
        });
    }
}
