// The keyword lists of the statistics window, one per analysis field, kept in the data folder as GBK text
// with CR LF line ends: "a.qz" for the delivery address, "b.qz" for the shop name.
#pragma once

#include "stats/OrderAnalysis.h"

#include <cstdint>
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

inline constexpr const char *kUnknownKeywordEncodingMessage = "关键字文件的编码无法识别";

// The largest keyword list read: a list of 10,000 shop names is some 200 KB.
inline constexpr std::uint64_t kMaxKeywordFileBytes = std::uint64_t{64} << 20;

struct KeywordFileText {
    enum class State {
        Read,
        Missing,         // missing or unreadable: no list yet
        UnknownEncoding, // neither UTF-8, UTF-16 with its byte-order mark nor GBK
        NotAFile,        // a folder, a pipe or a device
        TooLarge,        // larger than kMaxKeywordFileBytes
    };
    State state = State::Missing;
    std::string text; // UTF-8, with the file's line ends
};

// The list as UTF-8 text. The window writes GBK, but a list saved by another editor in UTF-8 (with or
// without a byte-order mark) or UTF-16 (with one) is read as what it is. Only a regular file is read, and
// only up to kMaxKeywordFileBytes.
KeywordFileText readKeywordFile(const std::filesystem::path &file);

// Why a list that is no regular file or too large was not read, to follow its name: "不是普通文件（…）",
// "超过了 64 MB"; empty for the other states.
std::string keywordFileFault(KeywordFileText::State state);

// Writes the text unchanged (CR LF line ends as given) as GBK; false when it cannot be written.
bool writeKeywordFile(const std::filesystem::path &file, std::string_view text);

} // namespace kelvane
