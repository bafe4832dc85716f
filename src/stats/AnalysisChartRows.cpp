/*
 * Chooses which result rows the chart draws and words the note about those left out.
 */
#include "stats/AnalysisChartRows.h"

#include <algorithm>
#include <numeric>

namespace kelvane {

std::vector<std::size_t> chartRowIndices(const std::vector<AnalysisResultRow> &rows, std::size_t limit)
{
    std::vector<std::size_t> indices(rows.size());
    std::iota(indices.begin(), indices.end(), std::size_t{0});
    if (rows.size() <= limit)
        return indices;
    // Counts 5, 9, 5, 7 with limit 3 sort to indices 1, 3, 0, 2; the cut drops 2, and the last
    // sort restores list order: 0, 1, 3.
    std::stable_sort(indices.begin(), indices.end(),
                     [&rows](std::size_t a, std::size_t b) { return rows[a].count > rows[b].count; });
    indices.resize(limit);
    std::sort(indices.begin(), indices.end());
    return indices;
}

std::string chartNote(std::size_t rowCount, std::size_t plotted)
{
    if (plotted >= rowCount)
        return {};
    return "共 " + std::to_string(rowCount) + " 项，图中只画出数量最多的 " + std::to_string(plotted) + " 项";
}

} // namespace kelvane
