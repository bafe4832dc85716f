#include "import/RunImport.h"

#include "import/CustomerTableImport.h"
#include "import/ImportFile.h"
#include "import/ItemReportImport.h"
#include "import/OrderReportImport.h"
#include "import/QqListImport.h"
#include "store/AppState.h"
#include "store/Host.h"

namespace kelvane {

ImportOutcome runImport(AppState &state, Host &host, ImportKind kind)
{
    if (state.importRunning.isRunning()) {
        host.notice(kImportBusyMessage);
        return {ImportOutcome::Result::Refused, {}, false};
    }
    const auto file = ChooseImportFile(state.paths, host, kind);
    if (!file)
        return {};
    switch (kind) {
    case ImportKind::OrderReport:
        return importOrderReport(state, host, *file);
    case ImportKind::ItemReport:
        return importItemReport(state, host, *file);
    case ImportKind::QqList:
        return importQqList(state, host, *file);
    case ImportKind::CustomerTable:
        return importCustomerTable(state, host, *file);
    }
    return {};
}

} // namespace kelvane
