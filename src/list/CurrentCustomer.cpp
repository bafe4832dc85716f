/*
 * Copies a list row into the form the editor and the orders window take, refusing a missing row or
 * one without an account.
 */
#include "list/CurrentCustomer.h"

#include "state/Host.h"

namespace kelvane {

SelectedCustomer selectedCustomerOf(const CustomerRow &row)
{
    // Filled by position, so the order must follow SelectedCustomer's members. Column 8 gives "是"
    // or "-" whatever the row index.
    return SelectedCustomer{row.id, row.qq, row.ww, row.zfb,        row.tel,
                            row.xm, row.wx, row.bs, row.cell(8, 0), row.refusesMarketing()};
}

std::optional<SelectedCustomer> pickCurrentCustomer(Host &host, const std::optional<CustomerRow> &currentRow)
{
    if (!currentRow || currentRow->ww.empty()) {
        host.notice("请选择一个客户！");
        return std::nullopt;
    }
    return selectedCustomerOf(*currentRow);
}

} // namespace kelvane
