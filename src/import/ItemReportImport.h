// The item report import: copies each row's item attributes into spsx of the stored order with that number.
#pragma once

#include "import/BatchLimits.h"
#include "import/ImportOutcome.h"

#include <filesystem>

namespace kelvane {

struct AppState;
class Host;

inline constexpr const char *kItemImportHint = "温馨提示：必须先导入订单报表，才能再导入宝贝报表的。";
// Several item rows of one order: their attributes are joined with this text in spsx.
inline constexpr const char *kItemJoin = " | ";

// The hint stays in the right part of the status bar while the item texts run in the left one.
inline constexpr int kItemHintPart = kStatusRight;
inline constexpr int kItemStatusPart = kStatusLeft;

// Imports the chosen item report. A row counts under "不存在的订单及重复" when no order has its number,
// when its cleaned attributes are empty, or when the order's spsx holds those attributes already (a second
// import of the same report writes nothing); otherwise its attributes are added to the spsx of every
// order with that number.
ImportOutcome importItemReport(AppState &state, Host &host, const std::filesystem::path &file,
                               const BatchLimits &limits = {});

} // namespace kelvane
