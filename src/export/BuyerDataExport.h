// "导出该客户的资料": one buyer's data handed over on request (PIPL art. 45): the buyer's customer row and every
// order of theirs, written as a customer table (GBK, CR LF, readable by its owner alone), one line per order,
// newest first, each with the customer's fields; a customer without orders has one line. "导入客户表" reads it
// back as it reads any customer table.
#pragma once

#include "list/Buyer.h"

#include <filesystem>
#include <string>

namespace kelvane {

struct AppState;
class CustomerDatabase;
class Host;

inline constexpr const char *kExportCustomerDataItem = "导出该客户的资料";

// Writes the file, saying "导出文档成功！" or why not; a failed write leaves the file as it was. A buyer of whom
// no customer is stored is refused ("没有找到客户「…」。") and no file is written.
bool writeBuyerData(CustomerDatabase &db, Host &host, const Buyer &buyer, const std::filesystem::path &file);

// The file name the save dialog offers: "客户资料_" and the account, without the characters a file name on
// Windows may not hold (an account comes from the marketplace's reports, and a "\" or ".." in it would
// name another folder), ending in ".csv".
std::string buyerDataFileName(const Buyer &buyer);

// The menu item: the save dialog in the remembered folder, then the file.
bool runBuyerDataExport(AppState &state, Host &host, const Buyer &buyer);

} // namespace kelvane
