// The commands on all customers selected in the list: invert the blacklist flag, delete with
// orders, write one remark, copy one field to the clipboard.
#pragma once

#include "store/backend/DatabaseFault.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kelvane {

struct AppState;
class Host;

// One item of the copy menu: the list column it copies and the name its message uses.
struct CopyFieldItem {
    const char *menuText;
    int column;
    const char *name;
};

inline constexpr std::array<CopyFieldItem, 6> kCopyFieldItems = {{
    {"批量复制手机号", 5, "手机号"},
    {"批量复制淘宝账号", 3, "淘宝账号"},
    {"批量复制支付宝账号", 4, "支付宝账号"},
    {"批量复制QQ号", 2, "QQ号"},
    {"批量复制微信账号", 7, "微信号"},
    {"批量复制姓名", 6, "姓名"},
}};

// `selected` holds the ids of the selected customers in list order; each command reads what it needs of
// them from the database, so a selection of every customer of a large shop costs 8 bytes a customer.
// Each command gives false when it did nothing (no selection, or the user said no). What the three
// commands that change customers change is recorded, so that "撤销" can take it back; a command
// whose record the disk has no room for does not start.

// The questions of both commands default to 否; over this many customers they show the number in bold.
inline constexpr std::size_t kLargeSelection = 1000;

// What a command did to the selected customers: changed, no longer stored (deleted by another program since
// the selection), or failed.
struct BulkCounts {
    std::size_t changed = 0;
    std::size_t gone = 0;
    std::size_t failed = 0;
};

// Asks, flips each customer's flag as it is stored at that moment and refills the list. When the selected
// customers have linked accounts (the same phone or Alipay account) whose flag would then differ, asks next
// whether to take them along (否 by default): they get the flag their selected customer gets. When others
// deleted some of the customers meanwhile, or linked accounts changed too, part 1 of the status bar says how
// many changed, and the refill keeps it.
bool invertBlacklist(AppState &state, Host &host, const std::vector<std::int64_t> &selected);

// Asks, deletes each customer and the orders carrying its account, then refills the list.
bool deleteCustomers(AppState &state, Host &host, const std::vector<std::int64_t> &selected);

// "标记拒收营销" (`refuses` true) and "取消拒收营销": sets or clears the mark of every selected customer (its
// column jsyx), says in part 1 of the status bar how many changed and refills the list, keeping that text.
// Recorded for "撤销" as the other commands that change customers are. False when nothing is
// selected (the user is told) or the command could not start.
bool markNoMarketing(AppState &state, Host &host, const std::vector<std::int64_t> &selected, bool refuses);

// "拒收营销完成：已标记 N 个客户。" or "拒收营销完成：已取消 N 个客户的标记。", with the same additions.
std::string noMarketingResultText(const BulkCounts &counts, bool refuses);

// The menu items of the mark.
inline constexpr const char *kMarkNoMarketingItem = "标记拒收营销";
inline constexpr const char *kClearNoMarketingItem = "取消拒收营销";

// The check made before the remark window opens; shows the refusal when nothing is selected.
bool canStartBatchRemark(Host &host, const std::vector<std::int64_t> &selected);

// Writes the remark into every selected customer, says in part 1 of the status bar how many changed and
// refills the list, keeping that text. Long: run it off the UI thread.
void writeBatchRemark(AppState &state, Host &host, const std::vector<std::int64_t> &selected,
                      const std::string &remark);

// "批量备注完成：已修改 N 个客户的备注。", with "，K 个客户已不存在" and "，失败 M 个" before the full stop
// when there are any.
std::string batchRemarkResultText(const BulkCounts &counts);

// "黑白名单完成：已转置 N 个客户的黑名单设置。", with the same additions.
std::string invertBlacklistResultText(const BulkCounts &counts);

// What the result adds when linked accounts were changed with the selected customers: "其中 M 个是与所选客户
// 相同手机号或支付宝的账号。"
std::string linkedFlagsResultText(std::size_t accounts);

// What a command says once, instead of a message per customer, when the database refused writes altogether
// and so nothing was stored (a command is stored whole or not at all): the fault's message, then
// "「命令」没有完成，选择的 N 个客户都没有改动。".
std::string stoppedCommandText(DatabaseFault fault, const std::string &command, std::size_t selected);

// What the remark window says it will change: "将修改 N 个客户".
std::string batchRemarkCountText(std::size_t count);

// Puts the item's field of every selected customer on the clipboard, one line each in list order, and says
// so. False when nothing is selected or the database cannot be read ("记录集没打开！").
bool copyField(AppState &state, Host &host, const std::vector<std::int64_t> &selected, const CopyFieldItem &item);

} // namespace kelvane
