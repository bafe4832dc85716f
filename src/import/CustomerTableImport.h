// The customer table import: every line's customer and order are added, or overwrite the stored ones
// with the same account and order number.
#pragma once

#include "import/BatchLimits.h"
#include "import/ImportCounts.h"
#include "import/ImportOutcome.h"

#include <filesystem>
#include <string>

namespace kelvane {

struct AppState;
class Host;

// Added, failed adds, updated, failed updates.
struct TableImportCounts {
    std::int32_t added = 0;
    std::int32_t addFailed = 0;
    std::int32_t updated = 0;
    std::int32_t updateFailed = 0;
};

inline constexpr const char *kTableCustomerSubject = "客户信息";
inline constexpr const char *kTableOrderSubject = "订单信息";

// "【客户信息】添加成功：3个，失败：0个。更新成功：2个，失败：0个。"
std::string formatTableImportText(const char *subject, const TableImportCounts &counts);

// What the texts add when stored full values stayed where the file has masked ones ("138****1234"): for
// the customers "2个客户的手机、姓名或支付宝在文件中带*号，保留了原来完整的资料。", for the orders the same of
// their addresses; nothing when there were none.
std::string keptFullValuesText(const char *subject, std::int32_t records);

// Customer texts go to the left part of the status bar and order texts to the right one, as in the order
// report import.
inline constexpr int kTableCustomerStatusPart = kStatusLeft;
inline constexpr int kTableOrderStatusPart = kStatusRight;

// Imports the chosen customer table; the file dialog has been shown already. The lines are stored from
// the last to the first: the export writes the list's order, newest customers first, and storing them
// in reverse gives the customers ids in the same order, so the list shows them as the file did.
ImportOutcome importCustomerTable(AppState &state, Host &host, const std::filesystem::path &file,
                                  const BatchLimits &limits = {});

} // namespace kelvane
