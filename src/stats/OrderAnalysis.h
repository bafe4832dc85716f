// The order analysis: how many orders (or customers) went to each keyword of a list, matched in the
// delivery address or the shop name of every order. Reads the orders with one query and never writes.
#pragma once

#include "store/backend/DatabaseFault.h"

#include "store/backend/SqlValue.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelvane {

class CustomerDatabase;
class Host;

enum class AnalysisField { Address, ShopName }; // dz, dm
enum class CountMode { Orders, Customers };

// The texts of the count mode list; the first one means orders, any other customers.
inline constexpr const char *kCountOrdersText = "订单数量";
inline constexpr const char *kCountCustomersText = "客户人数";

inline constexpr const char *kAnalysisEmptyMessage = "分析的关键字不能为空！";
inline constexpr const char *kAnalysisRunningText = "正在分析中，请稍等……";
inline constexpr const char *kAnalysisDoneText = "已完成分析！";
inline constexpr const char *kAnalysisFailedText = "分析失败！";

struct AnalysisRequest {
    std::string keywords; // one a line; CR LF or LF
    AnalysisField field = AnalysisField::Address;
    CountMode countMode = CountMode::Orders;
    bool tradeSucceeded = false;
    bool tradeFailed = false;
    std::chrono::year_month_day fromDate{};
    std::chrono::year_month_day toDate{};
};

// Orders when the text is exactly "订单数量", customers for any other text.
CountMode countModeFromText(std::string_view text);

// The columns of the result list.
inline constexpr const char *kResultColumnTitles[] = {"序号", "项目名称", "数量", "比例"};
inline constexpr int kResultColumnWidths[] = {100, 400, 100, 100};
inline constexpr int kResultColumnCount = 4;

struct AnalysisResultRow {
    std::int64_t number = 0; // "序号", from 1 in the order of the keyword list
    std::string keyword;     // "项目名称"
    std::int64_t count = 0;  // "数量"
    std::string share;       // "比例", e.g. "12.50%"

    // The text the list shows in a column (0 to 3).
    std::string cell(int column) const;
};

struct AnalysisResult {
    bool ok = false;
    DatabaseFault fault = DatabaseFault::None; // why the database could not be read, when not ok
    std::vector<AnalysisResultRow> rows;
    std::int64_t total = 0;
};

// The keywords of the list: each line without blanks around it (full-width spaces too); blank lines and
// repeats (Latin letters in either case) are left out, the first spelling kept, in the order of the list.
std::vector<std::string> analysisKeywords(std::string_view text);

struct AnalysisQuery {
    std::string sql;
    SqlParams params;
};

// The one statement of a run. The dates count only while "交易成功" is ticked; both days are included,
// whichever of them comes first.
AnalysisQuery buildAnalysisQuery(const AnalysisRequest &request);

// A keyword's share of the total in percent with two decimals and "%"; "0.00%" when the total is 0.
std::string shareText(std::int64_t count, std::int64_t total);

// "共分析：N 个项目，总数量为：T 个".
std::string analysisSummary(const AnalysisResult &result);

// Counts the orders or customers per keyword; ok is false when the orders cannot be read.
AnalysisResult analyseOrders(CustomerDatabase &db, const AnalysisRequest &request);

// "开始分析" up to the start of the worker: refuses a list without keywords with "分析的关键字不能为空！".
bool canStartAnalysis(Host &host, const AnalysisRequest &request);

// The worker's run: part 0 of the status bar says "正在分析中，请稍等……", then "已完成分析！" with the
// summary in part 1. A database that cannot be read shows "记录集没打开！" and "分析失败！" in part 0.
AnalysisResult runAnalysis(CustomerDatabase &db, Host &host, const AnalysisRequest &request);

} // namespace kelvane
