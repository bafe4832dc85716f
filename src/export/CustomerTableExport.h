// The export of customers with their newest order to the customer table file: "导出当前的客户表" writes
// what the list shows, riding on the list's fill; "导出已选的客户表" writes the selected rows.
#pragma once

#include "list/CustomerRow.h"
#include "list/ListFill.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kelvane {

struct AppPaths;
struct AppState;
class CustomerDatabase;
class Host;

inline constexpr const char *kTableExportDialogTitle = "选择导出的文件名";
inline constexpr const char *kTableExportDoneMessage = "导出文档成功！";
inline constexpr const char *kExportDoneCaption = "恭喜：";
inline constexpr const char *kExportFailedMessage = "导出文档失败：";

// Up to this many customers, the export reads only the orders of their accounts (see readNewestOrders).
inline constexpr std::size_t kFewCustomers = 5000;

// The save dialog in the remembered folder; the chosen file is remembered as an import's is, since the
// seller usually brings it back from there. Nothing when cancelled.
std::optional<std::filesystem::path> chooseExportFile(const AppPaths &paths, Host &host);

// Writes the header and one line per customer, with its newest order from the database, reporting
// progress. Shows "导出文档成功！" (caption "恭喜：") or "导出文档失败：" with the reason; a failed write
// leaves the file as it was.
bool writeCustomerTable(CustomerDatabase &db, Host &host, const std::vector<CustomerRow> &customers,
                        const std::filesystem::path &file, std::size_t fewCustomers = kFewCustomers);

struct CurrentTableExport {
    bool written = false;
    ListFillResult fill; // the list's rows, to be shown as the list
};

// Runs the list's fill and writes the rows it gives to `file`.
CurrentTableExport exportCurrentTable(AppState &state, Host &host, const std::filesystem::path &file);

// The menu commands: the dialog, then the export. The selected-rows export refuses an empty selection
// with "最少选择一个记录才能操作！" before asking for a file.
CurrentTableExport runCurrentTableExport(AppState &state, Host &host);
bool runSelectedExport(AppState &state, Host &host, const std::vector<CustomerRow> &selected);

} // namespace kelvane
