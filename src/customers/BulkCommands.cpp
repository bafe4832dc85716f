#include "customers/BulkCommands.h"

#include "customers/PerCustomerBatch.h"
#include "customers/SanitizeText.h"
#include "customers/UndoHistory.h"
#include "list/ListFill.h"
#include "state/AppState.h"
#include "state/Host.h"
#include "store/Statement.h"

namespace kelvane {

namespace {

// Failure messages name the customer by its account, as the list shows it.
void reportFailures(Host &host, const std::vector<CustomerRow> &selected, const std::vector<bool> &results,
                    const std::string &before, const std::string &after)
{
    for (std::size_t i = 0; i < selected.size(); ++i) {
        if (!results[i])
            host.notice(before + selected[i].ww + after);
    }
}

std::string countText(const std::vector<CustomerRow> &selected)
{
    return std::to_string(selected.size());
}

// A question about the selected customers. Over kLargeSelection of them the number is in bold: a select-all
// confirmed out of habit changes the whole register.
bool confirmForSelection(Host &host, const std::vector<CustomerRow> &selected, const std::string &before,
                         const std::string &after)
{
    if (selected.size() <= kLargeSelection)
        return host.confirmDestructive(before + countText(selected) + after);
    return host.confirmDestructive(before + "<b>" + countText(selected) + "</b>" + after, MessageStyle::BoldMarks);
}

} // namespace

bool invertBlacklist(AppState &state, Host &host, const std::vector<CustomerRow> &selected)
{
    if (selected.empty()) {
        host.notice("请先选择一个客户再操作！");
        return false;
    }
    if (!confirmForSelection(host, selected, "是否转置选择好的这", "个黑名单设置？"))
        return false;
    auto record = recordBeforeChange(state, host, "黑白名单", customersShare(state, selected.size()));
    if (!record)
        return false;
    Statement setFlag(state.database, "UPDATE main_vexa SET yn=? WHERE id=?");
    const auto results = runPerCustomer(state.database, *record, selected.size(), [&](std::size_t i) {
        const char *flag = selected[i].blacklisted() ? "false" : "true";
        return setFlag.run({std::string(flag), selected[i].id});
    });
    reportFailures(host, selected, results, "设置", "失败，请稍候再重试！");
    host.requestListFill();
    return true;
}

bool deleteCustomers(AppState &state, Host &host, const std::vector<CustomerRow> &selected)
{
    if (selected.empty()) {
        host.notice("至少选择一个客户才能删除！");
        return false;
    }
    if (!confirmForSelection(host, selected, "您确定要删除选择好的这", "个客户吗？"))
        return false;
    auto record = recordBeforeChange(state, host, "删除客户", customersShare(state, selected.size()));
    if (!record)
        return false;
    Statement deleteCustomer(state.database, "DELETE FROM main_vexa WHERE id=?");
    Statement deleteOrders(state.database, "DELETE FROM vexa_com WHERE ww=?");
    // A customer and its orders go together or not at all, so no order is left without its customer.
    const auto results = runPerCustomer(state.database, *record, selected.size(), [&](std::size_t i) {
        return deleteCustomer.run({selected[i].id}) && deleteOrders.run({selected[i].ww});
    });
    for (const bool deleted : results) {
        if (!deleted)
            host.notice("操作失败！");
    }
    host.requestListFill();
    return true;
}

bool canStartBatchRemark(Host &host, const std::vector<CustomerRow> &selected)
{
    if (!selected.empty())
        return true;
    host.notice("至少需要选择一个客户才可以添加备注！");
    return false;
}

void writeBatchRemark(AppState &state, Host &host, const std::vector<CustomerRow> &selected, const std::string &remark)
{
    // The same replacement as the editor's remark box, so a remark reads the same however it was written.
    const std::string stored = SanitizeText(remark);
    auto record = recordBeforeChange(state, host, "批量备注", customersShare(state, selected.size()));
    if (!record)
        return;
    Statement setRemark(state.database, "UPDATE main_vexa SET bs=? WHERE id=?");
    const auto results = runPerCustomer(state.database, *record, selected.size(), [&](std::size_t i) {
        return setRemark.run({stored, selected[i].id});
    });
    reportFailures(host, selected, results, "修改 ", " 的备注失败！请稍后再重试。");
    host.setStatusText(1, batchRemarkResultText(results));
    requestRefillKeepingStatus(state, host);
}

std::string batchRemarkResultText(const std::vector<bool> &results)
{
    std::size_t changed = 0;
    for (const bool ok : results)
        changed += ok ? 1 : 0;
    std::string text = "批量备注完成：已修改 " + std::to_string(changed) + " 个客户的备注";
    if (changed < results.size())
        text += "，失败 " + std::to_string(results.size() - changed) + " 个";
    return text + "。";
}

std::string batchRemarkCountText(std::size_t count)
{
    return "将修改 " + std::to_string(count) + " 个客户";
}

bool copyField(Host &host, const std::vector<CustomerRow> &selected, const CopyFieldItem &item)
{
    if (selected.empty()) {
        host.notice("请先选择一个记录再操作！");
        return false;
    }
    std::string text;
    for (std::size_t i = 0; i < selected.size(); ++i) {
        if (i > 0)
            text += "\r\n";
        text += selected[i].cell(item.column, i);
    }
    host.setClipboardText(text);
    host.notice("所选择的" + countText(selected) + "个记录已经复制好" + item.name + "了！\r\n\r\n请在需要处粘贴即可。");
    return true;
}

} // namespace kelvane
