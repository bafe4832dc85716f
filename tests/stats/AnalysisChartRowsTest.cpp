/*
 * Checks which rows of an analysis are drawn as bars, and the note that tells the user when some
 * are left out.
 */
#include "stats/AnalysisChartRows.h"

#include <gtest/gtest.h>

using namespace kelvane;

namespace {

std::vector<AnalysisResultRow> rowsWithCounts(const std::vector<std::int64_t> &counts)
{
    std::vector<AnalysisResultRow> rows;
    for (std::size_t i = 0; i < counts.size(); ++i)
        rows.push_back({static_cast<std::int64_t>(i + 1), "k" + std::to_string(i), counts[i], ""});
    return rows;
}

} // namespace

TEST(AnalysisChartRows, plotsEveryRowWhileTheyFit)
{
    const auto rows = rowsWithCounts(std::vector<std::int64_t>(34, 1));
    const auto indices = chartRowIndices(rows);
    ASSERT_EQ(indices.size(), 34u);
    EXPECT_EQ(indices.front(), 0u);
    EXPECT_EQ(indices.back(), 33u);
    EXPECT_EQ(chartNote(34, 34), "");
}

TEST(AnalysisChartRows, aLongListPlotsTheLargestRowsInListOrderAndSaysSo)
{
    // With room for 3, the largest counts are 9, 7 and one of the two 5s. The earlier 5 wins, and
    // the indices come back in list order: 0, 2, 5.
    EXPECT_EQ(chartRowIndices(rowsWithCounts({5, 1, 9, 5, 0, 7}), 3), (std::vector<std::size_t>{0, 2, 5}));
    // Ties go to the earlier row.
    EXPECT_EQ(chartRowIndices(rowsWithCounts({1, 2, 2, 2}), 2), (std::vector<std::size_t>{1, 2}));
    // Without a limit argument kChartMaxBars applies.
    EXPECT_EQ(chartRowIndices(rowsWithCounts(std::vector<std::int64_t>(10000, 3))).size(), kChartMaxBars);
    EXPECT_EQ(chartNote(10000, 50), "共 10000 项，图中只画出数量最多的 50 项");
}
