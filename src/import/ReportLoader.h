// Reading a marketplace report for an import: the file, its kind, its rows, with the status texts
// the user follows meanwhile.
#pragma once

#include "import/ImportKind.h"
#include "import/ReportTable.h"

#include <filesystem>
#include <initializer_list>
#include <optional>

namespace kelvane {

class Host;

inline constexpr const char *kReadingText = "正在读入文件中，请稍等……";
inline constexpr const char *kAnalysingText = "正在分析文件格式中，请稍等……";
inline constexpr const char *kHalfParsedText = "分析表格，已完成50%";
inline constexpr const char *kParsedText = "分析表格完成，正在保存数据……";

// The report's rows, or nothing after the message that says why not: the file cannot be read, lacks the
// kind's marker, or holds no row that can be read ("无效文档": an unclosed quote, no rows, or a first
// line without the columns the import cannot do without).
std::optional<ReportTable> loadReport(Host &host, const std::filesystem::path &file, ImportKind kind,
                                      std::initializer_list<const char *> requiredColumns);

} // namespace kelvane
