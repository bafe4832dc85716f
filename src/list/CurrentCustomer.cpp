#include "list/CurrentCustomer.h"

#include "state/AppState.h"
#include "state/Host.h"
#include "state/SelectedCustomer.h"

namespace kelvane {

void prepareNewCustomer(AppState &state)
{
    std::lock_guard guard(state.sharedMutex);
    state.editorMode = kEditorModeAdd;
}

bool pickCurrentCustomer(AppState &state, Host &host, const std::optional<CustomerRow> &currentRow)
{
    if (!currentRow || currentRow->ww.empty()) {
        host.notice("请选择一个客户！");
        return false;
    }
    const CustomerRow &row = *currentRow;
    std::lock_guard guard(state.sharedMutex);
    state.selectedCustomer = {row.id, row.qq, row.ww, row.zfb, row.tel, row.xm, row.wx, row.bs, row.cell(8, 0)};
    return true;
}

bool prepareModifyCustomer(AppState &state, Host &host, const std::optional<CustomerRow> &currentRow)
{
    if (!pickCurrentCustomer(state, host, currentRow))
        return false;
    std::lock_guard guard(state.sharedMutex);
    state.editorMode = kEditorModeModify;
    return true;
}

} // namespace kelvane
