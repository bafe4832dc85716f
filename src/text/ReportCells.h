// How the cells of the marketplace's reports are cleaned before they are stored.
#pragma once

#include <string>
#include <string_view>

namespace kelvane {

// The tracking number without the "No:" the report writes before it.
std::string trackingNumber(std::string_view cell);

// The amount in yuan: "58.00" gives 58, thousands separators are ignored; a cell that does not start
// with a number gives 0.
double amountValue(std::string_view cell);

// The trade time as "YYYY-MM-DD HH:MM:SS" (or "YYYY-MM-DD" without a time), so that it compares as text
// with the days of the trade-time search. Spreadsheet forms such as "2024/3/5 9:07" are brought into that
// form; a text that does not start with a date is kept as it stands.
std::string tradeTimeText(std::string_view cell);

// The item attributes as stored: parts parted by ";" lose "一机一码：…" (a serial number of one piece, not
// an attribute of the item) and the name before "分类：" ("颜色分类：黑色" keeps "黑色").
std::string cleanedAttributes(std::string_view cell);

} // namespace kelvane
