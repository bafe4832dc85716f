#include "import/RunImport.h"

#include "customers/UndoHistory.h"
#include "import/CustomerTableImport.h"
#include "import/ImportFile.h"
#include "import/ItemReportImport.h"
#include "import/OrderReportImport.h"
#include "import/QqListImport.h"
#include "state/AppState.h"
#include "state/Host.h"

namespace kelvane {

const char *importMenuItem(ImportKind kind)
{
    switch (kind) {
    case ImportKind::OrderReport:
        return "导入订单报表";
    case ImportKind::ItemReport:
        return "导入宝贝报表";
    case ImportKind::QqList:
        return "导入QQ号";
    case ImportKind::CustomerTable:
        break;
    }
    return "导入客户表";
}

std::optional<ChangeRecord> readyToStore(AppState &state, Host &host, ImportKind kind,
                                         const ImportRunningState::Hold &running, const std::filesystem::path &file)
{
    if (refuseWhileImporting(running, host)) {
        host.setStatusText(kStatusLeft, ""); // the refused import's reading text
        return std::nullopt;
    }
    std::error_code error;
    const std::uintmax_t fileBytes = std::filesystem::file_size(file, error);
    return recordBeforeChange(state, host, importMenuItem(kind), error ? 0 : fileBytes);
}

ImportOutcome runImport(AppState &state, Host &host, ImportKind kind)
{
    if (refuseWhileImporting(state.importRunning, host))
        return {ImportOutcome::Result::Refused, {}, false};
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
