#include "app/ExportCommands.h"

#include "app/MainWindow.h"
#include "export/CustomerTableExport.h"
#include "export/ImportTemplates.h"
#include "export/PhoneExport.h"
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

// "导出手机号" writes the numbers of the list as it is shown, as the export of the current table does.
void exportPhones(MainWindow &window)
{
    kelvane::AppState &state = window.state();
    kelvane::Host &host = window.host();
    window.startWorker([&state, &host] {
        if (kelvane::runPhoneExport(state, host).fill.ok)
            host.requestListFill();
    });
}

// The selection is taken on the UI thread; its ids are copied, the dialog shown and the file written on the
// worker.
void exportSelectedRows(MainWindow &window)
{
    ListSelection selection = window.selection();
    if (selection.empty()) {
        window.host().notice(kelvane::kNoRowSelectedMessage);
        return;
    }
    kelvane::AppState &state = window.state();
    kelvane::Host &host = window.host();
    window.startWorker([&state, &host, selection = std::move(selection)] {
        kelvane::runSelectedExport(state, host, selection.ids());
    });
}

} // namespace

void connectExportCommands(MainWindow &window)
{
    window.setMenuCommand(QString::fromUtf8("导出当前的客户表"), [&window] { exportCurrentTable(window); });
    window.setMenuCommand(QString::fromUtf8("导出已选的客户表"), [&window] { exportSelectedRows(window); });
    window.setMenuCommand(QString::fromUtf8("导出手机号"), [&window] { exportPhones(window); });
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
