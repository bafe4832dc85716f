// Taking result rows out of the statistics window: "导出表格" writes a GBK text file that a spreadsheet
// opens as a table (its name ends in ".xls"), "批量复制" puts the same text on the clipboard.
#pragma once

#include "stats/OrderAnalysis.h"

#include <filesystem>
#include <string>
#include <vector>

namespace kelvane {

class Host;

inline constexpr const char *kAnalysisExportDoneMessage = "导出表格成功！";
inline constexpr const char *kAnalysisExportDialogTitle = "导出分析结果，请选择保存的位置";
inline constexpr const char *kExportDialogFilter = "EXCEL表格|*.xls";
inline constexpr const char *kExportDefaultExtension = ".xls";

// The header "项目名称", "数量", "比例" and one line per row with the texts the list shows, cells separated
// by tabs, every line ending with CR LF. A tab inside a keyword becomes a space so it cannot split a cell.
std::string analysisTableText(const std::vector<AnalysisResultRow> &rows);

// The table text as GBK in `file`; false when it cannot be written.
bool writeAnalysisExport(const std::filesystem::path &file, const std::vector<AnalysisResultRow> &rows);

// "导出表格" over the selected rows: refuses an empty selection, asks for the file, writes it and says so.
// A file that cannot be written is reported instead of passing in silence.
bool exportSelectedResults(Host &host, const std::vector<AnalysisResultRow> &rows);

// "批量复制" over the selected rows (run on a worker): the table text on the clipboard, then
// "所选择的N个记录已经复制好了！…". An empty selection is refused as the export refuses it.
bool copySelectedResults(Host &host, const std::vector<AnalysisResultRow> &rows);

// "所选择的N个记录已经复制好了！\r\n\r\n请在需要处粘贴即可。"
std::string copyDoneMessage(std::size_t rowCount);

} // namespace kelvane
