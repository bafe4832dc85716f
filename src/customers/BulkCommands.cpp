#include "customers/BulkCommands.h"

#include "customers/LinkedFlags.h"
#include "customers/PerCustomerBatch.h"
#include "customers/SanitizeText.h"
#include "customers/UndoHistory.h"
#include "list/CustomerRow.h"
#include "list/ListFill.h"
#include "state/AppState.h"
#include "state/Host.h"
#include "state/ProgressReport.h"
#include "store/CustomerDatabase.h"
#include "store/Statement.h"
#include "store/TablePrivileges.h"

#include <algorithm>
#include <functional>
#include <span>

namespace kelvane {

namespace {

constexpr std::size_t kPageRows = 1000;

// The account a message names a customer by, as the list shows it.
std::string accountOf(CustomerDatabase &db, std::int64_t id)
{
    Statement account(db, "SELECT ww FROM main_vexa WHERE id=?");
    return account.bind({id}) && account.step() == Statement::Step::Row ? account.text(0) : std::string();
}

// One message for each customer refused on its own; when the database refused writes altogether, which left
// every customer as it was, one message for all of them, however many were selected.
void reportFailures(Host &host, const std::vector<std::int64_t> &selected, const PerCustomerResults &results,
                    const std::string &command, const std::function<std::string(std::int64_t)> &failureText)
{
    if (results.stopped()) {
        host.notice(stoppedCommandText(results.stoppedBy, command, selected.size()));
        return;
    }
    for (std::size_t i = 0; i < selected.size(); ++i) {
        if (!results.done[i])
            host.notice(failureText(selected[i]));
    }
}

// runPerCustomer with the progress bar moving customer by customer: over a whole large register a command
// takes minutes, and the window would otherwise show nothing until the end. Beside the bar the status bar says
// what runs, `running` (the command's result or the list's count takes its place when it ends).
PerCustomerResults runShowingProgress(AppState &state, Host &host, ChangeRecord &record, std::size_t count,
                                      const std::string &running, const std::function<bool(std::size_t)> &unit)
{
    host.setStatusText(1, running);
    ProgressReport progress(host, count);
    return runPerCustomer(state.database, record, count, [&](std::size_t i) {
        const bool ok = unit(i);
        progress.done(i + 1);
        return ok;
    });
}

// Runs `change(i)` per customer as runPerCustomer does, and counts the customers whose row it changed: one that
// another program deleted since the selection is counted apart.
BulkCounts runCounted(AppState &state, Host &host, ChangeRecord &record, std::size_t count, PerCustomerResults &results,
                      const std::string &running, const std::function<bool(std::size_t)> &change)
{
    std::vector<bool> changedRow(count, false);
    results = runShowingProgress(state, host, record, count, running, [&](std::size_t i) {
        const bool ok = change(i);
        changedRow[i] = ok && state.database.changes() > 0;
        return ok;
    });
    BulkCounts counts;
    for (std::size_t i = 0; i < count; ++i) {
        if (!results.done[i])
            ++counts.failed;
        else if (changedRow[i])
            ++counts.changed;
        else
            ++counts.gone;
    }
    return counts;
}

std::string resultText(const std::string &done, const BulkCounts &counts)
{
    std::string text = done;
    if (counts.gone > 0)
        text += "，" + std::to_string(counts.gone) + " 个客户已不存在";
    if (counts.failed > 0)
        text += "，失败 " + std::to_string(counts.failed) + " 个";
    return text + "。";
}

std::string countText(const std::vector<std::int64_t> &selected)
{
    return std::to_string(selected.size());
}

// What the status bar says while a command works through the selected customers.
std::string runningText(const char *before, const std::vector<std::int64_t> &selected, const char *after)
{
    return before + countText(selected) + after + "，请稍候……";
}

// A question about the selected customers. Over kLargeSelection of them the number is in bold: a select-all
// confirmed out of habit changes the whole register.
bool confirmForSelection(Host &host, const std::vector<std::int64_t> &selected, const std::string &before,
                         const std::string &after)
{
    if (selected.size() <= kLargeSelection)
        return host.confirmDestructive(before + countText(selected) + after);
    return host.confirmDestructive(before + "<b>" + countText(selected) + "</b>" + after, MessageStyle::BoldMarks);
}

} // namespace

bool invertBlacklist(AppState &state, Host &host, const std::vector<std::int64_t> &selected)
{
    if (selected.empty()) {
        host.notice("请先选择一个客户再操作！");
        return false;
    }
    if (!tablePrivileges(state.database).change) {
        host.notice(kNoChangeRightText);
        return false;
    }
    if (!confirmForSelection(host, selected, "是否转置选择好的这", "个黑名单设置？"))
        return false;
    // The person behind the selected customers may have other accounts: the seller may take them along.
    std::vector<FlagChange> linked =
        linkedFlagChanges(state.database, selected, kLargeSelection).value_or(std::vector<FlagChange>());
    if (!linked.empty() && !host.confirmDestructive(linkedFlagsQuestion(linked.size())))
        linked.clear();
    auto record = recordBeforeChange(state, host, "黑白名单", customersShare(state, selected.size() + linked.size()));
    if (!record)
        return false;
    // The flag is flipped as it is stored when the change commits, not as the list showed it; the linked
    // accounts get the flag their selected customer is to have.
    Statement setFlag(state.database, "UPDATE main_vexa SET yn=CASE WHEN yn=? THEN ? ELSE ? END WHERE id=?");
    Statement setLinked(state.database, "UPDATE main_vexa SET yn=? WHERE id=?");
    const std::string blacklisted = "true", cleared = "false";
    PerCustomerResults results;
    const BulkCounts counts =
        runCounted(state, host, *record, selected.size() + linked.size(), results,
                   runningText("正在修改 ", selected, " 个客户的黑白名单"), [&](std::size_t i) {
                       if (i < selected.size())
                           return setFlag.run({blacklisted, cleared, blacklisted, selected[i]});
                       const FlagChange &change = linked[i - selected.size()];
                       return setLinked.run({change.blacklisted ? blacklisted : cleared, change.id});
                   });
    std::vector<std::int64_t> all = selected;
    for (const FlagChange &change : linked)
        all.push_back(change.id);
    reportFailures(host, all, results, "黑白名单",
                   [&](std::int64_t id) { return "设置" + accountOf(state.database, id) + "失败，请稍候再重试！"; });
    // The question named how many would change; the status bar tells when fewer did because others deleted
    // some meanwhile, or that linked accounts changed with them, and otherwise shows the refilled list's
    // counts as after any change.
    if (!linked.empty()) {
        host.setStatusText(1, invertBlacklistResultText(counts) + linkedFlagsResultText(linked.size()));
        requestRefillKeepingStatus(state, host);
        return true;
    }
    if (counts.gone == 0) {
        host.requestListFill();
        return true;
    }
    host.setStatusText(1, invertBlacklistResultText(counts));
    requestRefillKeepingStatus(state, host);
    return true;
}

bool deleteCustomers(AppState &state, Host &host, const std::vector<std::int64_t> &selected)
{
    if (selected.empty()) {
        host.notice("至少选择一个客户才能删除！");
        return false;
    }
    if (!tablePrivileges(state.database).remove) {
        host.notice(kNoDeleteRightText);
        return false;
    }
    if (!confirmForSelection(host, selected, "您确定要删除选择好的这", "个客户吗？"))
        return false;
    auto record = recordBeforeChange(state, host, "删除客户", customersShare(state, selected.size()));
    if (!record)
        return false;
    Statement deleteOrders(state.database, "DELETE FROM vexa_com WHERE ww=(SELECT ww FROM main_vexa WHERE id=?)");
    Statement deleteCustomer(state.database, "DELETE FROM main_vexa WHERE id=?");
    // A customer and its orders go together or not at all, so no order is left without its customer.
    const auto results = runShowingProgress(
        state, host, *record, selected.size(), runningText("正在删除 ", selected, " 个客户及其订单"),
        [&](std::size_t i) { return deleteOrders.run({selected[i]}) && deleteCustomer.run({selected[i]}); });
    reportFailures(host, selected, results, "删除客户", [](std::int64_t) { return "操作失败！"; });
    host.requestListFill();
    return true;
}

bool markNoMarketing(AppState &state, Host &host, const std::vector<std::int64_t> &selected, bool refuses)
{
    if (selected.empty()) {
        host.notice("请先选择一个客户再操作！");
        return false;
    }
    if (!tablePrivileges(state.database).change) {
        host.notice(kNoChangeRightText);
        return false;
    }
    const char *command = refuses ? kMarkNoMarketingItem : kClearNoMarketingItem;
    auto record = recordBeforeChange(state, host, command, customersShare(state, selected.size()));
    if (!record)
        return false;
    // Written to every selected customer, whatever it held: one that already held it counts as done.
    Statement setMark(state.database, "UPDATE main_vexa SET jsyx=? WHERE id=?");
    const SqlValue mark = refuses ? SqlValue(std::string("true")) : SqlValue(nullptr);
    PerCustomerResults results;
    const std::string running = refuses ? runningText("正在给 ", selected, " 个客户标记拒收营销")
                                        : runningText("正在取消 ", selected, " 个客户的拒收营销标记");
    const BulkCounts counts = runCounted(state, host, *record, selected.size(), results, running, [&](std::size_t i) {
        return setMark.run({mark, selected[i]});
    });
    reportFailures(host, selected, results, command, [&](std::int64_t id) {
        return "设置 " + accountOf(state.database, id) + " 的拒收营销标记失败，请稍后再重试。";
    });
    host.setStatusText(1, noMarketingResultText(counts, refuses));
    requestRefillKeepingStatus(state, host);
    return true;
}

std::string noMarketingResultText(const BulkCounts &counts, bool refuses)
{
    const std::string done = refuses ? "拒收营销完成：已标记 " + std::to_string(counts.changed) + " 个客户"
                                     : "拒收营销完成：已取消 " + std::to_string(counts.changed) + " 个客户的标记";
    return resultText(done, counts);
}

bool canStartBatchRemark(Host &host, const std::vector<std::int64_t> &selected)
{
    if (!selected.empty())
        return true;
    host.notice("至少需要选择一个客户才可以添加备注！");
    return false;
}

void writeBatchRemark(AppState &state, Host &host, const std::vector<std::int64_t> &selected, const std::string &remark)
{
    // The same replacement as the editor's remark box, so a remark reads the same however it was written.
    const std::string stored = SanitizeText(remark);
    if (!tablePrivileges(state.database).change) {
        host.notice(kNoChangeRightText);
        return;
    }
    auto record = recordBeforeChange(state, host, "批量备注", customersShare(state, selected.size()));
    if (!record)
        return;
    Statement setRemark(state.database, "UPDATE main_vexa SET bs=? WHERE id=?");
    PerCustomerResults results;
    const BulkCounts counts = runCounted(state, host, *record, selected.size(), results,
                                         runningText("正在给 ", selected, " 个客户写入备注"), [&](std::size_t i) {
                                             return setRemark.run({stored, selected[i]});
                                         });
    reportFailures(host, selected, results, "批量备注", [&](std::int64_t id) {
        return "修改 " + accountOf(state.database, id) + " 的备注失败！请稍后再重试。";
    });
    host.setStatusText(1, batchRemarkResultText(counts));
    requestRefillKeepingStatus(state, host);
}

std::string batchRemarkResultText(const BulkCounts &counts)
{
    return resultText("批量备注完成：已修改 " + std::to_string(counts.changed) + " 个客户的备注", counts);
}

std::string linkedFlagsResultText(std::size_t accounts)
{
    return "其中 " + std::to_string(accounts) + " 个是与所选客户相同手机号或支付宝的账号。";
}

std::string invertBlacklistResultText(const BulkCounts &counts)
{
    return resultText("黑白名单完成：已转置 " + std::to_string(counts.changed) + " 个客户的黑名单设置", counts);
}

std::string stoppedCommandText(DatabaseFault fault, const std::string &command, std::size_t selected)
{
    return faultMessage(fault) + "\r\n「" + command + "」没有完成，选择的 " + std::to_string(selected) +
           " 个客户都没有改动。";
}

std::string batchRemarkCountText(std::size_t count)
{
    return "将修改 " + std::to_string(count) + " 个客户";
}

bool copyField(AppState &state, Host &host, const std::vector<std::int64_t> &selected, const CopyFieldItem &item)
{
    if (selected.empty()) {
        host.notice("请先选择一个记录再操作！");
        return false;
    }
    std::string text;
    std::vector<CustomerRow> page;
    std::size_t line = 0;
    for (std::size_t first = 0; first < selected.size(); first += kPageRows) {
        const std::size_t count = std::min(kPageRows, selected.size() - first);
        if (!readCustomersById(state.database, std::span(selected.data() + first, count), page)) {
            host.message(readFailureMessage(state.database.fault()), MessageStyle::Ok, "提示");
            return false;
        }
        for (const CustomerRow &row : page) {
            if (line > 0)
                text += "\r\n";
            text += row.cell(item.column, line++);
        }
    }
    host.setClipboardText(text);
    host.notice("所选择的" + countText(selected) + "个记录已经复制好" + item.name + "了！\r\n\r\n请在需要处粘贴即可。");
    return true;
}

} // namespace kelvane
