#include "stats/AnalysisExport.h"

#include "state/Host.h"
#include "store/disk/FileIo.h"
#include "text/GbkCodec.h"

#include <algorithm>

namespace kelvane {

namespace {

std::string cellText(std::string text)
{
    // A tab inside a name would start a new column and shift the count and share to the right.
    std::replace(text.begin(), text.end(), '\t', ' ');
    return text;
}

} // namespace

std::string analysisTableText(const std::vector<AnalysisResultRow> &rows)
{
    std::string text = "项目名称\t数量\t比例\r\n";
    for (const AnalysisResultRow &row : rows)
        text += cellText(row.cell(1)) + '\t' + row.cell(2) + '\t' + row.cell(3) + "\r\n";
    return text;
}

bool writeAnalysisExport(const std::filesystem::path &file, const std::vector<AnalysisResultRow> &rows)
{
    // Only the file is converted to GBK; the clipboard receives the UTF-8 text unchanged.
    return FileIo::writeAll(file, utf8ToGbk(analysisTableText(rows)), NewFileAccess::Private);
}

bool exportSelectedResults(Host &host, const std::vector<AnalysisResultRow> &rows)
{
    if (rows.empty()) {
        host.notice(kNoRowSelectedMessage);
        return false;
    }
    FileDialogRequest request;
    request.title = kAnalysisExportDialogTitle;
    request.filter = kExportDialogFilter;
    request.defaultExtension = kExportDefaultExtension;
    const auto file = host.saveFileDialog(request);
    // No chosen file ends the export without a notice, unlike a failed write.
    if (!file)
        return false;
    if (!writeAnalysisExport(*file, rows)) {
        host.notice("导出表格失败！无法写入文件：" + FileIo::pathToUtf8(*file));
        return false;
    }
    host.notice(kAnalysisExportDoneMessage);
    return true;
}

std::string copyDoneMessage(std::size_t rowCount)
{
    return "所选择的" + std::to_string(rowCount) + "个记录已经复制好了！\r\n\r\n请在需要处粘贴即可。";
}

bool copySelectedResults(Host &host, const std::vector<AnalysisResultRow> &rows)
{
    if (rows.empty()) {
        host.notice(kNoRowSelectedMessage);
        return false;
    }
    host.setClipboardText(analysisTableText(rows));
    host.notice(copyDoneMessage(rows.size()));
    return true;
}

} // namespace kelvane
