// The view, search and sort of the customer list.
#pragma once

#include <optional>
#include <string>

namespace kelvane {

struct ListQueryState {
    std::string searchMode; // "" all, "黑名单", "白名单", a view, a field name, "交易时间", "高级搜索", a segment
    std::string searchKeyword; // field search keyword, or the whole advanced-search text
    int sortColumn = 0;        // 2..12 sorts by that list column; 0 or 1 = no sort column
    bool sortAscending = false;
    // Days of the trade-time search, "YYYY-MM-DD", taken from the date pickers when it was started.
    std::string tradeFirstDay;
    std::string tradeLastDay;
    // The first day a trade counts as recent ("YYYY-MM-DD"): for 沉睡客户 and 新客户 the settings' days
    // before today, for a segment its R days before the day it is taken as of.
    std::string sinceDay;
    // A segment as 客户分析 counted it: the average spend whose customers are its valuable ones. Without it
    // the list counts the average of the moment itself.
    std::optional<double> segmentAverage;
};

} // namespace kelvane
