// The keyword lists of the statistics window, one per analysis field, kept in the data folder as GBK text
// with CR LF line ends: "a.qz" for the delivery address, "b.qz" for the shop name.
#pragma once

#include "stats/OrderAnalysis.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kelvane {

struct AppPaths;
class Host;

// The 34 provinces, regions and cities that "默认省份" puts in the keyword box, CR LF between lines.
extern const char *const kDefaultProvinceList;
inline constexpr const char *kReplaceKeywordsQuestion = "是否替换当前所有的关键字？替换后无法恢复！";

// "默认省份": the province list for the keyword box. A box holding more than blanks is replaced only when the
// user says yes to "是否替换当前所有的关键字？替换后无法恢复！"; nothing on no.
std::optional<std::string> defaultProvinceText(Host &host, std::string_view boxText);

std::filesystem::path keywordFile(const AppPaths &paths, AnalysisField field);

// The list as UTF-8 text with its CR LF line ends; empty when the file is missing, unreadable or not GBK.
std::string readKeywordFile(const std::filesystem::path &file);

// Writes the text unchanged (CR LF line ends as given) as GBK; false when it cannot be written.
bool writeKeywordFile(const std::filesystem::path &file, std::string_view text);

} // namespace kelvane
