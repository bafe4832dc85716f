#include "export/CustomerTableExport.h"

#include "export/CustomerTableFormat.h"
#include "export/NewestOrders.h"
#include "state/AppState.h"
#include "state/Host.h"
#include "state/ProgressReport.h"
#include "state/RememberedFolder.h"
#include "store/FileIo.h"
#include "store/ReplacingFile.h"
#include "store/Statement.h"
#include "text/GbkCodec.h"

namespace kelvane {

namespace {

constexpr std::size_t kWriteChunk = std::size_t{1} << 20;
constexpr std::size_t kProgressStep = 1024;
constexpr const char *kDatabaseReadFailure = "数据库读取失败";

// The reason of a failed export, or nothing when the file was written.
std::string writeLines(CustomerDatabase &db, Host &host, const std::vector<CustomerRow> &customers,
                       const std::filesystem::path &file, std::size_t scanFrom)
{
    ReplacingFile out(file, NewFileAccess::Private);
    if (!out.ok())
        return out.failure();
    ProgressReport progress(host, customers.size());
    const auto orders = newestOrders(db, customers, scanFrom);
    std::string text = std::string(kCustomerTableHeader) + "\r\n";
    std::string orderFields;
    for (std::size_t i = 0; i < customers.size(); ++i) {
        if (!orders->orderFields(customers[i].ww, orderFields))
            return kDatabaseReadFailure;
        appendCustomerFields(text, customers[i], i + 1);
        text += orderFields;
        text += "\r\n";
        if (text.size() >= kWriteChunk) {
            if (!out.write(utf8ToGbk(text)))
                return out.failure();
            text.clear();
        }
        if ((i + 1) % kProgressStep == 0)
            progress.done(i + 1);
    }
    out.write(utf8ToGbk(text));
    out.commit();
    return out.failure();
}

} // namespace

std::optional<std::filesystem::path> chooseExportFile(const AppPaths &paths, Host &host)
{
    FileDialogRequest request;
    request.title = kTableExportDialogTitle;
    request.filter = "*.csv|*.csv";
    request.defaultExtension = ".csv";
    request.initialFolder = rememberedFolder(paths);
    auto chosen = host.saveFileDialog(request);
    if (!chosen || chosen->empty())
        return std::nullopt;
    rememberFile(paths, *chosen);
    return chosen;
}

bool writeCustomerTable(CustomerDatabase &db, Host &host, const std::vector<CustomerRow> &customers,
                        const std::filesystem::path &file, std::size_t scanFrom)
{
    const std::string failure = writeLines(db, host, customers, file, scanFrom);
    if (!failure.empty()) {
        host.message(kExportFailedMessage + failure + "。", MessageStyle::Ok | MessageStyle::IconError, kNoticeCaption);
        return false;
    }
    host.message(kTableExportDoneMessage, MessageStyle::Ok, kExportDoneCaption);
    return true;
}

CurrentTableExport exportCurrentTable(AppState &state, Host &host, const std::filesystem::path &file)
{
    {
        std::lock_guard guard(state.sharedMutex);
        state.listQuery.exportPending = true;
    }
    CurrentTableExport result;
    result.fill = ListFill(state, host);
    if (!result.fill.ok)
        return result; // "记录集没打开！" has been shown
    // Written from this fill's rows even if a fill of another thread took the request over: they are the
    // rows of the same query.
    result.written = writeCustomerTable(state.database, host, result.fill.rows, file);
    return result;
}

CurrentTableExport runCurrentTableExport(AppState &state, Host &host)
{
    const auto file = chooseExportFile(state.paths, host);
    if (!file)
        return {};
    return exportCurrentTable(state, host, *file);
}

bool runSelectedExport(AppState &state, Host &host, const std::vector<CustomerRow> &selected)
{
    if (selected.empty()) {
        host.notice(kNoRowSelectedMessage);
        return false;
    }
    const auto file = chooseExportFile(state.paths, host);
    if (!file)
        return false;
    return writeCustomerTable(state.database, host, selected, *file);
}

} // namespace kelvane
