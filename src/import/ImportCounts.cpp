/*
 * Builds the status texts of an import from its counts, and rewords a final text when the import
 * was stopped early.
 */
#include "import/ImportCounts.h"

namespace kelvane {

std::string FormatImportResult(std::string_view subject, const ImportCounts &counts, std::string_view thirdLabel,
                               bool final)
{
    std::string text = "【";
    text += subject;
    text += final ? "】共成功导入：" : "】已成功导入：";
    text += std::to_string(counts.stored);
    text += "个，失败：";
    text += std::to_string(counts.failed);
    text += "个，";
    text += thirdLabel;
    text += "：";
    text += std::to_string(counts.third);
    text += final ? "个。 导入完成！" : "个。";
    return text;
}

std::string stoppedImportText(std::string text)
{
    // Must match the end of FormatImportResult's final text byte for byte, leading space included,
    // or a stopped import would still read as completed.
    constexpr std::string_view done = " 导入完成！";
    if (std::string_view(text).ends_with(done))
        text.replace(text.size() - done.size(), done.size(), " 导入已停止！");
    return text;
}

} // namespace kelvane
