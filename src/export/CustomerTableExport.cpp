/*
 * Writes a list of customer ids as a table file, each customer with the newest order. The ids come
 * from the list's fill or from the user's selection, and both ways end in the same paged loop:
 * read a page, append its lines, convert and write once enough text has gathered. The reason for a
 * failure travels up as text, an empty string meaning success, and is shown to the user in one
 * place.
 */
#include "export/CustomerTableExport.h"

#include "text/LocalTime.h"

#include "export/CustomerTableFormat.h"
#include "export/NewestOrders.h"
#include "state/AppState.h"
#include "state/Host.h"
#include "state/ProgressReport.h"
#include "state/RememberedFolder.h"
#include "store/Statement.h"
#include "store/disk/FileIo.h"
#include "store/disk/ReplacingFile.h"
#include "text/GbkCodec.h"
#include "text/LocalTime.h"

namespace kelvane {

namespace {

// Compared with the size of the UTF-8 text after a whole page has been added, so a single write
// can be larger than this.
constexpr std::size_t kWriteChunk = std::size_t{1} << 20;
// The customers read with one statement.
constexpr std::size_t kPageRows = 1000;
constexpr const char *kDatabaseReadFailure = "数据库读取失败";

// The reason of a failed export, or nothing when the file was written.
std::string writeLines(CustomerDatabase &db, Host &host, const std::vector<std::int64_t> &ids,
                       const std::filesystem::path &file)
{
    ReplacingFile out(file, NewFileAccess::Private);
    if (!out.ok())
        return out.failure();
    ProgressReport progress(host, ids.size());
    std::vector<CustomerWithNewestOrder> page;
    std::string text = std::string(kCustomerTableHeader) + "\r\n";
    std::size_t written = 0;
    // 2500 ids give pages of 1000, 1000 and 500; the minimum keeps the last span inside the
    // vector.
    for (std::size_t first = 0; first < ids.size(); first += kPageRows) {
        const std::size_t count = std::min(kPageRows, ids.size() - first);
        if (!readCustomersWithNewestOrder(db, std::span(ids.data() + first, count), page))
            return kDatabaseReadFailure;
        for (const CustomerWithNewestOrder &found : page) {
            // Counts the rows really read, so a customer deleted meanwhile leaves no gap in the
            // numbers, while the progress below counts ids and still reaches the total.
            appendCustomerFields(text, found.customer, ++written);
            text += found.orderFields;
            text += "\r\n";
        }
        // Checked between pages, when the text ends with a complete line, so the conversion to GBK
        // never gets half a character.
        if (text.size() >= kWriteChunk) {
            if (!out.write(utf8ToGbk(text)))
                return out.failure();
            text.clear();
        }
        progress.done(first + count);
    }
    // Writes what the loop left over; with no ids at all that is the header line alone.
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
    // A name to take or change, as the backup's dialog offers one: the table's with the day it was written.
    request.initialName = kTableExportName + localTimeText(std::chrono::system_clock::now()).substr(0, 10);
    auto chosen = host.saveFileDialog(request);
    if (!chosen || chosen->empty())
        return std::nullopt;
    rememberFile(paths, *chosen);
    return chosen;
}

bool writeCustomerTable(CustomerDatabase &db, Host &host, const std::vector<std::int64_t> &ids,
                        const std::filesystem::path &file)
{
    const std::string failure = writeLines(db, host, ids, file);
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
    // The fill goes back to the caller even when the write fails, so the list can still be shown
    // from it.
    result.fill = ListFill(state, host);
    if (!result.fill.ok)
        return result; // "记录集没打开！" has been shown
    result.written = writeCustomerTable(state.database, host, *result.fill.ids, file);
    return result;
}

CurrentTableExport runCurrentTableExport(AppState &state, Host &host)
{
    const auto file = chooseExportFile(state.paths, host);
    // Cancelling returns before the list's fill is run.
    if (!file)
        return {};
    return exportCurrentTable(state, host, *file);
}

bool runSelectedExport(AppState &state, Host &host, const std::vector<std::int64_t> &selected)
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
