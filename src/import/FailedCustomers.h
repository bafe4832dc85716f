// The list of the buyers the last import could not store, "导入失败的客户.txt" in the program folder,
// so that the seller can find them and add them by hand or import them again.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kelvane {

class Host;

// Written after every order report and customer table import (GBK, CR LF): a title line, then one line per
// buyer, "淘宝账号\t支付宝\t手机\t姓名", each account once.
inline constexpr const char *kFailedCustomersFile = "导入失败的客户.txt";

struct FailedCustomer {
    std::string account, alipay, phone, name;
};

// Replaces the list in `folder` with these buyers (readable by the owner alone when new: it holds phone
// numbers). When it cannot be written, says so and gives false.
bool writeFailedCustomers(Host &host, const std::filesystem::path &folder, const std::vector<FailedCustomer> &failed);

} // namespace kelvane
