#include "import/RunImport.h"

#include "customers/UndoHistory.h"
#include "import/CustomerTableImport.h"
#include "import/ImportFile.h"
#include "import/ItemReportImport.h"
#include "import/OrderReportImport.h"
#include "import/QqListImport.h"
#include "list/ListFill.h"
#include "state/AppState.h"
#include "state/Host.h"
#include "store/ImportLock.h"
#include "store/TablePrivileges.h"

#include <chrono>
#include <thread>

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
        // CustomerTable shares the return after the switch, so the result is never a null pointer.
        break;
    }
    return "导入客户表";
}

namespace {

// How long the wait for another program's import goes on before the user is asked again.
constexpr auto kWaitBeforeAskingAgain = std::chrono::seconds(60);
constexpr auto kWaitStep = std::chrono::milliseconds(200);

std::string importerName(const std::string &login)
{
    return login.empty() ? std::string("另一位客服") : "客服 " + login;
}

// Takes the lock of imports on a shared register, waiting for another program's import while the user
// wishes; false when they cancel or the database cannot be asked.
bool takeImportLock(Host &host, ImportLock &shared)
{
    // A pass ends with Taken, Failed, or still HeldByOther after the wait, which starts the next
    // pass with a new try and a new question.
    for (;;) {
        ImportLock::Take taken = shared.tryTake();
        if (taken == ImportLock::Take::HeldByOther) {
            const std::string name = importerName(shared.holder());
            if (!host.ask(name + " 正在导入数据，同一时间只能有一个导入。\r\n\r\n是否等待其导入结束后接着导入？"
                                 "（否：取消本次导入）"))
                return false;
            host.setStatusText(kStatusLeft, "正在等待" + name + "的导入结束……");
            // The steady clock keeps a change of the system time from stretching or cutting the
            // wait.
            const auto until = std::chrono::steady_clock::now() + kWaitBeforeAskingAgain;
            while (taken == ImportLock::Take::HeldByOther && std::chrono::steady_clock::now() < until) {
                // Blocks the calling thread; with 200 ms steps, 60 seconds allow about 300 tries.
                std::this_thread::sleep_for(kWaitStep);
                taken = shared.tryTake();
            }
            // Cleared before the result is tested, so the waiting text goes whether the lock was
            // taken, failed or is still held.
            host.setStatusText(kStatusLeft, "");
        }
        if (taken == ImportLock::Take::Taken)
            return true;
        if (taken == ImportLock::Take::Failed) {
            host.notice("无法开始导入：数据库没有回应，请稍后再试。");
            return false;
        }
    }
}

} // namespace

std::optional<ChangeRecord> readyToStore(AppState &state, Host &host, ImportKind kind,
                                         const ImportRunningState::Hold &running, ImportLock &shared,
                                         const std::filesystem::path &file)
{
    if (refuseWhileImporting(running, host)) {
        host.setStatusText(kStatusLeft, ""); // the refused import's reading text
        return std::nullopt;
    }
    if (const TablePrivileges rights = tablePrivileges(state.database); !rights.add || !rights.change) {
        host.setStatusText(kStatusLeft, "");
        host.notice(kNoImportRightText);
        return std::nullopt;
    }
    if (!takeImportLock(host, shared)) {
        host.setStatusText(kStatusLeft, "");
        return std::nullopt;
    }
    std::error_code error;
    const std::uintmax_t fileBytes = std::filesystem::file_size(file, error);
    // The order report only ever adds customers and orders.
    const auto change =
        kind == ImportKind::OrderReport ? ChangeRecord::Change::AddsRowsOnly : ChangeRecord::Change::Any;
    return recordBeforeChange(state, host, importMenuItem(kind), error ? 0 : fileBytes, change);
}

ImportOutcome storeImport(AppState &state, Host &host, ImportKind kind, const std::filesystem::path &file,
                          const BatchLimits &limits, const std::function<std::unique_ptr<ImportRows>()> &rowsOf)
{
    ImportOutcome outcome;
    outcome.result = ImportOutcome::Result::Refused;
    ImportRunningState::Hold running(state.importRunning);
    ImportLock shared(state.database);
    auto record = readyToStore(state, host, kind, running, shared, file);
    if (!record)
        return outcome;
    const std::unique_ptr<ImportRows> rows = rowsOf();
    rows->beforeStoring();
    const DatabaseFault fault = storeRows(state.database, host, *rows, limits, *record, shared);
    running.release();
    shared.release();
    rows->afterStoring(outcome);

    outcome.result = ImportOutcome::Result::Finished;
    outcome.finalTexts = rows->finalTexts();
    // An import the database stopped says so where it would say it was done.
    if (fault != DatabaseFault::None) {
        for (std::string &text : outcome.finalTexts)
            text = stoppedImportText(text);
    }
    outcome.anyFailed = rows->anyFailed();
    rows->showFinalTexts(host, outcome.finalTexts);
    reportDatabaseFault(host, fault, outcome);
    if (const std::vector<FailedCustomer> *failed = rows->failedCustomers();
        failed && !writeFailedCustomers(host, state.paths.programFolder, *failed))
        outcome.anyFailed = true;
    // After an import the list shows its top with nothing selected, where the newest customers are.
    if (rows->refillsList())
        requestRefillKeepingStatus(state, host, RefillPlace::Top);
    return outcome;
}

ImportOutcome runImport(AppState &state, Host &host, ImportKind kind)
{
    // Tested before the dialog, so no file is chosen in vain; readyToStore tests again with the
    // importer's hold.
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
