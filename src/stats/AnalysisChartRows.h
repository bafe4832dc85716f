// What the bar chart of the statistics window plots: every result row while they fit, else the largest.
#pragma once

#include "stats/OrderAnalysis.h"

#include <cstddef>
#include <string>
#include <vector>

namespace kelvane {

// More bars than this are too thin to read and to label.
inline constexpr std::size_t kChartMaxBars = 50;

// Indices of the rows to plot, in list order: all rows when there are at most `limit`, else the `limit`
// rows with the largest counts (an earlier row wins a tie).
std::vector<std::size_t> chartRowIndices(const std::vector<AnalysisResultRow> &rows, std::size_t limit = kChartMaxBars);

// The chart's note when rows are left out ("共 N 项，图中只画出数量最多的 M 项"); empty when all are plotted.
std::string chartNote(std::size_t rowCount, std::size_t plotted);

} // namespace kelvane
