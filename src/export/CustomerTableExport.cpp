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
                       const std::filesystem::path &file, std::size_t fewCustomers)
{
    ReplacingFile out(file, NewFileAccess::Private);
    if (!out.ok())
        return out.failure();
    ProgressReport progress(host, customers.size());
    NewestOrderFields orders;
    if (!readNewestOrders(db, customers, fewCustomers, orders))
        return kDatabaseReadFailure;
    const std::string noOrder = exportOrderFields(nullptr);
    std::string text = std::string(kCustomerTableHeader) + "\r\n";
    for (std::size_t i = 0; i < customers.size(); ++i) {
        const std::string &orderFields = orders[customers[i].ww];
        appendCustomerFields(text, customers[i], i + 1);
        text += orderFields.empty() ? noOrder : orderFields;
        text += "\r\n";
        if (text.size() >= kWriteChunk) {
            if (!out.write(utf8ToGbk(text)))
                return out.failure();
            text.clear();
        }
        if ((i + 1) % kProgressStep == 0)
            progress.done(i + 1);
    }
    if (!out.write(utf8ToGbk(text)) || !out.commit())
        return out.failure();
    return {};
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
                        const std::filesystem::path &file, std::size_t fewCustomers)
{
    const std::string failure = writeLines(db, host, customers, file, fewCustomers);
    if (!failure.empty()) {
        host.message(kExportFailedMessage + failure + "。", MessageStyle::Ok | MessageStyle::IconError, kNoticeCaption);
        return false;
    }
    host.message(kTableExportDoneMessage, MessageStyle::Ok, kExportDoneCaption);
    return true;
}

CurrentTableExport exportCurrentTable(AppState &state, Host &host, const std::filesystem::path &file)
{
    CurrentTableExport result;
    result.fill = ListFill(state, host);
    if (!result.fill.ok)
        return result; // "记录集没打开！" has been shown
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
