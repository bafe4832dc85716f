// The export of customers with their newest order to the customer table file: "导出当前的客户表" writes
// what the list shows, riding on the list's fill; "导出已选的客户表" writes the selected rows.
#pragma once

#include "list/ListFill.h"

#include <cstdint>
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
// The name the save dialog offers, followed by the day ("客户表_2026-12-03"); the dialog adds ".csv".
inline constexpr const char *kTableExportName = "客户表_";
inline constexpr const char *kTableExportDoneMessage = "导出文档成功！";
inline constexpr const char *kExportDoneCaption = "恭喜：";
inline constexpr const char *kExportFailedMessage = "导出文档失败：";

// The save dialog in the remembered folder, offering the name "客户表_<today>"; the chosen file is remembered
// as an import's is, since the seller usually brings it back from there. Nothing when cancelled.
std::optional<std::filesystem::path> chooseExportFile(const AppPaths &paths, Host &host);

// Writes the header and one line per customer of `ids`, in their order, read from the database with its
// newest order, reporting progress; a customer deleted since the ids were taken is left out. Shows
// "导出文档成功！" (caption "恭喜：") or "导出文档失败：" with the reason; a failed write leaves the file as
// it was. Holds one line at a time, however many customers there are.
bool writeCustomerTable(CustomerDatabase &db, Host &host, const std::vector<std::int64_t> &ids,
                        const std::filesystem::path &file);

struct CurrentTableExport {
    bool written = false;
    ListFillResult fill; // the list's customers, to be shown as the list
};

// Runs the list's fill and writes the customers it gives to `file`.
CurrentTableExport exportCurrentTable(AppState &state, Host &host, const std::filesystem::path &file);

// The menu commands: the dialog, then the export. The selected-rows export refuses an empty selection
// with "最少选择一个记录才能操作！" before asking for a file; `selected` holds the ids in list order.
CurrentTableExport runCurrentTableExport(AppState &state, Host &host);
bool runSelectedExport(AppState &state, Host &host, const std::vector<std::int64_t> &selected);

} // namespace kelvane
